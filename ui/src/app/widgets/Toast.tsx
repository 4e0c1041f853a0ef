import { useEffect, useEffectEvent } from "react";

const TOAST_MS = 1600;

/** A short message at the bottom centre; it asks to be cleared after TOAST_MS. */
export function Toast({ text, onDone }: { text: string; onDone: () => void }) {
  // The latest onDone, while the timer started with the toast runs on.
  const done = useEffectEvent(onDone);
  useEffect(() => {
    const timer = setTimeout(() => done(), TOAST_MS);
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
