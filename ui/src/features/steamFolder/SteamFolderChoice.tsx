import { useState } from "react";
import { FolderOpen, Gamepad2 } from "lucide-react";
import { useQueryClient } from "@tanstack/react-query";
import { chooseFiles, useCoreClient } from "@/api";
import { Button, Panel } from "@/app";

const FOLDER_DIALOG = { title: "选择 Steam 文件夹", directory: true };

/**
 * What the page says, once, when this computer has no Steam it could find:
 * the player picks Steam's folder (the system's folder dialog where the
 * window or the browser mode has one, else a path field) or opens the demo.
 * The choice goes into the settings file, so every window, tab and
 * `zenfold invoke` use it; then everything is read again.
 */
export function SteamFolderChoice() {
  const client = useCoreClient();
  const cache = useQueryClient();
  const [field, setField] = useState<string | null>(null);
  const [status, setStatus] = useState("");

  async function applyFolder(path: string) {
    const answer = await client.update_settings({ steamRoot: path });
    if (!answer.ok) {
      setStatus(answer.error.detail);
      return;
    }
    setStatus("");
    setField(null);
    await cache.invalidateQueries();
  }

  async function chooseFolder() {
    setStatus("");
    const choice = await chooseFiles(FOLDER_DIALOG);
    if (choice.kind === "chosen") await applyFolder(choice.paths[0]);
    else if (choice.kind === "unavailable") setField((shown) => shown ?? "");
    else if (choice.kind === "busy") setStatus(choice.reason);
  }

  async function openDemo() {
    const answer = await client.open_demo();
    if (!answer.ok) {
      setStatus(answer.error.detail);
      return;
    }
    await cache.invalidateQueries();
  }

  const typed = field?.trim() ?? "";
  return (
    <Panel className="p-5">
      <section aria-label="未找到 Steam" className="flex flex-col gap-3">
        <h2 className="text-lg font-medium text-ink">未找到 Steam</h2>
        <p className="text-sm text-ink-dim">
          没有在常见的位置找到 Steam。Steam 装在别处的话，选一下它的安装文件夹（里面有 steamapps 和 config）；
          也可以先打开演示库看看。其他平台的游戏不需要 Steam，照常显示。
        </p>
        <div className="flex flex-wrap gap-2">
          <Button variant="solid" size="sm" onClick={() => void chooseFolder()}>
            <FolderOpen size={16} aria-hidden="true" />
            选择 Steam 文件夹
          </Button>
          <Button variant="outline" size="sm" onClick={() => void openDemo()}>
            <Gamepad2 size={16} aria-hidden="true" />
            打开演示库
          </Button>
        </div>
        {field === null ? null : (
          <form
            aria-label="填写 Steam 文件夹"
            className="flex flex-col gap-2"
            onSubmit={(event) => {
              event.preventDefault();
              if (typed !== "") void applyFolder(typed);
            }}
          >
            <label className="flex flex-col gap-1">
              <span className="text-xs text-ink-dim">这里打不开系统的文件夹对话框：请填写 Steam 文件夹的完整路径</span>
              <input
                type="text"
                value={field}
                onChange={(event) => setField(event.target.value)}
                spellCheck={false}
                autoFocus
                placeholder="例如 /home/me/.local/share/Steam 或 C:\Program Files (x86)\Steam"
                className="rounded-md border bg-bg-2 px-3 py-2 font-mono text-sm text-ink placeholder:text-ink-faint focus:border-acc-line"
              />
            </label>
            <div>
              <Button type="submit" variant="outline" size="sm" disabled={typed === ""}>
                使用这个文件夹
              </Button>
            </div>
          </form>
        )}
        {status === "" ? null : (
          <p role="alert" className="text-sm text-warn">
            {status}
          </p>
        )}
      </section>
    </Panel>
  );
}
