import { useState } from "react";
import { ArrowLeft, FolderOpen, ImageOff } from "lucide-react";
import { errorTextOf, type Screenshot, useLaunchGame, usePrivatePicture, useScreenshots } from "@/api";
import { formatLocalTime } from "@/shared";
import { Button, ErrorState, Spinner } from "@/app";

/** How a screenshot is named to a reader: its caption, else its date. */
function pictureLabel(shot: Screenshot): string {
  const when = formatLocalTime(shot.createdAt);
  if (shot.caption) return shot.caption;
  return when === "" ? "截图" : `${when} 的截图`;
}

function Picture({ path, alt, className }: { path: string; alt: string; className: string }) {
  const picture = usePrivatePicture(path);
  if (picture.status === "ready") return <img src={picture.url} alt={alt} className={className} />;
  // A thumbnail (alt "") is named by its button; a full picture says it could not be read.
  const named = alt === "" ? { "aria-hidden": true } : { role: "img", "aria-label": picture.status === "failed" ? `${alt}（文件读不到）` : alt };
  return (
    <div {...named} className={`flex items-center justify-center bg-bg-2 text-ink-faint ${className}`}>
      {picture.status === "failed" ? <ImageOff size={20} aria-hidden="true" /> : null}
    </div>
  );
}

function Caption({ shot }: { shot: Screenshot }) {
  const when = formatLocalTime(shot.createdAt);
  return (
    <div className="min-w-0 px-1 pt-1 text-left">
      <div className="truncate text-xs text-ink-dim">{when === "" ? "日期未知" : when}</div>
      {shot.caption ? <div className="truncate text-xs text-ink">{shot.caption}</div> : null}
    </div>
  );
}

/** One screenshot at full size, with its caption and the way back to the thumbnails. */
function FullPicture({ shots, index, onIndex, onBack }: { shots: readonly Screenshot[]; index: number; onIndex: (index: number) => void; onBack: () => void }) {
  const shot = shots[index];
  const size = shot.width !== null && shot.height !== null ? `${shot.width} × ${shot.height}` : null;
  return (
    <div className="flex flex-col gap-3">
      <div className="flex items-center gap-2">
        <Button variant="outline" size="sm" onClick={onBack}>
          <ArrowLeft size={14} aria-hidden="true" />
          返回缩略图
        </Button>
        <span className="text-xs text-ink-faint">
          第 {index + 1} / {shots.length} 张{size ? ` · ${size}` : ""}
        </span>
        <div className="ml-auto flex gap-2">
          <Button variant="outline" size="sm" disabled={index === 0} onClick={() => onIndex(index - 1)}>
            上一张
          </Button>
          <Button variant="outline" size="sm" disabled={index === shots.length - 1} onClick={() => onIndex(index + 1)}>
            下一张
          </Button>
        </div>
      </div>
      <Picture path={shot.file} alt={pictureLabel(shot)} className="max-h-[60vh] w-full rounded-md object-contain" />
      <Caption shot={shot} />
    </div>
  );
}

/** The game's screenshots from Steam's index: thumbnails with date and caption, each opening the full picture. */
export function ScreenshotsTab({ appid }: { appid: number }) {
  const screenshots = useScreenshots(appid);
  const launch = useLaunchGame();
  const [open, setOpen] = useState<number | null>(null);
  const [notice, setNotice] = useState("");

  if (screenshots.isPending) return <Spinner label="读取截图…" />;
  if (screenshots.isError) return <ErrorState detail={errorTextOf(screenshots.error)} onRetry={() => void screenshots.refetch()} />;
  const shots = screenshots.data;

  const folderButton = (
    <div className="flex items-center gap-3">
      <Button variant="outline" size="sm" onClick={() => void launch({ appid, action: "screenshots" }).then(setNotice)}>
        <FolderOpen size={14} aria-hidden="true" />
        打开文件夹
      </Button>
      <span role="status" className="text-xs text-ink-dim">
        {notice}
      </span>
    </div>
  );
  if (shots.length === 0) {
    return (
      <div className="flex flex-col gap-3">
        <p className="text-sm text-ink-dim">Steam 里没有这款游戏的截图（按 F12 截的图会出现在这里）。</p>
      </div>
    );
  }
  if (open !== null && open < shots.length) {
    return <FullPicture shots={shots} index={open} onIndex={setOpen} onBack={() => setOpen(null)} />;
  }
  return (
    <div className="flex flex-col gap-3">
      <div className="flex items-center justify-between gap-3">
        <span className="text-sm text-ink-dim">{shots.length} 张截图</span>
        {folderButton}
      </div>
      <ul className="grid grid-cols-2 gap-3 sm:grid-cols-3 md:grid-cols-4" aria-label="截图">
        {shots.map((shot, index) => (
          <li key={shot.file}>
            <button
              type="button"
              onClick={() => setOpen(index)}
              aria-label={`查看大图：${pictureLabel(shot)}`}
              className="block w-full overflow-hidden rounded-md border border-line bg-panel-2 pb-1 hover:border-acc-line"
            >
              <Picture path={shot.thumbnail ?? shot.file} alt="" className="aspect-video w-full object-cover" />
              <Caption shot={shot} />
            </button>
          </li>
        ))}
      </ul>
    </div>
  );
}
