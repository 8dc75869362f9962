// Browser cases of the main history page ("/" in the "main" window): keys, deletes, panel shows,
// copies and the preview, against the mock bridge with an in-page history back end.
import { assert, assertEqual, DEADLINE_MS, SETTINGS } from './common.mjs';
import { mixedHistory, numberedHistory } from './main-fixture.mjs';

const MAIN_SETTINGS = { ...SETTINGS, file_preview_enabled: true, theme: 'dark' };

/** The main page's own calls besides the history and the settings. */
export const PAGE_ANSWERS = {
  get_startup_failure: { ok: null },
  get_preview_capability: { ok: { provider: 'builtin', reason: null, version: null } },
  get_runtime_mode: { ok: 'real' },
  get_onboarding_state: {
    ok: { completed_revision: 1, current_step: null, visited_steps: ['overview', 'practice', 'auto_paste'], selected_example: 'image' }
  },
  hide_panel: { ok: null },
  preview_clip: { ok: 'native_opened' },
  open_clip_link: { ok: null },
  open_file_preview_settings: { ok: null },
  paste_clip: { ok: 'pasted' }
};

const wait = (page, fn, arg) => page.waitForFunction(fn, arg, { timeout: DEADLINE_MS });

/** Opens the main page on a history and waits until its first page is shown. */
async function openMain({ open, page }, { history, settings = {}, answers = {}, hold = [] }) {
  await open('/', {
    windowLabel: 'main',
    answers: { get_settings: { ok: { ...MAIN_SETTINGS, ...settings } }, ...PAGE_ANSWERS, ...answers },
    hold,
    history
  });
  await page.waitForSelector('main[data-view="history"]', { timeout: DEADLINE_MS });
  await settled(page);
}

/** Waits until the list is not loading and the page's pending work has had a frame to land. */
async function settled(page) {
  await wait(page, () => document.querySelector('[role="listbox"]')?.getAttribute('aria-busy') === 'false');
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0))));
}

function listState(page) {
  return page.evaluate(() => {
    const list = document.querySelector('[role="listbox"]');
    const rows = [...list.querySelectorAll('[role="option"]')];
    return {
      ids: rows.map((row) => row.id.slice('clip-'.length)),
      selected: rows.find((row) => row.getAttribute('aria-selected') === 'true')?.id.slice('clip-'.length) ?? null,
      count: document.querySelector('.pager .count')?.textContent.trim(),
      listFocused: document.activeElement === list
    };
  });
}

const waitSelected = (page, id) =>
  wait(page, (clipId) => document.querySelector(`[role="option"][aria-selected="true"]`)?.id === `clip-${clipId}`, id);

function calls(page, command) {
  return page.evaluate((name) => window.__JORVABEL_BRIDGE__.calls.filter((call) => call.command === name), command);
}

const callCount = async (page, command) => (await calls(page, command)).length;

/** Presses a key on the focused element; resolves whether the key was left to its default. */
function pressOnList(page, key) {
  return page.evaluate((value) => {
    const list = document.querySelector('[role="listbox"]');
    list.focus();
    return list.dispatchEvent(new KeyboardEvent('keydown', { key: value, bubbles: true, cancelable: true }));
  }, key);
}

async function focusList(page) {
  await page.focus('[role="listbox"]');
}

async function screenshotWhenStill(page, screenshot, name) {
  await page.evaluate(() => document.getAnimations().forEach((animation) => animation.finish()));
  await screenshot(name);
}

/** Selects a row by clicking it and waits for its detail. */
async function clickRow(page, id) {
  await page.click(`#clip-${id}`);
  await waitSelected(page, id);
  await wait(page, () => !document.querySelector('.preview-pane')?.getAttribute('aria-busy')?.includes('true'));
}

const englishCases = [
  {
    id: 'main-escape-ladder',
    name: 'main page: Escape closes the menu, then leaves the search, then hides the panel once; Ctrl+W hides',
    async run(context) {
      const { page } = context;
      await openMain(context, { history: mixedHistory() });
      await focusList(page);
      await page.keyboard.press('Control+k');
      await page.waitForSelector('.action-menu', { timeout: DEADLINE_MS });
      await page.keyboard.press('Escape');
      await page.waitForSelector('.action-menu', { state: 'detached', timeout: DEADLINE_MS });
      assertEqual(await callCount(page, 'hide_panel'), 0, 'hide_panel after closing the menu');

      await page.click('input.search');
      await page.keyboard.press('Escape');
      await wait(page, () => document.activeElement?.getAttribute('role') === 'listbox');
      assertEqual(await callCount(page, 'hide_panel'), 0, 'hide_panel after leaving the search');

      await page.keyboard.press('Escape');
      await wait(page, () => window.__JORVABEL_BRIDGE__.calls.some((call) => call.command === 'hide_panel'));
      await settled(page);
      assertEqual(await callCount(page, 'hide_panel'), 1, 'hide_panel after Escape with nothing open');

      await page.keyboard.press('Control+w');
      await wait(page, () => window.__JORVABEL_BRIDGE__.calls.filter((call) => call.command === 'hide_panel').length === 2);
    }
  },
  {
    id: 'main-space',
    name: 'main page: Space types in the search, previews from the list, presses the scope and filter buttons',
    async run(context) {
      const { page } = context;
      await openMain(context, { history: mixedHistory() });
      await page.click('input.search');
      await page.keyboard.press('Space');
      assertEqual(await page.inputValue('input.search'), ' ', 'search text');
      await page.keyboard.press('Escape');
      await page.fill('input.search', '');
      await settled(page);
      assertEqual(await callCount(page, 'preview_clip'), 0, 'previews from the search field');

      await focusList(page);
      const selected = (await listState(page)).selected;
      await page.keyboard.press('Space');
      await wait(page, () => window.__JORVABEL_BRIDGE__.calls.some((call) => call.command === 'preview_clip'));
      await settled(page);
      assertEqual(
        (await calls(page, 'preview_clip')).map((call) => call.args),
        [{ id: selected, index: 0 }],
        'preview from the list'
      );

      await page.focus('.scope button:nth-child(2)');
      await page.keyboard.press('Space');
      await page.waitForSelector('.scope button:nth-child(2)[aria-pressed="true"]', { timeout: DEADLINE_MS });
      await settled(page);
      assertEqual(await callCount(page, 'preview_clip'), 1, 'previews after Space on the Favorites button');

      // With the filter popover open, Space presses the focused filter button.
      await page.click('.filter-trigger');
      await page.waitForSelector('.filter-popover', { timeout: DEADLINE_MS });
      await page.focus('.filter-popover .type-grid button:nth-child(2)');
      await page.keyboard.press('Space');
      await page.waitForSelector('.filter-popover .type-grid button:nth-child(2)[aria-pressed="true"]', { timeout: DEADLINE_MS });
      await settled(page);
      assertEqual(await callCount(page, 'preview_clip'), 1, 'previews after Space in the filter popover');
    }
  },
  {
    id: 'main-digits-short-page',
    name: 'main page: with 4 rows "7" changes nothing and is not prevented',
    async run(context) {
      const { page } = context;
      await openMain(context, { history: numberedHistory(4) });
      const notPrevented = await pressOnList(page, '7');
      assert(notPrevented, '"7" was prevented');
      await settled(page);
      assertEqual((await listState(page)).selected, 'c1', 'selection after "7"');
      assert(!(await pressOnList(page, '4')), '"4" was not prevented');
      await waitSelected(page, 'c4');
    }
  },
  {
    id: 'main-digits-and-crossing',
    name: 'main page: "0" selects row 10; ArrowDown on the last row of page 2 of 3 shows page 3, first row',
    async run(context) {
      const { page } = context;
      await openMain(context, { history: numberedHistory(25) });
      await focusList(page);
      await page.keyboard.press('0');
      await waitSelected(page, 'c10');
      await page.keyboard.press('PageDown');
      await wait(page, () => document.querySelector('.pager .count')?.textContent.trim() === '2/3');
      await settled(page);
      await page.keyboard.press('0');
      await waitSelected(page, 'c20');
      await page.keyboard.press('ArrowDown');
      await waitSelected(page, 'c21');
      await settled(page);
      const state = await listState(page);
      assertEqual([state.count, state.ids[0], state.selected], ['3/3', 'c21', 'c21'], 'page 3');
      await page.keyboard.press('End');
      await waitSelected(page, 'c25');
      await page.keyboard.press('ArrowDown');
      await settled(page);
      assertEqual((await listState(page)).selected, 'c25', 'ArrowDown on the last row of the last page');
    }
  },
  {
    id: 'main-no-selection',
    name: 'main page: an empty history offers nothing to act on; Ctrl+K opens no menu',
    async run(context) {
      const { page, screenshot } = context;
      await openMain(context, { history: { clips: [] } });
      await page.waitForSelector('text=No clipboard history', { timeout: DEADLINE_MS });
      await focusList(page);
      await page.keyboard.press('Control+k');
      await settled(page);
      assert((await page.$('.action-menu')) === null, 'the Actions menu opened without a selection');
      assert(await page.isDisabled('.history-actions .toolbar-button.primary'), 'Paste enabled without a selection');
      await screenshotWhenStill(page, screenshot, 'main-empty');
    }
  },
  {
    id: 'main-no-match',
    name: 'main page: a search with no match offers to clear the conditions',
    async run(context) {
      const { page, screenshot } = context;
      await openMain(context, { history: mixedHistory() });
      await page.click('input.search');
      await page.keyboard.type('invoice 2019');
      await page.waitForSelector('text=No matching items', { timeout: DEADLINE_MS });
      await page.waitForSelector('text=No matching item to preview', { timeout: DEADLINE_MS });
      await settled(page);
      await screenshotWhenStill(page, screenshot, 'main-no-match');
      await page.click('text=Clear search conditions');
      await waitSelected(page, 'text-note');
      assertEqual(await page.inputValue('input.search'), '', 'search text after clearing');
    }
  },
  {
    id: 'main-delete-dialog',
    name: 'main page: the delete confirmation focuses Delete, ignores outside clicks and Escape while deleting, shows NOT_FOUND inside',
    async run(context) {
      const { page, screenshot } = context;
      await openMain(context, { history: mixedHistory(), hold: ['delete_clip'] });
      await clickRow(page, 'link-docs');
      await page.keyboard.press('Control+k');
      await page.waitForSelector('.action-menu', { timeout: DEADLINE_MS });
      await screenshotWhenStill(page, screenshot, 'main-actions-menu');
      await page.keyboard.press('Escape');
      await page.waitForSelector('.action-menu', { state: 'detached', timeout: DEADLINE_MS });
      await page.keyboard.press('Control+Backspace');
      await page.waitForSelector('.confirm-dialog', { timeout: DEADLINE_MS });
      await wait(page, () => document.activeElement?.textContent.trim() === 'Delete');
      await screenshotWhenStill(page, screenshot, 'main-delete-dialog');

      await page.mouse.click(8, 8);
      await page.mouse.click(200, 300);
      await settled(page);
      assert((await page.$('.confirm-dialog')) !== null, 'an outside click closed the confirmation');

      await page.keyboard.press('ArrowLeft');
      await wait(page, () => document.activeElement?.textContent.trim() === 'Cancel');
      await page.keyboard.press('ArrowRight');
      await page.keyboard.press('Enter');
      await wait(page, () => window.__JORVABEL_BRIDGE__.held('delete_clip').length === 1);
      await page.keyboard.press('Escape');
      await settled(page);
      assert((await page.$('.confirm-dialog')) !== null, 'Escape closed the confirmation while deleting');
      assertEqual(await callCount(page, 'hide_panel'), 0, 'hide_panel while deleting');

      await page.evaluate(() => window.__JORVABEL_BRIDGE__.held('delete_clip')[0].reject({ code: 'NOT_FOUND' }));
      const alert = await page.waitForSelector('.confirm-dialog [role="alert"]', { timeout: DEADLINE_MS });
      assertEqual((await alert.textContent()).trim(), 'The requested item was not found.', 'message in the dialog');
      assertEqual((await listState(page)).selected, 'link-docs', 'selection after the failed delete');

      await page.click('.confirm-dialog >> text=Cancel');
      await page.waitForSelector('.confirm-dialog', { state: 'detached', timeout: DEADLINE_MS });
      await wait(page, () => document.activeElement?.getAttribute('role') === 'listbox');
    }
  },
  {
    id: 'main-delete-last-row',
    name: 'main page: deleting the only row of page 4 shows page 3, first row, with its thumbnails; the focus returns to the list',
    async run(context) {
      const { page } = context;
      await openMain(context, { history: numberedHistory(31, ['image', 'text']) });
      await page.evaluate(() =>
        window.__JORVABEL_BRIDGE__.deliver('main_panel_shown', { selectedId: 'c31', settings: false, permissionGuide: false })
      );
      await waitSelected(page, 'c31');
      await settled(page);
      assertEqual((await listState(page)).count, '4/4', 'page before the delete');
      // Through the menu, so the focus would go back to the Actions trigger without the list rule.
      await focusList(page);
      await page.keyboard.press('Control+k');
      await page.click('.action-menu >> text=Delete from Jorvabel…');
      await page.waitForSelector('.confirm-dialog', { timeout: DEADLINE_MS });
      await page.keyboard.press('Enter');
      await page.waitForSelector('.confirm-dialog', { state: 'detached', timeout: DEADLINE_MS });
      await waitSelected(page, 'c21');
      await wait(page, () => document.querySelector('#clip-c21 .lead img') !== null);
      await wait(page, () => document.activeElement?.getAttribute('role') === 'listbox');
      const state = await listState(page);
      assertEqual([state.count, state.ids[0]], ['3/3', 'c21'], 'page after the delete');
      const facets = await calls(page, 'get_history_facets');
      const deleteSeq = (await calls(page, 'delete_clip'))[0].seq;
      assert(facets.some((call) => call.seq > deleteSeq), 'facets were not reloaded after the delete');
    }
  },
  {
    id: 'main-reveal',
    name: 'main page: main_panel_shown with a clip on page 3 clears the favourites scope, query and filters and selects it',
    async run(context) {
      const { page } = context;
      const history = numberedHistory(30);
      for (const clip of history.clips) clip.is_favorite = true;
      await openMain(context, { history });
      await page.click('.scope button:nth-child(2)');
      await page.waitForSelector('.scope button:nth-child(2)[aria-pressed="true"]', { timeout: DEADLINE_MS });
      await page.fill('input.search', 'Clip');
      await page.click('.filter-trigger');
      await page.click('.filter-popover .type-grid button:nth-child(2)');
      await page.waitForSelector('.filter-trigger.active', { timeout: DEADLINE_MS });
      await settled(page);
      await screenshotWhenStill(page, context.screenshot, 'main-filters');
      const mark = await page.evaluate(() => window.__JORVABEL_BRIDGE__.calls.length);
      await page.evaluate(() =>
        window.__JORVABEL_BRIDGE__.deliver('main_panel_shown', { selectedId: 'c25', settings: false, permissionGuide: false })
      );
      await waitSelected(page, 'c25');
      await settled(page);
      const after = await page.evaluate(
        (from) =>
          window.__JORVABEL_BRIDGE__.calls
            .slice(from)
            .filter((call) => call.command === 'get_clip_page' || call.command === 'query_history')
            .map((call) => ({ command: call.command, args: call.args })),
        mark
      );
      assertEqual(after[0], { command: 'get_clip_page', args: { id: 'c25', pageSize: 10 } }, 'first call');
      assertEqual(
        after[1],
        {
          command: 'query_history',
          args: {
            request: { query: '', page: 3, page_size: 10, favorites_only: false, content_type: null, source_id: null, since: null }
          }
        },
        'page request'
      );
      assertEqual((await listState(page)).count, '3/3', 'page shown');
      assert((await page.$('.filter-popover')) === null, 'the filter popover stayed open');
    }
  },
  ...[
    [false, false],
    [false, true],
    [true, false],
    [true, true]
  ].map(([restore, preserve]) => ({
    id: `main-show-restore-${restore}-preserve-${preserve}`,
    name: `main page: a plain show with restore ${restore ? 'on' : 'off'} and preserve ${preserve ? 'on' : 'off'}`,
    async run(context) {
      const { page } = context;
      const history = numberedHistory(25);
      for (const clip of history.clips) clip.is_favorite = true;
      await openMain(context, { history, settings: { restore_browse_position: restore, preserve_search_conditions: preserve } });
      await page.click('.scope button:nth-child(2)');
      await page.waitForSelector('.scope button:nth-child(2)[aria-pressed="true"]', { timeout: DEADLINE_MS });
      await page.fill('input.search', 'Clip');
      await page.click('.filter-trigger');
      await page.click('.filter-popover .type-grid button:nth-child(2)');
      await page.keyboard.press('Escape');
      await settled(page);
      await focusList(page);
      await page.keyboard.press('PageDown');
      await wait(page, () => document.querySelector('.pager .count')?.textContent.trim() === '2/3');
      await settled(page);
      await page.keyboard.press('4');
      await waitSelected(page, 'c14');

      await page.evaluate(() =>
        window.__JORVABEL_BRIDGE__.deliver('main_panel_shown', { selectedId: null, settings: false, permissionGuide: false })
      );
      await waitSelected(page, restore ? 'c14' : 'c1');
      await settled(page);
      const state = await listState(page);
      const shown = {
        count: state.count,
        selected: state.selected,
        query: await page.inputValue('input.search'),
        filtered: (await page.$('.filter-trigger.active')) !== null,
        favorites: (await page.$('.scope button:nth-child(2)[aria-pressed="true"]')) !== null
      };
      assertEqual(
        shown,
        {
          count: restore ? '2/3' : '1/3',
          selected: restore ? 'c14' : 'c1',
          query: preserve ? 'Clip' : '',
          filtered: preserve,
          favorites: true
        },
        'after the show'
      );
    }
  })),
  {
    id: 'main-copy',
    name: 'main page: a copy that moves the clip to the top shows page 1 with it first and selected',
    async run(context) {
      const { page } = context;
      await openMain(context, { history: numberedHistory(15) });
      await focusList(page);
      await page.keyboard.press('PageDown');
      await wait(page, () => document.querySelector('.pager .count')?.textContent.trim() === '2/2');
      await settled(page);
      await page.keyboard.press('3');
      await waitSelected(page, 'c13');
      await page.keyboard.press('Control+k');
      await page.click('.action-menu >> text=Copy to clipboard');
      await wait(page, () => document.querySelector('[role="option"]')?.id === 'clip-c13');
      await waitSelected(page, 'c13');
      assertEqual((await listState(page)).count, '1/2', 'page after the copy');
    }
  },
  {
    id: 'main-history-changed',
    name: 'main page: history_changed reloads the page in place; a row star toggles the favourite',
    async run(context) {
      const { page } = context;
      await openMain(context, { history: numberedHistory(12) });
      await clickRow(page, 'c3');
      await page.evaluate(() => {
        const history = window.__JORVABEL_HISTORY__;
        history.clips = [{ ...history.clips[0], id: 'new', preview: 'Just copied' }, ...history.clips];
        return window.__JORVABEL_BRIDGE__.deliver('history_changed', { latest_id: 'new' });
      });
      await wait(page, () => document.querySelector('[role="option"]')?.id === 'clip-new');
      await settled(page);
      const state = await listState(page);
      assertEqual([state.selected, state.count], ['c3', '1/2'], 'after history_changed');

      await page.click('#clip-c3 .star');
      await wait(page, () => document.querySelector('#clip-c3 .star')?.getAttribute('aria-pressed') === 'true');
      assertEqual((await calls(page, 'set_clip_favorite')).map((call) => call.args), [{ id: 'c3', favorite: true }], 'favourite');
      assertEqual((await listState(page)).listFocused, true, 'focus after the star');
    }
  },
  {
    id: 'main-paste-permission',
    name: 'main page: a paste that needs the permission shows its message and a button to the permission settings',
    async run(context) {
      const { page, screenshot } = context;
      await openMain(context, { history: mixedHistory(), answers: { paste_clip: { ok: 'copied_permission_required' } } });
      await clickRow(page, 'text-command');
      await page.keyboard.press('Enter');
      const button = await page.waitForSelector('.feedback >> text=Handle permission', { timeout: DEADLINE_MS });
      assertEqual((await calls(page, 'paste_clip')).map((call) => call.args), [{ id: 'text-command', plainText: false }], 'paste');
      await settled(page);
      await screenshotWhenStill(page, screenshot, 'main-paste-permission');
      await button.click();
      await page.waitForSelector('main[data-view="settings"]', { timeout: DEADLINE_MS });
    }
  },
  {
    id: 'main-preview-files',
    name: 'main page: file previews load only when picked; access-denied and domain buttons call their commands',
    async run(context) {
      const { page, screenshot } = context;
      await openMain(context, { history: mixedHistory() });
      await page.evaluate(() =>
        window.__JORVABEL_BRIDGE__.deliver('main_panel_shown', { selectedId: 'file-bundle', settings: false, permissionGuide: false })
      );
      await waitSelected(page, 'file-bundle');
      await page.waitForSelector('.preview-pane .path-text', { timeout: DEADLINE_MS });
      await wait(page, () => window.__JORVABEL_BRIDGE__.calls.some((call) => call.command === 'get_source_app_icon'));
      await settled(page);
      assertEqual(await callCount(page, 'get_clip_file_asset'), 0, 'file previews after a reveal');

      const elapsed = await page.evaluate(async () => {
        const bridge = window.__JORVABEL_BRIDGE__;
        const started = performance.now();
        document.querySelector('#clip-file-bundle').click();
        if (bridge.calls.some((call) => call.command === 'get_clip_file_asset')) return -1;
        while (!bridge.calls.some((call) => call.command === 'get_clip_file_asset')) {
          if (performance.now() - started > 5000) return -2;
          await new Promise((resolve) => setTimeout(resolve, 5));
        }
        return performance.now() - started;
      });
      assert(elapsed >= 80, `the file preview was asked for ${elapsed} ms after the click`);
      assertEqual((await calls(page, 'get_clip_file_asset')).map((call) => call.args), [{ id: 'file-bundle', index: 0 }], 'file preview');
      await page.waitForSelector('.preview-pane img.file-image', { timeout: DEADLINE_MS });
      await settled(page);
      await screenshotWhenStill(page, screenshot, 'main-preview-file');

      await page.click('.file-tab:nth-child(3)');
      const button = await page.waitForSelector('text=Open Full Disk Access Settings', { timeout: DEADLINE_MS });
      await button.click();
      await wait(page, () => window.__JORVABEL_BRIDGE__.calls.some((call) => call.command === 'open_file_preview_settings'));

      await clickRow(page, 'link-docs');
      await page.click('.meta-bar .origin');
      await wait(page, () => window.__JORVABEL_BRIDGE__.calls.some((call) => call.command === 'open_clip_link'));
      assertEqual((await calls(page, 'open_clip_link')).map((call) => call.args), [{ id: 'link-docs', originOnly: true }], 'open_clip_link');
    }
  },
  {
    id: 'main-screens-dark',
    name: 'main page: each content type in the preview, dark',
    async run(context) {
      await previewScreens(context, 'dark', 'en');
    }
  },
  {
    id: 'main-screens-light',
    name: 'main page: each content type in the preview, light',
    async run(context) {
      await previewScreens(context, 'light', 'en', ['text-note', 'image-harbour']);
    }
  }
];

/** One screenshot per content type in the preview (or the listed clips only). */
async function previewScreens(context, theme, language, only = null) {
  const { page, screenshot } = context;
  await openMain(context, { history: mixedHistory(language), settings: { theme } });
  const ids = only ?? ['text-note', 'link-docs', 'color-accent', 'image-harbour', 'file-bundle'];
  for (const id of ids) {
    const type = id.slice(0, id.indexOf('-'));
    await clickRow(page, id);
    if (type === 'image') await page.waitForSelector('.image-frame img:not(.placeholder)', { timeout: DEADLINE_MS });
    if (type === 'file') await page.waitForSelector('.preview-pane img.file-image', { timeout: DEADLINE_MS });
    // The source icon (or, without one, the letter tile) once its request has been answered.
    await wait(page, (clipId) => window.__JORVABEL_BRIDGE__.calls.some((call) => call.command === 'get_source_app_icon' && call.args.id === clipId), id);
    await settled(page);
    await screenshotWhenStill(page, screenshot, `main-${theme}-${type}`);
  }
}

const chineseCases = [
  {
    id: 'main-screens-zh-dark',
    name: 'main page in Chinese, dark',
    async run(context) {
      await previewScreens(context, 'dark', 'zh-CN', ['text-address', 'link-docs', 'file-bundle']);
    }
  },
  {
    id: 'main-screens-zh-light',
    name: 'main page in Chinese, light, with the delete confirmation',
    async run(context) {
      const { page, screenshot } = context;
      await previewScreens(context, 'light', 'zh-CN', ['color-accent', 'image-harbour']);
      await page.keyboard.press('Control+Backspace');
      await page.waitForSelector('.confirm-dialog', { timeout: DEADLINE_MS });
      await screenshotWhenStill(page, screenshot, 'main-light-delete-dialog');
    }
  }
];

export const mainSuites = { en: englishCases, 'zh-CN': chineseCases };
