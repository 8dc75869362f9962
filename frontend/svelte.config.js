import adapter from '@sveltejs/adapter-static';
import { vitePreprocess } from '@sveltejs/vite-plugin-svelte';

/** The shell embeds one static bundle and serves every route from the fallback page. */
const config = {
  preprocess: vitePreprocess(),
  kit: {
    adapter: adapter({
      pages: 'build',
      assets: 'build',
      fallback: 'index.html',
      precompress: false,
      strict: true
    }),
    // Absolute asset paths: the fallback page is also served for "/quick" and "/permissions",
    // and the router's base path is the empty string.
    paths: { relative: false }
  }
};

export default config;
