import { flushSync } from 'svelte';
import { afterEach, expect, it } from 'vitest';
import { formatDateTime, formatNumber, setResolvedLanguage, translate } from './index';

afterEach(() => setResolvedLanguage('en'));

// Texts on screen are computed from translate/formatNumber/formatDateTime inside reactive
// code; switching the language must recompute them without reloading the window.
it('recomputes texts, numbers and dates when the resolved language changes', () => {
  const moment = new Date(new Date().getFullYear(), 2, 3, 9, 5);
  const shown: string[] = [];
  const stop = $effect.root(() => {
    $effect(() => {
      shown.push(`${translate('settings.items', { count: formatNumber(1234) })} ${formatDateTime(moment)}`);
    });
  });
  flushSync();
  // Modules compiled for server rendering run no effects; a configuration that loads them
  // here would make this test prove nothing, so it fails rather than pass or skip.
  expect(shown, 'effects did not run: rune tests need Svelte\'s client build').toHaveLength(1);
  setResolvedLanguage('zh-CN');
  flushSync();
  setResolvedLanguage('en');
  flushSync();
  stop();
  expect(shown).toEqual(['1,234 items 03-03 09:05', '1,234 条 03-03 09:05', '1,234 items 03-03 09:05']);
});
