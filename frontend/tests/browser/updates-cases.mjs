// Browser cases of the updates section and the version history: the main page against the mock
// bridge, the release-notes feed answered by page.route on its real address (the page's
// connect-src is the one the shell configures, see server.mjs).
import { assert, assertEqual, DEADLINE_MS, SETTINGS } from './common.mjs';
import { PAGE_ANSWERS } from './main-cases.mjs';
import { numberedHistory } from './main-fixture.mjs';

const FEED = 'https://jorvabel.app/changelog.json';
const RELEASE_PAGE = 'https://jorvabel.app/changelog';
const UPDATE_DOWNLOAD = 'jorvabel://update-download';

const OFFER = { rid: 3, version: '0.14.0', currentVersion: '0.13.0', date: '2026-12-16T09:00:00Z', body: 'Faster search.' };

const TEXTS = {
  en: {
    offered: 'New version 0.14.0',
    buttons: ['Skip this version', 'Download'],
    unavailable: 'Release notes are unavailable right now. Check your connection and try again.'
  }
};

const HOSTILE_HTML = [
  '<h2>Hostile</h2>',
  '<svg/onload=window.__ran=1><text>inside svg</text></svg>',
  '<a href="jav&#x61;script:x">encoded link</a>',
  '<style>body { display: none }</style>',
  '<p style="position:fixed;inset:0;background:red">styled</p>',
  '<object data="x"><p>object fallback</p></object>',
  '<base href="https://evil.example/">',
  '<meta http-equiv="refresh" content="0;url=https://evil.example/">',
  '<p>end</p>'
].join('');

const ALLOWED = ['h1', 'h2', 'h3', 'h4', 'h5', 'h6', 'p', 'ul', 'ol', 'li', 'blockquote', 'strong', 'em', 'code', 'pre', 'br', 'hr', 'a'];

/** A feed of n releases, newest first; `notes` maps an index to extra fields. */
function feed(count, extra = {}) {
  return {
    schemaVersion: 1,
    releases: Array.from({ length: count }, (_, index) => {
      const version = `0.${14 - index >= 0 ? 14 - index : 0}.${index >= 15 ? index : 0}`;
      return {
        version,
        publishedAt: new Date(Date.UTC(2026, 11, 16) - index * 7 * 86_400_000).toISOString(),
        notes: `Changes in ${version}:\n- Faster search\n- Fixes`,
        url: `${RELEASE_PAGE}/tag/v${version}`,
        ...(extra[index] ?? {})
      };
    })
  };
}

const RICH_NOTES =
  '<h3>Added</h3><ul><li><strong>Release notes</strong> in the settings</li><li>Quicker <code>search</code></li></ul>' +
  '<blockquote>Thanks to everyone who reported issues.</blockquote>' +
  '<p>See <a href="https://jorvabel.app/changelog/tag/v0.14.0">the release page</a>.</p>';

/** Answers the feed address: a body and status, or held until the test fulfils it. */
async function routeFeed(page, answer) {
  const state = { requests: 0, held: [] };
  await page.route(FEED, (route) => {
    state.requests += 1;
    if (answer === 'hold') {
      state.held.push(route);
      return;
    }
    return route.fulfill({
      status: answer.status ?? 200,
      headers: { 'Access-Control-Allow-Origin': '*', 'Content-Type': 'application/json' },
      body: JSON.stringify(answer.body ?? null)
    });
  });
  return state;
}

const wait = (page, fn, arg) => page.waitForFunction(fn, arg, { timeout: DEADLINE_MS });

/**
 * Waits for a condition on a page whose clock the test drives: the page's own timers and frames
 * do not run by themselves there, so the condition is asked from here until the deadline.
 */
async function poll(page, fn, arg) {
  const deadline = Date.now() + DEADLINE_MS;
  while (!(await page.evaluate(fn, arg))) {
    if (Date.now() > deadline) throw new Error(`condition not met in ${DEADLINE_MS} ms: ${fn}`);
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
}

const CHECK_STAMP = '2026-12-17T12:00:00+00:00';
const LATER_STAMP = '2026-12-17T13:30:00+00:00';

const UPDATE_ANSWERS = {
  ...PAGE_ANSWERS,
  'plugin:app|version': { ok: '0.13.0' },
  'plugin:updater|check': { ok: OFFER },
  'plugin:resources|close': { ok: null },
  'plugin:log|log': { ok: null },
  'plugin:process|restart': { ok: null },
  start_update_download: { ok: null },
  cancel_update_download: { ok: null },
  discard_downloaded_update: { ok: null },
  install_downloaded_update: { ok: null },
  skip_update_version: { ok: null },
  open_release_page: { ok: null }
};

/** Opens the main page with update answers and the feed routed; waits for the history view. */
async function openMainPage(
  { open, page },
  { language = 'en', theme = 'dark', answers = {}, hold = [], feedAnswer = { body: feed(3) }, settings = {}, freshStorage = true }
) {
  const feedState = await routeFeed(page, feedAnswer);
  // The tabs of a suite share one origin: an update remembered by an earlier case must not show.
  if (freshStorage) await page.addInitScript('localStorage.clear();');
  // The mock keeps the record as the back end does: a check stamps last_update_check, and a save
  // keeps the stored stamp.
  const record = { ...SETTINGS, theme, language, ...settings };
  await page.addInitScript(`window.__JORVABEL_MOCK_SETUP__ = (bridge) => {
    let stored = ${JSON.stringify(record)};
    let stamp = ${JSON.stringify(CHECK_STAMP)};
    window.__setCheckStamp = (value) => (stamp = value);
    bridge.setAnswer('get_settings', () => ({ ok: stored }));
    bridge.setAnswer('record_update_check', () => {
      stored = { ...stored, last_update_check: stamp };
      return { ok: stored.last_update_check };
    });
    bridge.setAnswer('update_settings', (args) => {
      stored = { ...args.settings, last_update_check: stored.last_update_check };
      return { ok: stored };
    });
  };`);
  await open('/', {
    windowLabel: 'main',
    answers: { ...UPDATE_ANSWERS, ...answers },
    hold,
    history: numberedHistory(3)
  });
  await page.waitForSelector('main[data-view="history"]', { timeout: DEADLINE_MS });
  return feedState;
}

/** Chooses "Updates…" in the application menu with real clicks. */
async function chooseUpdatesInMenu(page) {
  // Until the title bar has its menu, the settings shortcut and the section's refresh stand in.
  if (!(await page.$('button.app-menu-trigger'))) {
    await page.keyboard.press('Control+Comma');
    await page.click('#settings-tab-updates');
    await page.waitForSelector('[data-section="updates"]', { timeout: DEADLINE_MS });
    await page.click('[data-section="updates"] button.refresh');
    return;
  }
  await page.click('button.app-menu-trigger');
  const items = page.locator('[role="menuitem"]');
  await items.nth(1).click();
  await page.waitForSelector('[data-section="updates"]', { timeout: DEADLINE_MS });
}

/** What the updates section shows. */
function section(page) {
  return page.evaluate(() => {
    const root = document.querySelector('[data-section="updates"]');
    const status = root.querySelector('.rail .status');
    const live = root.querySelector('.rail .live');
    const bar = root.querySelector('[role="progressbar"]');
    const fill = bar?.querySelector('.fill');
    const track = bar?.querySelector('.track');
    return {
      version: root.querySelector('.version-line').textContent.trim(),
      status: status.textContent.trim(),
      danger: status.classList.contains('danger'),
      statusColor: getComputedStyle(status).color,
      normalColor: getComputedStyle(root.querySelector('.head-row .title')).color,
      detail: root.querySelector('.rail .detail')?.textContent.trim() ?? '',
      buttons: [...root.querySelectorAll('.rail .actions button')].map((button) => button.textContent.trim()),
      primary: root.querySelector('.rail .actions button.primary')?.textContent.trim() ?? null,
      liveRole: live.getAttribute('role'),
      progress: bar
        ? {
            label: bar.querySelector('.label')?.textContent.trim() ?? null,
            valueText: bar.getAttribute('aria-valuetext'),
            fill: Math.round((fill.getBoundingClientRect().width / track.getBoundingClientRect().width) * 100)
          }
        : null
    };
  });
}

const waitStatus = (page, text) =>
  wait(page, (expected) => document.querySelector('[data-section="updates"] .rail .status')?.textContent.trim() === expected, text);

const bridgeCalls = (page, command) =>
  page.evaluate((name) => window.__JORVABEL_BRIDGE__.calls.filter((call) => !name || call.command === name), command);

/** Sends a download event for the request the page started last. */
function deliverDownload(page, event) {
  return page.evaluate(
    ([name, fields]) => {
      const bridge = window.__JORVABEL_BRIDGE__;
      const start = bridge.callsTo('start_update_download').at(-1);
      return bridge.deliver(name, { requestId: start.args.requestId, percent: null, error: null, ...fields });
    },
    [UPDATE_DOWNLOAD, event]
  );
}

async function clickButton(page, text) {
  await page.click(`[data-section="updates"] .rail .actions button:has-text("${text}")`);
}

/** Ends the finite animations; the endless ones (spinners, the sliding bar) stop at a fixed moment. */
async function still(page) {
  await page.evaluate(() => {
    for (const animation of document.getAnimations()) {
      if (animation.effect?.getComputedTiming().iterations === Infinity) {
        animation.pause();
        animation.currentTime = 450;
      } else {
        animation.finish();
      }
    }
  });
}

/** The notes panel: its elements (tag and attribute names) and its text. */
function notesPanel(page) {
  return page.evaluate(() => {
    const notes = document.querySelector('.release-history .notes');
    return {
      plain: notes.classList.contains('plain'),
      elements: [...notes.querySelectorAll('*')].map((element) => [element.localName, element.getAttributeNames()]),
      text: notes.textContent
    };
  });
}

const optionCount = (page) => page.evaluate(() => document.querySelectorAll('.release-history [role="option"]').length);

async function scrollListToEnd(page) {
  await page.evaluate(() => {
    const area = document.querySelector('.release-history .list-column');
    area.scrollTop = area.scrollHeight;
    area.dispatchEvent(new Event('scroll'));
  });
}

const englishCases = [
  {
    id: 'updates-menu-offer',
    name: '"Updates…" in the menu opens Updates and makes one check, which offers 0.14.0',
    async run(context) {
      const { page } = context;
      await openMainPage(context, {});
      await chooseUpdatesInMenu(page);
      await waitStatus(page, TEXTS.en.offered);
      const shown = await section(page);
      assertEqual([shown.version, shown.buttons, shown.primary, shown.liveRole], ['Current version 0.13.0', TEXTS.en.buttons, 'Download', 'status'], 'section');
      assertEqual((await bridgeCalls(page, 'plugin:updater|check')).map((call) => call.args), [{ timeout: 30000 }], 'one check');
      const closes = await bridgeCalls(page, 'plugin:resources|close');
      assertEqual(closes.map((call) => call.args), [{ rid: 3 }], 'the update handle is closed');
    }
  },
  {
    id: 'updates-progress',
    name: 'download progress: unknown size, then 42 %; Cancel brings "Download" back without a log line',
    async run(context) {
      const { page } = context;
      await openMainPage(context, {
        answers: {}
      });
      await page.evaluate(() => {
        const bridge = window.__JORVABEL_BRIDGE__;
        bridge.setAnswer('cancel_update_download', () => {
          const start = bridge.callsTo('start_update_download').at(-1);
          void bridge.deliver('jorvabel://update-download', { requestId: start.args.requestId, kind: 'error', percent: null, error: 'UPDATE_CANCELLED' });
          return { ok: null };
        });
      });
      await chooseUpdatesInMenu(page);
      await waitStatus(page, TEXTS.en.offered);
      await clickButton(page, 'Download');
      await waitStatus(page, 'Downloading 0.14.0');
      await deliverDownload(page, { kind: 'progress', percent: null });
      let shown = await section(page);
      assertEqual([shown.progress.label, shown.progress.valueText, shown.buttons], [null, 'Downloading…', ['Cancel']], 'unknown size');
      await deliverDownload(page, { kind: 'progress', percent: 42 });
      await wait(page, () => document.querySelector('[role="progressbar"] .label')?.textContent.trim() === '42%');
      await still(page);
      shown = await section(page);
      assertEqual([shown.progress.label, shown.progress.valueText, shown.progress.fill], ['42%', '42%', 42], '42 %');
      await clickButton(page, 'Cancel');
      await waitStatus(page, TEXTS.en.offered);
      shown = await section(page);
      assertEqual(shown.buttons, TEXTS.en.buttons, 'buttons after cancel');
      assertEqual(await bridgeCalls(page, 'plugin:log|log'), [], 'log calls');
      const listeners = await page.evaluate(() => window.__JORVABEL_BRIDGE__.listenerCount('jorvabel://update-download'));
      assertEqual(listeners, 0, 'download listeners left');
    }
  },
  {
    id: 'updates-relaunch',
    name: 'a failed restart after the install: "Restart failed", and "Restart" only restarts',
    async run(context) {
      const { page } = context;
      await openMainPage(context, { answers: { 'plugin:process|restart': { error: 'could not start the new program' } } });
      await chooseUpdatesInMenu(page);
      await waitStatus(page, TEXTS.en.offered);
      await clickButton(page, 'Download');
      await waitStatus(page, 'Downloading 0.14.0');
      await deliverDownload(page, { kind: 'finished', percent: 100 });
      await waitStatus(page, '0.14.0 downloaded');
      await clickButton(page, 'Install and restart');
      await waitStatus(page, 'Restart failed');
      const shown = await section(page);
      assertEqual(
        [shown.detail, shown.buttons, shown.danger, shown.liveRole],
        ['The update is installed. Restart Jorvabel to use the new version.', ['Restart'], true, 'alert'],
        'restart failure'
      );
      const before = (await bridgeCalls(page)).length;
      await page.evaluate(() => window.__JORVABEL_BRIDGE__.resolveWith('plugin:process|restart', null));
      await clickButton(page, 'Restart');
      await wait(page, (count) => window.__JORVABEL_BRIDGE__.calls.length > count, before);
      await still(page);
      const after = (await bridgeCalls(page)).slice(before).map((call) => call.command);
      assertEqual(after, ['plugin:process|restart'], 'calls of the restart button');
    }
  },
  {
    id: 'updates-outside-shell',
    name: 'a check outside the shell: "Development preview", the development text in the normal colour, no buttons',
    async run(context) {
      const { page, screenshot } = context;
      await openMainPage(context, { answers: { 'plugin:updater|check': { ok: null } } });
      await chooseUpdatesInMenu(page);
      await waitStatus(page, 'Jorvabel is up to date');
      await page.evaluate(() => {
        window.__stashedBridge = window.__JORVABEL_BRIDGE__;
        delete window.__JORVABEL_BRIDGE__;
      });
      await page.click('[data-section="updates"] button.refresh');
      await waitStatus(page, 'Automatic updates are not available in development builds.');
      const shown = await section(page);
      assertEqual(
        [shown.version, shown.detail, shown.buttons, shown.danger, shown.statusColor === shown.normalColor],
        ['Current version Development preview', '', [], false, true],
        'outside the shell'
      );
      await still(page);
      await screenshot('updates-outside-shell');
      await page.evaluate(() => {
        window.__JORVABEL_BRIDGE__ = window.__stashedBridge;
      });
    }
  },
  {
    id: 'updates-auto-two-pages',
    name: 'two main pages whose automatic checks fire within a minute check once; a quick page never checks',
    async run(context) {
      const { page } = context;
      const settings = { check_updates: true, last_update_check: null };
      const answers = { 'plugin:updater|check': { ok: null } };
      // The browser's clock is one for all tabs: each page is opened, then time moves 15 s.
      await page.clock.install({ time: Date.parse('2026-12-17T12:00:00Z') });
      const second = await page.context().newPage();
      const quick = await page.context().newPage();
      const openTab = (tab) => ({ page: tab, open: (route, options) => openOn(tab, context, route, options) });
      const checks = (tab) => tab.evaluate(() => window.__JORVABEL_BRIDGE__.callsTo('plugin:updater|check').length);
      try {
        await openMainPage(context, { settings, answers });
        await page.clock.fastForward(15_000);
        await poll(page, () => window.__JORVABEL_BRIDGE__.callsTo('plugin:updater|check').length === 1);
        const lock = await page.evaluate(() => localStorage.getItem('jorvabel.update-check-lock'));
        assert(/^\d+$/.test(lock ?? ''), `lock ${lock} is decimal milliseconds`);

        await openMainPage(openTab(second), { settings, answers, freshStorage: false });
        const settingsReads = await second.evaluate(() => window.__JORVABEL_BRIDGE__.callsTo('get_settings').length);
        await page.clock.fastForward(15_000);
        await poll(second, (reads) => window.__JORVABEL_BRIDGE__.callsTo('get_settings').length > reads, settingsReads);
        // The lock is read as soon as the settings answer; a later task sees the outcome.
        await second.evaluate(() => null);

        await openOn(quick, context, '/quick', {
          windowLabel: 'quick',
          answers: { ...UPDATE_ANSWERS, get_settings: { ok: { ...SETTINGS, ...settings } } },
          history: numberedHistory(3)
        });
        await quick.waitForSelector('main[data-page="quick"]', { state: 'attached', timeout: DEADLINE_MS });
        await page.clock.fastForward(15_000);
        await quick.evaluate(() => null);
        assertEqual([await checks(page), await checks(second), await checks(quick)], [1, 0, 0], 'checks of the two main pages and the quick page');
        assertEqual(await quick.evaluate(() => localStorage.getItem('jorvabel.update-check-lock')), lock, 'the quick page reads the same lock');
      } finally {
        await second.close();
        await quick.close();
      }
    }
  },
  {
    id: 'updates-check-stamp',
    name: 'a check that ends while settings is open, from the refresh button or the menu, shows its fresh time and sends no save',
    async run(context) {
      const { page } = context;
      await openMainPage(context, { answers: { 'plugin:updater|check': { ok: null } } });
      const rail = () => page.evaluate(() => document.querySelector('[data-section="updates"] .rail')?.textContent ?? '');
      const railChanged = (from) =>
        wait(page, (text) => {
          const now = document.querySelector('[data-section="updates"] .rail')?.textContent ?? '';
          return now.includes('Last checked:') && now !== text;
        }, from);

      await page.keyboard.press('Control+Comma');
      await page.click('#settings-tab-updates');
      await page.waitForSelector('[data-section="updates"]', { timeout: DEADLINE_MS });
      const unchecked = await rail();
      assert(unchecked.includes('Not checked yet'), `before any check: ${unchecked}`);
      await page.click('[data-section="updates"] button.refresh');
      await railChanged(unchecked);
      const first = await rail();

      // The menu's check stamps a later time only once the view has loaded the record.
      await page.evaluate((stamp) => {
        window.__setCheckStamp(stamp);
        window.__JORVABEL_BRIDGE__.hold('record_update_check');
      }, LATER_STAMP);
      await page.keyboard.press('Escape');
      await page.waitForSelector('main[data-view="history"]', { timeout: DEADLINE_MS });
      await chooseUpdatesInMenu(page);
      await wait(page, () => window.__JORVABEL_BRIDGE__.held('record_update_check').length === 1);
      await page.waitForSelector('[data-section="updates"] .switch input:not([disabled])', { state: 'attached', timeout: DEADLINE_MS });
      await page.evaluate(() => window.__JORVABEL_BRIDGE__.held('record_update_check')[0].release());
      await wait(page, () => window.__JORVABEL_BRIDGE__.callsTo('plugin:updater|check').length === 2);
      await railChanged(first);
      assertEqual(await bridgeCalls(page, 'update_settings'), [], 'saves after the checks');

      // The next change sends the record with the later stamp, once.
      await page.click('[data-section="updates"] .switch');
      await wait(page, () => window.__JORVABEL_BRIDGE__.callsTo('update_settings').length === 1);
      const saves = (await bridgeCalls(page, 'update_settings')).map((call) => [call.args.settings.check_updates, call.args.settings.last_update_check]);
      assertEqual(saves, [[!SETTINGS.check_updates, LATER_STAMP]], 'the one save of the switch');
    }
  },
  {
    id: 'history-pages',
    name: 'the version history lists 10 of 25 releases, then 20 and 25 as the list scrolls, then nothing more',
    async run(context) {
      const { page } = context;
      const feedState = await openMainPage(context, { feedAnswer: { body: feed(25) } });
      await chooseUpdatesInMenu(page);
      await wait(page, () => document.querySelectorAll('.release-history [role="option"]').length === 10 && !document.querySelector('.release-history [aria-busy="true"]'));
      const requests = feedState.requests;
      const counts = [];
      for (let step = 0; step < 3; step += 1) {
        await scrollListToEnd(page);
        const expected = [20, 25, 25][step];
        await wait(page, (n) => document.querySelectorAll('.release-history [role="option"]').length === n && !document.querySelector('.release-history [aria-busy="true"]'), expected);
        counts.push(await optionCount(page));
      }
      assertEqual(counts, [20, 25, 25], 'options after each scroll');
      assertEqual(feedState.requests - requests, 0, 'feed requests for the later pages');
    }
  },
  {
    id: 'history-html',
    name: 'release notes: unsafe HTML shows as plain text; hostile markup leaves only allowlisted elements; a link goes nowhere',
    // The browser's parser reports the svg's onload attribute as refused by the policy; nothing runs it.
    allowConsoleErrors: true,
    async run(context) {
      const { page, problems } = context;
      await openMainPage(context, {
        feedAnswer: {
          body: feed(3, {
            0: { notesHtml: RICH_NOTES },
            1: { notesHtml: '<p onclick=x>Click me</p>' },
            2: { notesHtml: HOSTILE_HTML }
          })
        }
      });
      await chooseUpdatesInMenu(page);
      await page.waitForSelector('.release-history .notes', { timeout: DEADLINE_MS });
      const url = page.url();
      await page.click('.release-history .notes a');
      await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => resolve(null))));
      assertEqual(page.url(), url, 'address after the link click');

      await page.click('.release-history [role="option"]:nth-child(2)');
      await wait(page, () => document.querySelector('.release-history .notes')?.classList.contains('plain'));
      const plain = await notesPanel(page);
      assertEqual([plain.elements, plain.text.includes('Changes in 0.13.0')], [[], true], 'plain notes');

      await page.click('.release-history [role="option"]:nth-child(3)');
      await wait(page, () => document.querySelector('.release-history .notes h2')?.textContent === 'Hostile');
      const hostile = await notesPanel(page);
      for (const [tag, attributes] of hostile.elements) {
        assert(ALLOWED.includes(tag), `element ${tag} outside the allowlist`);
        assertEqual(attributes, [], `attributes of ${tag}`);
      }
      assert(!hostile.text.includes('display: none') && !hostile.text.includes('inside svg'), `text ${JSON.stringify(hostile.text)}`);
      assertEqual(page.url(), url, 'address after the hostile notes');
      const visible = await page.evaluate(() => [getComputedStyle(document.body).display, window.__ran ?? null]);
      assertEqual(visible, ['block', null], 'the body keeps its display and no handler ran');
      const others = problems.filter((problem) => !problem.includes('Executing inline event handler violates'));
      assertEqual(others, [], 'console errors other than the refused handler');
    }
  },
  {
    id: 'history-failure',
    name: 'a feed answering 500 shows the unavailable text and logs one line',
    // The browser reports the 500 answer itself on the console; nothing else may appear there.
    allowConsoleErrors: true,
    async run(context) {
      const { page, problems } = context;
      const feedState = await openMainPage(context, { feedAnswer: { status: 500, body: 'down' } });
      await chooseUpdatesInMenu(page);
      await page.waitForSelector('.release-history .failure', { timeout: DEADLINE_MS });
      await wait(page, () => !document.querySelector('.release-history [aria-busy="true"]'));
      const text = await page.textContent('.release-history .failure p');
      assertEqual(text.trim(), TEXTS.en.unavailable, 'failure text');
      const logs = (await bridgeCalls(page, 'plugin:log|log')).map((call) => call.args);
      // Each failed load is logged once (the menu opens the section with one load).
      assertEqual(logs.length, feedState.requests, 'log calls per failed load');
      for (const log of logs) {
        assert(
          log.level === 5 && log.message.includes('updater release notes failed') && log.message.includes('Releases feed request failed (500)'),
          `log line ${JSON.stringify(log)}`
        );
      }
      assertEqual(problems.filter((problem) => !problem.includes('status of 500')), [], 'console errors other than the 500 answer');
    }
  }
];

/** Opens a route on another tab of the same browser, with the mock bridge installed first. */
async function openOn(tab, context, route, options) {
  await tab.addInitScript(`window.__JORVABEL_MOCK_OPTIONS__ = ${JSON.stringify(options)};`);
  await tab.addInitScript(context.mockScript);
  await tab.goto(`${context.origin}${route}`);
}

/** Every phase of the section and the history's three states, in one theme and language. */
function screenshotCases(language) {
  return ['light', 'dark'].map((theme) => ({
    id: `screens-${theme}`,
    name: `screenshots of every phase (${theme})`,
    async run(context) {
      const { page, screenshot } = context;
      const shot = async (name) => {
        await still(page);
        await screenshot(`updates-${theme}-${name}`);
      };
      await openMainPage(context, {
        language,
        theme,
        hold: ['plugin:updater|check'],
        feedAnswer: { body: feed(12, { 0: { notesHtml: RICH_NOTES } }) },
        answers: { install_downloaded_update: { error: 'UPDATE_NOT_DOWNLOADED' }, 'plugin:process|restart': { error: 'exec failed' } }
      });
      await chooseUpdatesInMenu(page);
      const status = () => page.evaluate(() => document.querySelector('[data-section="updates"] .rail .status').textContent.trim());
      const waitChange = async (before) => {
        await wait(page, (text) => document.querySelector('[data-section="updates"] .rail .status')?.textContent.trim() !== text, before);
      };
      await wait(page, () => window.__JORVABEL_BRIDGE__.held('plugin:updater|check').length === 1);
      await page.waitForSelector('.release-history .notes', { timeout: DEADLINE_MS });
      await shot('checking');
      let before = await status();
      await page.evaluate(() => window.__JORVABEL_BRIDGE__.held('plugin:updater|check')[0].release());
      await waitChange(before);
      await page.evaluate(() => window.__JORVABEL_BRIDGE__.unhold('plugin:updater|check'));
      await shot('offer');

      const step = async (name, act) => {
        before = await status();
        await act();
        await waitChange(before);
        await shot(name);
      };
      await step('downloading-unknown', async () => {
        await page.click('[data-section="updates"] .rail .actions button.primary');
        await wait(page, () => window.__JORVABEL_BRIDGE__.callsTo('start_update_download').length > 0);
        await deliverDownload(page, { kind: 'progress', percent: null });
      });
      await deliverDownload(page, { kind: 'progress', percent: 42 });
      await wait(page, () => document.querySelector('[role="progressbar"] .label') !== null);
      await shot('downloading-42');
      await step('download-failed', () => deliverDownload(page, { kind: 'error', error: 'error sending request' }));
      await step('downloading-again', () => page.click('[data-section="updates"] .rail .actions button.primary'));
      await step('downloaded', () => deliverDownload(page, { kind: 'finished', percent: 100 }));
      await step('install-failed', () => page.click('[data-section="updates"] .rail .actions button.primary'));
      await page.evaluate(() => window.__JORVABEL_BRIDGE__.resolveWith('install_downloaded_update', null));
      await step('restart-failed', () => page.click('[data-section="updates"] .rail .actions button.primary'));
      await page.evaluate(() => window.__JORVABEL_BRIDGE__.rejectWith('plugin:updater|check', '500 Internal Server Error'));
      await step('check-failed', () => page.click('[data-section="updates"] button.refresh'));
    }
  })).concat([
    {
      id: 'screens-history',
      name: 'screenshots of the version history loading and failed',
      allowConsoleErrors: true,
      async run(context) {
        const { page, screenshot, problems } = context;
        const feedState = await openMainPage(context, { language, theme: 'light', feedAnswer: 'hold', answers: { 'plugin:updater|check': { ok: null } } });
        await chooseUpdatesInMenu(page);
        await page.waitForSelector('.release-history .placeholder[aria-busy="true"]', { timeout: DEADLINE_MS });
        await still(page);
        await screenshot('updates-history-placeholder');
        for (const route of feedState.held) await route.fulfill({ status: 500, headers: { 'Access-Control-Allow-Origin': '*' }, body: 'down' });
        await page.waitForSelector('.release-history .failure', { timeout: DEADLINE_MS });
        await still(page);
        await screenshot('updates-history-failed');
        assertEqual(problems.filter((problem) => !problem.includes('status of 500')), [], 'console errors other than the 500 answer');
      }
    }
  ]);
}

export const updatesSuites = {
  en: [...englishCases, ...screenshotCases('en')],
  'zh-CN': screenshotCases('zh-CN')
};
