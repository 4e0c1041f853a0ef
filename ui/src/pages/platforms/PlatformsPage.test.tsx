import { act, fireEvent, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { setPictureLoaderForTesting, type PlatformGame, type SteamGame, type WindowHost } from "@/api";
import { currentLocation, fakeCommands, Rejection, renderPage } from "@/test/pageHarness";
import PlatformsPage from "./PlatformsPage";

function entry(index: number, fields: Partial<PlatformGame> = {}): PlatformGame {
  return {
    mediaKey: `epic:${index}`,
    source: "epic",
    sourceId: String(index),
    title: `Game ${index}`,
    owned: true,
    playtimeMinutes: null,
    coverUrl: null,
    steamOwned: null,
    steamAppId: null,
    steamMatchName: null,
    ...fields,
  };
}

function libraryGame(appid: number, fields: Partial<SteamGame> = {}): SteamGame {
  return {
    appid, name: `Steam ${appid}`, nameZh: null, playtimeMinutes: null, lastPlayedAt: null, installed: true,
    coverUrl: null, steamOwned: true, appType: "game", installDir: null, sizeOnDisk: null,
    ...fields,
  };
}

afterEach(() => {
  delete window.__ZF_TEST_HOST__;
  vi.restoreAllMocks();
});

/** The page's own origin answering the file dialog operation as the browser mode or `zenfold serve` does. */
function dialogOnOrigin(status: number, body: unknown) {
  return vi.spyOn(globalThis, "fetch").mockImplementation(async () =>
    new Response(JSON.stringify(body), { status, headers: { "Content-Type": "application/json" } }),
  );
}

// jsdom lays nothing out: every box would measure 0 px and the virtualized
// grid would draw no row. Give boxes the sizes of an 800 px high window with
// 300 px rows (the real layout is checked in Chromium end to end).
const layoutStubs: [string, number][] = [
  ["clientHeight", 800],
  ["offsetHeight", 300],
];
beforeAll(() => {
  for (const [name, value] of layoutStubs) {
    Object.defineProperty(HTMLElement.prototype, name, { configurable: true, get: () => value });
  }
});
afterAll(() => {
  for (const [name] of layoutStubs) delete (HTMLElement.prototype as unknown as Record<string, unknown>)[name];
});

function cards() {
  // Plain selectors: role queries over many cards are slow in jsdom.
  return Array.from(screen.getByLabelText("多平台条目").querySelectorAll('[role="gridcell"]'));
}

describe("PlatformsPage", { timeout: 20_000 }, () => {
  it("draws only the rows near the view of 20,000 entries, without a 加载更多 button", async () => {
    const entries = Array.from({ length: 20_000 }, (_, i) => entry(i));
    renderPage(<PlatformsPage />, fakeCommands({ platforms: entries, steam_names: {} }));
    await screen.findByLabelText("多平台条目");
    const drawn = cards().length;
    expect(drawn).toBeGreaterThan(0);
    expect(drawn).toBeLessThan(200);
    expect(screen.getByText("Game 0")).toBeInTheDocument();
    expect(screen.queryByRole("button", { name: /加载更多/ })).not.toBeInTheDocument();
    fireEvent.change(screen.getByRole("searchbox", { name: "搜索游戏名或平台" }), { target: { value: "game 19999" } });
    expect(cards()).toHaveLength(1);
  });

  it("moves the focus from card to card with the arrow keys, as on the wall", async () => {
    renderPage(<PlatformsPage />, fakeCommands({ platforms: [entry(1), entry(2), entry(3)], steam_names: {} }));
    const [first] = await screen.findAllByRole("gridcell");
    const card = first!.querySelector<HTMLElement>("[data-grid-focus]")!;
    card.focus();
    fireEvent.keyDown(card, { key: "ArrowRight" });
    await waitFor(() => expect(document.activeElement).toHaveTextContent("Game 2"));
    fireEvent.keyDown(document.activeElement!, { key: "End" });
    await waitFor(() => expect(document.activeElement).toHaveTextContent("Game 3"));
  });

  it("asks Steam names only for the entries drawn", async () => {
    const entries = Array.from({ length: 2000 }, (_, i) => entry(i, { steamAppId: 10 + i }));
    const commands = fakeCommands({ platforms: entries, steam_names: {} });
    renderPage(<PlatformsPage />, commands);
    await screen.findByLabelText("多平台条目");
    await waitFor(() => expect(commands.callsOf("steam_names").length).toBeGreaterThan(0));
    const asked = commands.callsOf("steam_names").flatMap((call) => call.ids as number[]);
    expect(asked[0]).toBe(10);
    // Near the top only (the first estimate may draw a few more rows than the
    // measured ones), and each id once.
    expect(Math.max(...asked)).toBeLessThan(10 + 100);
    expect(new Set(asked).size).toBe(asked.length);
  });

  it("shows the matched Steam game's local cover first, then the store's, then 无封面", async () => {
    renderPage(
      <PlatformsPage />,
      fakeCommands({
        platforms: [
          entry(1, { steamOwned: true, steamAppId: 1145360, coverUrl: "https://cdn1.epicgames.com/x.jpg" }),
          entry(2, { steamOwned: null, steamAppId: 20 }),
          entry(3, { coverUrl: "https://cdn1.epicgames.com/y.jpg" }),
        ],
        steam_names: {},
        settings: { steamAccount: "76561197960287931" },
      }),
    );
    const [matched, likely, own] = await screen.findAllByRole("gridcell");
    const picture = (card: Element) => card.querySelector("img")?.getAttribute("src") ?? null;
    await waitFor(() => expect(picture(matched!)).toMatch(/\/covers\/1145360\?account=76561197960287931$/));
    fireEvent.error(matched!.querySelector("img")!);
    expect(picture(matched!)).toBe("https://cdn1.epicgames.com/x.jpg");
    fireEvent.error(matched!.querySelector("img")!);
    expect(within(matched!).getByText("无封面").style.background).toContain("linear-gradient");
    // Only a sure match borrows the Steam game's cover.
    expect(picture(likely!)).toBeNull();
    expect(picture(own!)).toBe("https://cdn1.epicgames.com/y.jpg");
  });

  it.each([
    ["a landscape picture whole", 460, 215, "contain"],
    ["a portrait picture filling its box", 600, 900, undefined],
  ])("shows %s", async (_case, width, height, fit) => {
    renderPage(<PlatformsPage />, fakeCommands({ platforms: [entry(1, { coverUrl: "https://x/c.jpg" })], steam_names: {} }));
    const [card] = await screen.findAllByRole("gridcell");
    const image = card!.querySelector("img")!;
    Object.defineProperties(image, { naturalWidth: { value: width }, naturalHeight: { value: height } });
    fireEvent.load(image);
    expect(image.dataset.fit).toBe(fit);
  });

  it("starts an entry a launcher installed here and opens store pages through launch_game", async () => {
    const commands = fakeCommands({
      platforms: [
        entry(1, { mediaKey: "epic|ns:1", installedBy: "heroic" }),
        entry(2, { mediaKey: "gog|2", source: "gog" }),
      ],
      steam_names: {},
      launch_game: (args: Record<string, unknown>) => ({ handler: args.action === "play" ? "heroic" : "browser" }),
    });
    renderPage(<PlatformsPage />, commands);
    const [installed, other] = await screen.findAllByRole("gridcell");
    expect(within(other!).queryByRole("button", { name: /开始游戏|商店页/ })).toBeNull();
    fireEvent.click(within(installed!).getByRole("button", { name: /开始游戏/ }));
    expect(await within(installed!).findByText("已交给 Heroic 启动")).toBeInTheDocument();
    fireEvent.click(within(installed!).getByRole("button", { name: /商店页/ }));
    expect(await within(installed!).findByText("已打开商店页")).toBeInTheDocument();
    expect(commands.callsOf("launch_game")).toEqual([
      { mediaKey: "epic|ns:1", action: "play" },
      { mediaKey: "epic|ns:1", action: "store" },
    ]);
  });

  it("lists each launcher found with its count and play time, opens a game's page or folder in its launcher", async () => {
    const commands = fakeCommands({
      platforms: [
        entry(1, { mediaKey: "gog|1", source: "gog", installedBy: "gog", playtimeMinutes: 90, installDir: "C:\\Games\\One" }),
        entry(2, { mediaKey: "gog|2", source: "gog", installedBy: "gog", playtimeMinutes: 30 }),
        entry(3, { mediaKey: "lutris|3", source: "lutris", installedBy: "lutris" }),
        entry(4, { mediaKey: "xbox|9N", source: "xbox", installDir: "D:\\XboxGames\\Game" }),
      ],
      steam_names: {},
      launch_game: (args: Record<string, unknown>) => ({ handler: args.action === "folder" ? "files" : "gog" }),
    });
    renderPage(<PlatformsPage />, commands);
    const launchers = await screen.findByRole("list", { name: "本机启动器" });
    expect(within(launchers).getAllByRole("listitem").map((item) => item.textContent)).toEqual([
      "GOG GALAXY：装了 2 个，玩了 2.0 小时",
      "Lutris：装了 1 个",
    ]);
    const [gog, , lutris, xbox] = await screen.findAllByRole("gridcell");
    fireEvent.click(within(gog!).getByRole("button", { name: "在 GOG GALAXY 中打开" }));
    expect(await within(gog!).findByText("已在 GOG GALAXY 中打开")).toBeInTheDocument();
    fireEvent.click(within(gog!).getByRole("button", { name: /安装目录/ }));
    expect(await within(gog!).findByText("已打开安装目录")).toBeInTheDocument();
    expect(within(lutris!).getByRole("button", { name: /开始游戏/ })).toBeInTheDocument();
    // An Xbox game without its package identity: its folder and store page, no start.
    expect(within(xbox!).queryByRole("button", { name: /开始游戏/ })).toBeNull();
    expect(within(xbox!).getByRole("button", { name: /安装目录/ })).toBeInTheDocument();
    expect(commands.callsOf("launch_game")).toEqual([
      { mediaKey: "gog|1", action: "play" },
      { mediaKey: "gog|1", action: "folder" },
    ]);
  });

  it("offers the matched Steam game's 开始游戏 or 安装 by appid, and a Steam store page where the store has none here", async () => {
    const steamGame = (appid: number, installed: boolean) => libraryGame(appid, { installed });
    const commands = fakeCommands({
      platforms: [
        entry(1, { mediaKey: "epic|a", steamOwned: true, steamAppId: 10 }),
        entry(2, { mediaKey: "epic|b", steamOwned: true, steamAppId: 20 }),
        entry(3, { mediaKey: "psplus|30", source: "psplus", steamOwned: false, steamAppId: 30 }),
      ],
      library: [steamGame(10, true), steamGame(20, false)],
      steam_names: {},
      launch_game: (args: Record<string, unknown>) => ({ handler: args.action === "store" ? "browser" : "steam" }),
    });
    renderPage(<PlatformsPage />, commands);
    const [installed, notInstalled, monthly] = await screen.findAllByRole("gridcell");
    fireEvent.click(await within(installed!).findByRole("button", { name: /开始游戏/ }));
    expect(await within(installed!).findByText("已交给 Steam 启动")).toBeInTheDocument();
    fireEvent.click(await within(notInstalled!).findByRole("button", { name: /^安装/ }));
    expect(await within(notInstalled!).findByText("已交给 Steam 安装")).toBeInTheDocument();
    // Not in the library: no Steam start, but its Steam store page.
    expect(within(monthly!).queryByRole("button", { name: /开始游戏|安装/ })).toBeNull();
    fireEvent.click(within(monthly!).getByRole("button", { name: /Steam 商店页/ }));
    expect(await within(monthly!).findByText("已打开商店页")).toBeInTheDocument();
    expect(commands.callsOf("launch_game")).toEqual([
      { appid: 10, action: "play" },
      { appid: 20, action: "install" },
      { appid: 30, action: "store" },
    ]);
  });

  it("finds entries by platform and keeps counting every platform", async () => {
    renderPage(
      <PlatformsPage />,
      fakeCommands({
        platforms: [entry(1, { source: "xbox", title: "Halo" }), entry(2), entry(3, { source: "gog", title: "Witcher" })],
        steam_names: {},
      }),
    );
    await screen.findAllByRole("gridcell");
    await userEvent.type(screen.getByRole("searchbox"), "xbox");
    expect(cards()).toHaveLength(1);
    expect(screen.getByText("Halo")).toBeInTheDocument();
    expect(currentLocation.search).toBe("?search=xbox");
    const chips = screen.getByRole("group", { name: "按平台筛选" });
    expect(within(chips).getAllByRole("button").map((chip) => chip.textContent)).toEqual([
      "全部 3",
      "Xbox / Game Pass 1",
      "Epic 1",
      "GOG 1",
    ]);
  });

  it("shows one platform at a time from its chip, kept in the address", async () => {
    const bridge = fakeCommands({
      platforms: [entry(1, { source: "xbox", title: "Halo" }), entry(2), entry(3, { source: "xbox", title: "Forza" })],
      steam_names: {},
    });
    const view = renderPage(<PlatformsPage />, bridge);
    await screen.findAllByRole("gridcell");
    const chips = screen.getByRole("group", { name: "按平台筛选" });
    const xbox = within(chips).getByRole("button", { name: "Xbox / Game Pass 2" });
    await userEvent.click(xbox);
    expect(xbox).toHaveAttribute("aria-pressed", "true");
    expect(cards().map((card) => card.textContent)).toEqual([expect.stringContaining("Halo"), expect.stringContaining("Forza")]);
    expect(currentLocation.search).toBe("?source=xbox");
    view.unmount();

    // The address brings the choice and the search back; the chip pressed again, or 全部, shows every platform.
    renderPage(<PlatformsPage />, bridge, "/platforms?source=xbox&search=o");
    expect(screen.getByRole("searchbox", { name: "搜索游戏名或平台" })).toHaveValue("o");
    await userEvent.clear(screen.getByRole("searchbox", { name: "搜索游戏名或平台" }));
    await screen.findAllByRole("gridcell");
    expect(cards()).toHaveLength(2);
    await userEvent.click(screen.getByRole("button", { name: "Xbox / Game Pass 2" }));
    expect(cards()).toHaveLength(3);
    expect(screen.getByRole("button", { name: "全部 3" })).toHaveAttribute("aria-pressed", "true");
  });

  it("leaves the games a launcher hides out until 显示隐藏, and shows the launcher's marks read-only", async () => {
    const lutris = { source: "lutris", marksBy: ["lutris"], tags: [], favorite: false, hidden: false };
    const bridge = fakeCommands({
      platforms: [
        entry(1, { ...lutris, mediaKey: "lutris|1", title: "Shown", favorite: true }),
        entry(2, { ...lutris, mediaKey: "lutris|2", title: "Hidden One", hidden: true }),
        entry(3, { source: "gog", mediaKey: "gog|3", title: "Galaxy Hidden", marksBy: ["gog"], hidden: true, favorite: null }),
        entry(4, { title: "Epic Game" }),
      ],
      steam_names: {},
    });
    renderPage(<PlatformsPage />, bridge);
    await screen.findAllByRole("gridcell");
    expect(cards().map((card) => card.querySelector(".line-clamp-2")?.textContent)).toEqual(["Shown", "Epic Game"]);
    // The counters count what the list shows.
    expect(screen.getByRole("button", { name: "全部 2" })).toBeInTheDocument();
    expect(screen.getByText("Lutris 里已收藏")).toHaveAttribute("title", "这是 Lutris 自己的标记，只能在 Lutris 里修改");
    // Nothing here changes a launcher's mark.
    expect(within(cards()[0] as HTMLElement).queryByRole("button", { name: /收藏/ })).not.toBeInTheDocument();

    await userEvent.click(screen.getByRole("checkbox", { name: "显示隐藏（启动器里隐藏了 2 个）" }));
    expect(currentLocation.search).toBe("?hidden=1");
    expect(cards()).toHaveLength(4);
    expect(screen.getByText("Lutris 里已隐藏")).toBeInTheDocument();
    expect(screen.getByText("GOG GALAXY 里已隐藏")).toBeInTheDocument();
  });

  it("shows a launcher's tags on the game and filters the list by one, kept in the address", async () => {
    const bridge = fakeCommands({
      platforms: [
        entry(1, { source: "lutris", title: "Witcher", tags: ["RPG", "通关"], marksBy: ["lutris"] }),
        entry(2, { source: "lutris", title: "Doom", tags: ["通关"], marksBy: ["lutris"] }),
        entry(3, { title: "Fortnite" }),
      ],
      steam_names: {},
    });
    renderPage(<PlatformsPage />, bridge);
    await screen.findAllByRole("gridcell");
    const witcherTags = within(cards()[0] as HTMLElement).getByRole("list", { name: "Lutris 里的标签" });
    expect(within(witcherTags).getAllByRole("listitem").map((item) => item.textContent)).toEqual(["#RPG", "#通关"]);
    const chips = screen.getByRole("group", { name: "按启动器标签筛选" });
    await userEvent.click(within(chips).getByRole("button", { name: "# 通关 2" }));
    expect(currentLocation.search).toBe("?tag=%E9%80%9A%E5%85%B3");
    expect(cards().map((card) => card.querySelector(".line-clamp-2")?.textContent)).toEqual(["Witcher", "Doom"]);
    await userEvent.click(within(chips).getByRole("button", { name: "# RPG 1" }));
    expect(cards()).toHaveLength(1);
    await userEvent.click(within(chips).getByRole("button", { name: "# RPG 1" }));
    expect(cards()).toHaveLength(3);
  });

  it("fetches a cover the native side serves only to the page's session with its token", async () => {
    const asked: string[] = [];
    setPictureLoaderForTesting(async (path) => {
      asked.push(path);
      return path.endsWith("32") ? "blob:cover" : null;
    });
    try {
      renderPage(
        <PlatformsPage />,
        fakeCommands({
          platforms: [
            entry(1, { source: "lutris", mediaKey: "lutris|2", title: "Doom", coverUrl: "/v1/launcher-covers/6c75747269737c32" }),
            entry(2, { source: "lutris", mediaKey: "lutris|3", title: "Gone", coverUrl: "/v1/launcher-covers/6c75747269737c33" }),
          ],
          steam_names: {},
        }),
      );
      await waitFor(() => expect(cards()[0]?.querySelector("img")).toHaveAttribute("src", "blob:cover"));
      // A cover that could not be had shows the placeholder.
      await waitFor(() => expect(within(cards()[1] as HTMLElement).getByText("无封面")).toBeInTheDocument());
      expect(asked).toEqual(["/v1/launcher-covers/6c75747269737c32", "/v1/launcher-covers/6c75747269737c33"]);
    } finally {
      setPictureLoaderForTesting(null);
    }
  });

  it("finds an entry by the English and Chinese names of the Steam game it is matched to", async () => {
    renderPage(
      <PlatformsPage />,
      fakeCommands({
        platforms: [
          entry(1, { title: "Hades", steamAppId: 1145360, steamOwned: true, steamMatchName: "Hades" }),
          entry(2, { title: "Control" }),
        ],
        library: [{ ...libraryGame(1145360), name: "Hades", nameZh: "哈迪斯" }],
        steam_names: {},
      }),
    );
    await screen.findAllByRole("gridcell");
    const search = screen.getByRole("searchbox", { name: "搜索游戏名或平台" });
    for (const [text, shown] of [
      ["哈迪斯", 1],
      ["hades", 1],
      ["control", 1],
      ["刀塔", 0],
    ] as const) {
      await userEvent.clear(search);
      await userEvent.type(search, text);
      await waitFor(() => expect(shown === 0 ? [] : cards()).toHaveLength(shown));
    }
  });

  it("shows the appid of an untitled match until its Steam name arrives", async () => {
    let release: (names: Record<string, string>) => void = () => {};
    const names = new Promise<Record<string, string>>((resolve) => (release = resolve));
    renderPage(
      <PlatformsPage />,
      fakeCommands({
        platforms: [entry(1, { title: "", steamAppId: 570, steamOwned: true, steamMatchName: "Dota 2" }), entry(2, { title: "" })],
        steam_names: () => names,
      }),
    );
    expect(await screen.findByText("#570")).toBeInTheDocument();
    expect(screen.getByText("未知")).toBeInTheDocument();
    expect(screen.getByText("Steam 也有")).toHaveAttribute("title", "Dota 2");
    await act(async () => release({ "570": "Dota 2" }));
    expect(await screen.findByText("Dota 2")).toBeInTheDocument();
  });

  it("shows ownership and match states", async () => {
    renderPage(
      <PlatformsPage />,
      fakeCommands({
        platforms: [entry(1, { owned: null, steamOwned: false }), entry(2, { owned: false, steamOwned: null })],
        steam_names: {},
      }),
    );
    const [first, second] = await screen.findAllByRole("gridcell");
    expect(within(first!).getByText("归属未知")).toBeInTheDocument();
    expect(within(first!).getByText("Steam 没有")).toBeInTheDocument();
    expect(within(second!).getByText("未拥有")).toBeInTheDocument();
    expect(within(second!).getByText("Steam 未匹配")).toBeInTheDocument();
    expect(within(first!).getByText("无封面").style.background).toContain("linear-gradient");
  });

  it("sends the trimmed user name on leaving the field or Enter, never per keystroke", async () => {
    const commands = fakeCommands({ platforms: [], steam_names: {} });
    renderPage(<PlatformsPage />, commands);
    await waitFor(() => expect(commands.callsOf("platforms")).toEqual([{ gogUsername: "", withNotes: true }]));
    const field = screen.getByPlaceholderText("例如 Varnok");
    await userEvent.type(field, " ab ");
    expect(commands.callsOf("platforms")).toHaveLength(1);
    fireEvent.blur(field);
    expect(localStorage.getItem("zf-gog-username")).toBe("ab");
    await waitFor(() => expect(commands.callsOf("platforms").at(-1)).toEqual({ gogUsername: "ab", withNotes: true }));
    expect(field).toHaveValue("ab");
    fireEvent.blur(field);
    await userEvent.type(field, "c{Enter}");
    await waitFor(() => expect(commands.callsOf("platforms").at(-1)).toEqual({ gogUsername: "abc", withNotes: true }));
    expect(commands.callsOf("platforms")).toHaveLength(3);
  });

  it("shows only the answer of the newest name", async () => {
    const pending: Record<string, (entries: PlatformGame[]) => void> = {};
    const commands = fakeCommands({
      platforms: (args: Record<string, unknown>) =>
        new Promise<PlatformGame[]>((resolve) => (pending[String(args.gogUsername)] = resolve)),
      steam_names: {},
    });
    renderPage(<PlatformsPage />, commands);
    const field = screen.getByPlaceholderText("例如 Varnok");
    await userEvent.type(field, "old{Enter}");
    await userEvent.clear(field);
    await userEvent.type(field, "new{Enter}");
    await waitFor(() => expect(pending.new).toBeDefined());
    await act(async () => pending.new!([entry(2, { title: "Newest" })]));
    await act(async () => pending.old!([entry(1, { title: "Stale" })]));
    expect(await screen.findByText("Newest")).toBeInTheDocument();
    expect(screen.queryByText("Stale")).not.toBeInTheDocument();
  });

  it("starts from the stored user name and refetches on 重新拉取", async () => {
    localStorage.setItem("zf-gog-username", "varnok");
    const commands = fakeCommands({ platforms: [], steam_names: {} });
    renderPage(<PlatformsPage />, commands);
    expect(screen.getByPlaceholderText("例如 Varnok")).toHaveValue("varnok");
    await waitFor(() => expect(commands.callsOf("platforms")).toEqual([{ gogUsername: "varnok", withNotes: true }]));
    await userEvent.click(screen.getByRole("button", { name: "重新拉取" }));
    await waitFor(() => expect(commands.callsOf("platforms")).toHaveLength(2));
  });

  it("imports the chosen export files and replaces them on the next choice", async () => {
    const commands = fakeCommands({ platforms: [], import_platforms: [entry(1)], steam_names: {} });
    const answers: (string[] | string | null)[] = [["a.json", "b.json"], null, "c.json"];
    const dialogOptions: unknown[] = [];
    const shell: WindowHost = {
      invoke: commands.invoke,
      openFileDialog: async (options) => {
        dialogOptions.push(options);
        return answers.shift() ?? null;
      },
    };
    window.__ZF_TEST_HOST__ = shell;
    renderPage(<PlatformsPage />, commands);
    const importButton = screen.getByRole("button", { name: "导入平台库" });
    await userEvent.click(importButton);
    await waitFor(() => expect(commands.callsOf("import_platforms")).toEqual([{ paths: ["a.json", "b.json"], gogUsername: "", withNotes: true }]));
    await userEvent.click(importButton);
    await userEvent.click(importButton);
    await waitFor(() => expect(commands.callsOf("import_platforms").at(-1)).toEqual({ paths: ["c.json"], gogUsername: "", withNotes: true }));
    expect(commands.callsOf("import_platforms")).toHaveLength(2);
    expect(dialogOptions[0]).toMatchObject({ multiple: true, filters: [{ name: "平台库导出", extensions: ["json"] }] });
    expect(screen.queryByRole("form", { name: "按路径导入" })).not.toBeInTheDocument();
  });

  it("outside the windows imports what the browser mode's dialog chose", async () => {
    const commands = fakeCommands({ platforms: [], import_platforms: [entry(1)], steam_names: {} });
    const fetchSpy = dialogOnOrigin(200, ["/home/u/ea-library.json"]);
    renderPage(<PlatformsPage />, commands);
    await userEvent.click(screen.getByRole("button", { name: "导入平台库" }));
    await waitFor(() =>
      expect(commands.callsOf("import_platforms")).toEqual([{ paths: ["/home/u/ea-library.json"], gogUsername: "", withNotes: true }]),
    );
    const [url, init] = fetchSpy.mock.calls[0] ?? [];
    expect(url).toBe("/v1/shell/open_file_dialog");
    expect(JSON.parse(String(init?.body))).toMatchObject({ multiple: true, filters: [{ name: "平台库导出", extensions: ["json"] }] });
    expect(screen.queryByRole("form", { name: "按路径导入" })).not.toBeInTheDocument();
  });

  it.each([
    ["the browser mode without a portal", 503, { error: "dialog_unavailable", detail: "桌面会话里没有运行桌面门户" }],
    ["zenfold serve", 404, { error: "not_found", detail: "没有这个接口：/v1/shell/open_file_dialog" }],
  ])("asks for paths where no dialog can be shown (%s) and remembers them", async (_host, status, body) => {
    const commands = fakeCommands({ platforms: [], import_platforms: [entry(1)], steam_names: {} });
    dialogOnOrigin(status, body);
    renderPage(<PlatformsPage />, commands);
    await userEvent.click(screen.getByRole("button", { name: "导入平台库" }));
    const form = await screen.findByRole("form", { name: "按路径导入" });
    expect(within(form).getByText(`（${body.detail}）`)).toBeInTheDocument();
    const submit = within(form).getByRole("button", { name: "导入这些文件" });
    expect(submit).toBeDisabled();
    fireEvent.change(within(form).getByRole("textbox"), {
      target: { value: '"/home/u/My Games/epic-library.json"\n\n  /home/u/ea-library.json  \n' },
    });
    await userEvent.click(submit);
    const paths = ["/home/u/My Games/epic-library.json", "/home/u/ea-library.json"];
    await waitFor(() => expect(commands.callsOf("import_platforms")).toEqual([{ paths, gogUsername: "", withNotes: true }]));
    expect(screen.queryByRole("form", { name: "按路径导入" })).not.toBeInTheDocument();
    expect(JSON.parse(localStorage.getItem("zf-platform-imports") ?? "null")).toEqual(paths);
    // Asked again, the field starts from the files imported now.
    await userEvent.click(screen.getByRole("button", { name: "导入平台库" }));
    expect(within(await screen.findByRole("form", { name: "按路径导入" })).getByRole("textbox")).toHaveValue(paths.join("\n"));
    localStorage.removeItem("zf-platform-imports");
  });

  it("says so when a dialog is open already, without a path field", async () => {
    const commands = fakeCommands({ platforms: [], steam_names: {} });
    dialogOnOrigin(409, { error: "dialog_open", detail: "选择文件的对话框已经打开了（可能在浏览器窗口后面）" });
    renderPage(<PlatformsPage />, commands);
    await userEvent.click(screen.getByRole("button", { name: "导入平台库" }));
    expect(await screen.findByText("选择文件的对话框已经打开了（可能在浏览器窗口后面）")).toBeInTheDocument();
    expect(screen.queryByRole("form", { name: "按路径导入" })).not.toBeInTheDocument();
    expect(commands.callsOf("import_platforms")).toHaveLength(0);
  });

  it("keeps imported files across visits until they are cleared", async () => {
    const commands = fakeCommands({ platforms: [], import_platforms: [entry(1)], steam_names: {} });
    window.__ZF_TEST_HOST__ = { invoke: commands.invoke, openFileDialog: async () => ["a.json", "b|c.json"] };
    const first = renderPage(<PlatformsPage />, commands);
    await userEvent.click(screen.getByRole("button", { name: "导入平台库" }));
    await waitFor(() => expect(commands.callsOf("import_platforms")).toHaveLength(1));
    first.unmount();

    const second = renderPage(<PlatformsPage />, commands);
    await waitFor(() => expect(commands.callsOf("import_platforms")).toHaveLength(2));
    expect(commands.callsOf("import_platforms")[1]).toEqual({ paths: ["a.json", "b|c.json"], gogUsername: "", withNotes: true });
    await userEvent.click(screen.getByRole("button", { name: "清除导入（2 个文件）" }));
    await waitFor(() => expect(commands.callsOf("platforms").length).toBeGreaterThan(0));
    expect(localStorage.getItem("zf-platform-imports")).toBeNull();
    second.unmount();

    renderPage(<PlatformsPage />, commands);
    await screen.findByText("还没有多平台条目");
    expect(commands.callsOf("import_platforms")).toHaveLength(2);
  });

  it("keeps the controls above a failed read", async () => {
    renderPage(<PlatformsPage />, fakeCommands({ platforms: new Rejection({ code: "x", detail: "读不到" }) }));
    expect(await screen.findByText("读不到")).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "重试" })).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "导入平台库" })).toBeEnabled();
    expect(screen.getByPlaceholderText("例如 Varnok")).toBeEnabled();
  });

  it("offers no 重试 when there is no Steam folder, keeping the controls", async () => {
    renderPage(
      <PlatformsPage />,
      fakeCommands({ platforms: new Rejection({ code: "steam_root_not_found", detail: "未找到 Steam 根目录。" }) }),
    );
    expect(await screen.findByText(/未找到 Steam 根目录/)).toBeInTheDocument();
    expect(screen.queryByRole("button", { name: "重试" })).toBeNull();
    expect(screen.getByRole("button", { name: "导入平台库" })).toBeEnabled();
  });

  it("says what was searched when nothing matches, not that there are no entries", async () => {
    renderPage(<PlatformsPage />, fakeCommands({ platforms: [entry(1)], steam_names: {} }));
    await screen.findAllByRole("gridcell");
    await userEvent.type(screen.getByRole("searchbox"), "zzz");
    expect(screen.getByText("没有找到与「zzz」匹配的条目")).toBeInTheDocument();
    expect(screen.queryByText("还没有多平台条目")).not.toBeInTheDocument();
  });

  it("folds the notes into one line per platform with its count, and shows them under 详情 as text", async () => {
    // Texts as the native sources write them.
    const notes = [
      { text: "Epic 启动器：本机装了 1 个游戏", kind: "info", source: "epic" },
      { text: "GOG 上找不到用户名「nobody」。请核对拼写，改好后点「重新拉取」。", kind: "warning", source: "gog" },
      { text: "未找到 Steam：只列出其他平台的游戏，没有和 Steam 游戏库比对。", kind: "info", source: "steam" },
      { text: "导入 epic.json：读到 1 个游戏", kind: "info", source: "epic" },
      { text: "导入 <b>a</b>.json：读不到这个文件，它可能已被移动、删除，或没有读取权限。", kind: "warning", source: null },
      { text: "导入 epic.json：读到 1 个游戏", kind: "info", source: "epic" },
    ];
    // An older native side sent bare texts, mostly about failures.
    const older = "PS Plus 会免池取数失败";
    renderPage(
      <PlatformsPage />,
      fakeCommands({ platforms: { games: [entry(1), entry(2)], notes: [...notes, older] }, steam_names: {} }),
    );
    const list = await screen.findByRole("list", { name: "来源说明" });
    const lines = within(list).getAllByRole("listitem");
    // A platform without cards says its one note on its line.
    expect(lines.map((line) => line.textContent)).toEqual([
      "Epic2 款详情",
      `GOG${notes[1]!.text}`,
      `Steam${notes[2]!.text}`,
      "导入的文件2 个文件没有读到游戏详情",
    ]);
    expect(lines.map((line) => within(line).queryByRole("img", { name: "注意" }) !== null)).toEqual([false, true, false, true]);
    expect(screen.queryByText(notes[0]!.text)).toBeNull();

    await userEvent.click(within(lines[0]!).getByRole("button", { name: "详情" }));
    expect(within(lines[0]!).getByRole("button", { name: "详情" })).toHaveAttribute("aria-expanded", "true");
    const epic = within(list).getByRole("list", { name: "Epic的说明" });
    expect(within(epic).getAllByRole("listitem").map((item) => item.textContent)).toEqual([notes[0]!.text, notes[3]!.text]);

    await userEvent.click(within(lines[3]!).getByRole("button", { name: "详情" }));
    const files = within(list).getByRole("list", { name: "导入的文件的说明" });
    expect(within(files).getAllByRole("listitem").map((item) => item.textContent)).toEqual([notes[4]!.text, older]);
    expect(list.querySelector("b")).toBeNull();
  });
});
