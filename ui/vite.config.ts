/// <reference types="vitest/config" />
import { fileURLToPath } from "node:url";
import tailwindcss from "@tailwindcss/vite";
import react from "@vitejs/plugin-react";
import { defineConfig } from "vite";

const srcDir = fileURLToPath(new URL("./src", import.meta.url));

// The shell serves exactly index.html and the files under assets/, under a
// content security policy without inline scripts: the build therefore emits
// one script and one style sheet, never a split chunk, an inlined asset or a
// module-preload polyfill.
export default defineConfig({
  plugins: [react(), tailwindcss()],
  resolve: { alias: { "@": srcDir } },
  // In an ordinary browser the page talks HTTP to its own origin; during
  // development that origin forwards the API and cover paths to the local API
  // server.
  server: {
    host: "127.0.0.1",
    port: 5273,
    strictPort: true,
    proxy: { "/v1": "http://127.0.0.1:8787", "/covers": "http://127.0.0.1:8787" },
  },
  preview: {
    host: "127.0.0.1",
    port: 5273,
    strictPort: true,
    proxy: { "/v1": "http://127.0.0.1:8787", "/covers": "http://127.0.0.1:8787" },
  },
  build: {
    outDir: "dist",
    emptyOutDir: true,
    assetsDir: "assets",
    cssCodeSplit: false,
    assetsInlineLimit: 0,
    modulePreload: { polyfill: false },
    rolldownOptions: {
      output: {
        codeSplitting: false,
        entryFileNames: "assets/index-[hash].js",
        assetFileNames: "assets/index-[hash][extname]",
      },
    },
  },
  test: {
    environment: "jsdom",
    globals: true,
    setupFiles: ["./src/test/setup.ts"],
    include: ["src/**/*.test.{ts,tsx}", "lint/**/*.test.js"],
    css: false,
    restoreMocks: true,
    // Above the 5 s that a findBy query may wait (src/test/setup.ts).
    testTimeout: 15000,
  },
});
