import "@testing-library/jest-dom/vitest";
import { cleanup, configure } from "@testing-library/react";
import { afterEach } from "vitest";

// The suites share the machine with native builds and other suites in CI; a
// loaded machine can take seconds to render a dialog, so waiting for text
// gives it that long before calling it missing.
configure({ asyncUtilTimeout: 5000 });

afterEach(() => {
  // Some suites run in Node's environment, without a document.
  if (typeof document === "undefined") return;
  cleanup();
  localStorage.clear();
  document.documentElement.removeAttribute("data-theme");
});
