import { errorCodeOf, errorTextOf, isLastingFailure } from "@/api";
import { ErrorState } from "./ErrorState";

/** Where to point Zenfold when it finds no Steam folder. */
const STEAM_ROOT_HELP =
  "到「概览」页选择 Steam 的安装文件夹（里面有 steamapps 文件夹），或者先打开演示库。" +
  "Steam 通常装在：Windows 的 C:\\Program Files (x86)\\Steam；Linux 的 ~/.steam/steam 或 ~/.local/share/Steam。";

export interface QueryErrorStateProps {
  error: unknown;
  onRetry: () => void;
  /** Show the failure code (the Overview does, the other pages do not). */
  showCode?: boolean;
}

/**
 * A failed read: its text, how to mend it where the page knows, and "重试"
 * unless retrying cannot change the answer.
 */
export function QueryErrorState({ error, onRetry, showCode = false }: QueryErrorStateProps) {
  const code = errorCodeOf(error);
  const detail = errorTextOf(error);
  const help = code === "steam_root_not_found" ? STEAM_ROOT_HELP : null;
  return (
    <ErrorState
      code={showCode ? code : null}
      detail={help ? `${detail}\n\n${help}` : detail}
      onRetry={isLastingFailure(code) ? undefined : onRetry}
    />
  );
}
