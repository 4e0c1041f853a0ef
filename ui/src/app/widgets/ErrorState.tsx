import { TriangleAlert } from "lucide-react";
import { Button } from "./Button";

export interface ErrorStateProps {
  code?: string | null;
  detail?: string | null;
  onRetry?: () => void;
}

export function ErrorState({ code, detail, onRetry }: ErrorStateProps) {
  return (
    <div role="alert" className="flex flex-col items-center justify-center gap-3 py-10 text-center">
      <TriangleAlert size={28} className="text-warn" aria-hidden="true" />
      <div className="text-lg text-ink">出错了</div>
      {code ? <code className="rounded-sm bg-panel-2 px-2 py-1 font-mono text-xs text-amber">{code}</code> : null}
      {detail ? <div className="max-w-[52ch] whitespace-pre-line text-sm text-ink-dim">{detail}</div> : null}
      {onRetry && (
        <Button variant="outline" onClick={() => onRetry()}>
          重试
        </Button>
      )}
    </div>
  );
}
