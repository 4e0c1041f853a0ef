// Hosts the page builds addresses for. They are the same hosts as in the
// native configuration of image and link hosts, which the window's content
// security policy and open_external allow.

/** Steam's static-content CDN. */
export const STEAM_STATIC_CDN = "https://cdn.akamai.steamstatic.com";
/** Steam's shared store-assets CDN. */
export const STEAM_SHARED_ASSETS_CDN = "https://shared.akamai.steamstatic.com";
/** The Steam store web host. */
export const STEAM_STORE = "https://store.steampowered.com";
