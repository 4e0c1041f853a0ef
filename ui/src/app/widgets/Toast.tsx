import { useEffect, useRef } from "react";

export const TOAST_MS = 1600;

/** A short message at the bottom centre; it asks to be cleared after TOAST_MS. */
export function Toast({ text, onDone }: { text: string; onDone: () => void }) {
  const onDoneRef = useRef(onDone);
  onDoneRef.current = onDone;
  useEffect(() => {
    const timer = setTimeout(() => onDoneRef.current(), TOAST_MS);
    return () => clearTimeout(timer);
  }, []);
  return (
    <div
      role="status"
      className="pointer-events-none fixed bottom-6 left-1/2 z-50 -translate-x-1/2 rounded-full border border-line bg-panel px-4 py-2 text-sm text-ink shadow-1"
    >
      {text}
    </div>
  );
}
