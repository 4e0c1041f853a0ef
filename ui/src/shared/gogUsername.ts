// The GOG user name the Platforms page remembers between visits (the Overview
// asks for the same platform list with it).

const GOG_USERNAME_KEY = "zf-gog-username";

export function readGogUsername(): string {
  try {
    return localStorage.getItem(GOG_USERNAME_KEY) ?? "";
  } catch {
    return "";
  }
}

/** Stores the name trimmed; an empty field stores an empty text. */
export function storeGogUsername(name: string): void {
  try {
    localStorage.setItem(GOG_USERNAME_KEY, name.trim());
  } catch {
    // Without storage the name lasts only while the page is shown.
  }
}
