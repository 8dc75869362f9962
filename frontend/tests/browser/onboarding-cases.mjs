// Browser cases of the onboarding guide, the permission rows and the permission-guide page against
// the mock bridge: what the guide sends and when, its keys, finishing, the language menu, the
// restart hand-over between the main window and the permission-guide window, and screenshots.
import { assert, assertEqual, DEADLINE_MS, SETTINGS } from './common.mjs';
import { mixedHistory } from './main-fixture.mjs';

const UNFINISHED = { completed_revision: null, current_step: 'overview', visited_steps: ['overview'], selected_example: 'image' };
const FINISHED = { completed_revision: 1, current_step: null, visited_steps: [], selected_example: null };
const PRACTICE_RECORD =
  '{"completed_revision":null,"current_step":"practice","visited_steps":["overview","practice"],"selected_example":"image"}';
const FINISHED_RECORD = '{"completed_revision":1,"current_step":null,"visited_steps":[],"selected_example":null}';
const RESTART_KEY = 'permission-restart-return';

const status = (value, location = 'development') => ({ ok: { status: value, app_location: location, app_path: null } });

const at = (step, extra = {}) => ({
  completed_revision: null,
  current_step: step,
  visited_steps: step === 'overview' ? ['overview'] : step === 'practice' ? ['overview', 'practice'] : ['overview', 'practice', 'auto_paste'],
  selected_example: 'image',
  ...extra
});

function baseAnswers({ onboarding = UNFINISHED, settings = {} } = {}) {
  return {
    get_startup_failure: { ok: null },
    get_settings: { ok: { ...SETTINGS, ...settings } },
    get_preview_capability: { ok: { provider: 'builtin', reason: null, version: null } },
    get_runtime_mode: { ok: 'real' },
    get_onboarding_state: { ok: onboarding },
    get_auto_paste_permission_status: status('permission_required'),
    open_permission_guide: { ok: null },
    set_language_preference: { ok: null },
    hide_panel: { ok: null }
  };
}

/**
 * The page's computed answers, installed before the page's scripts: saves answer the record they
 * were given; the restart notes the return key (in session storage, which survives the reload)
 * and reloads the page as the program's restart would; a seeded return key is stored once.
 */
function setupScript(config = {}) {
  const setup = (options) => {
    if (options.seedReturn && !sessionStorage.getItem('seeded')) {
      sessionStorage.setItem('seeded', '1');
      localStorage.setItem('permission-restart-return', options.seedReturn);
    }
    window.__JORVABEL_MOCK_SETUP__ = (bridge) => {
      if (options.echoSave !== false) bridge.setAnswer('save_onboarding_state', (args) => ({ ok: args.onboarding }));
      bridge.setAnswer('preview_onboarding_example', (args) => ({ ok: args.open ? 'native_opened' : 'native_closed' }));
      bridge.setAnswer('plugin:process|restart', () => {
        sessionStorage.setItem('restart-saw-key', String(localStorage.getItem('permission-restart-return')));
        setTimeout(() => location.reload(), 0);
        return { ok: null };
      });
    };
  };
  return `(${setup})(${JSON.stringify(config)});`;
}

/** A screenshot of another page of the case (the harness names the file by the suite). */
const shootPage = (context, target, file) => (context.shoot ? context.shoot(target, file) : context.screenshot(file, target));

const wait = (page, fn, arg) => page.waitForFunction(fn, arg, { timeout: DEADLINE_MS });

/** Waits a frame and a task, so answers and renders in flight have landed. */
const settle = (page) => page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 20))));

async function still(page) {
  await page.evaluate(() => document.getAnimations().forEach((animation) => animation.finish()));
  await settle(page);
}

/** Opens the main page with the guide shown. */
async function openGuide(context, { onboarding = UNFINISHED, settings = {}, answers = {}, hold = [], history, config = {} } = {}) {
  const { page, open } = context;
  await page.addInitScript(setupScript(config));
  await open('/', { windowLabel: 'main', answers: { ...baseAnswers({ onboarding, settings }), ...answers }, hold, history });
  await page.waitForSelector('section.onboarding-guide', { timeout: DEADLINE_MS });
  await still(page);
}

function calls(page, command) {
  return page.evaluate((name) => window.__JORVABEL_BRIDGE__.calls.filter((call) => call.command === name).map((call) => call.args), command);
}

const saves = async (page) => (await calls(page, 'save_onboarding_state')).map((args) => JSON.stringify(args.onboarding));

function guideState(page) {
  return page.evaluate(() => {
    const text = (selector) => document.querySelector(selector)?.textContent.trim() ?? null;
    const list = document.querySelector('.sandbox-list');
    return {
      step: document.querySelector('section.onboarding-guide')?.dataset.step ?? null,
      progress: text('.progress'),
      label: text('.step-label'),
      previousDisabled: document.querySelector('.guide-footer .left button')?.disabled ?? null,
      skip: document.querySelector('button.skip') !== null,
      pageStatus: text('.page-status'),
      active: list?.getAttribute('aria-activedescendant') ?? null,
      listFocused: list !== null && document.activeElement === list,
      target: document.querySelector('.target-field')?.value ?? null,
      targetImage: document.querySelector('.target-image') !== null,
      error: text('.onboarding-guide [role="alert"]'),
      action: text('.permission-rows [data-row="auto-paste"] button.action'),
      hint: document.querySelector('.permission-rows .hint') !== null
    };
  });
}

async function waitSaves(page, count) {
  await wait(page, (n) => window.__JORVABEL_BRIDGE__.calls.filter((call) => call.command === 'save_onboarding_state').length >= n, count);
  await settle(page);
}

const englishCases = [
  {
    id: 'guide-first-show',
    name: 'guide: the first show saves nothing and shows step 1 of 3',
    async run(context) {
      const { page } = context;
      await openGuide(context);
      const state = await guideState(page);
      assertEqual(
        [state.step, state.progress, state.previousDisabled, state.skip, state.label],
        ['overview', '1 / 3', true, true, 'Step 1 of 3: How it works, current step'],
        'first show'
      );
      assertEqual(await saves(page), [], 'saves on show');
    }
  },
  {
    id: 'guide-next',
    name: 'guide: Next from overview sends the practice record and focuses the sandbox',
    async run(context) {
      const { page } = context;
      await openGuide(context);
      await page.click('button.next');
      await waitSaves(page, 1);
      assertEqual(await saves(page), [PRACTICE_RECORD], 'records sent');
      const state = await guideState(page);
      assertEqual([state.step, state.listFocused, state.active], ['practice', true, 'sandbox-image'], 'sandbox after Next');
    }
  },
  {
    id: 'guide-sandbox-arrows',
    name: 'guide: ArrowDown from the last row turns the page; ArrowUp on the first row of page 1 does nothing',
    async run(context) {
      const { page } = context;
      await openGuide(context, { onboarding: at('practice', { selected_example: 'link' }) });
      assert((await guideState(page)).listFocused, 'the sandbox has the focus on a start at practice');
      await page.keyboard.press('ArrowDown');
      await waitSaves(page, 1);
      let state = await guideState(page);
      assertEqual([state.pageStatus, state.active, (await saves(page)).length], ['2/3', 'sandbox-text', 1], 'after ArrowDown');

      await page.keyboard.press('ArrowLeft');
      await waitSaves(page, 2);
      await page.keyboard.press('1');
      await waitSaves(page, 3);
      state = await guideState(page);
      assertEqual([state.pageStatus, state.active], ['1/3', 'sandbox-image'], 'back on page 1, first row');
      await page.keyboard.press('ArrowUp');
      await settle(page);
      assertEqual((await saves(page)).length, 3, 'saves after ArrowUp on page 1, first row');
    }
  },
  {
    id: 'guide-sandbox-paste',
    name: 'guide: Enter pastes the selected row into the target; the image shows as a picture',
    async run(context) {
      const { page } = context;
      await openGuide(context, { onboarding: at('practice') });
      await page.keyboard.press('Enter');
      await settle(page);
      assert((await guideState(page)).targetImage, 'Enter on the image shows the image box');
      await page.keyboard.press('3');
      await page.keyboard.press('Enter');
      await settle(page);
      const linkText = await page.getAttribute('#sandbox-link', 'aria-label');
      let state = await guideState(page);
      assertEqual([state.targetImage, state.target], [false, linkText], 'link pasted');

      await page.keyboard.press('ArrowRight');
      await page.keyboard.press('PageDown');
      await page.keyboard.press('3');
      await page.keyboard.press('Enter');
      await settle(page);
      state = await guideState(page);
      assertEqual([state.pageStatus, state.active, state.target], ['3/3', 'sandbox-text', 'A text copied long ago'], 'page 3 pasted');
    }
  },
  {
    id: 'guide-preview',
    name: 'guide: Space opens and closes the native preview; another selection closes it first',
    async run(context) {
      const { page } = context;
      await openGuide(context, { onboarding: at('practice') });
      await page.keyboard.press('Space');
      await wait(page, () => window.__JORVABEL_BRIDGE__.calls.some((call) => call.command === 'preview_onboarding_example'));
      await settle(page);
      await page.keyboard.press(' ');
      await settle(page);
      await page.keyboard.press('Space');
      await settle(page);
      await page.keyboard.press('ArrowDown');
      await waitSaves(page, 1);
      assertEqual(
        await calls(page, 'preview_onboarding_example'),
        [
          { example: 'image', open: true },
          { example: 'image', open: false },
          { example: 'image', open: true },
          { example: 'image', open: false }
        ],
        'preview calls'
      );
      assertEqual((await guideState(page)).active, 'sandbox-text', 'selection after the close');
    }
  },
  {
    id: 'guide-skip',
    name: 'guide: Skip sends the finished record; the history shows with its filter counts',
    async run(context) {
      const { page } = context;
      const history = mixedHistory();
      await openGuide(context, { history });
      await page.click('button.skip');
      await page.waitForSelector('main[data-view="history"]', { timeout: DEADLINE_MS });
      assertEqual(await saves(page), [FINISHED_RECORD], 'records sent');
      await wait(page, () => document.querySelector('[role="listbox"]')?.getAttribute('aria-busy') === 'false');
      await page.click('.filter-trigger');
      await page.waitForSelector('.filter-popover', { timeout: DEADLINE_MS });
      await wait(page, (n) => document.querySelector('.filter-popover')?.textContent.includes(`All${n}`) ||
        [...document.querySelectorAll('.filter-popover button')].some((b) => b.textContent.replace(/\s+/g, '') === `All${n}`), history.clips.length);
    }
  },
  {
    id: 'guide-escape',
    name: 'guide: Escape does nothing on overview and practice, and finishes on the last step',
    async run(context) {
      const { page } = context;
      await openGuide(context);
      await page.keyboard.press('Escape');
      await page.click('button.next');
      await waitSaves(page, 1);
      await page.keyboard.press('Escape');
      await settle(page);
      assertEqual([(await guideState(page)).step, (await saves(page)).length], ['practice', 1], 'after Escape on overview and practice');
      await page.click('button.next');
      await waitSaves(page, 2);
      await page.keyboard.press('Escape');
      await page.waitForSelector('main[data-view="history"]', { timeout: DEADLINE_MS });
      assertEqual((await saves(page)).at(-1), FINISHED_RECORD, 'last record');
      assertEqual((await calls(page, 'hide_panel')).length, 0, 'hide_panel calls');
    }
  },
  {
    id: 'guide-quick-start',
    name: 'guide: a quick start saves nothing and Finish opens the settings',
    async run(context) {
      const { page } = context;
      await openGuide(context, { onboarding: FINISHED, config: { seedReturn: 'quick_start' } });
      assertEqual((await guideState(page)).step, 'auto_paste', 'quick start after a restart');
      await page.click('.guide-footer .left button');
      await settle(page);
      await page.click('button.next');
      await settle(page);
      await page.click('button.finish');
      await page.waitForSelector('main[data-view="settings"]', { timeout: DEADLINE_MS });
      assertEqual(await saves(page), [], 'records sent');
    }
  },
  {
    id: 'guide-finish-rejected',
    name: 'guide: a rejected finish keeps the guide, shows the error and leaves Finish enabled',
    async run(context) {
      const { page } = context;
      await openGuide(context, {
        onboarding: at('auto_paste'),
        answers: { save_onboarding_state: { error: { code: 'STORAGE_ERROR' } } },
        config: { echoSave: false }
      });
      await page.click('button.finish');
      await page.waitForSelector('.onboarding-guide [role="alert"]', { timeout: DEADLINE_MS });
      await settle(page);
      const state = await guideState(page);
      assertEqual([state.step, state.error], ['auto_paste', 'A storage operation failed.'], 'after the failed finish');
      assertEqual(await page.$eval('button.finish', (button) => [button.disabled, button.textContent.trim()]), [false, 'Done'], 'finish button');
    }
  },
  {
    id: 'guide-finish-race',
    name: 'guide: Finish while a progress save is held, then Previous: the finished record is written last',
    async run(context) {
      const { page } = context;
      await openGuide(context, { onboarding: at('practice'), hold: ['save_onboarding_state'] });
      await page.click('button.next');
      await wait(page, () => window.__JORVABEL_BRIDGE__.held('save_onboarding_state').length === 1);
      await page.click('button.finish');
      await page.click('.guide-footer .left button');
      await settle(page);
      assertEqual([(await guideState(page)).step, (await saves(page)).length], ['auto_paste', 1], 'while finishing');
      await page.evaluate(async () => {
        const bridge = window.__JORVABEL_BRIDGE__;
        bridge.unhold('save_onboarding_state');
        await bridge.held('save_onboarding_state')[0].release();
      });
      await page.waitForSelector('main[data-view="history"]', { timeout: DEADLINE_MS });
      const sent = await saves(page);
      assertEqual([sent.length, sent.at(-1)], [2, FINISHED_RECORD], 'records sent');
    }
  },
  {
    id: 'guide-language',
    name: 'guide: the language menu switches this window only; digits typed into the target stay text',
    async run(context) {
      const { page, openPage, screenshot } = context;
      await openGuide(context, { onboarding: at('practice') });
      const quick = await openPage('/quick', {
        windowLabel: 'quick',
        answers: {
          get_startup_failure: { ok: null },
          get_settings: { ok: SETTINGS },
          query_history: { ok: { items: [], page: 1, page_size: 9, total: 0, total_pages: 1 } },
          set_quick_selection: { ok: null }
        }
      });
      await quick.waitForSelector('main[data-page="quick"]', { state: 'attached', timeout: DEADLINE_MS });
      await page.bringToFront();

      await page.click('.target-field');
      await page.keyboard.type('123');
      await settle(page);
      let state = await guideState(page);
      assertEqual([state.target, state.active, (await saves(page)).length], ['123', 'sandbox-image', 0], 'digits in the target');

      await page.click('.language-trigger');
      await page.waitForSelector('.language-menu [data-language="zh-CN"]', { timeout: DEADLINE_MS });
      await wait(page, () => document.activeElement?.dataset.language === 'system');
      await still(page);
      await screenshot('guide-language-menu');
      await page.click('.language-menu [data-language="zh-CN"]');
      await wait(page, () => document.documentElement.lang === 'zh-CN');
      state = await guideState(page);
      assertEqual(state.label, '第 2 步，共 3 步：动手练习，当前步骤', 'step label');
      assertEqual(await calls(page, 'set_language_preference'), [{ language: 'zh-CN' }], 'language calls');
      assertEqual(await page.evaluate(() => window.__JORVABEL_BRIDGE__.emitted), [], 'events sent to other windows');
      await settle(quick);
      assertEqual(await quick.evaluate(() => document.documentElement.lang), 'en', 'the quick page keeps its language');
    }
  },
  {
    id: 'rows-ready-files',
    name: 'rows: "Ready" and "Open Settings" open the guide without waiting for a restart',
    async run(context) {
      const { page } = context;
      await openGuide(context, { onboarding: at('auto_paste'), answers: { get_auto_paste_permission_status: status('ready') } });
      await wait(page, () => document.querySelector('.permission-rows button.action')?.textContent.trim() === 'Ready');
      await page.click('.permission-rows button.action');
      await page.click('.permission-rows button.files');
      await wait(page, () => window.__JORVABEL_BRIDGE__.calls.filter((call) => call.command === 'open_permission_guide').length === 2);
      await settle(page);
      assertEqual(await calls(page, 'open_permission_guide'), [{ kind: 'accessibility' }, { kind: 'files' }], 'guide calls');
      const state = await guideState(page);
      assertEqual([state.action, state.hint], ['Ready', false], 'rows after both');
    }
  },
];

// The hand-over needs the settings view's Permissions category.
const handoverCases = [
  {
    id: 'rows-handover',
    name: 'rows: the guide window\'s "Restart App" restarts waiting rows, which come back on Permissions',
    async run(context) {
      const { page, open, openPage, screenshot } = context;
      await page.addInitScript(setupScript());
      await open('/', { windowLabel: 'main', answers: baseAnswers({ onboarding: FINISHED }) });
      await page.waitForSelector('main[data-view]:not([data-view="loading"])', { timeout: DEADLINE_MS });
      await page.evaluate(() =>
        window.__JORVABEL_BRIDGE__.deliver('main_panel_shown', { selectedId: null, settings: false, permissionGuide: true })
      );
      const grant = '[data-section="permissions"] .permission-rows button.action';
      await wait(page, (selector) => document.querySelector(selector)?.textContent.trim() === 'Grant Access', grant);
      await page.click(grant);
      await wait(page, (selector) => document.querySelector(selector)?.textContent.trim() === 'Restart App', grant);
      assertEqual(await calls(page, 'open_permission_guide'), [{ kind: 'accessibility' }], 'guide opened');

      const guide = await openPage('/permissions', {
        windowLabel: 'permission-guide',
        answers: { ...baseAnswers(), close_permission_guide: { ok: null } }
      });
      await guide.waitForSelector('main[data-page="permissions"] .primary', { timeout: DEADLINE_MS });
      await guide.click('main[data-page="permissions"] .primary');
      await wait(guide, () => window.__JORVABEL_BRIDGE__.calls.some((call) => call.command === 'close_permission_guide'));
      assertEqual(await calls(guide, 'close_permission_guide'), [{ restart: true }], 'close call');

      await page.evaluate(() => window.__JORVABEL_BRIDGE__.deliver('permission_restart_requested'));
      await wait(page, () => sessionStorage.getItem('restart-saw-key') !== null);
      assertEqual(await page.evaluate(() => sessionStorage.getItem('restart-saw-key')), 'settings', 'the key at the restart');
      await page.waitForSelector('[data-section="permissions"]', { timeout: DEADLINE_MS });
      assertEqual(await page.evaluate((key) => localStorage.getItem(key), RESTART_KEY), null, 'the key after the restart');
      await still(page);
      await screenshot('rows-after-restart');

      // Rows that opened the guide for Full Disk Access are not waiting: the same event restarts nothing.
      await page.evaluate(() => sessionStorage.removeItem('restart-saw-key'));
      await page.click('[data-section="permissions"] .permission-rows button.files');
      await wait(page, () => window.__JORVABEL_BRIDGE__.calls.some((call) => call.command === 'open_permission_guide'));
      await page.evaluate(() => window.__JORVABEL_BRIDGE__.deliver('permission_restart_requested'));
      await settle(page);
      assertEqual((await calls(page, 'plugin:process|restart')).length, 0, 'restarts of rows not waiting');
    }
  }
];

const guidePageCases = [
  {
    id: 'guide-page',
    name: 'permission-guide page: the tile only outside development; a failed drag stays shown',
    async run(context) {
      const { page, open, openPage } = context;
      const answers = (location, extra = {}) => ({
        ...baseAnswers(),
        get_auto_paste_permission_status: status('permission_required', location),
        ...extra
      });
      await open('/permissions', { windowLabel: 'permission-guide', answers: answers('development') });
      await page.waitForSelector('main[data-page="permissions"] h1', { timeout: DEADLINE_MS });
      await wait(page, () => window.__JORVABEL_BRIDGE__.calls.some((call) => call.command === 'get_auto_paste_permission_status'));
      await settle(page);
      assertEqual(
        await page.evaluate(() => [document.querySelector('.drag-tile') !== null, document.querySelector('.line').textContent.trim()]),
        [false, 'Development mode cannot provide a draggable app. Use an installed build to test this step.'],
        'development'
      );

      const bundle = await openPage('/permissions', {
        windowLabel: 'permission-guide',
        answers: answers('other_bundle', { start_current_app_drag: { error: { code: 'PLATFORM_ERROR' } }, reveal_current_app: { ok: null } })
      });
      await bundle.waitForSelector('.drag-tile', { timeout: DEADLINE_MS });
      assertEqual(await bundle.$eval('.drag-tile', (tile) => tile.textContent.trim()), 'Jorvabel.app', 'tile');
      await bundle.click('.drag-tile');
      await bundle.waitForSelector('[role="alert"]', { timeout: DEADLINE_MS });
      await wait(bundle, () => window.__JORVABEL_BRIDGE__.calls.some((call) => call.command === 'reveal_current_app'));
      await settle(bundle);
      assertEqual(await bundle.$eval('[role="alert"]', (line) => line.textContent.trim()), 'A system integration operation failed.', 'alert');
      assertEqual(await calls(bundle, 'start_current_app_drag'), [{ restart: false }], 'drag call');
    }
  },
  {
    id: 'quick-restart-refused',
    name: 'the quick page may not restart the program',
    async run({ open, page }) {
      await open('/quick', { windowLabel: 'quick', answers: { get_startup_failure: { ok: null }, get_settings: { ok: SETTINGS } } });
      const refusal = await page.evaluate(() => window.__JORVABEL_BRIDGE__.invoke('plugin:process|restart').then(() => 'allowed', (error) => error));
      assertEqual(refusal, 'Command plugin:process|restart not allowed by ACL', 'refusal');
    }
  }
];

/** The screens a user meets, light and dark, in the suite's language. */
function screenshotCases() {
  return ['light', 'dark'].map((theme) => ({
    id: `guide-screens-${theme}`,
    name: `screenshots: the guide's steps, the rows' states and the guide page (${theme})`,
    async run(context) {
      const { page, openPage, screenshot } = context;
      const settings = { theme };
      await openGuide(context, { settings });
      await screenshot(`guide-${theme}-1-overview`);
      await page.click('button.next');
      await waitSaves(page, 1);
      await page.keyboard.press('ArrowDown');
      await page.keyboard.press('Enter');
      await still(page);
      await screenshot(`guide-${theme}-2-practice`);
      await page.click('button.next');
      await wait(page, () => document.querySelector('.permission-rows button.action')?.textContent.trim() !== '');
      await still(page);
      await screenshot(`guide-${theme}-3-auto-paste`);
      await page.click('.language-trigger');
      await page.waitForSelector('.language-menu', { timeout: DEADLINE_MS });
      await still(page);
      await screenshot(`guide-${theme}-language-menu`);

      const rowStates = [
        ['checking', { hold: ['get_auto_paste_permission_status'] }],
        ['ready', { answers: { get_auto_paste_permission_status: status('ready') } }],
        ['retry', { answers: { get_auto_paste_permission_status: { error: { code: 'PLATFORM_ERROR' } } } }],
        ['restart', { restart: true }]
      ];
      for (const [name, options] of rowStates) {
        const other = await openPage(
          '/',
          { windowLabel: 'main', answers: { ...baseAnswers({ onboarding: at('auto_paste'), settings }), ...(options.answers ?? {}) }, hold: options.hold ?? [] }
        );
        await other.waitForSelector('.permission-rows button.action', { timeout: DEADLINE_MS });
        await settle(other);
        if (options.restart) {
          await wait(other, () => document.querySelector('.permission-rows button.action')?.textContent.trim().length > 0 &&
            !document.querySelector('.permission-rows button.refresh').disabled);
          await other.click('.permission-rows button.action');
          await other.waitForSelector('.permission-rows .hint', { timeout: DEADLINE_MS });
        }
        await still(other);
        await shootPage(context, other, `rows-${theme}-${name}`);
        await other.close();
      }

      for (const location of ['development', 'other_bundle']) {
        const guide = await openPage('/permissions', {
          windowLabel: 'permission-guide',
          answers: { ...baseAnswers({ settings }), get_auto_paste_permission_status: status('permission_required', location) }
        });
        await wait(guide, () => window.__JORVABEL_BRIDGE__.calls.some((call) => call.command === 'get_auto_paste_permission_status'));
        await still(guide);
        await shootPage(context, guide, `guide-page-${theme}-${location}`);
        await guide.close();
      }
    }
  }));
}

export const onboardingSuites = { en: [...englishCases, ...guidePageCases, ...screenshotCases()], 'zh-CN': screenshotCases() };
export { handoverCases };
