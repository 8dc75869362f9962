// Browser cases of the pages the main page fetches before they are asked for: the first page of a
// plain show, fetched while the panel is hidden, and the neighbours of the page shown. Each is
// painted while the request that confirms it is still held by the mock bridge.
import { assertEqual, DEADLINE_MS, SETTINGS } from './common.mjs';
import { PAGE_ANSWERS } from './main-cases.mjs';
import { numberedHistory } from './main-fixture.mjs';

const wait = (page, fn, arg) => page.waitForFunction(fn, arg, { timeout: DEADLINE_MS });

async function openMain({ open, page }, history) {
  await open('/', {
    windowLabel: 'main',
    answers: { get_settings: { ok: { ...SETTINGS, theme: 'dark' } }, ...PAGE_ANSWERS },
    history
  });
  await page.waitForSelector('main[data-view="history"] [role="listbox"][aria-busy="false"]', { timeout: DEADLINE_MS });
}

/** Opens the main page on 30 clips with "Clip" searched (every clip matches) and listed. */
async function openSearched(context) {
  const { page } = context;
  await openMain(context, numberedHistory(30));
  await page.fill('input.search', 'Clip');
  await waitForQuery(page, 0, { query: 'Clip', page: 1 });
  await wait(page, () => document.querySelector('[role="listbox"]')?.getAttribute('aria-busy') === 'false');
}

function listState(page) {
  return page.evaluate(() => {
    const list = document.querySelector('[role="listbox"]');
    const rows = [...list.querySelectorAll('[role="option"]')];
    return {
      first: rows[0]?.id.slice('clip-'.length) ?? null,
      selected: rows.find((row) => row.getAttribute('aria-selected') === 'true')?.id.slice('clip-'.length) ?? null,
      count: document.querySelector('.pager .count')?.textContent.trim(),
      query: document.querySelector('input.search').value,
      listFocused: document.activeElement === list
    };
  });
}

/** The page's visibility as the web view reports it when the panel hides or shows. */
function setHidden(page, hidden) {
  return page.evaluate((value) => {
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (value ? 'hidden' : 'visible') });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
}

/** Waits for a query_history call after the call number `from` that asks for this page. */
function waitForQuery(page, from, expected) {
  return wait(
    page,
    ([mark, want]) =>
      window.__JORVABEL_BRIDGE__.calls
        .slice(mark)
        .some((call) => call.command === 'query_history' && Object.entries(want).every(([k, v]) => call.args.request[k] === v)),
    [from, expected]
  );
}

/** Stops holding the commands and answers every call held so far, oldest first. */
const releaseHeld = (page, commands) =>
  page.evaluate(async (names) => {
    const bridge = window.__JORVABEL_BRIDGE__;
    for (const name of names) bridge.unhold(name);
    for (const held of bridge.held()) await held.release();
  }, commands);

const callMark = (page) => page.evaluate(() => window.__JORVABEL_BRIDGE__.calls.length);

/** Lets the answers on their way land: two frames and a task. */
const waitForAnswers = (page) =>
  page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(resolve, 0)))));

export const aheadCases = [
  {
    id: 'main-show-prepared',
    name: 'main page: a plain show paints page 1 fetched while hidden (a clip added meanwhile on top) before it asks anything',
    async run(context) {
      const { page } = context;
      await openSearched(context);
      await page.focus('[role="listbox"]');
      await page.keyboard.press('PageDown');
      await wait(page, () => document.querySelector('.pager .count')?.textContent.trim() === '2/3');

      // Hidden, a copy elsewhere adds a clip: the page fetches what the next show opens with.
      let mark = await callMark(page);
      await setHidden(page, true);
      await waitForQuery(page, mark, { query: '', page: 1 });
      mark = await callMark(page);
      await page.evaluate(() => {
        const history = window.__JORVABEL_HISTORY__;
        history.clips.unshift({ ...history.clips[0], id: 'new', preview: 'Clip new', plain_text: 'Clip new' });
        window.__JORVABEL_BRIDGE__.deliver('history_changed', { latest_id: 'new' });
      });
      await waitForQuery(page, mark, { query: '', page: 1 });
      await wait(page, (from) => window.__JORVABEL_BRIDGE__.calls.slice(from).some((call) => call.command === 'get_clip' && call.args.id === 'new'), mark);
      await waitForAnswers(page);

      // The show: nothing it asks is answered yet, and the panel already shows its page.
      await page.evaluate(() => {
        window.__JORVABEL_BRIDGE__.hold('get_runtime_mode').hold('query_history');
      });
      await setHidden(page, false);
      await page.evaluate(async () => {
        await window.__JORVABEL_BRIDGE__.deliver('main_panel_shown', { selectedId: null, settings: false, permissionGuide: false });
      });
      await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => resolve())));
      const painted = await listState(page);
      assertEqual(painted, { first: 'new', selected: 'new', count: '1/4', query: '', listFocused: true }, 'the first frame after the show');
      assertEqual(await page.evaluate(() => window.__JORVABEL_BRIDGE__.held('get_runtime_mode').length), 1, 'the runtime check still waiting');
      await context.screenshot('main-show-prepared');

      // The show's own steps confirm it.
      await releaseHeld(page, ['get_runtime_mode', 'query_history']);
      await wait(page, () => document.querySelector('[role="listbox"]')?.getAttribute('aria-busy') === 'false');
      await waitForAnswers(page);
      assertEqual(await listState(page), painted, 'after the show confirmed it');
    }
  },
  {
    id: 'main-show-settings-after-prepared',
    name: 'main page: a show that opens the settings puts back the search the page dropped on becoming visible',
    async run(context) {
      const { page } = context;
      await openSearched(context);
      const mark = await callMark(page);
      await setHidden(page, true);
      await waitForQuery(page, mark, { query: '', page: 1 });
      await waitForAnswers(page);
      await setHidden(page, false);
      assertEqual((await listState(page)).query, '', 'a plain show is painted on becoming visible');
      await page.evaluate(async () => {
        await window.__JORVABEL_BRIDGE__.deliver('main_panel_shown', { selectedId: null, settings: true, permissionGuide: false });
      });
      await page.waitForSelector('main[data-view="settings"]', { timeout: DEADLINE_MS });
      await page.keyboard.press('Escape');
      await page.waitForSelector('main[data-view="history"] [role="listbox"][aria-busy="false"]', { timeout: DEADLINE_MS });
      assertEqual((await listState(page)).query, 'Clip', 'the search after the settings closed');
    }
  },
  {
    id: 'main-turn-ahead',
    name: 'main page: PageDown paints the next page fetched ahead; a history change drops it',
    async run(context) {
      const { page } = context;
      await openMain(context, numberedHistory(30));
      await waitForQuery(page, 0, { query: '', page: 2 });
      await waitForAnswers(page);
      await page.evaluate(() => window.__JORVABEL_BRIDGE__.hold('query_history'));
      await page.focus('[role="listbox"]');
      await page.keyboard.press('PageDown');
      await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => resolve())));
      assertEqual((await listState(page)).first, 'c11', 'page 2 while its request is held');
      await releaseHeld(page, ['query_history']);
      await waitForAnswers(page);

      // A clip added on top shifts every page: the pages fetched before are not shown.
      const mark = await callMark(page);
      await page.evaluate(() => {
        const history = window.__JORVABEL_HISTORY__;
        history.clips.unshift({ ...history.clips[0], id: 'new', preview: 'Clip new', plain_text: 'Clip new' });
        window.__JORVABEL_BRIDGE__.hold('query_history');
        window.__JORVABEL_BRIDGE__.deliver('history_changed', { latest_id: 'new' });
      });
      await wait(page, (from) => window.__JORVABEL_BRIDGE__.calls.slice(from).some((call) => call.command === 'query_history'), mark);
      await page.keyboard.press('PageDown');
      await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => resolve())));
      assertEqual((await listState(page)).first, 'c11', 'page 2 stays until page 3 is answered');
      await releaseHeld(page, ['query_history']);
      await wait(page, () => document.querySelector('[role="option"]')?.id === 'clip-c20');
      assertEqual((await listState(page)).count, '3/4', 'page 3 of the grown history');
    }
  }
];
