// The browser test cases, grouped by the browser's language. Each case opens a route with the mock
// bridge's answers and checks what the page shows; waits are conditions with deadlines.
import { assert, assertEqual, DEADLINE_MS, SETTINGS } from './common.mjs';
import { aheadCases } from './ahead-cases.mjs';
import { mainSuites } from './main-cases.mjs';
import { handoverCases, onboardingSuites } from './onboarding-cases.mjs';
import { quickCasesEn, quickCasesZh } from './quick-cases.mjs';
import { selectionCases } from './selection-cases.mjs';
import { settingsSuites } from './settings-cases.mjs';
import { updatesSuites } from './updates-cases.mjs';

const bootAnswers = (settings) => ({
  get_startup_failure: { ok: null },
  get_settings: { ok: { ...SETTINGS, ...settings } }
});

const failureAnswers = (record) => ({ get_startup_failure: { ok: record } });

async function rootAttributes(page) {
  return page.evaluate(() => ({
    lang: document.documentElement.lang,
    theme: document.documentElement.getAttribute('data-theme')
  }));
}

function waitForRoot(page, lang, theme) {
  return page.waitForFunction(
    ([l, t]) => document.documentElement.lang === l && document.documentElement.getAttribute('data-theme') === t,
    [lang, theme],
    { timeout: DEADLINE_MS }
  );
}

function bridgeState(page) {
  return page.evaluate(() => {
    const bridge = window.__JORVABEL_BRIDGE__;
    return {
      commands: bridge.calls.map((call) => call.command),
      settingsListeners: bridge.listenerCount('settings_changed'),
      previewListeners: bridge.listenerCount('theme_preview')
    };
  });
}

/** What the failure screen shows, read from the page. */
async function failureScreen(page) {
  await page.waitForSelector('main.startup-failure', { timeout: DEADLINE_MS });
  return page.evaluate(() => {
    const screen = document.querySelector('main.startup-failure');
    return {
      title: screen.querySelector('h1').textContent.trim(),
      paragraphs: [...screen.querySelectorAll(':scope > p')].map((p) => p.textContent.trim()),
      buttons: [...screen.querySelectorAll('button')].map((b) => b.textContent.trim()),
      theme: document.documentElement.getAttribute('data-theme'),
      lang: document.documentElement.lang,
      page: document.querySelector('[data-page]') !== null
    };
  });
}

const TEXTS = {
  en: {
    title: 'Jorvabel could not open your data',
    too_new: 'Your database requires a newer version of Jorvabel. Install an updated build to continue.',
    in_use: 'Another Jorvabel instance is using this database. Close it, then restart this app.',
    storage:
      'The database or settings could not be loaded. Check the logs for storage, permission, or migration errors before trying again.',
    preserved:
      'Your data has not been deleted. Clipboard capture and automatic cleanup are stopped. Do not delete the database to fix this error.',
    versions: 'Database schema: 12 · Required storage support: 11',
    buttons: ['Open download page', 'Open logs', 'Quit'],
    actionFailed: 'This action failed. You can download Jorvabel at'
  },
  'zh-CN': {
    title: 'Jorvabel 无法打开你的数据',
    too_new: '当前数据库需要更新版本的 Jorvabel。请安装更新的构建版本后继续使用。',
    in_use: '另一个 Jorvabel 实例正在使用此数据库。请关闭它，再重新启动本应用。',
    storage: '无法加载数据库或设置。请查看日志中的存储、权限或迁移错误，处理后重试。',
    preserved: '你的数据没有被删除。剪贴板捕获和自动清理已停止，请勿通过删除数据库来解决此错误。',
    versions: '数据库结构版本：12 · 需要的存储支持版本：11',
    buttons: ['打开下载页面', '打开日志', '退出'],
    actionFailed: '操作失败，你可以访问'
  }
};

/** One case per failure kind; the screen is in the system language, here the browser's. */
function failureCases(language) {
  const texts = TEXTS[language];
  const kinds = [
    ['in-use', { kind: 'in_use', app_version: '0.13.0', database_version: null, required_version: null }, texts.in_use, false],
    ['too-new', { kind: 'too_new', app_version: '0.14.0', database_version: 12, required_version: 11 }, texts.too_new, true],
    ['storage', { kind: 'storage', app_version: '0.13.0', database_version: null, required_version: null }, texts.storage, false],
    ['unknown-kind', { kind: 'melted', app_version: '0.13.0', database_version: null, required_version: null }, texts.storage, false]
  ];
  return kinds.map(([id, record, paragraph, versions]) => ({
    id: `failure-${id}`,
    name: `start-up failure "${record.kind}"`,
    async run({ open, page, screenshot }) {
      await open('/', { windowLabel: 'main', answers: failureAnswers(record) });
      const screen = await failureScreen(page);
      assertEqual(screen.title, texts.title, 'heading');
      const expected = [paragraph, texts.preserved, `Jorvabel ${record.app_version}`];
      if (versions) expected.push(texts.versions);
      assertEqual(screen.paragraphs, expected, 'paragraphs');
      assertEqual(screen.buttons, texts.buttons, 'buttons');
      assertEqual([screen.theme, screen.lang, screen.page], [null, language, false], 'system theme and language, no page');
      await screenshot(`failure-${id}`);
    }
  }));
}

const englishCases = [
  {
    id: 'main-ready',
    name: 'main page boots with the stored theme and language',
    async run({ open, page, screenshot }) {
      await open('/', { windowLabel: 'main', answers: bootAnswers({ theme: 'dark', language: 'en' }) });
      await page.waitForSelector('main[data-page="history"]', { state: 'attached', timeout: DEADLINE_MS });
      assertEqual(await rootAttributes(page), { lang: 'en', theme: 'dark' }, 'root attributes');
      const state = await bridgeState(page);
      // The layout's boot comes first; the page's own calls follow.
      assertEqual(
        state.commands.filter((command) => !command.startsWith('plugin:event')).slice(0, 2),
        ['get_startup_failure', 'get_settings'],
        'commands'
      );
      assertEqual([state.settingsListeners, state.previewListeners], [1, 1], 'listeners');
      await screenshot('main-ready');
    }
  },
  {
    id: 'live-settings',
    name: 'settings and theme previews from other windows apply live',
    async run({ open, page }) {
      await open('/', { windowLabel: 'main', answers: bootAnswers({ theme: 'dark', language: 'en' }) });
      await page.waitForSelector('main[data-page="history"]', { state: 'attached', timeout: DEADLINE_MS });
      await page.evaluate(() => window.__JORVABEL_BRIDGE__.deliver('settings_changed', { theme: 'light', language: 'zh-CN' }));
      await waitForRoot(page, 'zh-CN', 'light');
      await page.evaluate(() => window.__JORVABEL_BRIDGE__.deliver('theme_preview', { theme: 'system' }));
      await waitForRoot(page, 'zh-CN', null);
    }
  },
  {
    id: 'held-settings',
    name: 'the page waits for the settings before it renders',
    async run({ open, page }) {
      await open('/', { windowLabel: 'main', answers: bootAnswers({ theme: 'light', language: 'en' }), hold: ['get_settings'] });
      await page.waitForFunction(() => window.__JORVABEL_BRIDGE__?.held('get_settings').length === 1, null, { timeout: DEADLINE_MS });
      assert((await page.$('[data-page]')) === null, 'the page rendered before its settings arrived');
      await page.evaluate(() => window.__JORVABEL_BRIDGE__.held('get_settings')[0].release());
      await page.waitForSelector('main[data-page="history"]', { state: 'attached', timeout: DEADLINE_MS });
      assertEqual(await rootAttributes(page), { lang: 'en', theme: 'light' }, 'root attributes');
    }
  },
  ...failureCases('en'),
  {
    id: 'failure-query-failed',
    name: 'a failed failure query shows the storage screen without versions',
    async run({ open, page, screenshot }) {
      await open('/', { windowLabel: 'main', answers: { get_startup_failure: { error: 'state not managed' } } });
      const screen = await failureScreen(page);
      assertEqual(screen.paragraphs, [TEXTS.en.storage, TEXTS.en.preserved, 'Jorvabel'], 'paragraphs');
      await screenshot('failure-query-failed');
    }
  },
  {
    id: 'failure-actions',
    name: 'a failed screen action shows the alert until another succeeds',
    async run({ open, page, screenshot }) {
      await open('/', {
        windowLabel: 'main',
        answers: {
          ...failureAnswers({ kind: 'storage', app_version: '0.13.0', database_version: null, required_version: null }),
          open_website: { error: { code: 'PLATFORM_ERROR' } },
          open_log_dir: { ok: null }
        }
      });
      await failureScreen(page);
      await page.click('button.primary');
      const alert = await page.waitForSelector('p.alert[role="alert"]', { timeout: DEADLINE_MS });
      const text = (await alert.textContent()).trim();
      assert(text.startsWith(TEXTS.en.actionFailed) && text.endsWith('.'), `alert text ${JSON.stringify(text)}`);
      await screenshot('failure-action-failed');
      await page.click('button:has-text("Open logs")');
      await page.waitForSelector('p.alert', { state: 'detached', timeout: DEADLINE_MS });
      const commands = await page.evaluate(() => window.__JORVABEL_BRIDGE__.calls.map((call) => call.command));
      assert(commands.includes('open_website') && commands.includes('open_log_dir'), `commands ${commands}`);
    }
  },
  {
    id: 'quick-route',
    name: 'the quick panel route renders its page',
    async run({ open, page }) {
      await open('/quick', { windowLabel: 'quick', answers: bootAnswers({}) });
      await page.waitForSelector('main[data-page="quick"]', { state: 'attached', timeout: DEADLINE_MS });
    }
  },
  {
    id: 'permissions-route',
    name: 'the permission-guide route renders its page',
    async run({ open, page }) {
      await open('/permissions', { windowLabel: 'permission-guide', answers: bootAnswers({}) });
      await page.waitForSelector('main[data-page="permissions"]', { state: 'attached', timeout: DEADLINE_MS });
    }
  },
  {
    id: 'unknown-route',
    name: 'an unknown path shows the router error view',
    // The router's error hook writes the error to the console by design.
    allowConsoleErrors: true,
    async run({ open, page }) {
      await open('/nowhere', { windowLabel: 'main', answers: bootAnswers({}) });
      const heading = await page.waitForSelector('main.router-error h1', { timeout: DEADLINE_MS });
      assertEqual((await heading.textContent()).trim(), '404', 'status');
      const message = (await page.textContent('main.router-error p')).trim();
      assert(message.includes('/nowhere'), `message ${JSON.stringify(message)} names the path`);
    }
  },
  ...quickCasesEn
];

const chineseCases = [
  {
    id: 'main-system-language',
    name: 'preference "system" resolves to Simplified Chinese',
    async run({ open, page, screenshot }) {
      await open('/', { windowLabel: 'main', answers: bootAnswers({ theme: 'light', language: 'system' }) });
      await page.waitForSelector('main[data-page="history"]', { state: 'attached', timeout: DEADLINE_MS });
      assertEqual(await rootAttributes(page), { lang: 'zh-CN', theme: 'light' }, 'root attributes');
      await screenshot('main-ready');
    }
  },
  ...failureCases('zh-CN'),
  ...quickCasesZh
];

// Each suite is one browser (its language) and its cases in parts, run in this order; the build
// runs each part as a test of its own (JORVABEL_BROWSER_PART=<suite>/<part>) so that they can run
// side by side.
export const suites = [
  {
    name: 'en',
    locale: 'en-US',
    parts: {
      main: [...englishCases, ...mainSuites.en],
      onboarding: [...onboardingSuites.en, ...handoverCases],
      settings: [...settingsSuites.en, ...updatesSuites.en, ...selectionCases, ...aheadCases]
    }
  },
  {
    name: 'zh-CN',
    locale: 'zh-CN',
    parts: {
      main: [...chineseCases, ...mainSuites['zh-CN'], ...onboardingSuites['zh-CN']],
      settings: [...settingsSuites['zh-CN'], ...updatesSuites['zh-CN']]
    }
  }
];
