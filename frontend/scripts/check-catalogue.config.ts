// Runs only the source checks (catalogue keys, markup rules), without the SvelteKit plugin:
// they read the message tables (plain TypeScript) and the source texts, and render nothing.
import { fileURLToPath } from 'node:url';
import { defineConfig } from 'vitest/config';

export default defineConfig({
  root: fileURLToPath(new URL('..', import.meta.url)),
  test: {
    include: ['scripts/check-catalogue.test.ts', 'scripts/check-markup.test.ts'],
    environment: 'node'
  }
});
