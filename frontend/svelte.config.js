import adapter from '@sveltejs/adapter-static';
import { vitePreprocess } from '@sveltejs/vite-plugin-svelte';

// The build names the folder of the pages (one in its build directory); a build by hand
// writes build/ here.
const pages = process.env.JORVABEL_WEB_OUT || 'build';

/**
 * The shell embeds one static bundle and serves every route from the fallback page.
 * @type {import('@sveltejs/kit').Config}
 */
const config = {
  preprocess: vitePreprocess(),
  kit: {
    adapter: adapter({
      pages,
      assets: pages,
      fallback: 'index.html',
      precompress: false,
      strict: true
    }),
    // Absolute asset paths: the fallback page is also served for "/quick" and "/permissions",
    // and the router's base path is the empty string.
    paths: { relative: false },
    // What only tests use (the mock bridge and its data) lives outside src/lib, under tests/support.
    alias: { $testing: 'tests/support' },
    // The type check also covers the source checks under scripts/ and this file.
    typescript: {
      config: (tsconfig) => {
        tsconfig.include.push('../scripts/**/*.ts', '../svelte.config.js');
      }
    }
  }
};

export default config;
