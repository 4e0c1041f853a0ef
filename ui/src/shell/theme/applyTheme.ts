export type Theme = "dark" | "light" | "system";

/** The scheme the platform prefers right now. */
export function systemPrefersDark(): boolean {
  if (typeof window === "undefined" || typeof window.matchMedia !== "function") return false;
  return window.matchMedia("(prefers-color-scheme: dark)").matches;
}

/**
 * Sets the root element's data-theme. "system" resolves to the platform's
 * preference at this moment; a later change of it is not followed.
 */
export function applyTheme(theme: string): void {
  const value = theme === "system" ? (systemPrefersDark() ? "dark" : "light") : theme;
  document.documentElement.setAttribute("data-theme", value);
}
