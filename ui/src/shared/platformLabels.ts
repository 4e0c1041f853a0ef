// How the pages name a platform by its source key.
const PLATFORM_LABELS: Record<string, string> = {
  epic: "Epic",
  xbox: "Xbox / Game Pass",
  gog: "GOG",
  psplus: "PS Plus",
  ubisoft: "Ubisoft",
  ea: "EA",
  itch: "itch.io",
  battlenet: "Battle.net",
  amazon: "Amazon",
  lutris: "Lutris",
  humble: "Humble",
};

/** The platform's name; an unknown source key as it is. */
export function platformLabel(source: string): string {
  return Object.hasOwn(PLATFORM_LABELS, source) ? PLATFORM_LABELS[source] : source;
}
