// What a page offers for one game of the library: play or install, favourite
// and hide (the marks kept in the settings file), with the notice after each; the
// Library and Overview pages share it.
export { GameActions, useGameActionRunner, useNotice } from "./GameActions";
export { MARKS_STORAGE_KEY, loadMarks, mergeStoredMarks, resetMarksForTesting, steamMarkKey, useMarksStore } from "./marks";
export { steamMarksOf, useAllMarks, useSteamMarks } from "./steamMarks";
export type { AllMarks, SteamMarks } from "./steamMarks";
