import type { PageHost } from "./pageHost";
import type { CoreResult } from "./types";

/** What a failed query throws: the failure's text with its code attached. */
export class CoreQueryError extends Error {
  readonly code: string;
  readonly detail: string;

  constructor(code: string, detail: string) {
    super(detail !== "" ? detail : code);
    this.name = "CoreQueryError";
    this.code = code;
    this.detail = detail;
  }
}

/** The success value of a result; a failure is thrown as CoreQueryError. */
export function dataOrThrow<T>(result: CoreResult<T>): T {
  if (result.ok) return result.data;
  throw new CoreQueryError(result.error.code, result.error.detail);
}

/** The failure code a thrown query error carries, else "unknown". */
export function errorCodeOf(error: unknown): string {
  if (error !== null && typeof error === "object") {
    const code = (error as { code?: unknown }).code;
    if (typeof code === "string") return code;
  }
  return "unknown";
}

/** The text of a thrown value, for tooltips and details. */
export function errorTextOf(error: unknown): string {
  if (error instanceof Error) return error.message;
  if (typeof error === "string") return error;
  return String(error);
}

/**
 * Failures that asking again cannot mend: the same answer comes until the
 * user changes something outside the page (no "重试" for them).
 * "no_session": a tab of the browser mode without its session (opened by
 * hand, or its one-time address already used); the program's own text says
 * to start Zenfold again, which opens a page of its own.
 */
const LASTING_CODES = new Set(["steam_root_not_found", "no_session"]);

export function isLastingFailure(code: string): boolean {
  return LASTING_CODES.has(code);
}

const HINTS: Record<string, string> = {
  channel_unavailable:
    "当前环境没有可用的 core 通道。开发时在 ui/ 里运行 npm run dev，再用 ZF_DEV_URL=http://127.0.0.1:5273 zenfold 以开发模式启动桌面壳；或在第二个终端里运行 zenfold serve 启动本机 localapi。",
  network_error:
    "连不上本机 localapi（127.0.0.1:8787）。请确认本机 localapi 正在运行：在终端里执行 zenfold serve（默认端口 8787）。",
  timeout: "读取超时。第一次读取 Steam 的游戏信息要多花些时间，请稍等片刻再试。",
  unauthorized:
    "Bearer token 不匹配。浏览器模式的访问令牌在每次启动 zenfold serve 时都会换新：请打开它这次启动时打印的地址（地址里的一次性代码只能用一次，之后本标签页会记住令牌）。页面的开发服务器配合 zenfold serve --dev 使用固定的开发 token zf-dev-token；也可以在服务端用环境变量 ZF_CORE_TOKEN 指定令牌，页面构建时用 VITE_ZF_CORE_TOKEN 指定相同的值。",
  steam_root_not_found: "未找到 Steam。可以在「概览」页选择 Steam 文件夹，或者打开演示库。",
};

// Where the program itself serves the page, a lost connection means the
// program has ended or failed: the user restarts it; port and variables of
// a server started by hand mean nothing there.
const NETWORK_HINTS: Record<Exclude<PageHost, "serve">, string> = {
  window: "禅叠馆的窗口连不上它自己的本机服务。请关闭禅叠馆，再重新打开。",
  browser:
    "连不上禅叠馆：它可能已经退出了（点了「退出」，或所有页面都关闭后自动结束）。请重新启动禅叠馆，它会打开一个新的页面；这个标签页可以关掉。",
};

/**
 * Help text for a failure code, or null when the detail says enough.
 * `host` is who serves the page (pageHost.ts); the texts for a server
 * started by hand are the default.
 */
export function errorHint(code: string, host: PageHost = "serve"): string | null {
  if (code === "network_error" && host !== "serve") return NETWORK_HINTS[host];
  return Object.prototype.hasOwnProperty.call(HINTS, code) ? (HINTS[code] ?? null) : null;
}
