// The shared worker that holds the browser mode's presence for every page of
// this origin in the browser (see presence.ts): one held request instead of
// one per tab. Each page sends its server address and token on connecting;
// the worker answers with the current state and sends every change to all
// of them. A page with another token (the program was started again) starts
// a new hold; the browser ends the worker when its last page closes.
/// <reference lib="webworker" />
import { holdPresence, type PresenceState, type PresenceWorkerHold, type PresenceWorkerState } from "./presenceHold";

declare const self: SharedWorkerGlobalScope;

const ports = new Set<MessagePort>();
let state: PresenceState = "checking";
let current: { token: string | undefined; controller: AbortController } | null = null;

function tell(port: MessagePort) {
  port.postMessage({ state } satisfies PresenceWorkerState);
}

function report(next: PresenceState) {
  state = next;
  for (const port of ports) tell(port);
}

function hold({ baseUrl, token }: PresenceWorkerHold) {
  if (current && current.token === token && state !== "ended" && state !== "unavailable") return;
  // A tab without a session (opened by hand, or on a spent address) can hold
  // nothing: the pages that have one keep theirs.
  if (current && token === undefined && state !== "ended" && state !== "unavailable") return;
  current?.controller.abort();
  const controller = new AbortController();
  const mine = { token, controller };
  current = mine;
  state = "checking";
  void holdPresence({
    baseUrl,
    token: async () => token,
    retryMs: 1000,
    signal: controller.signal,
    holding: () => current === mine,
    report: (next) => {
      if (current === mine) report(next);
    },
  });
}

self.onconnect = (event: MessageEvent) => {
  const port = event.ports[0];
  ports.add(port);
  port.onmessage = (message: MessageEvent<PresenceWorkerHold>) => {
    hold(message.data);
    if (state !== "checking") tell(port);
  };
  port.start();
};
