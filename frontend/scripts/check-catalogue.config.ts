// Runs only the catalogue check, without the SvelteKit plugin: the check reads the
// message tables (plain TypeScript) and the source texts, and renders nothing.
import { fileURLToPath } from 'node:url';
import { defineConfig } from 'vitest/config';

export default defineConfig({
  root: fileURLToPath(new URL('..', import.meta.url)),
  test: {
    include: ['scripts/check-catalogue.test.ts'],
    environment: 'node'
  }
});
