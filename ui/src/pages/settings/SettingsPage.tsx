import type { ReactNode } from "react";
import { useUpdaterAvailable } from "@/api";
import { formatLocalDate } from "@/shared";
import { Button, Panel, useSidebarCollapsed, useToggleSidebar, useUiStore, type Density, type Theme } from "@/app";
import { progressText, progressWidth, versionLine, type UpdateChannel } from "./updaterRules";
import { useUpdater } from "./useUpdater";

/** A label and its control on one line; rows after the first are separated by a rule. */
function SettingRow({ label, children }: { label: string; children: ReactNode }) {
  return (
    <div className="flex items-center justify-between gap-4 border-t py-3 first:border-t-0">
      <span className="text-base text-ink-dim">{label}</span>
      <div>{children}</div>
    </div>
  );
}

interface Choice<T extends string> {
  value: T;
  label: string;
}

function ChoiceButtons<T extends string>({
  label,
  choices,
  selected,
  onChoose,
}: {
  label: string;
  choices: readonly Choice<T>[];
  selected: T;
  onChoose: (value: T) => void;
}) {
  return (
    <div className="flex flex-wrap gap-2" role="group" aria-label={label}>
      {choices.map((choice) => (
        <button
          key={choice.value}
          type="button"
          aria-pressed={selected === choice.value}
          onClick={() => onChoose(choice.value)}
          className={`rounded-md px-3 py-1 text-sm ${
            selected === choice.value ? "bg-acc-soft text-acc" : "border text-ink-dim hover:bg-panel-2"
          }`}
        >
          {choice.label}
        </button>
      ))}
    </div>
  );
}

const THEMES: readonly Choice<Theme>[] = [
  { value: "dark", label: "深色" },
  { value: "light", label: "浅色" },
  { value: "system", label: "跟随系统" },
];

const DENSITIES: readonly Choice<Density>[] = [
  { value: "comfortable", label: "舒适" },
  { value: "compact", label: "紧凑" },
];

const CHANNELS: readonly Choice<UpdateChannel>[] = [
  { value: "stable", label: "正式版" },
  { value: "unstable", label: "预发布" },
];

function PanelTitle({ children, spacing }: { children: ReactNode; spacing: "mb-2" | "mb-3" }) {
  return <h2 className={`${spacing} text-lg font-medium text-ink`}>{children}</h2>;
}

function AppearancePanel() {
  const theme = useUiStore((state) => state.theme);
  const density = useUiStore((state) => state.density);
  const collapsed = useSidebarCollapsed();
  const setTheme = useUiStore((state) => state.setTheme);
  const setDensity = useUiStore((state) => state.setDensity);
  const toggleSidebar = useToggleSidebar();
  return (
    <Panel className="p-5">
      <PanelTitle spacing="mb-3">外观</PanelTitle>
      <div>
        <SettingRow label="主题">
          <ChoiceButtons label="主题" choices={THEMES} selected={theme} onChoose={setTheme} />
        </SettingRow>
        <SettingRow label="侧边栏折叠">
          <button type="button" onClick={toggleSidebar} className="rounded-md border px-3 py-1 text-sm text-ink-dim hover:bg-panel-2">
            {collapsed ? "展开" : "折叠"}
          </button>
        </SettingRow>
        <SettingRow label="海报墙密度">
          <ChoiceButtons label="海报墙密度" choices={DENSITIES} selected={density} onChoose={setDensity} />
        </SettingRow>
      </div>
    </Panel>
  );
}

function UpdatePanelBody() {
  const { channel, setChannel, info, busy, checking, error, progress, installStage, installError, check, install } =
    useUpdater();
  let installLabel = `安装 ${info?.targetVersion ?? ""}`;
  if (installStage === "running") installLabel = "安装中…";
  else if (installStage === "installed") installLabel = "已安装";
  // The release day in the user's zone; a date that does not read is left out.
  const releaseDay = formatLocalDate(info?.releaseDate);
  const shownVersions = versionLine(info);
  return (
    <>
      <p className="mb-3 text-sm text-ink-dim">
        更新包由桌面端更新器校验签名后才会安装。切换通道只改本地设置，不用重装。
        装的是预发布版时默认跟着「预发布」通道走，能持续收到后续测试构建。
      </p>
      <div>
        <SettingRow label="更新通道">
          <ChoiceButtons label="更新通道" choices={CHANNELS} selected={channel} onChoose={setChannel} />
        </SettingRow>
        <SettingRow label="当前版本 / 可用更新">
          <span className="text-sm text-ink-dim" data-testid="update-version">
            {shownVersions}
          </span>
        </SettingRow>
      </div>
      <div className="mt-3 flex gap-2">
        <Button variant="outline" onClick={() => void check()} disabled={busy}>
          {checking ? "检查中…" : "检查更新"}
        </Button>
        {info?.available || installStage === "running" ? (
          <Button variant="ghost" onClick={() => void install()} disabled={busy || installStage === "installed"}>
            {installLabel}
          </Button>
        ) : null}
      </div>
      {progress ? (
        <div className="mt-3">
          <div
            className="h-1 w-full overflow-hidden rounded-md bg-panel-2"
            role="progressbar"
            aria-label="下载进度"
            aria-valuemin={0}
            aria-valuemax={100}
            aria-valuenow={progressWidth(progress)}
          >
            <div className="h-full bg-acc transition-[width] duration-200" style={{ width: `${progressWidth(progress)}%` }} />
          </div>
          <div className="mt-1 text-xs text-ink-faint">{progressText(progress, installStage ?? "running")}</div>
        </div>
      ) : null}
      {error != null ? <div className="mt-3 text-xs text-warn">检查失败：{error}</div> : null}
      {installStage === "failed" && installError != null ? (
        <div className="mt-3 text-xs text-warn">安装失败：{installError}</div>
      ) : null}
      {info?.notice ? <div className="mt-3 text-xs text-ink-dim">{info.notice}</div> : null}
      {info?.available && info.body ? (
        <section className="mt-3" aria-label="更新说明">
          <h3 className="text-xs font-medium text-ink-dim">更新说明</h3>
          {/* The manifest's notes as plain text, line breaks kept: nothing in them becomes markup. */}
          <div className="mt-1 max-h-48 overflow-y-auto whitespace-pre-line break-words rounded-md bg-panel-2 px-3 py-2 text-xs text-ink-dim">
            {info.body}
          </div>
        </section>
      ) : null}
      {info?.available ? (
        <div className="mt-3 text-xs text-ink-faint">
          安装完成后需要重启应用。{releaseDay ? ` 发布于 ${releaseDay}。` : ""}
        </div>
      ) : null}
    </>
  );
}

function UpdatePanel() {
  const available = useUpdaterAvailable();
  return (
    <Panel className="p-5">
      <PanelTitle spacing="mb-2">桌面端更新</PanelTitle>
      {available ? (
        <UpdatePanelBody />
      ) : (
        <p className="text-sm text-ink-dim">自动更新只在桌面端壳里可用（浏览器模式没有更新器，请在桌面端里检查和安装更新）。</p>
      )}
    </Panel>
  );
}

function PrivacyPanel() {
  return (
    <Panel className="p-5">
      <PanelTitle spacing="mb-2">隐私</PanelTitle>
      <p className="text-sm text-ink-dim">
        Zenfold 只读取本机文件和公开数据，不登录、不上传。浏览器模式只在{" "}
        <code className="rounded-sm bg-panel-2 px-1 font-mono text-xs">127.0.0.1</code> 上监听，每次启动都换新的访问令牌。
      </p>
    </Panel>
  );
}

/** Route "/settings": appearance, the desktop updater and the privacy statement. */
export default function SettingsPage() {
  return (
    <div className="mx-auto flex max-w-[720px] flex-col gap-6 p-6">
      <h1 className="text-2xl font-semibold text-ink">设置</h1>
      <AppearancePanel />
      <UpdatePanel />
      <PrivacyPanel />
    </div>
  );
}
