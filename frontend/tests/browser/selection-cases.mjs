// Browser cases of how a selected row reads against a hovered one in both clip lists (the main
// page's and the quick panel's), light and dark, and of the quick panel's footer after it hid.
// Colours are the rendered ones (computed style); the luminance ratios are printed.
import { assert, assertEqual, DEADLINE_MS, SETTINGS } from './common.mjs';
import { PAGE_ANSWERS } from './main-cases.mjs';
import { numberedHistory } from './main-fixture.mjs';

const wait = (page, fn, arg) => page.waitForFunction(fn, arg, { timeout: DEADLINE_MS });

const PANELS = {
  main: {
    route: '/',
    list: '.history-list [role="listbox"]',
    row: (n) => `.history-list [role="listbox"] > .slot:nth-child(${n}) [role="option"]`,
    viewport: { width: 840, height: 640 },
    answers: PAGE_ANSWERS,
    ready: 'main[data-view="history"] [role="listbox"][aria-busy="false"]'
  },
  quick: {
    route: '/quick',
    list: '.quick-panel .list',
    row: (n) => `.quick-panel .list > [role="option"]:nth-child(${n})`,
    viewport: { width: 360, height: 604 },
    answers: { set_quick_selection: { ok: null }, hide_panel: { ok: null }, show_full_panel: { ok: null } },
    ready: '.quick-panel .list[aria-busy="false"]'
  }
};

async function openPanel({ open, page }, panel, theme) {
  const { route, viewport, answers, ready } = PANELS[panel];
  await page.setViewportSize(viewport);
  await open(route, {
    windowLabel: panel,
    answers: { get_startup_failure: { ok: null }, get_settings: { ok: { ...SETTINGS, theme, language: 'en' } }, ...answers },
    history: numberedHistory(5)
  });
  await page.waitForSelector(ready, { timeout: DEADLINE_MS });
}

/**
 * The background of an element as rendered, once its transitions have ended: sRGB 0-255 channels
 * over the page's own background.
 */
async function background(page, selector) {
  await wait(page, (css) => document.querySelector(css)?.getAnimations().length === 0, selector);
  return page.evaluate((css) => {
    const canvas = document.createElement('canvas');
    canvas.width = canvas.height = 1;
    const context = canvas.getContext('2d', { willReadFrequently: true });
    // Paints the element's fill over each ancestor's, from the outermost one in.
    const chain = [];
    for (let element = document.querySelector(css); element; element = element.parentElement) chain.unshift(element);
    context.fillStyle = '#808080';
    context.fillRect(0, 0, 1, 1);
    for (const element of chain) {
      context.fillStyle = getComputedStyle(element).backgroundColor;
      context.fillRect(0, 0, 1, 1);
    }
    return [...context.getImageData(0, 0, 1, 1).data.slice(0, 3)];
  }, selector);
}

/** Waits until the element's rendered background is `expected` (channels); fails at the deadline. */
async function backgroundBecomes(page, selector, expected, what) {
  const deadline = Date.now() + DEADLINE_MS;
  for (;;) {
    const now = await background(page, selector);
    if (hex(now) === hex(expected)) return;
    if (Date.now() > deadline) throw new Error(`${what}: ${hex(now)}, not ${hex(expected)}`);
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
}

function luminance([r, g, b]) {
  const linear = (channel) => {
    const c = channel / 255;
    return c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
  };
  return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
}

const contrast = (a, b) => {
  const [high, low] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (high + 0.05) / (low + 0.05);
};

const hex = (rgb) => `#${rgb.map((channel) => channel.toString(16).padStart(2, '0')).join('')}`;

const contrastCases = ['main', 'quick'].flatMap((panel) =>
  ['light', 'dark'].map((theme) => ({
    id: `selection-contrast-${panel}-${theme}`,
    name: `${panel} list, ${theme}: the selected row stands at least 3:1 in luminance against a hovered one`,
    async run(context) {
      const { page, screenshot } = context;
      await openPanel(context, panel, theme);
      const row = PANELS[panel].row;
      await page.click(row(1));
      await wait(page, (css) => document.querySelector(css)?.getAttribute('aria-selected') === 'true', row(1));
      await page.hover(row(3));
      await wait(page, (css) => document.querySelector(css)?.matches(':focus, :focus-within'), PANELS[panel].list);
      const selected = await background(page, row(1));
      const hovered = await background(page, row(3));
      const resting = await background(page, row(4));
      const text = await page.$eval(`${row(1)} .snippet`, (element) => getComputedStyle(element).color);
      const textRgb = text.match(/\d+/g).slice(0, 3).map(Number);
      const figures = {
        selected: hex(selected),
        hovered: hex(hovered),
        againstHover: contrast(selected, hovered),
        againstPanel: contrast(selected, resting),
        textOnSelected: contrast(textRgb, selected)
      };
      console.log(
        `     ${panel} ${theme}: selected ${figures.selected}, hover ${figures.hovered}, ` +
          `${figures.againstHover.toFixed(2)}:1 against hover, ${figures.againstPanel.toFixed(2)}:1 against the panel, ` +
          `text ${figures.textOnSelected.toFixed(2)}:1`
      );
      assert(figures.hovered !== hex(resting), `the hovered row has its fill (${figures.hovered})`);
      assert(figures.againstHover >= 3, `selected ${figures.selected} against hover ${figures.hovered}: ${figures.againstHover}`);
      assert(figures.textOnSelected >= 4.5, `the selected row's text: ${figures.textOnSelected}`);
      await screenshot(`selection-${panel}-${theme}`);
    }
  }))
);

const footerCases = [
  {
    id: 'quick-footer-hover-after-hide',
    name: 'quick panel: a footer entry lit under the pointer is not lit when the panel comes back, until the pointer moves',
    async run(context) {
      const { page } = context;
      await openPanel(context, 'quick', 'dark');
      const settings = '.quick-panel .footer .entry:nth-child(2)';
      const box = await page.locator(settings).boundingBox();
      await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
      const lit = await background(page, settings);
      const resting = await background(page, '.quick-panel .footer');
      assert(hex(lit) !== hex(resting), 'the entry is lit under the pointer');
      // The panel hides (its window loses the focus), then shows again with the pointer not moved.
      await page.evaluate(() => window.dispatchEvent(new Event('blur')));
      await page.evaluate(() => window.__JORVABEL_BRIDGE__.deliver('quick_panel_shown', null));
      await backgroundBecomes(page, settings, resting, 'the entry after the panel came back');
      await page.mouse.move(box.x + box.width / 2 + 2, box.y + box.height / 2);
      await backgroundBecomes(page, settings, lit, 'the entry once the pointer moves');
    }
  }
];

export const selectionCases = [...contrastCases, ...footerCases];
