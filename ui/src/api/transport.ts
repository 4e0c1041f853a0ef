// The page's one transport in every host (desktop/src/page_routes/HOSTS.md): plain
// requests to the page's own origin. Commands are POST /v1/commands/<name>,
// the windows' own operations POST /v1/shell/<op>, and the update progress is
// polled from GET /v1/update/progress.
import { commands, isCommandName } from "./commands";
import { CORE_TIMEOUT_MS } from "./config";
import { sessionToken } from "./session";

const COMMANDS_PATH = "/v1/commands/";
const SHELL_PATH = "/v1/shell/";
const PROGRESS_PATH = "/v1/update/progress";
/** How often the progress of a running install is asked for. */
const PROGRESS_POLL_MS = 500;

export interface PostOptions {
  /** Gives up after this long; null waits as long as the answer takes (dialogs, install_update). */
  timeoutMs: number | null;
  /** Prefix of every path; empty for the page's own origin. */
  baseUrl?: string;
  token?: () => Promise<string | undefined>;
}

function errorValue(code: string, detail: string) {
  return { code, detail };
}

function bodyText(body: unknown, key: string): string | null {
  if (body === null || typeof body !== "object" || Array.isArray(body)) return null;
  const value = (body as Record<string, unknown>)[key];
  return typeof value === "string" ? value : null;
}

/**
 * Posts a JSON body and resolves with the parsed answer of a 2xx response.
 * Rejects with the answer's text
 * (a JSON string: undecodable arguments, an unknown name), its CommandError
 * object, or a CommandError made from a host's {"error", "detail"} body, the
 * status, a time-out or a network failure.
 */
export async function postJson(path: string, body: unknown, options: PostOptions): Promise<unknown> {
  const controller = new AbortController();
  let timedOut = false;
  const timer =
    options.timeoutMs === null
      ? null
      : setTimeout(() => {
          timedOut = true;
          controller.abort();
        }, options.timeoutMs);
  try {
    const token = await (options.token ?? sessionToken)();
    const headers: Record<string, string> = { "Content-Type": "application/json" };
    if (token) headers.Authorization = `Bearer ${token}`;
    const response = await fetch(`${options.baseUrl ?? ""}${path}`, {
      method: "POST",
      headers,
      body: JSON.stringify(body ?? {}),
      cache: "no-store",
      signal: controller.signal,
    });
    const text = await response.text();
    let parsed: unknown = null;
    if (text !== "") {
      try {
        parsed = JSON.parse(text);
      } catch {
        throw errorValue("invalid_response", "响应不是合法 JSON");
      }
    }
    if (response.ok) return parsed;
    if (typeof parsed === "string") throw parsed;
    if (bodyText(parsed, "code") !== null) throw parsed;
    throw errorValue(bodyText(parsed, "error") ?? `http_${response.status}`, bodyText(parsed, "detail") ?? `HTTP ${response.status}`);
  } catch (reason) {
    if (timedOut) throw errorValue("timeout", `请求超时（${options.timeoutMs}ms）`);
    if (reason instanceof Error) throw errorValue("network_error", String(reason));
    throw reason;
  } finally {
    if (timer !== null) clearTimeout(timer);
  }
}

/**
 * Runs a command; resolves with its result, rejects with its error value
 * (postJson). The commands marked untimed in the command list may take longer
 * than the page's time-out; they report progress instead.
 */
export function invokeCommand(command: string, args?: Record<string, unknown>, baseUrl = ""): Promise<unknown> {
  const timeoutMs = isCommandName(command) && commands[command].untimed === true ? null : CORE_TIMEOUT_MS;
  return postJson(`${COMMANDS_PATH}${encodeURIComponent(command)}`, args ?? {}, { timeoutMs, baseUrl });
}

/** One of the windows' own operations; the answer may wait for the user. */
export function shellCall(op: string, body: Record<string, unknown> = {}): Promise<unknown> {
  return postJson(`${SHELL_PATH}${op}`, body, { timeoutMs: null });
}

interface ProgressAnswer {
  next: number;
  running: boolean;
  events: unknown[];
}

function isProgressAnswer(value: unknown): value is ProgressAnswer {
  if (value === null || typeof value !== "object") return false;
  const record = value as Record<string, unknown>;
  return typeof record.next === "number" && Array.isArray(record.events);
}

async function readProgress(after: number, baseUrl: string): Promise<ProgressAnswer | null> {
  try {
    const token = await sessionToken();
    const response = await fetch(`${baseUrl}${PROGRESS_PATH}?after=${after}`, {
      headers: token ? { Authorization: `Bearer ${token}` } : {},
      cache: "no-store",
    });
    if (!response.ok) return null;
    const answer: unknown = await response.json();
    return isProgressAnswer(answer) ? answer : null;
  } catch {
    return null;
  }
}

/**
 * Polls the update progress until the returned function is called: first to
 * learn how many events were sent before (those are not delivered), then
 * every `intervalMs`, handing each new payload to `onPayload` in order. The
 * returned function stops the polling after one last read, whose new events
 * are still handed over (an install's last events arrive just before its
 * answer); its promise resolves once they have been.
 */
export function pollUpdateProgress(
  onPayload: (payload: unknown) => void,
  { intervalMs = PROGRESS_POLL_MS, baseUrl = "" }: { intervalMs?: number; baseUrl?: string } = {},
): () => void {
  let stopped = false;
  let timer: ReturnType<typeof setTimeout> | null = null;
  let after: number | null = null;

  async function poll() {
    timer = null;
    const answer = await readProgress(after ?? 0, baseUrl);
    if (stopped) return;
    if (answer !== null) {
      if (after !== null) for (const payload of answer.events) onPayload(payload);
      after = answer.next;
    }
    timer = setTimeout(() => void poll(), intervalMs);
  }

  void poll();
  let lastRead: Promise<void> | null = null;
  return () => {
    if (lastRead) return lastRead;
    stopped = true;
    if (timer !== null) clearTimeout(timer);
    const known = after;
    lastRead =
      known === null
        ? Promise.resolve()
        : readProgress(known, baseUrl).then((answer) => {
            if (answer !== null) for (const payload of answer.events) onPayload(payload);
          });
    return lastRead;
  };
}
