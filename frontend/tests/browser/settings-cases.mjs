// Browser cases of the settings view, the shortcut recorder and the title bar's application menu
// ("/" in the "main" window, with a "quick" page beside it where a case needs a second window).
// Calls are read from the mock bridge's log; waits are conditions with deadlines.
import { assert, assertEqual, DEADLINE_MS, SETTINGS } from './common.mjs';
import { PAGE_ANSWERS as MAIN_PAGE_ANSWERS } from './main-cases.mjs';
import { numberedHistory } from './main-fixture.mjs';

/** The stored record: every key, one the front end does not know, and file previews on. */
const STORED = { ...SETTINGS, theme: 'light', language: 'en', file_preview_enabled: true, future_option: { kept: [1, 2] } };

const PAGE_ANSWERS = {
  ...MAIN_PAGE_ANSWERS,
  clear_history: { ok: 3 },
  get_auto_paste_permission_status: { ok: { status: 'ready', app_location: 'development', app_path: null } },
  enter_demo_mode: { ok: 'demo' },
  exit_demo_mode: { ok: 'real' },
  set_hotkey_recording: { ok: null },
  open_website: { ok: null },
  open_repository: { ok: null },
  open_log_dir: { ok: null },
  quit_app: { ok: null },
  'plugin:app|version': { ok: '0.13.0' }
};

const wait = (page, fn, arg) => page.waitForFunction(fn, arg, { timeout: DEADLINE_MS });

/** Installs an update_settings that stores what it is sent (echoing it back), unless a case answers. */
async function storingBackend(page) {
  await page.addInitScript(() => {
    window.__JORVABEL_MOCK_SETUP__ = (bridge) => {
      const options = window.__JORVABEL_MOCK_OPTIONS__;
      if (!options.answers.update_settings) bridge.setAnswer('update_settings', (args) => ({ ok: args.settings }));
    };
  });
}

/** Opens the main page on a small history, then the settings view with Ctrl+, and waits until it is loaded. */
async function openSettings(context, { settings = {}, answers = {}, hold = [], category = null } = {}) {
  const { open, page } = context;
  await storingBackend(page);
  await open('/', {
    windowLabel: 'main',
    answers: { get_settings: { ok: { ...STORED, ...settings } }, ...PAGE_ANSWERS, ...answers },
    hold,
    history: numberedHistory(4)
  });
  await page.waitForSelector('main[data-view="history"] [role="listbox"][aria-busy="false"]', { timeout: DEADLINE_MS });
  await page.keyboard.press('Control+Comma');
  await page.waitForSelector('[data-view="settings"] #settings-section-title', { timeout: DEADLINE_MS });
  if (category) await showCategory(page, category);
}

async function showCategory(page, category) {
  await page.click(`#settings-tab-${category}`);
  await wait(page, (c) => document.querySelector(`#settings-tab-${c}`)?.getAttribute('aria-selected') === 'true', category);
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0))));
}

function calls(page, command) {
  return page.evaluate((name) => window.__JORVABEL_BRIDGE__.calls.filter((call) => call.command === name).map((call) => call.args), command);
}

const commandsOf = (page) => page.evaluate(() => window.__JORVABEL_BRIDGE__.calls.map((call) => call.command));

const status = (page) => page.evaluate(() => document.querySelector('.settings-header .status').textContent.trim());

function switchOf(page, title) {
  return page.locator('.setting-row', { hasText: title }).locator('input[role="switch"]');
}

/** Chooses an entry of the SettingsSelect labelled label. */
async function choose(page, label, entry) {
  await page.click(`.settings-select-trigger[aria-label="${label}"]`);
  await page.locator('.settings-select-item', { hasText: entry }).first().click();
}

const heldCount = (page, command) => page.evaluate((name) => window.__JORVABEL_BRIDGE__.held(name).length, command);
const release = (page, command, index = 0) => page.evaluate(([name, i]) => window.__JORVABEL_BRIDGE__.held(name)[i].release(), [command, index]);
const rejectHeld = (page, command, error) => page.evaluate(([name, e]) => window.__JORVABEL_BRIDGE__.held(name)[0].reject(e), [command, error]);

/** A frame for the page's pending work to land. */
const frame = (page) => page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0))));

const TEXTS = {
  en: {
    launch: 'Open at login',
    moveUsed: 'Move used items to the top',
    trim: 'Trim whitespace',
    retention: 'Keep history for',
    theme: 'Theme',
    language: 'Language',
    dark: 'Dark',
    forever: 'Forever',
    thirty: '30 days',
    chinese: '简体中文',
    menu: ['Settings…', 'Updates…', 'About', 'Quit'],
    demoMenu: ['Settings…', 'Updates…', 'About', 'Exit demo mode', 'Quit'],
    badge: 'Demo mode',
    clearAll: 'Clear history'
  },
  'zh-CN': {
    menu: ['设置…', '检查更新', '关于', '退出'],
    demoMenu: ['设置…', '检查更新', '关于', '退出演示模式', '退出'],
    badge: '演示模式'
  }
};
const EN = TEXTS.en;

const settingsCases = [
  {
    id: 'settings-launch',
    name: 'the launch switch sends one whole record; a refusal turns it back off and says why',
    async run(context) {
      const { page } = context;
      await openSettings(context, { answers: { update_settings: { error: { code: 'PLATFORM_ERROR' } } } });
      await switchOf(page, EN.launch).click();
      await wait(page, () => document.querySelector('.settings-header .status').textContent.includes('Could not save'));
      const sent = await calls(page, 'update_settings');
      assertEqual(sent, [{ settings: { ...STORED, launch_at_login: true } }], 'one update_settings with every stored key');
      assertEqual(await switchOf(page, EN.launch).getAttribute('aria-checked'), 'false', 'switch after the refusal');
      assertEqual(await status(page), 'Could not save: A system integration operation failed.', 'status');
      await frame(page);
      assertEqual((await calls(page, 'update_settings')).length, 1, 'calls after the refusal');
    }
  },
  {
    id: 'settings-two-flips',
    name: 'two switch flips with the first save held: one call pending, the second carries both',
    async run(context) {
      const { page } = context;
      await openSettings(context, { category: 'history', hold: ['update_settings'] });
      await switchOf(page, EN.moveUsed).click();
      await wait(page, () => window.__JORVABEL_BRIDGE__.held('update_settings').length === 1);
      await switchOf(page, EN.trim).click();
      await frame(page);
      assertEqual(await heldCount(page, 'update_settings'), 1, 'pending calls while the first is held');
      await release(page, 'update_settings');
      await wait(page, () => window.__JORVABEL_BRIDGE__.held('update_settings').length === 1);
      const sent = await calls(page, 'update_settings');
      assertEqual(sent.length, 2, 'calls after the release');
      assertEqual([sent[1].settings.move_used_to_top, sent[1].settings.trim_whitespace], [false, true], 'second call carries both flips');
      await release(page, 'update_settings');
    }
  },
  {
    id: 'settings-language-rejected',
    name: 'a rejected Chinese keeps the page English and the failure in the status',
    async run(context) {
      const { page } = context;
      await openSettings(context, { category: 'appearance', hold: ['update_settings'] });
      await choose(page, EN.language, EN.chinese);
      await wait(page, () => document.documentElement.lang === 'zh-CN');
      await rejectHeld(page, 'update_settings', { code: 'VALIDATION_ERROR' });
      await wait(page, () => document.documentElement.lang === 'en');
      await frame(page);
      const shown = await page.textContent('.settings-select-trigger[aria-label="Language"] .settings-select-value');
      assertEqual(shown.trim(), 'English', 'select');
      assertEqual(await status(page), 'Could not save: The request is invalid.', 'status after the revert');
    }
  },
  {
    id: 'settings-dark-preview',
    name: 'Dark turns the quick page dark before the save answers; a rejected Dark returns both',
    async run(context) {
      const { page, openPage } = context;
      await openSettings(context, { category: 'appearance', hold: ['update_settings'] });
      const quick = await openPage(
        '/quick',
        {
          windowLabel: 'quick',
          answers: {
            get_startup_failure: { ok: null },
            get_settings: { ok: STORED },
            query_history: { ok: { items: [], page: 1, page_size: 10, total: 0, total_pages: 0 } },
            set_quick_selection: { ok: null }
          }
        },
        undefined,
        { width: 360, height: 604 }
      );
      await quick.waitForSelector('.quick-panel', { timeout: DEADLINE_MS });
      assertEqual(await quick.evaluate(() => document.documentElement.getAttribute('data-theme')), 'light', 'quick before');
      await choose(page, EN.theme, EN.dark);
      await quick.waitForFunction(() => document.documentElement.getAttribute('data-theme') === 'dark', null, { timeout: DEADLINE_MS });
      assertEqual(await heldCount(page, 'update_settings'), 1, 'the save is still held');
      await rejectHeld(page, 'update_settings', { code: 'STORAGE_ERROR' });
      await quick.waitForFunction(() => document.documentElement.getAttribute('data-theme') === 'light', null, { timeout: DEADLINE_MS });
      await wait(page, () => document.documentElement.getAttribute('data-theme') === 'light');
    }
  },
  {
    id: 'settings-retention-warning',
    name: 'retention "Forever" shows the warning at once; "30 days" hides it',
    async run(context) {
      const { page } = context;
      await openSettings(context, { category: 'history' });
      assert((await page.$('.retention-warning')) === null, 'no warning at first');
      await choose(page, EN.retention, EN.forever);
      await page.waitForSelector('.retention-warning', { timeout: DEADLINE_MS });
      const sent = await calls(page, 'update_settings');
      assertEqual(sent[0].settings.retention_days, null, 'stored as null');
      await choose(page, EN.retention, EN.thirty);
      await page.waitForSelector('.retention-warning', { state: 'detached', timeout: DEADLINE_MS });
    }
  },
  {
    id: 'settings-escape',
    name: 'Escape: closes the view; with the clear dialog only the dialog, focus on "Clear history"; nothing while clearing',
    async run(context) {
      const { page } = context;
      await openSettings(context, { category: 'history', hold: ['clear_history'] });
      await page.click('.row-button.danger');
      await page.waitForSelector('.confirm-dialog', { timeout: DEADLINE_MS });
      await page.keyboard.press('Escape');
      await page.waitForSelector('.confirm-dialog', { state: 'detached', timeout: DEADLINE_MS });
      assert((await page.$('[data-view="settings"]')) !== null, 'the view stays');
      await wait(page, () => document.activeElement?.textContent.trim() === 'Clear history');

      await page.click('.row-button.danger');
      await page.click('.confirm-dialog .toolbar-button.destructive');
      await wait(page, () => window.__JORVABEL_BRIDGE__.held('clear_history').length === 1);
      await page.keyboard.press('Escape');
      await frame(page);
      assert((await page.$('.confirm-dialog')) !== null, 'the dialog stays while clearing');
      assert((await page.$('[data-view="settings"]')) !== null, 'the view stays while clearing');
      await release(page, 'clear_history');
      await page.waitForSelector('.confirm-dialog', { state: 'detached', timeout: DEADLINE_MS });
      await wait(page, () => document.querySelector('.settings-header .status').textContent.trim() === 'History cleared');

      await page.keyboard.press('Escape');
      await page.waitForSelector('main[data-view="history"]', { timeout: DEADLINE_MS });
    }
  },
  {
    id: 'settings-cleared-language',
    name: '"History cleared" goes when the language changes',
    async run(context) {
      const { page } = context;
      await openSettings(context, { category: 'history' });
      await page.click('.row-button.danger');
      await page.click('.confirm-dialog .toolbar-button.destructive');
      await wait(page, () => document.querySelector('.settings-header .status').textContent.trim() === 'History cleared');
      await showCategory(page, 'appearance');
      await choose(page, EN.language, EN.chinese);
      await wait(page, () => document.documentElement.lang === 'zh-CN');
      await frame(page);
      assertEqual(await status(page), '', 'status after the language change');
    }
  },
  {
    id: 'settings-demo',
    name: 'demo: a pending change that fails keeps the dialog open; otherwise demo mode and the badge',
    async run(context) {
      const { page } = context;
      await openSettings(context, { hold: ['update_settings'] });
      await switchOf(page, EN.launch).click();
      await wait(page, () => window.__JORVABEL_BRIDGE__.held('update_settings').length === 1);
      await page.click('.row-button:has-text("Try demo")');
      await page.waitForSelector('.demo-dialog', { timeout: DEADLINE_MS });
      await page.click('.demo-dialog .toolbar-button.primary');
      await frame(page);
      // Escape while entering does nothing.
      await page.keyboard.press('Escape');
      await frame(page);
      assert((await page.$('.demo-dialog')) !== null, 'the dialog stays while entering');
      await rejectHeld(page, 'update_settings', { code: 'PLATFORM_ERROR' });
      await wait(page, () => document.querySelector('.settings-header .status').textContent.includes('Could not save'));
      assert((await page.$('.demo-dialog')) !== null, 'the dialog stays open after the failed save');
      assertEqual((await calls(page, 'enter_demo_mode')).length, 0, 'no enter_demo_mode');

      await page.evaluate(() => window.__JORVABEL_BRIDGE__.unhold('update_settings'));
      await page.click('.demo-dialog .toolbar-button.primary');
      await page.waitForSelector('main[data-view="history"] .demo-badge', { timeout: DEADLINE_MS });
      assertEqual((await calls(page, 'enter_demo_mode')).length, 1, 'enter_demo_mode once');
      assertEqual((await page.textContent('.demo-badge')).trim(), EN.badge, 'badge');
    }
  },
  {
    id: 'settings-about',
    name: 'About shows the version the shell reports',
    async run(context) {
      const { page } = context;
      await openSettings(context, { category: 'about' });
      await wait(page, () => document.querySelector('.about .version')?.textContent.trim() === 'Version 0.13.0 · MIT License');
    }
  },
  {
    id: 'settings-recorder-save',
    name: 'recorder: start, record Control+Command+C with Super held, save in order with the view\'s follow-up',
    async run(context) {
      const { page } = context;
      await openSettings(context, { category: 'shortcuts', settings: { hotkey: 'Alt+Shift+V' } });
      await page.click('.hotkey-trigger');
      await page.waitForSelector('.recorder-dialog', { timeout: DEADLINE_MS });
      assertEqual(await calls(page, 'set_hotkey_recording'), [{ recording: true }], 'start');
      await wait(page, () => document.activeElement?.classList.contains('capture'));
      // As WebKitGTK sends them: Super is the key "Super" and sets no metaKey.
      await page.evaluate(() => {
        const send = (type, key, code, ctrlKey) =>
          document.activeElement.dispatchEvent(new KeyboardEvent(type, { key, code, ctrlKey, bubbles: true, cancelable: true }));
        send('keydown', 'Control', 'ControlLeft', true);
        send('keydown', 'Super', 'OSLeft', true);
      });
      await wait(page, () => [...document.querySelectorAll('.recorder-dialog .key-area .glyph')].map((g) => g.textContent).join(' ') === 'Ctrl Super');
      await page.evaluate(() =>
        document.activeElement.dispatchEvent(new KeyboardEvent('keydown', { key: 'c', code: 'KeyC', ctrlKey: true, bubbles: true, cancelable: true }))
      );
      await wait(page, () => [...document.querySelectorAll('.recorder-dialog .key-area .glyph')].map((g) => g.textContent).join(' ') === 'Ctrl Super C');
      await context.screenshot('recorder');
      await page.click('.recorder-dialog .toolbar-button.primary');
      await page.waitForSelector('.recorder-dialog', { state: 'detached', timeout: DEADLINE_MS });
      await wait(page, () => window.__JORVABEL_BRIDGE__.callsTo('update_settings').length === 2);
      const order = (await commandsOf(page)).filter((c) => c === 'set_hotkey_recording' || c === 'update_settings');
      assertEqual(order, ['set_hotkey_recording', 'set_hotkey_recording', 'update_settings', 'update_settings'], 'order');
      assertEqual((await calls(page, 'set_hotkey_recording'))[1], { recording: false }, 'stop before the save');
      const sent = await calls(page, 'update_settings');
      assertEqual(sent[0].settings, { ...STORED, hotkey: 'Control+Command+C' }, 'recorder save: the whole record, the chord replaced');
      assertEqual(sent[1].settings.hotkey, 'Control+Command+C', 'the view\'s follow-up');
      await wait(page, () => document.activeElement?.classList.contains('hotkey-trigger'));
      const caps = await page.evaluate(() => [...document.querySelectorAll('.hotkey-trigger .glyph')].map((g) => g.textContent).join(' '));
      assertEqual(caps, 'Ctrl Super C', 'trigger caps');
    }
  },
  {
    id: 'settings-recorder-unavailable',
    name: 'recorder: HOTKEY_UNAVAILABLE keeps the dialog with its alert, then records again',
    async run(context) {
      const { page } = context;
      await openSettings(context, { category: 'shortcuts', answers: { update_settings: { error: { code: 'HOTKEY_UNAVAILABLE' } } } });
      await page.click('.hotkey-trigger');
      await page.waitForSelector('.recorder-dialog', { timeout: DEADLINE_MS });
      await page.click('.recorder-dialog .toolbar-button.plain');
      await page.click('.recorder-dialog .toolbar-button.primary');
      await page.waitForSelector('.recorder-dialog [role="alert"]', { timeout: DEADLINE_MS });
      assertEqual(
        (await page.textContent('.recorder-dialog [role="alert"]')).trim(),
        'That shortcut could not be registered and may be in use by another application.',
        'alert'
      );
      await wait(page, () => window.__JORVABEL_BRIDGE__.callsTo('set_hotkey_recording').length === 3);
      assertEqual(await calls(page, 'set_hotkey_recording'), [{ recording: true }, { recording: false }, { recording: true }], 'recording asked again');
    }
  },
  {
    id: 'settings-recorder-cancel',
    name: 'recorder: Escape sends false and returns the focus to the trigger; a window blur cancels too',
    async run(context) {
      const { page } = context;
      await openSettings(context, { category: 'shortcuts' });
      await page.click('.hotkey-trigger');
      await page.waitForSelector('.recorder-dialog', { timeout: DEADLINE_MS });
      await page.keyboard.press('Escape');
      await page.waitForSelector('.recorder-dialog', { state: 'detached', timeout: DEADLINE_MS });
      assert((await page.$('[data-view="settings"]')) !== null, 'Escape stayed in the dialog');
      await wait(page, () => document.activeElement?.classList.contains('hotkey-trigger'));
      await page.click('.hotkey-trigger');
      await page.waitForSelector('.recorder-dialog', { timeout: DEADLINE_MS });
      await page.evaluate(() => window.dispatchEvent(new FocusEvent('blur')));
      await page.waitForSelector('.recorder-dialog', { state: 'detached', timeout: DEADLINE_MS });
      assertEqual(
        await calls(page, 'set_hotkey_recording'),
        [{ recording: true }, { recording: false }, { recording: true }, { recording: false }],
        'calls'
      );
    }
  },
  {
    id: 'settings-recorder-start-failed',
    name: 'recorder: a failed start shows its text in the status and opens no dialog',
    async run(context) {
      const { page } = context;
      await openSettings(context, { category: 'shortcuts', answers: { set_hotkey_recording: { error: { code: 'PLATFORM_ERROR' } } } });
      await page.click('.hotkey-trigger');
      await wait(page, () => document.querySelector('.settings-header .status').textContent.trim() !== '');
      assertEqual(await status(page), 'A system integration operation failed.', 'status');
      assert((await page.$('.recorder-dialog')) === null, 'no dialog');
    }
  },
  {
    id: 'settings-recorder-default',
    name: 'recorder: Restore default, then Save, stores Control+Command+C',
    async run(context) {
      const { page } = context;
      await openSettings(context, { category: 'shortcuts', settings: { hotkey: 'Alt+F5' } });
      await page.click('.hotkey-trigger');
      await page.waitForSelector('.recorder-dialog', { timeout: DEADLINE_MS });
      await page.click('.recorder-dialog .toolbar-button.plain');
      await page.click('.recorder-dialog .toolbar-button.primary');
      await page.waitForSelector('.recorder-dialog', { state: 'detached', timeout: DEADLINE_MS });
      assertEqual((await calls(page, 'update_settings'))[0].settings.hotkey, 'Control+Command+C', 'stored chord');
    }
  }
];

/** The menu's entries as shown, read from the page. */
const menuEntries = (page) =>
  page.evaluate(() => [...document.querySelectorAll('.app-menu [role="menuitem"] .label')].map((node) => node.textContent.trim()));

/** Each entry's key caps as shown ("" for an entry without). */
const menuCaps = (page) =>
  page.evaluate(() =>
    [...document.querySelectorAll('.app-menu [role="menuitem"]')].map((item) =>
      [...item.querySelectorAll('kbd .glyph')].map((glyph) => glyph.textContent).join(' ')
    )
  );

async function openMain(context, { runtime = 'real', language = 'en' } = {}) {
  const { open, page } = context;
  await open('/', {
    windowLabel: 'main',
    answers: { get_settings: { ok: { ...STORED, language } }, ...PAGE_ANSWERS, get_runtime_mode: { ok: runtime } },
    history: numberedHistory(4)
  });
  await page.waitForSelector('main[data-view="history"] [role="listbox"][aria-busy="false"]', { timeout: DEADLINE_MS });
}

const menuOpen = (page) => page.evaluate(() => document.querySelector('.app-menu') !== null);
const triggerFocused = (page) => wait(page, () => document.activeElement?.classList.contains('app-menu-trigger'));

function menuCases(language) {
  const texts = TEXTS[language];
  return [
    {
      id: `menu-entries-${language}`,
      name: 'the application menu lists its entries, and in demo mode the exit entry and the badge',
      async run(context) {
        const { page } = context;
        await openMain(context, { language });
        await page.click('.app-menu-trigger');
        await page.waitForSelector('.app-menu', { timeout: DEADLINE_MS });
        assertEqual(await menuEntries(page), texts.menu, 'entries');
        // The page's own chords are served by Ctrl on Linux, and their caps say so.
        assertEqual(await menuCaps(page), ['Ctrl ,', '', '', 'Ctrl Q'], 'key caps');
        assert((await page.$('.demo-badge')) === null, 'no badge outside demo mode');
        await context.screenshot('menu');
        await page.keyboard.press('Escape');
        await page.waitForSelector('.app-menu', { state: 'detached', timeout: DEADLINE_MS });
        await page.evaluate(() => window.__JORVABEL_BRIDGE__.resolveWith('get_runtime_mode', 'demo'));
        await page.evaluate(() => window.__JORVABEL_BRIDGE__.deliver('main_panel_shown', { selectedId: null, settings: false, permissionGuide: false }));
        await page.waitForSelector('.demo-badge', { timeout: DEADLINE_MS });
        assertEqual((await page.textContent('.demo-badge')).trim(), texts.badge, 'badge');
        await page.click('.app-menu-trigger');
        await page.waitForSelector('.app-menu', { timeout: DEADLINE_MS });
        assertEqual(await menuEntries(page), texts.demoMenu, 'demo entries');
        await context.screenshot('menu-demo');
      }
    }
  ];
}

const menuBehaviour = [
  {
    id: 'menu-pointer',
    name: 'menu: press, move away and release leaves it closed; a click opens, a second click closes',
    async run(context) {
      const { page } = context;
      await openMain(context);
      const box = await page.locator('.app-menu-trigger').boundingBox();
      await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
      await page.mouse.down();
      await page.mouse.move(box.x + box.width / 2 + 200, box.y + 200, { steps: 4 });
      await page.mouse.up();
      await frame(page);
      assert(!(await menuOpen(page)), 'a press moved away opened the menu');
      // Real pointer clicks at the button: while the menu is open the page outside it takes no pointer events.
      await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
      await page.waitForSelector('.app-menu', { timeout: DEADLINE_MS });
      await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
      await page.waitForSelector('.app-menu', { state: 'detached', timeout: DEADLINE_MS });
      await frame(page);
      assert(!(await menuOpen(page)), 'the second click opened the menu again');
    }
  },
  {
    id: 'menu-focus',
    name: 'menu: Escape, an outside click and Exit demo mode leave the focus on the button; ArrowDown wraps',
    async run(context) {
      const { page } = context;
      await openMain(context, { runtime: 'demo' });
      await page.waitForSelector('.demo-badge', { timeout: DEADLINE_MS });
      await page.click('.app-menu-trigger');
      await page.waitForSelector('.app-menu', { timeout: DEADLINE_MS });
      const geometry = await page.evaluate(() => {
        const menu = document.querySelector('.app-menu');
        const style = getComputedStyle(menu);
        return { width: style.width, top: style.top };
      });
      assertEqual(geometry, { width: '180px', top: '30px' }, 'menu geometry');
      await page.keyboard.press('Escape');
      await page.waitForSelector('.app-menu', { state: 'detached', timeout: DEADLINE_MS });
      await triggerFocused(page);

      await page.click('.app-menu-trigger');
      await page.waitForSelector('.app-menu', { timeout: DEADLINE_MS });
      await page.mouse.click(600, 400);
      await page.waitForSelector('.app-menu', { state: 'detached', timeout: DEADLINE_MS });
      await triggerFocused(page);

      await page.click('.app-menu-trigger');
      await page.waitForSelector('.app-menu', { timeout: DEADLINE_MS });
      await page.locator('.app-menu [role="menuitem"]').last().focus();
      await page.keyboard.press('ArrowDown');
      await wait(page, () => document.activeElement?.textContent.trim().startsWith('Settings'));

      await page.locator('.app-menu [role="menuitem"]', { hasText: 'Exit demo mode' }).click();
      await page.waitForSelector('.demo-badge', { state: 'detached', timeout: DEADLINE_MS });
      assertEqual((await calls(page, 'exit_demo_mode')).length, 1, 'exit_demo_mode');
      await triggerFocused(page);
    }
  }
];

/** The release-notes feed the updates category shows, served in place of the website's. */
const FEED = {
  schemaVersion: 1,
  releases: [
    {
      version: '0.13.0',
      publishedAt: '2026-12-01T09:00:00Z',
      notes: 'Settings, the shortcut recorder and the application menu.',
      url: 'https://jorvabel.app/changelog/tag/v0.13.0'
    }
  ]
};

/** Screenshots of every category, both dialogs and the recorder, judged by eye. */
function screenshotCases(language) {
  return ['light', 'dark'].map((theme) => ({
    id: `settings-look-${theme}-${language}`,
    name: `every category, the dialogs and the recorder in ${theme}`,
    async run(context) {
      const { page } = context;
      await page.route('https://jorvabel.app/**', (route) =>
        route.fulfill({ status: 200, contentType: 'application/json', headers: { 'Access-Control-Allow-Origin': '*' }, body: JSON.stringify(FEED) })
      );
      await openSettings(context, { settings: { theme, language } });
      for (const category of ['general', 'history', 'appearance', 'shortcuts', 'permissions', 'updates', 'about']) {
        await showCategory(page, category);
        await context.screenshot(`settings-${theme}-${category}`);
      }
      await showCategory(page, 'history');
      await page.click('.row-button.danger');
      await page.waitForSelector('.confirm-dialog', { timeout: DEADLINE_MS });
      await wait(page, () => document.getAnimations().every((animation) => animation.playState !== 'running'));
      await context.screenshot(`settings-${theme}-clear-dialog`);
      await page.keyboard.press('Escape');
      await page.waitForSelector('.confirm-dialog', { state: 'detached', timeout: DEADLINE_MS });
      await showCategory(page, 'general');
      await page.locator('.setting-row').nth(3).locator('button').click();
      await page.waitForSelector('.demo-dialog', { timeout: DEADLINE_MS });
      await wait(page, () => document.getAnimations().every((animation) => animation.playState !== 'running'));
      await context.screenshot(`settings-${theme}-demo-dialog`);
      await page.keyboard.press('Escape');
      await page.waitForSelector('.demo-dialog', { state: 'detached', timeout: DEADLINE_MS });
      await showCategory(page, 'shortcuts');
      await page.click('.hotkey-trigger');
      await page.waitForSelector('.recorder-dialog', { timeout: DEADLINE_MS });
      await page.evaluate(() => {
        const send = (key, code, ctrlKey) =>
          document.activeElement.dispatchEvent(new KeyboardEvent('keydown', { key, code, ctrlKey, bubbles: true, cancelable: true }));
        send('Control', 'ControlLeft', true);
        send('Super', 'OSLeft', true);
        send('c', 'KeyC', true);
      });
      await wait(page, () => document.querySelectorAll('.recorder-dialog .key-area .glyph').length === 3);
      await context.screenshot(`settings-${theme}-recorder`);
    }
  }));
}

export const settingsSuites = {
  en: [...settingsCases, ...menuCases('en'), ...menuBehaviour, ...screenshotCases('en')],
  'zh-CN': [...menuCases('zh-CN'), ...screenshotCases('zh-CN')]
};
