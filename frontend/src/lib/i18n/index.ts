// Message catalogue: texts in English and Simplified Chinese, looked up and formatted
// in the window's resolved language.

export { catalogues, en, zhCN, type Catalogue, type Language, type MessageKey } from './catalogue';
export { resolvedLanguage, setResolvedLanguage } from './language.svelte';
export { translate, type TranslationParameters } from './translate';
export { formatNumber, formatDateTime } from './format';
