import type { CommandError } from "./types";

function textOf(value: unknown): string {
  try {
    return String(value);
  } catch {
    return Object.prototype.toString.call(value);
  }
}

function jsonTextOf(value: object): string {
  try {
    const text = JSON.stringify(value);
    return typeof text === "string" ? text : textOf(value);
  } catch {
    // Cyclic or otherwise unserialisable rejection values still need a detail.
    return textOf(value);
  }
}

/**
 * Normalises whatever a command call rejected with into a CommandError:
 * a plain text (an argument the native side could not decode), the command's own
 * error object, or anything else a broken transport might produce.
 */
export function toCommandError(reason: unknown): CommandError {
  if (typeof reason === "string") return { code: "invoke_failed", detail: reason };
  if (reason !== null && typeof reason === "object") {
    const record = reason as Record<string, unknown>;
    const code = typeof record.code === "string" ? record.code : "invoke_failed";
    let detail: string;
    if (typeof record.detail === "string") detail = record.detail;
    else if (typeof record.message === "string") detail = record.message;
    else detail = jsonTextOf(reason);
    return { code, detail };
  }
  return { code: "invoke_failed", detail: textOf(reason) };
}
