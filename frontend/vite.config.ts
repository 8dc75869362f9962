import { sveltekit } from '@sveltejs/kit/vite';
import { defineConfig } from 'vitest/config';

export default defineConfig({
  plugins: [sveltekit()],
  // Tests of rune modules (*.svelte.test.ts) need Svelte's client build.
  resolve: process.env.VITEST ? { conditions: ['browser'] } : undefined,
  test: {
    include: ['src/**/*.test.ts', 'tests/support/**/*.test.ts'],
    environment: 'node',
    testTransformMode: { web: ['**/*.svelte.test.ts'] }
  }
});
