// Browser cases of the quick panel ("/quick" in the window "quick"): the page runs against the mock
// bridge, whose "query_history" pages a fixed list of clips. Waits are conditions with deadlines.

import { assert, assertEqual, DEADLINE_MS, SETTINGS as STORED_SETTINGS } from './common.mjs';

const SETTINGS = { ...STORED_SETTINGS, theme: 'dark', language: 'en' };

const clip = (id, content_type, preview, metadata = {}) => ({
  id,
  is_favorite: false,
  content_type,
  preview,
  source_app: null,
  created_at: '2026-12-17T09:00:00.000Z',
  last_used_at: '2026-12-17T09:00:00.000Z',
  byte_size: preview.length,
  metadata
});

/** A history as a person would have it: every kind of row on the first page, three pages in all. */
const HISTORY = [
  clip('k1', 'text', 'Move the design review to Thursday 14:00 and invite the platform team'),
  clip('k2', 'link', 'https://developer.mozilla.org/en-US/docs/Web/CSS/color-mix'),
  clip('k3', 'color', '#4F8BF9'),
  clip('k4', 'image', 'Image 1280×720', { width: 1280, height: 720 }),
  clip('k5', 'file', '/home/ana/Documents/Invoice-2026-11.pdf', { files: ['/home/ana/Documents/Invoice-2026-11.pdf'] }),
  clip('k6', 'file', '/home/ana/Pictures/beach.jpg', {
    files: ['/home/ana/Pictures/beach.jpg', '/home/ana/Pictures/sunset.jpg', '/home/ana/Pictures/dunes.jpg']
  }),
  clip('k7', 'text', 'git rebase --interactive origin/main'),
  clip('k8', 'color', 'rgb(46, 204, 113)'),
  clip('k9', 'image', 'Image 800×600', { width: 800, height: 600 }),
  clip('k10', 'text', '明天上午十点在三楼会议室开会，记得带上季度报表'),
  ...Array.from({ length: 14 }, (_, i) => clip(`k${i + 11}`, 'text', `Older clip number ${i + 11}`))
];

/**
 * Opens the quick panel in a window of the given inner height with the clips as its history.
 * answers and hold go to the mock bridge as they are.
 */
async function openQuick({ open, page }, { height = 604, clips = HISTORY, settings = {}, answers = {}, hold = [] } = {}) {
  await page.setViewportSize({ width: 360, height });
  await page.addInitScript(
    ({ history, given }) => {
      window.__JORVABEL_MOCK_SETUP__ = (bridge, helpers) => {
        if (!given.includes('query_history')) bridge.setAnswer('query_history', helpers.pagedHistory(() => history));
        bridge.setAnswer('get_clip_thumbnail', (args) => ({
          ok: { data_url: helpers.paintThumbnail(String(args.id)), byte_size: 2048, access_denied: false, is_directory: false }
        }));
      };
    },
    { history: clips, given: Object.keys(answers) }
  );
  await open('/quick', {
    windowLabel: 'quick',
    answers: {
      get_startup_failure: { ok: null },
      get_settings: { ok: { ...SETTINGS, ...settings } },
      set_quick_selection: { ok: null },
      paste_clip: { ok: 'pasted' },
      preview_clip: { ok: 'native_opened' },
      hide_panel: { ok: null },
      show_full_panel: { ok: null },
      ...answers
    },
    hold
  });
  await page.waitForSelector('.quick-panel .list[aria-busy="false"]', { timeout: DEADLINE_MS });
}

/** What the panel shows. */
function panelState(page) {
  return page.evaluate(() => {
    const list = document.querySelector('.quick-panel .list');
    const selected = list.querySelector('[aria-selected="true"]');
    return {
      slots: list.children.length,
      rows: [...list.querySelectorAll('[role="option"]')].map((row) => row.id.replace(/^quick-/, '')),
      selected: selected ? selected.id.replace(/^quick-/, '') : null,
      status: document.querySelector('.quick-panel .status').textContent.trim(),
      alert: document.querySelector('.quick-panel [role="alert"]')?.textContent.trim() ?? null,
      busy: list.getAttribute('aria-busy')
    };
  });
}

/** Calls the page made since it opened, without the root layout's and the event registrations. */
function callsOf(page, command) {
  return page.evaluate((name) => window.__JORVABEL_BRIDGE__.callsTo(name).map((call) => call.args), command);
}

/** Sends a key to the list; resolves whether its default was left alone (not prevented). */
function keyOnList(page, key) {
  return page.evaluate((k) => {
    const list = document.querySelector('.quick-panel .list');
    return list.dispatchEvent(new KeyboardEvent('keydown', { key: k, bubbles: true, cancelable: true }));
  }, key);
}

function waitForState(page, test, what) {
  return page
    .waitForFunction(test, null, { timeout: DEADLINE_MS })
    .catch(async () => {
      throw new Error(`${what}; the panel shows ${JSON.stringify(await panelState(page))}`);
    });
}

const selectedIs = (page, id) =>
  waitForState(page, `document.querySelector('.quick-panel [aria-selected="true"]')?.id === 'quick-${id}' && document.querySelector('.quick-panel .list').getAttribute('aria-busy') === 'false'`, `row ${id} selected`);

const TEXTS = {
  en: {
    permission: 'Copied; allow Accessibility permission to paste automatically',
    handle: 'Handle permission',
    storage: 'A storage operation failed.',
    empty: 'No clipboard history',
    moreFiles: 'beach.jpg, +2 more'
  },
  'zh-CN': {
    permission: '已复制；请允许辅助功能权限后自动粘贴',
    handle: '处理权限',
    storage: '存储操作失败。',
    empty: '暂无剪贴板历史',
    moreFiles: 'beach.jpg，另有 2 个'
  }
};

/** Screenshots of the panel with every kind of row, in both themes; the language is the suite's. */
function screenshotCases(language) {
  return ['dark', 'light'].map((theme) => ({
    id: `quick-look-${theme}`,
    name: `quick panel rows of every kind (${theme})`,
    async run(context) {
      const { page, screenshot } = context;
      await openQuick(context, { settings: { theme, language } });
      await page.waitForFunction(() => document.querySelectorAll('.quick-panel .thumb img').length === 2, null, { timeout: DEADLINE_MS });
      await page.waitForFunction(() => [...document.images].every((image) => image.complete && image.naturalWidth > 0), null, {
        timeout: DEADLINE_MS
      });
      const texts = await page.evaluate(() => [...document.querySelectorAll('.quick-panel .snippet')].map((node) => node.textContent.trim()));
      assertEqual(
        texts.slice(0, 5),
        ['Move the design review to Thursday 14:00 and invite the platform team', 'developer.mozilla.org/en-US/docs/Web/CSS/color-mix', '#4F8BF9', 'Invoice-2026-11.pdf', TEXTS[language].moreFiles],
        'row texts'
      );
      const swatches = await page.evaluate(() => [...document.querySelectorAll('.quick-panel .swatch')].map((node) => getComputedStyle(node).backgroundColor));
      assertEqual(swatches, ['rgb(79, 139, 249)', 'rgb(46, 204, 113)'], 'colour swatches');
      await screenshot(`quick-${theme}`);
      // The same panel with a paste outcome that needs the permission.
      await page.evaluate(() => window.__JORVABEL_BRIDGE__.resolveWith('paste_clip', 'copied_permission_required'));
      await page.keyboard.press('2');
      await page.waitForSelector('.quick-panel [role="alert"] button', { timeout: DEADLINE_MS });
      await screenshot(`quick-${theme}-permission`);
    }
  }));
}

function quickCases(language) {
  const texts = TEXTS[language];
  const inLanguage = (options = {}) => ({ ...options, settings: { language, ...options.settings } });
  return [
    ...[604, 588, 587, 268, 267].map((height, index) => ({
      id: `quick-rows-${height}`,
      name: `quick panel of inner height ${height} shows ${[10, 10, 9, 2, 1][index]} rows`,
      async run(context) {
        await openQuick(context, inLanguage({ height }));
        const rows = [10, 10, 9, 2, 1][index];
        const state = await panelState(context.page);
        assertEqual([state.slots, state.rows.length, state.selected], [rows, rows, 'k1'], 'slots, rows, selection');
        const sizes = (await callsOf(context.page, 'query_history')).map((args) => args.request.page_size);
        assertEqual(sizes, [rows], 'page sizes asked for');
        if (height === 268) await context.screenshot('quick-two-rows');
      }
    })),
    {
      id: 'quick-digits',
      name: 'with 3 rows, "3" pastes the third row and "4" does nothing',
      async run(context) {
        const { page } = context;
        await openQuick(context, inLanguage({ height: 188 + 3 * 40 }));
        assertEqual(await keyOnList(page, '4'), true, '"4" left alone');
        assertEqual(await keyOnList(page, '0'), true, '"0" left alone');
        assertEqual(await callsOf(page, 'paste_clip'), [], 'no paste for a missing row');
        assertEqual(await keyOnList(page, '3'), false, '"3" handled');
        await selectedIs(page, 'k3');
        await page.waitForFunction(() => window.__JORVABEL_BRIDGE__.callsTo('paste_clip').length === 1, null, { timeout: DEADLINE_MS });
        assertEqual(await callsOf(page, 'paste_clip'), [{ id: 'k3', plainText: false }], 'paste call');
        assertEqual((await panelState(page)).alert, null, 'a completed paste shows nothing');
      }
    },
    {
      id: 'quick-arrow-up',
      name: 'ArrowUp on the first row of page 2 loads page 1 with its last row selected',
      async run(context) {
        const { page } = context;
        await openQuick(context, inLanguage());
        await page.keyboard.press('PageDown');
        await selectedIs(page, 'k11');
        assertEqual((await panelState(page)).status, '2/3', 'status on page 2');
        await page.keyboard.press('ArrowUp');
        await selectedIs(page, 'k10');
        const state = await panelState(page);
        assertEqual([state.status, state.rows[0]], ['1/3', 'k1'], 'page 1 shown');
        const pages = (await callsOf(page, 'query_history')).map((args) => args.request.page);
        assertEqual(pages, [1, 2, 1], 'pages asked for');
        // The "‹" button does the same from page 2.
        await page.keyboard.press('ArrowDown');
        await selectedIs(page, 'k11');
        await page.click('.quick-panel .turn[aria-label="' + (language === 'en' ? 'Previous page' : '上一页') + '"]');
        await selectedIs(page, 'k10');
      }
    },
    {
      id: 'quick-permission',
      name: 'a paste that needs the permission offers the way to it',
      async run(context) {
        const { page } = context;
        await openQuick(context, inLanguage({ answers: { paste_clip: { ok: 'copied_permission_required' } } }));
        await page.keyboard.press('ArrowDown');
        await page.keyboard.press('Enter');
        const button = await page.waitForSelector('.quick-panel [role="alert"] button', { timeout: DEADLINE_MS });
        assertEqual((await button.textContent()).trim(), texts.handle, 'button text');
        const alert = (await panelState(page)).alert;
        assert(alert.startsWith(texts.permission), `alert ${JSON.stringify(alert)}`);
        await button.click();
        await page.waitForFunction(() => window.__JORVABEL_BRIDGE__.callsTo('show_full_panel').length === 1, null, { timeout: DEADLINE_MS });
        assertEqual(await callsOf(page, 'show_full_panel'), [{ selectedId: 'k2', settings: false, permissionGuide: true }], 'main window request');
      }
    },
    {
      id: 'quick-history-changed',
      name: 'a new clip while on page 3 brings the panel back to page 1, first row',
      async run(context) {
        const { page } = context;
        await openQuick(context, inLanguage());
        await page.keyboard.press('PageDown');
        await selectedIs(page, 'k11');
        await page.keyboard.press('ArrowRight');
        await selectedIs(page, 'k21');
        assertEqual((await panelState(page)).status, '3/3', 'status on page 3');
        await page.evaluate(() => {
          const bridge = window.__JORVABEL_BRIDGE__;
          const helpers = window.__JORVABEL_MOCK_HELPERS__;
          const fresh = helpers.sampleClip('new', { preview: 'Just copied' });
          const history = [fresh, ...helpers.sampleClips(24)];
          bridge.setAnswer('query_history', helpers.pagedHistory(() => history));
          return bridge.deliver('history_changed', null);
        });
        await selectedIs(page, 'new');
        assertEqual((await panelState(page)).status, '1/3', 'status back on page 1');
      }
    },
    {
      id: 'quick-selection-report',
      name: 'the selection is reported once at start (none) and once per change',
      async run(context) {
        const { page } = context;
        await openQuick(context, inLanguage());
        await page.keyboard.press('ArrowDown');
        await selectedIs(page, 'k2');
        await page.keyboard.press('End');
        await selectedIs(page, 'k10');
        await page.click('#quick-k4');
        await selectedIs(page, 'k4');
        const reports = (await callsOf(page, 'set_quick_selection')).map((args) => args.id);
        assertEqual(reports, [null, 'k1', 'k2', 'k10', 'k4'], 'selection reports');
        const order = await page.evaluate(() => window.__JORVABEL_BRIDGE__.calls.map((call) => call.command).filter((c) => c === 'set_quick_selection' || c === 'query_history'));
        assertEqual(order.slice(0, 2), ['set_quick_selection', 'query_history'], 'the first report comes before the first load');
      }
    },
    {
      id: 'quick-empty',
      name: 'with no clips the list says so; Escape hides, Enter and digits do nothing',
      async run(context) {
        const { page, screenshot } = context;
        await openQuick(context, inLanguage({ clips: [] }));
        const text = (await page.textContent('.quick-panel .empty')).trim();
        assertEqual(text, texts.empty, 'empty text');
        const strip = await page.evaluate(() => {
          const node = document.querySelector('.quick-panel .page-scrubber');
          return [node.getAttribute('aria-disabled'), getComputedStyle(node).opacity];
        });
        assertEqual(strip, ['true', '0.35'], 'a single page disables the scrubber');
        const before = await page.evaluate(() => window.__JORVABEL_BRIDGE__.calls.length);
        for (const key of ['Enter', '1', '0', 'ArrowDown', ' ']) assertEqual(await keyOnList(page, key), true, `${key} left alone`);
        assertEqual(await keyOnList(page, 'Escape'), false, 'Escape handled');
        await page.waitForFunction(() => window.__JORVABEL_BRIDGE__.callsTo('hide_panel').length === 1, null, { timeout: DEADLINE_MS });
        // The keys before Escape call nothing at all; Escape calls hide_panel alone.
        const calls = await page.evaluate((from) => window.__JORVABEL_BRIDGE__.calls.slice(from).map((call) => call.command), before);
        assertEqual(calls, ['hide_panel'], 'calls made by the keys');
        await screenshot('quick-empty');
      }
    },
    {
      id: 'quick-load-failed',
      name: 'a failed load keeps the rows on screen and shows the error in an alert',
      async run(context) {
        const { page, screenshot } = context;
        await openQuick(context, inLanguage());
        await page.evaluate(() => {
          const bridge = window.__JORVABEL_BRIDGE__;
          bridge.rejectWith('query_history', { code: 'STORAGE_ERROR' });
          return bridge.deliver('history_changed', null);
        });
        await page.waitForSelector('.quick-panel [role="alert"]', { timeout: DEADLINE_MS });
        const state = await panelState(page);
        assertEqual([state.rows.length, state.rows[0], state.alert, state.busy], [10, 'k1', texts.storage, 'false'], 'rows kept, alert shown');
        await screenshot('quick-load-failed');
      }
    },
    {
      id: 'quick-first-load-failed',
      name: 'a failed first load offers a retry that loads page 1 again',
      async run(context) {
        const { page } = context;
        await openQuick(context, inLanguage({ answers: { query_history: { error: { code: 'STORAGE_ERROR' } } } }));
        const retry = await page.waitForSelector('.quick-panel .retry', { timeout: DEADLINE_MS });
        await page.evaluate(() => {
          const bridge = window.__JORVABEL_BRIDGE__;
          bridge.setAnswer('query_history', window.__JORVABEL_MOCK_HELPERS__.pagedHistory(() => [window.__JORVABEL_MOCK_HELPERS__.sampleClip('back')]));
        });
        await retry.click();
        await selectedIs(page, 'back');
      }
    },
    {
      id: 'quick-drag',
      name: 'holding the scrubber beyond its left end turns to the last page, shown while the drag lasts',
      async run(context) {
        const { page } = context;
        const clips = Array.from({ length: 50 }, (_, i) => clip(`d${i + 1}`, 'text', `Clip ${i + 1}`));
        await openQuick(context, inLanguage({ clips }));
        const strip = await page.$('.quick-panel .page-scrubber');
        const box = await strip.boundingBox();
        await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
        await page.mouse.down();
        await page.mouse.move(box.x - 40, box.y + box.height / 2);
        await waitForState(page, () => document.querySelector('.quick-panel .status').textContent.trim() === '5/5', 'status 5/5 while dragging');
        assert(await page.evaluate(() => document.querySelector('.quick-panel .page-scrubber').classList.contains('dragging')), 'still dragging');
        await page.mouse.up();
        await selectedIs(page, 'd41');
        const pages = (await callsOf(page, 'query_history')).map((args) => args.request.page);
        assertEqual(pages, [1, 2, 3, 4, 5], 'every page passed is asked for');
        assertEqual((await panelState(page)).status, '5/5', 'status after the drag');
      }
    },
    {
      id: 'quick-wheel',
      name: 'a sideways wheel over the scrubber turns a page; an upright one is left to the page',
      async run(context) {
        const { page } = context;
        await openQuick(context, inLanguage());
        const box = await (await page.$('.quick-panel .page-scrubber')).boundingBox();
        await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
        await page.mouse.wheel(0, 120);
        await page.mouse.wheel(60, 0);
        await selectedIs(page, 'k11');
        const pages = (await callsOf(page, 'query_history')).map((args) => args.request.page);
        assertEqual(pages, [1, 2], 'pages asked for');
      }
    },
    {
      id: 'quick-space',
      name: 'Space with the focus elsewhere in the window previews the selected row once',
      async run(context) {
        const { page } = context;
        await openQuick(context, inLanguage());
        await page.keyboard.press('ArrowDown');
        await selectedIs(page, 'k2');
        await page.focus('.quick-panel .footer .entry');
        await page.keyboard.press(' ');
        await page.waitForFunction(() => window.__JORVABEL_BRIDGE__.callsTo('preview_clip').length === 1, null, { timeout: DEADLINE_MS });
        await page.focus('.quick-panel .list');
        await page.keyboard.press(' ');
        await page.waitForFunction(() => window.__JORVABEL_BRIDGE__.callsTo('preview_clip').length === 2, null, { timeout: DEADLINE_MS });
        assertEqual(await callsOf(page, 'preview_clip'), [{ id: 'k2', index: 0 }, { id: 'k2', index: 0 }], 'one preview per Space');
        assertEqual(await callsOf(page, 'show_full_panel'), [], 'the focused footer entry was not pressed');
      }
    },
    ...screenshotCases(language)
  ];
}

export const quickCasesEn = quickCases('en');
export const quickCasesZh = [
  ...screenshotCases('zh-CN'),
  quickCases('zh-CN').find((testCase) => testCase.id === 'quick-permission'),
  quickCases('zh-CN').find((testCase) => testCase.id === 'quick-empty')
];
