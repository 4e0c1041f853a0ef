import { formatLocalTime } from "@/shared";
import { screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, describe, expect, it, vi } from "vitest";
import { setPictureLoaderForTesting } from "@/api";
import type { AchievementItem, AchievementReport, BadgeReport, Screenshot, SteamGame } from "@/api";
import { fakeCommands, Rejection, renderPage, type Answer } from "@/test/pageHarness";
import { GameDialog, type DialogTab } from "./GameDialog";

const game: SteamGame = {
  appid: 620,
  name: "Portal 2",
  nameZh: "传送门 2",
  playtimeMinutes: 90,
  lastPlayedAt: "2024-05-01T12:00:00Z",
  installed: true,
  coverUrl: null,
  steamOwned: null,
  appType: "game",
  installDir: "D:/Games/Portal 2",
  sizeOnDisk: 1_073_741_824,
};

function item(index: number, fields: Partial<AchievementItem> = {}): AchievementItem {
  return {
    apiName: `ACH_${index}`,
    name: `Achievement ${index}`,
    description: `Do thing ${index}`,
    locale: "schinese",
    hidden: false,
    iconUrl: `https://cdn.example/${index}.jpg`,
    iconGrayUrl: `https://cdn.example/${index}_gray.jpg`,
    group: 0,
    bit: index,
    unlocked: index < 7,
    unlockTs: index < 7 ? 1_700_000_000 : null,
    ...fields,
  };
}

const report: AchievementReport = {
  appid: 620,
  available: true,
  total: 20,
  unlocked: 7,
  progressAvailable: true,
  accountId: 1,
  items: Array.from({ length: 20 }, (_, i) => item(i)),
  note: null,
};

const badges: BadgeReport = {
  appid: 620,
  hasCards: true,
  hasAchievements: false,
  achievementsTotal: null,
  categories: ["单人", "Steam 集换式卡牌"],
  cardsUrl: "https://steamcommunity.com/my/gamecards/620",
  achievementsUrl: "https://steamcommunity.com/stats/620/achievements",
  note: null,
};

afterEach(() => {
  delete window.__ZF_TEST_HOST__;
});

/** The detail row of a label (the label and its value side by side). */
function rowOf(dialog: HTMLElement, label: string): HTMLElement {
  return within(dialog).getByText(label, { selector: "span" }).parentElement as HTMLElement;
}

/** Opens the dialog inside a fake desktop window, so that links go through open_external. */
function show(tab: DialogTab, answers: Record<string, Answer> = {}, shown: SteamGame = game) {
  const commands = fakeCommands({ game_achievements: report, game_badges: badges, open_external: null, ...answers });
  window.__ZF_TEST_HOST__ = { invoke: commands.invoke };
  const onClose = vi.fn();
  const view = renderPage(<GameDialog game={shown} tab={tab} onClose={onClose} />, commands);
  return { commands, onClose, view };
}

describe("GameDialog", { timeout: 20_000 }, () => {
  it("is a modal named after the game with the detail rows", () => {
    const { commands } = show("detail");
    const dialog = screen.getByRole("dialog", { name: "传送门 2 的信息" });
    expect(dialog).toHaveAttribute("aria-modal", "true");
    expect(within(dialog).getByText("1.5 小时")).toBeInTheDocument();
    expect(within(dialog).getByText("1.00 GB")).toBeInTheDocument();
    expect(within(dialog).getByText("已安装")).toBeInTheDocument();
    // The last play in the user's zone, not the UTC text of the record.
    expect(within(dialog).getByText(formatLocalTime("2024-05-01T12:00:00Z"))).toBeInTheDocument();
    expect(within(dialog).getByText("#620 · 游戏")).toBeInTheDocument();
    // Unknown ownership is not shown as a no.
    expect(within(rowOf(dialog, "账号拥有")).getByText("未知")).toHaveAttribute("title", "数据拿不到（未知 ≠ 0）");
    // Nothing but the settings, whose Steam account the cover's address names.
    expect(commands.calls.map((call) => call.command)).toEqual(["settings"]);
  });

  it("reads the achievement report once for both tabs and shows 35 % in each", async () => {
    const { commands } = show("achievements");
    expect(await screen.findByText("7 / 20")).toBeInTheDocument();
    expect(screen.getByText("35%")).toBeInTheDocument();
    await userEvent.click(screen.getByRole("tab", { name: "卡牌与徽章" }));
    expect(await screen.findByText("7 · 35%")).toBeInTheDocument();
    expect(commands.callsOf("game_achievements")).toEqual([{ appid: 620 }]);
    expect(commands.callsOf("game_badges")).toEqual([{ appid: 620 }]);
  });

  it("starts again at the requested tab when the request changes", async () => {
    const { view, onClose } = show("detail");
    await userEvent.click(screen.getByRole("tab", { name: "成就" }));
    expect(screen.getByRole("tab", { name: "成就" })).toHaveAttribute("aria-selected", "true");
    view.rerenderPage(<GameDialog game={game} tab="badges" onClose={onClose} />);
    expect(screen.getByRole("tab", { name: "卡牌与徽章" })).toHaveAttribute("aria-selected", "true");
  });

  it("closes by Escape, the overlay and the close button but not by a press inside", async () => {
    const { onClose } = show("detail");
    await userEvent.click(screen.getByText("游玩时长"));
    expect(onClose).not.toHaveBeenCalled();
    await userEvent.keyboard("{Escape}");
    await userEvent.click(screen.getByRole("dialog").parentElement!);
    await userEvent.click(screen.getByRole("button", { name: "关闭" }));
    expect(onClose).toHaveBeenCalledTimes(3);
  });

  it("keeps the keyboard focus inside while open", async () => {
    show("detail");
    const dialog = screen.getByRole("dialog");
    expect(dialog).toHaveFocus();
    const inside = Array.from(dialog.querySelectorAll<HTMLElement>("button, a[href]"));
    for (let step = 0; step < inside.length + 2; step++) {
      await userEvent.tab();
      expect(dialog.contains(document.activeElement)).toBe(true);
    }
    screen.getByRole("button", { name: "关闭" }).focus();
    await userEvent.tab({ shift: true });
    expect(dialog.contains(document.activeElement)).toBe(true);
    expect(document.activeElement).not.toBe(screen.getByRole("button", { name: "关闭" }));
    (inside.at(-1) as HTMLElement).focus();
    await userEvent.tab();
    expect(document.activeElement).toBe(inside[0]);
  });

  it("filters achievements, conceals locked hidden ones and marks unknown states", async () => {
    const items = [
      item(0, { unlocked: true, hidden: true }),
      item(1, { unlocked: false, hidden: true }),
      item(2, { unlocked: null, name: "" }),
    ];
    show("achievements", { game_achievements: { ...report, total: 3, unlocked: 1, items } });
    const list = await screen.findByRole("list", { name: "成就列表" });
    expect(within(list).getAllByRole("listitem")).toHaveLength(3);
    expect(within(list).getByText("Achievement 0")).toBeInTheDocument();
    expect(within(list).getByText("隐藏成就")).toBeInTheDocument();
    expect(within(list).getByText("解锁后显示描述")).toBeInTheDocument();
    expect(within(list).getByText("ACH_2")).toBeInTheDocument();
    expect(within(list).getByText("状态未知")).toBeInTheDocument();
    expect(screen.getByText("33%")).toBeInTheDocument();

    await userEvent.click(screen.getByRole("button", { name: "未解锁" }));
    expect(within(screen.getByRole("list", { name: "成就列表" })).getAllByRole("listitem")).toHaveLength(1);
    await userEvent.click(screen.getByRole("button", { name: "隐藏" }));
    expect(within(screen.getByRole("list", { name: "成就列表" })).getAllByRole("listitem")).toHaveLength(2);
    await userEvent.click(screen.getByRole("button", { name: "已解锁" }));
    expect(within(screen.getByRole("list", { name: "成就列表" })).getAllByRole("listitem")).toHaveLength(1);
    await userEvent.click(screen.getByRole("button", { name: "全部 3" }));
    expect(within(screen.getByRole("list", { name: "成就列表" })).getAllByRole("listitem")).toHaveLength(3);
  });

  it("draws locked icons grey and faint and unknown ones grey at full strength", async () => {
    const items = [item(0, { unlocked: false }), item(1, { unlocked: null }), item(2, { unlocked: true })];
    const { view } = show("achievements", { game_achievements: { ...report, items } });
    await screen.findByRole("list", { name: "成就列表" });
    const images = Array.from(view.container.querySelectorAll("img"));
    const icons = images.filter((img) => img.src.includes("cdn.example"));
    expect(icons.map((img) => img.getAttribute("src"))).toEqual([
      "https://cdn.example/0_gray.jpg",
      "https://cdn.example/1_gray.jpg",
      "https://cdn.example/2.jpg",
    ]);
    expect(icons[0]).toHaveClass("grayscale");
    expect(icons[1]).not.toHaveClass("grayscale");
    expect(icons[2]).not.toHaveClass("grayscale");
  });

  it("shows unknown progress without a bar", async () => {
    show("achievements", { game_achievements: { ...report, unlocked: null, items: [] } });
    expect(await screen.findByText("未知 / 20")).toBeInTheDocument();
    expect(screen.getByText("这台电脑上没有解锁记录，解锁状态未知。")).toBeInTheDocument();
    expect(screen.getByText("这个筛选下没有成就")).toBeInTheDocument();
  });

  it("explains a missing cache and links to the community page", async () => {
    const { commands } = show("achievements", {
      game_achievements: { ...report, available: false, unlocked: null, total: 0, items: [], note: "没有缓存文件" },
    });
    expect(await screen.findByText("这台电脑上还没有这款游戏的成就记录")).toBeInTheDocument();
    expect(screen.getByText("没有缓存文件")).toBeInTheDocument();
    await userEvent.click(screen.getByRole("button", { name: "去社区成就页" }));
    expect(commands.callsOf("open_external")).toEqual([{ url: "https://steamcommunity.com/stats/620/achievements" }]);
  });

  it("shows a failed read inside the tab with a retry", async () => {
    show("achievements", { game_achievements: new Rejection({ code: "achievements_unreadable", detail: "结构坏了" }) });
    expect(await screen.findByText("结构坏了")).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "重试" })).toBeInTheDocument();
    expect(screen.getByRole("tab", { name: "详情" })).toBeEnabled();
  });

  it.each(["achievements", "badges"] as const)("offers no 重试 in the %s tab when there is no Steam folder", async (tab) => {
    const missing = new Rejection({ code: "steam_root_not_found", detail: "未找到 Steam 根目录。" });
    show(tab, { game_achievements: missing, game_badges: missing });
    expect(await screen.findByText(/未找到 Steam 根目录/)).toBeInTheDocument();
    expect(screen.queryByRole("button", { name: "重试" })).toBeNull();
  });

  it("says the game has achievements, and how many, where only this machine's record tells", async () => {
    show("badges", { game_badges: { ...badges, hasAchievements: null, achievementsTotal: null } });
    const row = async (label: string) => (await screen.findByText(label)).parentElement!;
    await waitFor(async () => expect(await row("本机已解锁")).toHaveTextContent("7 · 35%"));
    expect(await row("Steam 成就")).toHaveTextContent("支持");
    expect(await row("成就总数")).toHaveTextContent("20");
  });

  it("keeps the dialog's height when its tab changes", async () => {
    show("detail");
    const dialog = screen.getByRole("dialog");
    const height = dialog.className;
    await userEvent.click(screen.getByRole("tab", { name: "成就" }));
    await screen.findByText("Achievement 1");
    // A fixed height (not a maximum): the tabs' contents scroll inside it.
    expect(dialog.className).toBe(height);
    expect(dialog.className).toMatch(/(^| )h-\[/);
    expect(within(dialog).getByRole("tabpanel")).toHaveClass("overflow-y-auto");
  });

  it("shows support marks, categories, the account note and the community links", async () => {
    const { commands } = show("badges", {
      game_badges: { ...badges, cardsUrl: null, achievementsUrl: null } as unknown as BadgeReport,
      game_achievements: new Rejection({ code: "x", detail: "y" }),
    });
    expect(await screen.findByText("支持")).toBeInTheDocument();
    expect(screen.getByText("不支持")).toBeInTheDocument();
    expect(screen.getByText("Steam 集换式卡牌")).toBeInTheDocument();
    expect(screen.getByText(/^徽章等级、卡牌持有数与可合成次数属于账号级社区数据/)).toBeInTheDocument();
    await waitFor(() => expect(commands.callsOf("game_achievements")).toHaveLength(1));
    await userEvent.click(screen.getByRole("button", { name: "我的卡牌与徽章" }));
    await userEvent.click(screen.getByRole("button", { name: "社区成就页" }));
    expect(commands.callsOf("open_external")).toEqual([
      { url: "https://steamcommunity.com/my/gamecards/620" },
      { url: "https://steamcommunity.com/stats/620/achievements" },
    ]);
  });
});

describe("GameDialog's facts and screenshots", { timeout: 20_000 }, () => {
  const described: SteamGame = {
    ...game,
    steamOwned: true,
    familyShared: true,
    genres: ["动作", "冒险"],
    features: ["单人", "Steam 成就"],
    developers: ["Valve"],
    publishers: ["Valve", "Other"],
    releaseDate: "2011-04-18",
    reviewPercent: 98,
    deckStatus: "verified",
    chineseSupport: { interface: true, subtitles: true, audio: false },
  };

  it.each([
    ["类型", "动作、冒险"],
    ["功能", "单人、Steam 成就"],
    ["开发商", "Valve"],
    ["发行商", "Valve、Other"],
    ["发行日期", "2011年4月18日"],
    ["好评率", "98%"],
    ["Steam Deck", "已验证"],
    ["简体中文", "界面、字幕"],
    ["账号拥有", "拥有"],
    ["许可来源", "家庭共享（别的账号的许可）"],
  ])("shows %s as %s", (label, value) => {
    show("detail", {}, described);
    expect(rowOf(screen.getByRole("dialog"), label)).toHaveTextContent(`${label}${value}`);
  });

  it("says a non-Steam game is the user's own and offers no store page", () => {
    show("detail", {}, { ...game, appid: 3_000_000_001, appType: "shortcut", steamOwned: null });
    const dialog = screen.getByRole("dialog");
    expect(rowOf(dialog, "来源")).toHaveTextContent("非 Steam 游戏");
    expect(within(dialog).getByText("#3000000001 · 非 Steam 游戏")).toBeInTheDocument();
    expect(within(dialog).queryByRole("button", { name: "打开 Steam 商店页" })).not.toBeInTheDocument();
    expect(within(dialog).getAllByRole("tab").map((tab) => tab.textContent)).toEqual(["详情", "截图"]);
  });

  const shots: Screenshot[] = [
    { file: "/v1/screenshots/620/0", thumbnail: "/v1/screenshots/620/0/thumbnail", width: 1920, height: 1080, createdAt: "2024-05-01T12:00:00Z", caption: "山顶日出" },
    { file: "/v1/screenshots/620/1", thumbnail: "/v1/screenshots/620/1/thumbnail", width: 1920, height: 1080, createdAt: "2024-05-02T08:00:00Z", caption: null },
  ];

  afterEach(() => setPictureLoaderForTesting(null));

  it("shows the thumbnails with date and caption, opens the full picture and the folder", async () => {
    const asked: string[] = [];
    setPictureLoaderForTesting(async (path) => {
      asked.push(path);
      return `blob:test${path}`;
    });
    const { commands } = show("screenshots", { screenshots: shots, launch_game: { handler: "files" } });
    const list = await screen.findByRole("list", { name: "截图" });
    expect(within(list).getAllByRole("button")).toHaveLength(2);
    expect(within(list).getByText("山顶日出")).toBeInTheDocument();
    expect(within(list).getByText(formatLocalTime("2024-05-02T08:00:00Z"))).toBeInTheDocument();
    expect(commands.callsOf("screenshots")).toEqual([{ appid: 620 }]);
    await waitFor(() => expect(asked).toEqual(["/v1/screenshots/620/0/thumbnail", "/v1/screenshots/620/1/thumbnail"]));

    await userEvent.click(screen.getByRole("button", { name: "打开文件夹" }));
    expect(await screen.findByText("已打开截图文件夹")).toBeInTheDocument();
    expect(commands.callsOf("launch_game")).toEqual([{ appid: 620, action: "screenshots" }]);

    await userEvent.click(within(list).getByRole("button", { name: "查看大图：山顶日出" }));
    expect(await screen.findByRole("img", { name: "山顶日出" })).toHaveAttribute("src", "blob:test/v1/screenshots/620/0");
    expect(screen.getByText("第 1 / 2 张 · 1920 × 1080")).toBeInTheDocument();
    await userEvent.click(screen.getByRole("button", { name: "下一张" }));
    expect(await screen.findByRole("img", { name: `${formatLocalTime("2024-05-02T08:00:00Z")} 的截图` })).toBeInTheDocument();
    await userEvent.click(screen.getByRole("button", { name: "返回缩略图" }));
    expect(screen.getByRole("list", { name: "截图" })).toBeInTheDocument();
  });

  it("says why the screenshot folder could not be opened", async () => {
    setPictureLoaderForTesting(async () => null);
    const { commands } = show("screenshots", {
      screenshots: shots,
      launch_game: new Rejection({ code: "invalid_launch", detail: "这款游戏还没有截图文件夹" }),
    });
    await userEvent.click(await screen.findByRole("button", { name: "打开文件夹" }));
    expect(await screen.findByRole("status")).toHaveTextContent("这款游戏还没有截图文件夹");
    expect(commands.callsOf("launch_game")).toEqual([{ appid: 620, action: "screenshots" }]);
  });

  it("marks a picture that cannot be read and says when a game has none", async () => {
    setPictureLoaderForTesting(async () => null);
    const { view } = show("screenshots", { screenshots: shots.slice(0, 1) });
    await userEvent.click(await screen.findByRole("button", { name: "查看大图：山顶日出" }));
    expect(await screen.findByRole("img", { name: "山顶日出（文件读不到）" })).toBeInTheDocument();
    view.unmount();
    show("screenshots", { screenshots: [] });
    expect(await screen.findByText(/没有这款游戏的截图/)).toBeInTheDocument();
  });
});
