// Choosing the Steam folder when none was found, or the demo instead; shown
// once by the Overview and by the pages that read Steam.
export { SteamFolderChoice } from "./SteamFolderChoice";
