// The game dialog (details, achievements, badges) that every page may open for a game.
export { GameDialog } from "./GameDialog";
export type { DialogTab } from "./GameDialog";
export { fallbackLabel, shownName } from "./gameLabel";
