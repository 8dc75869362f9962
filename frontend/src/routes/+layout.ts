// The shell embeds the bundle as a single page application: nothing renders on a server.
export const ssr = false;
export const prerender = false;
