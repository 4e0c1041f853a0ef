import { useCallback, useMemo, useState } from "react";
import { errorCodeOf, errorTextOf, useAchievementOverview, useLaunchGame, useLibrary, useStorage, type SteamGame } from "@/api";
import { countedGames } from "@/shared";
import { GameDialog, type DialogTab } from "@/features/gameDialog";
import { GameActions, useAllMarks, useGameActionRunner, useNotice } from "@/features/gameActions";
import { AchievementBlock, achievementState } from "./AchievementBlock";
import { useStoredPlatforms } from "./storedPlatforms";
import { queryState, type BlockState } from "./InsightPanel";
import { OverlapBlock, overlapState } from "./OverlapBlock";
import { PlayTimeBlock } from "./PlayTimeBlock";
import { RecentBlock } from "./RecentBlock";
import { StorageBlock, type StorageAnswer } from "./StorageBlock";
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
  const storage = useStorage(!library.isPending);
  const [dialog, setDialog] = useState<{ game: SteamGame; tab: DialogTab } | null>(null);
  const openDetail = useCallback((game: SteamGame) => setDialog({ game, tab: "detail" }), []);
  const openAchievements = useCallback((game: SteamGame) => setDialog({ game, tab: "achievements" }), []);
  const [today] = useState(() => now ?? new Date());
  // The dialog acts as it does on the wall: start or install, the folder,
  // the star and "隐藏", with the launcher's notice at the bottom.
  const { notice, show: showNotice, clear: clearNotice } = useNotice();
  const runGameAction = useGameActionRunner(showNotice);
  const launch = useLaunchGame();
  const openFolder = useCallback(
    (path: string) => void launch({ libraryFolder: path, action: "folder" }).then(showNotice),
    [launch, showNotice],
  );
  const storageAnswer: StorageAnswer = storage.isSuccess
    ? { kind: "ready", report: storage.data }
    : storage.isError
      ? { kind: "failed", error: storage.error }
      : { kind: "loading" };
  // The game as the library has it now, so that the buttons follow its install state.
  const dialogGame = dialog ? (library.data?.find((game) => game.appid === dialog.game.appid) ?? dialog.game) : null;

  const games = library.data ?? null;
  // The time and storage blocks count games as the Overview's "本机游戏" and
  // the wall's default view do (countedGames: no tools, no hidden games); the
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

  const entries = platforms.data ?? null;
  // Without Steam only the other stores' block applies, and the storage
  // block when other launchers installed games here; the Overview's panel
  // above says once that Steam was not found.
  if (library.isError && errorCodeOf(library.error) === "steam_root_not_found") {
    const launcherFolders = storageAnswer.kind === "ready" ? (storageAnswer.report.launcherFolders ?? []) : [];
    return (
      <>
        {launcherFolders.length > 0 ? (
          <StorageBlock games={null} base={null} storage={storageAnswer} entries={entries} onOpen={openDetail} onOpenFolder={openFolder} />
        ) : null}
        <OverlapBlock state={overlapBlock} />
        {notice && notice.text !== "" ? <Toast key={notice.serial} text={notice.text} onDone={clearNotice} /> : null}
      </>
    );
  }

  return (
    <>
      <PlayTimeBlock games={onlyGames} base={libraryBase} onOpen={openDetail} />
      <RecentBlock games={onlyGames} base={libraryBase} now={today} onOpen={openDetail} />
      <AchievementBlock state={achievementBlock} />
      <StorageBlock
        games={onlyGames}
        base={libraryBase}
        storage={storageAnswer}
        entries={entries}
        onOpen={openDetail}
        onOpenFolder={openFolder}
      />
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
