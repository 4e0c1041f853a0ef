export type Theme = "dark" | "light" | "system";

/** The scheme the platform prefers right now. */
function systemPrefersDark(): boolean {
  if (typeof window === "undefined" || typeof window.matchMedia !== "function") return false;
  return window.matchMedia("(prefers-color-scheme: dark)").matches;
}

/**
 * Sets the root element's data-theme. "system" resolves to the platform's
 * preference at this moment; followSystemTheme keeps it up to date.
 */
export function applyTheme(theme: string): void {
  const value = theme === "system" ? (systemPrefersDark() ? "dark" : "light") : theme;
  document.documentElement.setAttribute("data-theme", value);
}

/**
 * Applies "system" again whenever the platform's preference changes while
 * `currentTheme()` is "system", so that "跟随系统" follows a switch made while
 * the page is open. Returns the function that stops following.
 */
export function followSystemTheme(currentTheme: () => string): () => void {
  if (typeof window === "undefined" || typeof window.matchMedia !== "function") return () => {};
  const query = window.matchMedia("(prefers-color-scheme: dark)");
  if (typeof query?.addEventListener !== "function") return () => {};
  const onChange = () => {
    if (currentTheme() === "system") applyTheme("system");
  };
  query.addEventListener("change", onChange);
  return () => query.removeEventListener("change", onChange);
}
