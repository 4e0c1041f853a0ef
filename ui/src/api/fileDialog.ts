// Choosing files in a dialog of the system: the windows show their own
// (the shell operation "open_file_dialog", desktop/src/page_routes/HOSTS.md); the
// browser mode serves the same operation with the system's dialog (the
// desktop portal on Linux). Where there is none (no portal, `zenfold serve`,
// a separate development server), the page asks for paths instead.
import { windowHost, type OpenFileDialogOptions } from "./windowHost";
import { toCommandError } from "./commandError";
import { shellCall } from "./transport";

export type FileChoice =
  | { kind: "chosen"; paths: string[] }
  | { kind: "cancelled" }
  /** No dialog here: the page offers a path field instead. */
  | { kind: "unavailable"; reason: string }
  /** A dialog is open already (another tab's, perhaps behind the browser). */
  | { kind: "busy"; reason: string };

function choiceOf(answer: unknown): FileChoice {
  if (typeof answer === "string") return answer === "" ? { kind: "cancelled" } : { kind: "chosen", paths: [answer] };
  if (Array.isArray(answer)) {
    const paths = answer.filter((path): path is string => typeof path === "string" && path !== "");
    if (paths.length > 0) return { kind: "chosen", paths };
  }
  return { kind: "cancelled" };
}

/** Asks for files; never rejects. */
export async function chooseFiles(options: OpenFileDialogOptions): Promise<FileChoice> {
  const host = windowHost();
  if (host) {
    if (!host.openFileDialog) return { kind: "unavailable", reason: "这个窗口没有文件对话框" };
    try {
      return choiceOf(await host.openFileDialog(options));
    } catch (reason) {
      return { kind: "unavailable", reason: toCommandError(reason).detail };
    }
  }
  try {
    return choiceOf(await shellCall("open_file_dialog", { ...options }));
  } catch (reason) {
    const error = toCommandError(reason);
    if (error.code === "dialog_open") return { kind: "busy", reason: error.detail };
    return { kind: "unavailable", reason: error.detail };
  }
}
