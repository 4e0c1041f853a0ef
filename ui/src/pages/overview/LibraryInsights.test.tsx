import { screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it } from "vitest";
import type { AchievementOverview, LauncherStorageFolder, PlatformGame, SteamGame, StorageReport } from "@/api";
import { useUiStore } from "@/app";
import { useMarksStore } from "@/features/gameActions";
import { deferred } from "@/test/fakeClient";
import { fakeCommands, Rejection, renderPage, type Answer } from "@/test/pageHarness";
import { LibraryInsights } from "./LibraryInsights";
import OverviewPage from "./OverviewPage";
import { steamGame } from "@/test/steamGame";

const GIB = 1024 ** 3;
const MIB = 1024 ** 2;
const NOW = new Date(2026, 10, 20, 9);
const local = (year: number, month: number, day = 15) => new Date(year, month - 1, day, 12).toISOString();

const game = (appid: number, name: string | null, fields: Partial<SteamGame>): SteamGame =>
  steamGame(appid, { name, installed: false, ...fields });

const LIBRARY: SteamGame[] = [
  game(10, "Alpha", { playtimeMinutes: 600, lastPlayedAt: local(2026, 11, 3), installed: true, sizeOnDisk: 10 * GIB }),
  game(20, "Beta", { playtimeMinutes: 120, lastPlayedAt: local(2026, 9, 10), installed: true, sizeOnDisk: 0 }),
  game(30, "Gamma", {}),
  game(40, "Delta", { playtimeMinutes: 30, lastPlayedAt: local(2024, 3), installed: true, sizeOnDisk: 300 * MIB }),
];

const ACHIEVEMENTS: AchievementOverview = {
  apps: [
    { appid: 10, total: 10, unlocked: 9, locked: 1, unknown: 0, lastUnlockAt: 1790000000 },
    { appid: 20, total: 4, unlocked: 4, locked: 0, unknown: 0, lastUnlockAt: 1780000000 },
    { appid: 50, total: 5, unlocked: 1, locked: 2, unknown: 2, lastUnlockAt: 1700000000 },
    { appid: 60, total: 10, unlocked: 8, locked: 2, unknown: 0, lastUnlockAt: null },
  ],
  unreadable: 1,
};

function entry(source: string, steamAppId: number | null, steamOwned: boolean | null, title: string): PlatformGame {
  return {
    mediaKey: `${source}|${title}`,
    source,
    sourceId: title,
    title,
    owned: null,
    playtimeMinutes: null,
    coverUrl: null,
    steamOwned,
    steamAppId,
    steamMatchName: steamOwned ? title : null,
  };
}

const PLATFORMS: PlatformGame[] = [
  entry("epic", 10, true, "Alpha"),
  entry("epic", null, null, "Only Epic"),
  entry("psplus", 70, false, "Not Owned"),
  entry("xbox", 40, true, "Delta"),
  entry("xbox", null, null, "Only Xbox"),
];

function answers(overrides: Record<string, Answer> = {}): Record<string, Answer> {
  return {
    library: LIBRARY,
    platforms: PLATFORMS,
    achievement_overview: ACHIEVEMENTS,
    game_achievements: ({ appid }: Record<string, unknown>) => ({
      appid,
      available: false,
      total: 0,
      unlocked: null,
      progressAvailable: false,
      accountId: null,
      items: [],
      note: null,
    }),
    ...overrides,
  };
}

const block = (title: string) => screen.getByRole("region", { name: title });

function renderInsights(overrides: Record<string, Answer> = {}) {
  const commands = fakeCommands(answers(overrides));
  renderPage(<LibraryInsights now={NOW} />, commands);
  return commands;
}

describe("LibraryInsights", { timeout: 20_000 }, () => {
  it("shows where the play time went", async () => {
    renderInsights();
    const time = block("时间花在哪");
    expect(await within(time).findByText("12.5 小时")).toBeInTheDocument();
    expect(within(time).getByText("3 款")).toBeInTheDocument();
    expect(within(time).getByText("另有 1 款没有时长记录")).toBeInTheDocument();
    const list = within(time).getByRole("list", { name: "游玩时长前 15" });
    expect(within(list).getAllByRole("listitem").map((item) => item.textContent)).toEqual([
      "1.Alpha10.0 小时",
      "2.Beta2.0 小时",
      "3.Delta30 分钟",
    ]);
    expect(within(time).getByRole("img", { name: /游玩时长最多的 3 款游戏/ })).toBeInTheDocument();
  });

  it("names the games in Chinese when the library does", async () => {
    useUiStore.getState().setChineseNames(true);
    try {
      const library = [{ ...LIBRARY[0], nameZh: "阿尔法" }, ...LIBRARY.slice(1)];
      renderInsights({ library });
      const list = await within(block("时间花在哪")).findByRole("list", { name: "游玩时长前 15" });
      expect(within(list).getByRole("button", { name: "阿尔法" })).toBeInTheDocument();
      expect(within(list).getByRole("button", { name: "Beta" })).toBeInTheDocument();
    } finally {
      useUiStore.getState().setChineseNames(false);
    }
  });

  it("shows the games of the last 24 months by month, latest month with games first", async () => {
    renderInsights();
    const recent = block("最近在玩");
    expect(await within(recent).findByText("2")).toBeInTheDocument();
    expect(within(recent).getByRole("list", { name: "2026年11月玩过的游戏" })).toHaveTextContent("Alpha");
    const month = within(recent).getByRole("combobox", { name: "月份" });
    expect(within(month).getAllByRole("option")).toHaveLength(24);
    expect(within(month).getAllByRole("option")[0]).toHaveTextContent("2026年11月（1 款）");
    await userEvent.selectOptions(month, "2026年9月（1 款）");
    expect(within(recent).getByRole("list", { name: "2026年9月玩过的游戏" })).toHaveTextContent("Beta");
    await userEvent.selectOptions(month, "2026年10月（0 款）");
    expect(within(recent).getByText("2026年10月没有最后一次游玩的游戏。")).toBeInTheDocument();
  });

  it("shows the achievement progress with unknown apart and the games closest to completion", async () => {
    renderInsights();
    const progress = block("成就进度");
    expect(await within(progress).findByText("81%")).toBeInTheDocument();
    expect(within(progress).getByText("22 / 27 个（已知状态）")).toBeInTheDocument();
    expect(within(progress).getByText("1 款")).toBeInTheDocument();
    expect(within(progress).getByText("共 4 款有成就记录")).toBeInTheDocument();
    expect(within(progress).getByText("2 个")).toBeInTheDocument();
    expect(within(progress).getByText("另有 1 份成就记录读不了，已跳过。")).toBeInTheDocument();
    const closest = within(progress).getByRole("list", { name: "离全成就最近的游戏" });
    expect(within(closest).getAllByRole("listitem").map((item) => item.textContent)).toEqual([
      "Alpha9 / 10 · 90% · 还差 1 个",
      "#608 / 10 · 80% · 还差 2 个",
    ]);
    expect(within(progress).getByRole("progressbar", { name: "全部游戏的成就解锁进度" })).toHaveAttribute("aria-valuenow", "81");
  });

  it("shows the disk use of installed games with a size", async () => {
    renderInsights();
    const disk = block("存储空间");
    expect(await within(disk).findByText("10.29 GB")).toBeInTheDocument();
    expect(within(disk).getByText("只计游戏，不含工具和隐藏的游戏；其中 1 款没有大小记录，未计入占用")).toBeInTheDocument();
    expect(within(disk).getAllByRole("listitem").map((item) => item.textContent)).toEqual(["1.Alpha10.00 GB", "2.Delta300 MB"]);
  });

  it("lists every Steam library folder with its drive, its games and a way to open it", async () => {
    const storage: StorageReport = {
      folders: [
        { path: "/home/player/.steam/steam", totalBytes: 500 * GIB, freeBytes: 120 * GIB, games: [10, 40], gamesBytes: 10 * GIB + 300 * MIB },
        { path: "/mnt/games/SteamLibrary", totalBytes: null, freeBytes: null, games: [], gamesBytes: null },
      ],
      notes: ["/mnt/games/SteamLibrary 所在的磁盘量不出大小"],
    };
    const commands = renderInsights({ storage, launch_game: { handler: "files" } });
    const folders = await within(block("存储空间")).findByRole("list", { name: "Steam 库文件夹" });
    const [home, games] = within(folders).getAllByRole("listitem");
    expect(home).toHaveTextContent("游戏 2 款，占 10.29 GB");
    expect(home).toHaveTextContent("磁盘共 500.00 GB，可用 120.00 GB");
    expect(games).toHaveTextContent("游戏 0 款，占 未知");
    expect(games).toHaveTextContent("磁盘空间 量不出");
    expect(within(block("存储空间")).getByText("/mnt/games/SteamLibrary 所在的磁盘量不出大小")).toBeInTheDocument();
    await userEvent.click(within(games).getByRole("button", { name: "打开文件夹 /mnt/games/SteamLibrary" }));
    expect(await screen.findByText("已打开文件夹")).toBeInTheDocument();
    expect(commands.callsOf("launch_game")).toEqual([{ libraryFolder: "/mnt/games/SteamLibrary", action: "folder" }]);
    // The largest games are still ranked below the folders.
    expect(within(block("存储空间")).getByRole("list", { name: "占用最大的游戏" })).toHaveTextContent("Alpha");
  });

  it("lists the other launchers' install folders after Steam's, with their drive, games and largest games", async () => {
    const install = (mediaKey: string, title: string, installedBy: string, sizeOnDisk: number | null): PlatformGame => ({
      ...entry("gog", null, null, title),
      mediaKey,
      installedBy,
      sizeOnDisk,
    });
    const storage: StorageReport = {
      folders: [{ path: "/home/player/.steam/steam", totalBytes: 500 * GIB, freeBytes: 120 * GIB, games: [10], gamesBytes: 10 * GIB }],
      launcherFolders: [
        {
          launcher: "heroic",
          path: "/home/player/Games/Heroic",
          totalBytes: 1000 * GIB,
          freeBytes: 400 * GIB,
          games: ["amazon|f3", "gog|homm", "gog|w3"],
          gamesBytes: 8 * GIB,
          gamesWithoutSize: 1,
        },
        { launcher: "itch", path: "/mnt/usb/itch", totalBytes: null, freeBytes: null, games: ["itch|hike"], gamesBytes: 400 * MIB, gamesWithoutSize: 0 },
      ],
      notes: ["无法读取 /mnt/usb/itch 所在磁盘的空间：文件夹不存在"],
    };
    const platforms = [
      ...PLATFORMS,
      install("gog|homm", "英雄无敌 3", "heroic", GIB),
      install("amazon|f3", "辐射 3", "heroic", 7 * GIB),
      install("gog|w3", "巫师 3", "heroic", null),
      install("itch|hike", "小径漫游", "itch", 400 * MIB),
    ];
    const commands = renderInsights({ storage, platforms, launch_game: { handler: "files" } });
    const disk = block("存储空间");
    const launchers = await within(disk).findByRole("list", { name: "启动器的安装文件夹" });
    const steam = within(disk).getByRole("list", { name: "Steam 库文件夹" });
    // Steam's folders come first, and the totals below say they count Steam's games.
    expect(steam.compareDocumentPosition(launchers) & Node.DOCUMENT_POSITION_FOLLOWING).toBeTruthy();
    expect(within(disk).getByText("Steam 已安装游戏占用")).toBeInTheDocument();
    const [heroic, itch] = within(launchers).getAllByRole("listitem");
    expect(heroic).toHaveAccessibleName("Heroic /home/player/Games/Heroic");
    expect(heroic).toHaveTextContent("游戏 3 款，占 8.00 GB（其中 1 款没有大小记录，未计入）");
    expect(heroic).toHaveTextContent("磁盘共 1000.00 GB，可用 400.00 GB");
    expect(await within(heroic).findByText(/^最大：/)).toHaveTextContent("最大：辐射 3 7.00 GB · 英雄无敌 3 1.00 GB");
    expect(itch).toHaveAccessibleName("itch /mnt/usb/itch");
    expect(itch).toHaveTextContent("磁盘空间 量不出");
    expect(itch).toHaveTextContent("最大：小径漫游 400 MB");
    expect(within(disk).getByText("无法读取 /mnt/usb/itch 所在磁盘的空间：文件夹不存在")).toBeInTheDocument();
    await userEvent.click(within(heroic).getByRole("button", { name: "打开文件夹 /home/player/Games/Heroic" }));
    expect(await screen.findByText("已打开文件夹")).toBeInTheDocument();
    expect(commands.callsOf("launch_game")).toEqual([{ libraryFolder: "/home/player/Games/Heroic", action: "folder" }]);
  });

  it("shows the first six of many launcher folders and the rest on request", async () => {
    const folder = (index: number): LauncherStorageFolder => ({
      launcher: "lutris",
      path: `/games/${index}`,
      totalBytes: 100 * GIB,
      freeBytes: 50 * GIB,
      games: [],
      gamesBytes: 0,
      gamesWithoutSize: 0,
    });
    renderInsights({ storage: { folders: [], launcherFolders: Array.from({ length: 20 }, (_, index) => folder(index)), notes: [] } });
    const launchers = await within(block("存储空间")).findByRole("list", { name: "启动器的安装文件夹" });
    expect(within(launchers).getAllByRole("listitem")).toHaveLength(6);
    await userEvent.click(within(block("存储空间")).getByRole("button", { name: "显示全部 20 个文件夹" }));
    expect(within(launchers).getAllByRole("listitem")).toHaveLength(20);
    await userEvent.click(within(block("存储空间")).getByRole("button", { name: "收起" }));
    expect(within(launchers).getAllByRole("listitem")).toHaveLength(6);
  });

  it("shows per store what the Steam library also holds and the catalogue games owned on Steam", async () => {
    renderInsights();
    const overlap = block("多平台重合");
    const rows = (await within(overlap).findAllByRole("row")).slice(1).map((row) => row.textContent);
    expect(rows).toEqual(["Epic2150%", "PS Plus100%", "Xbox / Game Pass2150%"]);
    const owned = within(overlap).getByRole("list", { name: "订阅目录里已在 Steam 拥有的游戏" });
    expect(owned).toHaveTextContent("Delta");
    expect(owned).toHaveTextContent("Xbox / Game Pass");
  });

  it("lists the launchers of this computer with their installs and play time", async () => {
    const installed = (launcher: string, playtimeMinutes: number | null, title: string): PlatformGame => ({
      ...entry(launcher === "lutris" ? "lutris" : "gog", null, null, title),
      installedBy: launcher,
      playtimeMinutes,
    });
    renderInsights({
      platforms: [...PLATFORMS, installed("gog", 90, "One"), installed("gog", 60, "Two"), installed("lutris", null, "Three")],
    });
    const overlap = block("多平台重合");
    const launchers = await within(overlap).findByRole("table", { name: "本机启动器" });
    const rows = within(launchers).getAllByRole("row").slice(1).map((row) => row.textContent);
    expect(rows).toEqual(["GOG GALAXY22.5 小时", "Lutris1—"]);
  });

  it("opens the game dialog from every kind of list", async () => {
    const commands = renderInsights();
    await userEvent.click(await within(block("时间花在哪")).findByRole("button", { name: "Beta" }));
    expect(screen.getByRole("dialog", { name: "Beta 的信息" })).toBeInTheDocument();
    await userEvent.keyboard("{Escape}");
    expect(screen.queryByRole("dialog")).not.toBeInTheDocument();

    await userEvent.click(await within(block("成就进度")).findByRole("button", { name: "#60" }));
    const dialog = screen.getByRole("dialog", { name: "#60 的信息" });
    expect(within(dialog).getByRole("tab", { name: "成就" })).toHaveAttribute("aria-selected", "true");
    await waitFor(() => expect(commands.callsOf("game_achievements")).toEqual([{ appid: 60 }]));
    await userEvent.keyboard("{Escape}");

    await userEvent.click(within(block("多平台重合")).getByRole("button", { name: "Delta" }));
    expect(screen.getByRole("dialog", { name: "Delta 的信息" })).toBeInTheDocument();
  });

  it("acts in the game dialog as the wall does: 开始游戏, 安装, the folder and the marks", async () => {
    const commands = renderInsights({
      launch_game: (args: Record<string, unknown>) => ({ handler: args.action === "folder" ? "files" : "steam" }),
    });
    await userEvent.click(await within(block("时间花在哪")).findByRole("button", { name: "Beta" }));
    let dialog = screen.getByRole("dialog", { name: "Beta 的信息" });
    await userEvent.click(within(dialog).getByRole("button", { name: /开始游戏/ }));
    expect(await screen.findByText("已交给 Steam 启动")).toBeInTheDocument();
    await userEvent.click(within(dialog).getByRole("button", { name: /打开安装目录/ }));
    expect(await screen.findByText("已打开安装目录")).toBeInTheDocument();
    await userEvent.click(within(dialog).getByRole("button", { name: "收藏" }));
    expect(within(dialog).getByRole("button", { name: "取消收藏" })).toHaveAttribute("aria-pressed", "true");
    await userEvent.keyboard("{Escape}");

    await userEvent.click(await within(block("成就进度")).findByRole("button", { name: "#60" }));
    dialog = screen.getByRole("dialog", { name: "#60 的信息" });
    expect(within(dialog).queryByRole("button", { name: /开始游戏|打开安装目录/ })).toBeNull();
    await userEvent.click(within(dialog).getByRole("button", { name: /安装/ }));
    expect(await screen.findByText("已交给 Steam 安装")).toBeInTheDocument();
    expect(commands.callsOf("launch_game")).toEqual([
      { appid: 20, action: "play" },
      { appid: 20, action: "folder" },
      { appid: 60, action: "install" },
    ]);
    useMarksStore.setState({ favourites: [], hidden: [] });
  });

  it("asks for the achievement overview only once the library has answered", async () => {
    const library = deferred<unknown>();
    const commands = renderInsights({ library: () => library.promise });
    for (const title of ["时间花在哪", "最近在玩", "成就进度", "存储空间"]) {
      expect(within(block(title)).getByRole("status")).toBeInTheDocument();
    }
    expect(commands.callsOf("achievement_overview")).toEqual([]);
    library.resolve(LIBRARY);
    expect(await within(block("成就进度")).findByText("81%")).toBeInTheDocument();
    expect(commands.calls.map((call) => call.command).indexOf("achievement_overview")).toBeGreaterThan(
      commands.calls.map((call) => call.command).indexOf("library"),
    );
  });

  it("says why each block has no data", async () => {
    renderInsights({ library: [], platforms: [], achievement_overview: { apps: [], unreadable: 0 } });
    const why = async (title: string, text: string) => {
      const panel = block(title);
      expect(await within(panel).findByText("没有数据")).toBeInTheDocument();
      expect(within(panel).getByText(text)).toBeInTheDocument();
    };
    await why("时间花在哪", "本机 Steam 库里没有游戏");
    await why("最近在玩", "本机 Steam 库里没有游戏");
    await why("存储空间", "本机没有已安装的 Steam 游戏。");
    await why("成就进度", /Steam 里还没有成就记录/ as unknown as string);
    await why("多平台重合", "没有找到其他平台的游戏（Epic、Xbox、PlayStation Plus、GOG 或导入的库文件）。");
  });

  it("says why a library without play data or sizes has no figures", async () => {
    renderInsights({
      library: [game(1, "Idle", { installed: true, sizeOnDisk: 0 }), game(2, "Old", { playtimeMinutes: 0, lastPlayedAt: local(2020, 1) })],
      achievement_overview: { apps: [], unreadable: 2 },
      platforms: new Rejection({ code: "not_implemented", detail: "no" }),
    });
    expect(await within(block("时间花在哪")).findByText(/都没有游玩时长/)).toBeInTheDocument();
    expect(within(block("最近在玩")).getByText(/近 24 个月没有游玩记录/)).toBeInTheDocument();
    expect(within(block("存储空间")).getByText("已安装的 1 款游戏都没有大小记录（安装清单里没有 SizeOnDisk，或为 0）。")).toBeInTheDocument();
    expect(await within(block("成就进度")).findByText("本机有 2 份成就记录，但都读不了。")).toBeInTheDocument();
    expect(within(block("多平台重合")).getByText("这个版本还不能读取其他平台的游戏。")).toBeInTheDocument();
  });

  it("shows only the other stores' block without Steam", async () => {
    const missing = new Rejection({ code: "steam_root_not_found", detail: "找不到 Steam" });
    renderInsights({ library: missing, achievement_overview: missing });
    await waitFor(() => expect(screen.queryByRole("heading", { name: "时间花在哪" })).not.toBeInTheDocument());
    expect(screen.getByRole("heading", { name: "多平台重合" })).toBeInTheDocument();
    for (const title of ["最近在玩", "成就进度", "存储空间"]) {
      expect(screen.queryByRole("heading", { name: title })).not.toBeInTheDocument();
    }
  });

  it("shows the launchers' folders without Steam, without Steam's figures", async () => {
    const missing = new Rejection({ code: "steam_root_not_found", detail: "找不到 Steam" });
    const storage: StorageReport = {
      folders: [],
      launcherFolders: [
        { launcher: "lutris", path: "/home/player/Games", totalBytes: 100 * GIB, freeBytes: 50 * GIB, games: ["lutris|celeste"], gamesBytes: 0, gamesWithoutSize: 1 },
      ],
      notes: [],
    };
    renderInsights({ library: missing, achievement_overview: missing, storage });
    // The blocks wait for the library first; the storage block comes back once it failed.
    const launchers = await screen.findByRole("list", { name: "启动器的安装文件夹" });
    const disk = block("存储空间");
    const lutris = within(launchers).getByRole("listitem");
    expect(lutris).toHaveAccessibleName("Lutris /home/player/Games");
    // Lutris records no sizes: the total is unknown, not 0.
    expect(lutris).toHaveTextContent("游戏 1 款，占 未知");
    expect(lutris).not.toHaveTextContent("没有大小记录");
    expect(within(disk).queryByRole("list", { name: "Steam 库文件夹" })).toBeNull();
    expect(within(disk).queryByText("已安装游戏占用")).toBeNull();
    expect(screen.queryByRole("heading", { name: "时间花在哪" })).not.toBeInTheDocument();
    expect(screen.getByRole("heading", { name: "多平台重合" })).toBeInTheDocument();
  });

  it("keeps each failure in its block with a retry", async () => {
    let achievementCalls = 0;
    renderInsights({
      library: new Rejection({ code: "io_error", detail: "找不到 Steam" }),
      achievement_overview: () =>
        ++achievementCalls === 1 ? new Rejection({ code: "steam_root_not_found", detail: "还是找不到" }) : ACHIEVEMENTS,
      platforms: new Rejection({ code: "network_error", detail: "断网" }),
    });
    for (const title of ["时间花在哪", "最近在玩", "存储空间"]) {
      expect(await within(block(title)).findByText("找不到 Steam")).toBeInTheDocument();
      expect(within(block(title)).getByRole("button", { name: "重试" })).toBeInTheDocument();
    }
    expect(await within(block("多平台重合")).findByText("断网")).toBeInTheDocument();
    const progress = block("成就进度");
    await userEvent.click(await within(progress).findByRole("button", { name: "重试" }));
    expect(await within(progress).findByText("81%")).toBeInTheDocument();
  });
});

describe("OverviewPage with the library blocks", { timeout: 20_000 }, () => {
  it("draws the blocks below the Steam root panel", async () => {
    const commands = fakeCommands({
      ...answers(),
      core_info: { version: "0.1.0", stage: "S1" },
      steam_root: { path: "C:/Steam", source: "platform", markers: { score: 1, markers: ["steam.exe"] } },
      collections: [],
    });
    renderPage(<OverviewPage />, commands);
    const titles = (await screen.findAllByRole("heading", { level: 2 })).map((heading) => heading.textContent);
    expect(titles).toEqual(["Steam 文件夹", "时间花在哪", "最近在玩", "成就进度", "存储空间", "多平台重合"]);
    expect(await within(block("成就进度")).findByText("81%")).toBeInTheDocument();
  });
});
