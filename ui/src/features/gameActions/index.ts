// What a page offers for one game of the library: play or install, favourite
// and hide (the marks kept in the settings file), with the notice after each; the
// Library and Overview pages share it.
export { GameActions, useGameActionRunner, useNotice } from "./GameActions";
export { loadMarks, resetMarksForTesting, useMarksStore } from "./marks";
export { useAllMarks } from "./steamMarks";

