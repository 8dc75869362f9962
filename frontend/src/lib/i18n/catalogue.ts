// The two message tables and the language type that selects between them.

import { en, type MessageKey } from './en';
import { zhCN } from './zh-CN';

export { en, zhCN, type MessageKey };

/** A language the interface can be shown in; every window resolves to one of these. */
export type Language = 'en' | 'zh-CN';

/** One message table: every key mapped to its text in one language. */
export type Catalogue = Readonly<Record<MessageKey, string>>;

/** Both tables by language. There is no fallback between them. */
export const catalogues: Readonly<Record<Language, Catalogue>> = {
  en,
  'zh-CN': zhCN
};
