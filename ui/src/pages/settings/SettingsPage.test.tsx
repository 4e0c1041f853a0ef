import { act, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, describe, expect, it } from "vitest";
import type { UpdateInfo, WindowHost } from "@/api";
import { useUiStore } from "@/app";
import { fakeCommands, Rejection, renderPage, type Answer } from "@/test/pageHarness";
import SettingsPage from "./SettingsPage";

const upToDate: UpdateInfo = {
  currentVersion: "0.1.0-unstable.3",
  targetVersion: null,
  releaseDate: null,
  body: null,
  available: false,
  channel: "unstable",
  notice: null,
};

const available: UpdateInfo = {
  ...upToDate,
  targetVersion: "0.1.0-unstable.4",
  releaseDate: "2026-12-01T10:00:00Z",
  available: true,
};

type Handler = (message: unknown) => void;

/**
 * Installs a desktop window host whose events the test can send. The commands
 * answer through the page's client (renderPage's); the host only carries the
 * version and the events, and refuses to run commands itself.
 */
function installShell(answers: Record<string, Answer>, version: string | Error = "0.1.0-unstable.3") {
  const commands = fakeCommands(answers);
  const handlers = new Map<string, Set<Handler>>();
  const shell: WindowHost = {
    invoke: (command) => Promise.reject(new Error(`${command} went past the page's client`)),
    version: async () => {
      if (version instanceof Error) throw version;
      return version;
    },
    listen: ((name: string, handler: Handler) => {
      const set = handlers.get(name) ?? new Set();
      set.add(handler);
      handlers.set(name, set);
      return () => set.delete(handler);
    }) as unknown as WindowHost["listen"],
  };
  window.__ZF_TEST_HOST__ = shell;
  const emit = (name: string, payload: unknown) => {
    for (const handler of handlers.get(name) ?? []) handler({ event: name, payload });
  };
  return { commands, emit, listeners: (name: string) => handlers.get(name)?.size ?? 0 };
}

function updatePanel() {
  return screen.getByRole("heading", { name: "桌面端更新" }).parentElement as HTMLElement;
}

afterEach(() => {
  delete window.__ZF_TEST_HOST__;
  useUiStore.setState({ theme: "dark", sidebarCollapsed: false, density: "comfortable" });
});

describe("SettingsPage in the desktop shell", { timeout: 20_000 }, () => {
  it("follows a pre-release version without a stored channel and checks without a channel", async () => {
    const { commands } = installShell({ check_update: upToDate });
    renderPage(<SettingsPage />, commands);
    await waitFor(() => expect(commands.callsOf("check_update")).toEqual([{}]));
    expect(await screen.findByText("0.1.0-unstable.3（已是最新）")).toBeInTheDocument();
    expect(within(updatePanel()).getByRole("button", { name: "预发布" })).toHaveAttribute("aria-pressed", "true");
    expect(localStorage.getItem("zf_update_channel")).toBeNull();
  });

  it("stores a chosen channel, clears the result and sends it on the next check", async () => {
    const { commands } = installShell({ check_update: upToDate });
    renderPage(<SettingsPage />, commands);
    await screen.findByText("0.1.0-unstable.3（已是最新）");
    await userEvent.click(screen.getByRole("button", { name: "正式版" }));
    expect(localStorage.getItem("zf_update_channel")).toBe("stable");
    expect(screen.getByTestId("update-version")).toHaveTextContent("未检查");
    await userEvent.click(screen.getByRole("button", { name: "检查更新" }));
    await waitFor(() => expect(commands.callsOf("check_update").at(-1)).toEqual({ channel: "stable" }));
  });

  it.each([["beta"], ["unstable "]])("treats the stored value %o as absent", async (stored) => {
    localStorage.setItem("zf_update_channel", stored);
    const { commands } = installShell({ check_update: upToDate }, "1.0.0");
    renderPage(<SettingsPage />, commands);
    await waitFor(() => expect(commands.callsOf("check_update")).toEqual([{}]));
  });

  it("sends a stored channel with the automatic check", async () => {
    localStorage.setItem("zf_update_channel", "stable");
    const { commands } = installShell({ check_update: { ...upToDate, channel: "stable" } });
    renderPage(<SettingsPage />, commands);
    await waitFor(() => expect(commands.callsOf("check_update")).toEqual([{ channel: "stable" }]));
    expect(screen.getByRole("button", { name: "正式版" })).toHaveAttribute("aria-pressed", "true");
  });

  it("stays on the stable channel when the version query fails", async () => {
    const { commands } = installShell({ check_update: new Rejection({ code: "update_check_failed", detail: "boom" }) }, new Error("no"));
    renderPage(<SettingsPage />, commands);
    expect(await screen.findByText("检查失败：boom")).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "正式版" })).toHaveAttribute("aria-pressed", "true");
  });

  it("offers the install, follows the progress events and says 已安装 only once the install answered", async () => {
    let finish: (info: UpdateInfo) => void = () => {};
    const { commands, emit, listeners } = installShell({
      check_update: available,
      install_update: () => new Promise<UpdateInfo>((resolve) => (finish = resolve)),
    });
    renderPage(<SettingsPage />, commands);
    expect(await screen.findByText("0.1.0-unstable.3 → 0.1.0-unstable.4")).toBeInTheDocument();
    // The release day in the user's zone, not the manifest's raw text.
    expect(screen.getByText("安装完成后需要重启应用。 发布于 2026/12/1。")).toBeInTheDocument();
    await userEvent.click(screen.getByRole("button", { name: "安装 0.1.0-unstable.4" }));
    expect(screen.getByRole("button", { name: "安装中…" })).toBeDisabled();
    // The check button is disabled but does not claim a check is running.
    expect(screen.getByRole("button", { name: "检查更新" })).toBeDisabled();
    expect(screen.getByText("下载中 0.0 MB")).toBeInTheDocument();

    // The query cache tells its readers of new progress on its next tick.
    act(() => emit("zf-update-progress", { downloaded: 5_242_880, total: 10_485_760, percent: 50, done: false }));
    expect(await screen.findByText("下载中 5.0 MB / 10.0 MB（50%）")).toBeInTheDocument();
    expect(screen.getByRole("progressbar")).toHaveAttribute("aria-valuenow", "50");
    act(() => emit("zf-update-progress", { downloaded: 5_242_880, total: null, percent: null, done: false }));
    await waitFor(() => expect(screen.getByRole("progressbar")).toHaveAttribute("aria-valuenow", "12"));
    act(() => emit("zf-update-progress", { downloaded: 10_485_760, total: 10_485_760, percent: 100, done: true }));
    expect(await screen.findByText("下载完成，正在校验签名并安装…")).toBeInTheDocument();
    expect(screen.queryByText(/已安装/)).not.toBeInTheDocument();
    expect(listeners("zf-update-progress")).toBe(1);

    await act(async () => finish(available));
    expect(await screen.findByText("下载完成，已安装")).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "已安装" })).toBeDisabled();
    expect(commands.callsOf("install_update")).toEqual([{}]);
    expect(listeners("zf-update-progress")).toBe(0);
  });

  it("keeps a running install with its progress across leaving and coming back", async () => {
    let finish: (info: UpdateInfo) => void = () => {};
    const { commands, emit, listeners } = installShell({
      check_update: available,
      install_update: () => new Promise<UpdateInfo>((resolve) => (finish = resolve)),
    });
    // One query cache for the app's life, as in the window: leaving Settings
    // unmounts the page, not the cache.
    const app = renderPage(<SettingsPage />, commands);
    await userEvent.click(await screen.findByRole("button", { name: "安装 0.1.0-unstable.4" }));
    app.rerenderPage(<p>elsewhere</p>);
    expect(screen.queryByRole("heading", { name: "桌面端更新" })).not.toBeInTheDocument();
    // Events of the running install still count while the page is away.
    act(() => emit("zf-update-progress", { downloaded: 1_048_576, total: 4_194_304, percent: 25, done: false }));
    expect(listeners("zf-update-progress")).toBe(1);

    app.rerenderPage(<SettingsPage />);
    expect(await screen.findByText("下载中 1.0 MB / 4.0 MB（25%）")).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "安装中…" })).toBeDisabled();
    await userEvent.click(screen.getByRole("button", { name: "安装中…" }));
    expect(commands.callsOf("install_update")).toHaveLength(1);
    await act(async () => finish(available));
    expect(await screen.findByText("下载完成，已安装")).toBeInTheDocument();
  });

  it("keeps the install button after a failed install and calls it an install failure", async () => {
    const { commands } = installShell({
      check_update: available,
      install_update: new Rejection({ code: "update_install_failed", detail: "签名不对" }),
    });
    renderPage(<SettingsPage />, commands);
    await userEvent.click(await screen.findByRole("button", { name: "安装 0.1.0-unstable.4" }));
    expect(await screen.findByText("安装失败：签名不对")).toBeInTheDocument();
    expect(screen.queryByText(/检查失败/)).not.toBeInTheDocument();
    expect(screen.getByText("下载中 0.0 MB")).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "安装 0.1.0-unstable.4" })).toBeEnabled();
  });

  it("drops a late automatic check when a channel was chosen meanwhile", async () => {
    let release: (info: UpdateInfo) => void = () => {};
    const { commands } = installShell({
      check_update: () => new Promise<UpdateInfo>((resolve) => (release = resolve)),
    });
    renderPage(<SettingsPage />, commands);
    await waitFor(() => expect(commands.callsOf("check_update")).toEqual([{}]));
    await userEvent.click(screen.getByRole("button", { name: "正式版" }));
    await act(async () => release({ ...available, channel: "unstable" }));
    expect(screen.getByRole("button", { name: "正式版" })).toHaveAttribute("aria-pressed", "true");
    expect(screen.getByTestId("update-version")).toHaveTextContent("未检查");
    expect(screen.queryByRole("button", { name: /^安装/ })).not.toBeInTheDocument();
    expect(localStorage.getItem("zf_update_channel")).toBe("stable");
  });

  it("shows the release notes of an available update as plain text", async () => {
    const body = "修复若干问题\n<img src=x onerror=alert(1)> 不会变成图片";
    const { commands } = installShell({ check_update: { ...available, body } });
    renderPage(<SettingsPage />, commands);
    const notes = await screen.findByRole("region", { name: "更新说明" });
    expect(notes).toHaveTextContent("修复若干问题 <img src=x onerror=alert(1)> 不会变成图片");
    expect(notes.querySelector("img")).toBeNull();
    expect(within(notes).getByText(/修复若干问题/).textContent).toBe(body);
  });

  it("shows no release notes without an update or without notes", async () => {
    const { commands } = installShell({ check_update: { ...upToDate, body: "旧说明" } });
    renderPage(<SettingsPage />, commands);
    await screen.findByText("0.1.0-unstable.3（已是最新）");
    expect(screen.queryByRole("region", { name: "更新说明" })).not.toBeInTheDocument();
  });

  it("shows the notice of a channel without a manifest and claims nothing about being current", async () => {
    const { commands } = installShell({ check_update: { ...upToDate, notice: "预发布通道暂时没有清单，稍后再试。" } });
    renderPage(<SettingsPage />, commands);
    expect(await screen.findByText("预发布通道暂时没有清单，稍后再试。")).toBeInTheDocument();
    expect(screen.getByTestId("update-version")).toHaveTextContent("0.1.0-unstable.3（没能确认是否有新版本）");
    expect(screen.queryByText(/已是最新/)).toBeNull();
  });

  it("states the installed version after an install and drops an earlier check's failure", async () => {
    let checks = 0;
    const { commands } = installShell({
      check_update: () => (++checks === 1 ? available : new Rejection({ code: "update_check_failed", detail: "断网了" })),
      install_update: available,
    });
    renderPage(<SettingsPage />, commands);
    expect(await screen.findByText("0.1.0-unstable.3 → 0.1.0-unstable.4")).toBeInTheDocument();
    await userEvent.click(screen.getByRole("button", { name: "检查更新" }));
    expect(await screen.findByText(/检查失败/)).toBeInTheDocument();
    await userEvent.click(screen.getByRole("button", { name: "安装 0.1.0-unstable.4" }));
    expect(await screen.findByText("下载完成，已安装")).toBeInTheDocument();
    expect(screen.queryByText(/检查失败/)).toBeNull();
    expect(screen.getByTestId("update-version")).toHaveTextContent("0.1.0-unstable.3 → 0.1.0-unstable.4");
  });
});

describe("SettingsPage in a browser", { timeout: 20_000 }, () => {
  it("explains the missing updater and checks nothing", async () => {
    const commands = fakeCommands({});
    renderPage(<SettingsPage />, commands);
    expect(within(updatePanel()).getByText(/^自动更新只在桌面端壳里可用（/)).toBeInTheDocument();
    expect(within(updatePanel()).queryByRole("button")).not.toBeInTheDocument();
    // Only the account panel reads anything.
    expect(commands.calls.filter((call) => !["steam_accounts", "settings"].includes(call.command))).toEqual([]);
  });

  it("binds the appearance choices to the UI settings", async () => {
    renderPage(<SettingsPage />, fakeCommands({}));
    await userEvent.click(screen.getByRole("button", { name: "浅色" }));
    expect(useUiStore.getState().theme).toBe("light");
    expect(document.documentElement.dataset.theme).toBe("light");
    await userEvent.click(screen.getByRole("button", { name: "紧凑" }));
    expect(useUiStore.getState().density).toBe("compact");
    await userEvent.click(screen.getByRole("button", { name: "折叠" }));
    expect(useUiStore.getState().sidebarCollapsed).toBe(true);
    expect(screen.getByRole("button", { name: "展开" })).toBeInTheDocument();
    expect(JSON.parse(localStorage.getItem("zf-ui") ?? "{}")).toEqual({
      state: { theme: "light", sidebarCollapsed: true, density: "compact", chineseNames: true },
      version: 1,
    });
  });
});

describe("SettingsPage privacy statement", () => {
  it("reads exactly as the fixed text", () => {
    renderPage(<SettingsPage />, fakeCommands({}));
    const panel = screen.getByRole("heading", { name: "隐私" }).parentElement as HTMLElement;
    expect(panel.querySelector("p")?.textContent).toBe(
      "Zenfold 只读取本机文件和公开数据，不登录、不上传。浏览器模式只在 127.0.0.1 上监听，每次启动都换新的访问令牌。",
    );
  });
});
