import { useId, useState } from "react";
import { ChevronDown, ChevronRight, TriangleAlert } from "lucide-react";
import type { NoteLine } from "./platformsView";

function NoteRow({ line }: { line: NoteLine }) {
  const [open, setOpen] = useState(false);
  const detailsId = useId();
  // A platform without cards and with one note (a source that could not be
  // reached, a missing Steam folder) says it on its line, nothing to open.
  const inline = line.source !== null && line.count === 0 && line.notes.length === 1 ? line.notes[0] : null;
  let summary = line.source === null ? `${line.count} 个文件没有读到游戏` : `${line.count} 款`;
  if (inline) summary = inline.text;
  return (
    <li className="flex flex-col gap-1" data-source={line.source ?? ""}>
      <div className="flex flex-wrap items-center gap-2">
        {line.warning ? (
          <TriangleAlert size={14} aria-label="注意" role="img" className="shrink-0 text-warn" />
        ) : null}
        <span className="text-ink">{line.label}</span>
        <span>{summary}</span>
        {line.notes.length > 0 && !inline ? (
          <button
            type="button"
            aria-expanded={open}
            aria-controls={detailsId}
            onClick={() => setOpen(!open)}
            className="inline-flex cursor-pointer items-center gap-0.5 rounded-sm text-acc hover:underline"
          >
            {open ? <ChevronDown size={12} aria-hidden="true" /> : <ChevronRight size={12} aria-hidden="true" />}
            详情
          </button>
        ) : null}
      </div>
      {open ? (
        <ul id={detailsId} aria-label={`${line.label}的说明`} className="ml-5 flex flex-col gap-1 text-ink-faint">
          {line.notes.map((note) => (
            // The text is shown as text: a source's note never becomes markup.
            <li key={note.text} data-kind={note.kind}>
              {note.text}
            </li>
          ))}
        </ul>
      ) : null}
    </li>
  );
}

/** One line per platform: its entries, a sign when a source had trouble, and "详情" with what the sources said. */
export function SourceNotes({ lines }: { lines: readonly NoteLine[] }) {
  if (lines.length === 0) return null;
  return (
    <ul aria-label="来源说明" className="mt-3 flex flex-col gap-1 text-xs text-ink-dim">
      {lines.map((line) => (
        <NoteRow key={line.source ?? ""} line={line} />
      ))}
    </ul>
  );
}
