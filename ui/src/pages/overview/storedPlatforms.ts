import { useState } from "react";
import { usePlatforms } from "@/api";
import { readGogUsername, readImportPaths } from "@/shared";

/**
 * The platform list as the Platforms page last asked for it: with the
 * stored GOG name and import files, so both pages count the same entries.
 */
export function useStoredPlatforms() {
  const [gogUsername] = useState(readGogUsername);
  const [importPaths] = useState(readImportPaths);
  return usePlatforms(gogUsername, importPaths);
}
