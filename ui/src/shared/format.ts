// Number and time formatting shared by the pages. Rounding is "halves
// upward" throughout, which Math.round does for the positive values here.

const UNKNOWN = "未知";

/** Rounds half upward to the given number of decimals, without binary drift. */
function roundHalfUp(value: number, decimals: number): number {
  const factor = 10 ** decimals;
  return Math.round(Number((value * factor).toPrecision(12))) / factor;
}

/** Under one hour play time reads in minutes: "25 分钟", never "0 小时". */
function underAnHour(minutes: number): string | null {
  return minutes < 60 ? `${Math.max(0, Math.round(minutes))} 分钟` : null;
}

/** Play time in hours with one decimal: 90 → "1.5 小时"; under an hour in minutes. */
export function formatHours(minutes: number | null | undefined): string {
  if (minutes === null || minutes === undefined) return UNKNOWN;
  return underAnHour(minutes) ?? `${roundHalfUp(minutes / 60, 1).toFixed(1)} 小时`;
}

/** Play time in whole hours, as the poster cards show it; under an hour in minutes. */
export function formatWholeHours(minutes: number | null | undefined): string {
  if (minutes === null || minutes === undefined) return UNKNOWN;
  return underAnHour(minutes) ?? `${Math.round(minutes / 60)} 小时`;
}

const GIB = 1024 ** 3;
const MIB = 1024 ** 2;

/** Bytes as GB with two decimals from 1 GiB up, else whole MB. */
export function formatSize(bytes: number | null | undefined): string {
  if (bytes === null || bytes === undefined) return UNKNOWN;
  if (bytes / GIB >= 1) return `${roundHalfUp(bytes / GIB, 2).toFixed(2)} GB`;
  return `${Math.round(bytes / MIB)} MB`;
}

// The locale's own short date and time, on a 24-hour clock from 00 to 23.
const unlockFormat = new Intl.DateTimeFormat("zh-CN", {
  year: "numeric",
  month: "numeric",
  day: "numeric",
  hour: "2-digit",
  minute: "2-digit",
  second: "2-digit",
  hourCycle: "h23",
});

/** An unlock time (Unix seconds) in local zh-CN date and 24-hour time; "" when absent. */
export function formatUnlockTime(seconds: number | null | undefined): string {
  if (seconds === null || seconds === undefined || seconds === 0) return "";
  const date = new Date(seconds * 1000);
  if (Number.isNaN(date.getTime())) return "";
  return unlockFormat.format(date);
}

/**
 * part of whole in whole percent, rounded to the nearest (3 of 7 is 43 %),
 * except that something left never reads 100 % and something done never
 * reads 0 %; null when unknown or whole is not above 0.
 */
export function percentOf(part: number | null | undefined, whole: number | null | undefined): number | null {
  if (part === null || part === undefined) return null;
  if (typeof whole !== "number" || !Number.isFinite(whole) || whole <= 0) return null;
  // part × 100 first: with whole numbers 7 of 20 stays exactly 35, where
  // part ÷ whole × 100 gives 35.00000000000001 or 34.99… .
  const rounded = Math.round((part * 100) / whole);
  if (rounded >= 100 && part < whole) return 99;
  if (rounded <= 0 && part > 0) return 1;
  return rounded;
}

// The local date and 24-hour time of day, to the minute.
const momentFormat = new Intl.DateTimeFormat("zh-CN", {
  year: "numeric",
  month: "numeric",
  day: "numeric",
  hour: "2-digit",
  minute: "2-digit",
  hourCycle: "h23",
});
const dayFormat = new Intl.DateTimeFormat("zh-CN", { year: "numeric", month: "numeric", day: "numeric" });

function dateOf(value: string | number | null | undefined): Date | null {
  if (value === null || value === undefined || value === "" || value === 0) return null;
  const date = typeof value === "number" ? new Date(value * 1000) : new Date(value);
  return Number.isNaN(date.getTime()) ? null : date;
}

/** A moment (ISO text such as "2023-11-14T22:13:20Z", or Unix seconds) in the user's time zone; "" when absent or invalid. */
export function formatLocalTime(value: string | number | null | undefined): string {
  const date = dateOf(value);
  return date === null ? "" : momentFormat.format(date);
}

/** The local calendar day of a moment (a release date); "" when absent or invalid. */
export function formatLocalDate(value: string | number | null | undefined): string {
  const date = dateOf(value);
  return date === null ? "" : dayFormat.format(date);
}
