export { default as RootLayout } from './RootLayout.svelte';
export { default as StartupFailureScreen } from './StartupFailureScreen.svelte';
export { applyTheme, previewTheme, THEME_ATTRIBUTE } from './theme';
export { setLanguage, resolveLanguage, languagePreference, resolvedLanguage } from './language.svelte';
export { bootRootLayout, SETTINGS_BOOTSTRAP_TIMEOUT_MS, type LayoutState } from './boot';
