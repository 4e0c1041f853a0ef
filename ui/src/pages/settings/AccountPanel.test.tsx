import { fireEvent, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import type { ReactElement } from "react";
import { afterEach, describe, expect, it } from "vitest";
import type { Settings, SteamAccount } from "@/api";
import { CoverImage, forgetCoverFailures } from "@/shared/CoverImage";
import { fakeCommands, Rejection, renderPage } from "@/test/pageHarness";
import SettingsPage from "./SettingsPage";

const ACCOUNTS: SteamAccount[] = [
  { steamId: "76561197960287930", personaName: "山风", mostRecent: true },
  { steamId: "76561197960287931", personaName: "Little Brother", mostRecent: false },
];

function renderSettings(stored: Partial<Settings>, answers: Record<string, unknown> = {}, beside?: ReactElement) {
  let settings = { ...stored };
  const bridge = fakeCommands({
    steam_accounts: ACCOUNTS,
    settings: () => settings,
    update_settings: (changes: Record<string, unknown>) => (settings = { ...settings, ...changes }),
    ...answers,
  });
  renderPage(
    <>
      <SettingsPage />
      {beside}
    </>,
    bridge,
    "/settings",
  );
  return bridge;
}

const accounts = () => screen.findByRole("radiogroup", { name: "Steam 账号" });

describe("the Steam account in Settings", { timeout: 20_000 }, () => {
  afterEach(() => forgetCoverFailures());

  it("lists the accounts by persona name and marks the stored choice", async () => {
    renderSettings({ steamAccount: "76561197960287931", theme: null });
    const group = await accounts();
    const choices = within(group).getAllByRole("radio");
    expect(choices).toHaveLength(3);
    await waitFor(() => expect(within(group).getByRole("radio", { name: /Little Brother/ })).toBeChecked());
    expect(within(group).getByRole("radio", { name: /山风.*最近登录/ })).not.toBeChecked();
    expect(within(group).getByRole("radio", { name: /^自动/ })).not.toBeChecked();
  });

  it("chooses an account through update_settings and goes back to the automatic one", async () => {
    const bridge = renderSettings({ steamAccount: null });
    const group = await accounts();
    await waitFor(() => expect(within(group).getByRole("radio", { name: /^自动/ })).toBeChecked());
    await userEvent.click(within(group).getByRole("radio", { name: /山风/ }));
    await waitFor(() => expect(within(group).getByRole("radio", { name: /山风/ })).toBeChecked());
    await userEvent.click(within(group).getByRole("radio", { name: /^自动/ }));
    await waitFor(() => expect(within(group).getByRole("radio", { name: /^自动/ })).toBeChecked());
    expect(bridge.callsOf("update_settings")).toEqual([{ steamAccount: "76561197960287930" }, { steamAccount: null }]);
  });

  it.each([
    ["no account signed in yet", { steam_accounts: [] }, "这台电脑上的 Steam 还没有登录过账号。"],
    ["the accounts unreadable", { steam_accounts: new Rejection({ code: "steam_root_not_found", detail: "找不到 Steam" }) }, /^没能读出 Steam 账号：/],
  ])("says so with %s", async (_, answers, text) => {
    renderSettings({ steamAccount: null }, answers);
    expect(await screen.findByText(text as string)).toBeInTheDocument();
  });

  it("gives the posters the chosen account's cover address and tries its local picture afresh", async () => {
    renderSettings({ steamAccount: null }, {}, <CoverImage appid={570} alt="Dota 2" />);
    const poster = () => screen.getByRole("img", { name: "Dota 2" });
    await waitFor(() => expect(poster().getAttribute("src")).toMatch(/\/covers\/570\?account=login$/));
    // The account Steam signed in last has no poster of its own: the store's shows.
    fireEvent.error(poster());
    expect(poster().getAttribute("src")).toMatch(/^https:.*\/570\/library_600x900\.jpg$/);
    await userEvent.click(within(await accounts()).getByRole("radio", { name: /Little Brother/ }));
    await waitFor(() => expect(poster().getAttribute("src")).toMatch(/\/covers\/570\?account=76561197960287931$/));
  });

  it("shows a refused change and keeps the stored choice", async () => {
    renderSettings({ steamAccount: null }, { update_settings: new Rejection({ code: "settings_unavailable", detail: "设置文件写不进去" }) });
    const group = await accounts();
    await userEvent.click(within(group).getByRole("radio", { name: /Little Brother/ }));
    expect(await screen.findByText(/^切换失败：/)).toBeInTheDocument();
    expect(within(group).getByRole("radio", { name: /^自动/ })).toBeChecked();
  });
});
