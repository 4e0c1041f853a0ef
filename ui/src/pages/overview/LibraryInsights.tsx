import { useCallback, useMemo, useState } from "react";
import { errorCodeOf, errorTextOf, useAchievementOverview, useLibrary, type SteamGame } from "@/api";
import { countedGames } from "@/shared";
import { GameDialog, type DialogTab } from "@/features/gameDialog";
import { GameActions, useAllMarks, useGameActionRunner, useNotice } from "@/features/gameActions";
import { AchievementBlock, achievementState } from "./AchievementBlock";
import { DiskBlock } from "./DiskBlock";
import { useStoredPlatforms } from "./storedPlatforms";
import { queryState, type BlockState } from "./InsightPanel";
import { OverlapBlock, overlapState } from "./OverlapBlock";
import { PlayTimeBlock } from "./PlayTimeBlock";
import { RecentBlock } from "./RecentBlock";
import { Toast } from "@/app";

/**
 * The blocks below the Overview's first screen. They read the library and
 * the platform entries the first screen already asked for; the achievement
 * overview is asked for only once the library has answered, so the library
 * is never kept waiting behind it.
 */
export function LibraryInsights({ now }: { now?: Date }) {
  const library = useLibrary();
  const platforms = useStoredPlatforms();
  const achievements = useAchievementOverview(!library.isPending);
  const [dialog, setDialog] = useState<{ game: SteamGame; tab: DialogTab } | null>(null);
  const openDetail = useCallback((game: SteamGame) => setDialog({ game, tab: "detail" }), []);
  const openAchievements = useCallback((game: SteamGame) => setDialog({ game, tab: "achievements" }), []);
  const [today] = useState(() => now ?? new Date());
  // The dialog acts as it does on the wall: start or install, the folder,
  // the star and "隐藏", with the launcher's notice at the bottom.
  const { notice, show: showNotice, clear: clearNotice } = useNotice();
  const runGameAction = useGameActionRunner(showNotice);
  // The game as the library has it now, so that the buttons follow its install state.
  const dialogGame = dialog ? (library.data?.find((game) => game.appid === dialog.game.appid) ?? dialog.game) : null;

  const games = library.data ?? null;
  // The time and disk blocks count games as the Overview's "本机游戏" and the
  // wall's default view do (countedGames: no tools, no hidden games); the
  // achievements keep every app.
  const marks = useAllMarks();
  const onlyGames = useMemo(
    () => (library.data ? countedGames(library.data, marks.anyHidden).games : null),
    [library.data, marks.anyHidden],
  );
  const libraryBase: BlockState | null = library.isPending
    ? { kind: "loading" }
    : library.isError
      ? { kind: "error", detail: errorTextOf(library.error), onRetry: () => void library.refetch() }
      : null;

  const achievementBlock = queryState(
    achievements,
    errorTextOf,
    (overview) => achievementState(overview, games ?? [], openAchievements),
    "读取成就记录…",
  );
  const overlapBlock = useMemo<BlockState>(() => {
    if (platforms.isError && errorCodeOf(platforms.error) === "not_implemented") {
      return { kind: "empty", why: "这个版本还不能读取其他平台的游戏。" };
    }
    return queryState(platforms, errorTextOf, (entries) => overlapState(entries, games ?? [], openDetail));
  }, [platforms, games, openDetail]);

  // Without Steam only the other stores' block applies; the Overview's
  // panel above says once that Steam was not found.
  if (library.isError && errorCodeOf(library.error) === "steam_root_not_found") {
    return <OverlapBlock state={overlapBlock} />;
  }

  return (
    <>
      <PlayTimeBlock games={onlyGames} base={libraryBase} onOpen={openDetail} />
      <RecentBlock games={onlyGames} base={libraryBase} now={today} onOpen={openDetail} />
      <AchievementBlock state={achievementBlock} />
      <DiskBlock games={onlyGames} base={libraryBase} onOpen={openDetail} />
      <OverlapBlock state={overlapBlock} />
      {dialog && dialogGame ? (
        <GameDialog
          game={dialogGame}
          tab={dialog.tab}
          onClose={() => setDialog(null)}
          actions={<GameActions game={dialogGame} onAction={runGameAction} />}
        />
      ) : null}
      {notice && notice.text !== "" ? <Toast key={notice.serial} text={notice.text} onDone={clearNotice} /> : null}
    </>
  );
}
