import { flushSync } from 'svelte';
import { afterEach, expect, it } from 'vitest';
import { formatDateTime, formatNumber, setResolvedLanguage, translate } from './index';

afterEach(() => setResolvedLanguage('en'));

// Texts on screen are computed from translate/formatNumber/formatDateTime inside reactive
// code; switching the language must recompute them without reloading the window.
it('recomputes texts, numbers and dates when the resolved language changes', (context) => {
  const moment = new Date(new Date().getFullYear(), 2, 3, 9, 5);
  const shown: string[] = [];
  const stop = $effect.root(() => {
    $effect(() => {
      shown.push(`${translate('settings.items', { count: formatNumber(1234) })} ${formatDateTime(moment)}`);
    });
  });
  flushSync();
  if (shown.length === 0) {
    // Modules compiled for server rendering have no effects; reactivity needs the client build.
    stop();
    context.skip();
  }
  setResolvedLanguage('zh-CN');
  flushSync();
  setResolvedLanguage('en');
  flushSync();
  stop();
  expect(shown).toEqual(['1,234 items 03-03 09:05', '1,234 条 03-03 09:05', '1,234 items 03-03 09:05']);
});
