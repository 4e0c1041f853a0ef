import type { ReactNode } from "react";
import { errorTextOf, useChooseSteamAccount, useSettings, useSteamAccounts, type SteamAccount } from "@/api";
import { Badge, Panel, Spinner } from "@/app";

/** "最近登录" beside the account Steam signed in last, which the readers follow when none is chosen. */
function AccountLabel({ account }: { account: SteamAccount }) {
  return (
    <span className="flex min-w-0 flex-1 items-center gap-2">
      <span className="truncate text-base text-ink">{account.personaName || account.steamId}</span>
      {account.mostRecent ? <Badge tone="acc">最近登录</Badge> : null}
      <span className="ml-auto text-2xs text-ink-faint tabular-nums">{account.steamId}</span>
    </span>
  );
}

function Choice({ checked, disabled, onChoose, children }: { checked: boolean; disabled: boolean; onChoose: () => void; children: ReactNode }) {
  return (
    <label className="flex items-center gap-3 rounded-md px-2 py-2 hover:bg-panel-2">
      <input type="radio" name="steam-account" checked={checked} disabled={disabled} onChange={onChoose} className="accent-acc" />
      {children}
    </label>
  );
}

function AccountChoices() {
  const accounts = useSteamAccounts();
  const settings = useSettings();
  const choose = useChooseSteamAccount();
  if (accounts.isPending) return <Spinner label="读取本机登录过的 Steam 账号…" />;
  if (accounts.isError) return <p className="text-sm text-ink-dim">没能读出 Steam 账号：{errorTextOf(accounts.error)}</p>;
  if (accounts.data.length === 0) return <p className="text-sm text-ink-dim">这台电脑上的 Steam 还没有登录过账号。</p>;
  // The choice in flight shows at once; the stored one once it is answered.
  const chosen = choose.isPending ? choose.variables : (settings.data?.steamAccount ?? null);
  const busy = choose.isPending || settings.isError;
  return (
    <>
      <div role="radiogroup" aria-label="Steam 账号" className="flex flex-col">
        <Choice checked={chosen === null} disabled={busy} onChoose={() => choose.mutate(null)}>
          <span className="text-base text-ink">自动：跟随 Steam 最近登录的账号</span>
        </Choice>
        {accounts.data.map((account) => (
          <Choice key={account.steamId} checked={chosen === account.steamId} disabled={busy} onChoose={() => choose.mutate(account.steamId)}>
            <AccountLabel account={account} />
          </Choice>
        ))}
      </div>
      {settings.isError ? <p className="mt-2 text-xs text-warn">读不到设置，暂时不能切换账号：{errorTextOf(settings.error)}</p> : null}
      {choose.isError ? <p className="mt-2 text-xs text-warn">切换失败：{errorTextOf(choose.error)}</p> : null}
    </>
  );
}

/** The Steam accounts that signed in on this machine; the chosen one is what the library, collections, achievements and screenshots follow. */
export function AccountPanel() {
  return (
    <Panel className="p-5">
      <h2 className="mb-2 text-lg font-medium text-ink">Steam 账号</h2>
      <p className="mb-3 text-sm text-ink-dim">游戏库、分类夹、成就和截图都按这里选的账号读取。只读本机 Steam 保存的文件，不登录。</p>
      <AccountChoices />
    </Panel>
  );
}
