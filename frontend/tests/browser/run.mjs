// Browser tests of the built pages: Debian's chromium, driven by playwright-core, loads the bundle
// from a local static server with the mock bridge installed before the page's own scripts.
// Builds the pages first when the bundle is missing or older than its sources. The build names
// the folders of the pages (JORVABEL_WEB_OUT) and of the screenshots (JORVABEL_BROWSER_RESULTS),
// both in its build directory; a run by hand uses build/ and test-results/browser/ here.
// JORVABEL_BROWSER_PART=<suite>/<part> runs that part of the cases alone (the build's one test a
// part); JORVABEL_BROWSER_BUILD_ONLY=1 only builds the pages when needed (the fixture before them).
// Ends with the line "N passed, N failed".
import { spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readdirSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { build as esbuild } from 'esbuild';
import { chromium } from 'playwright-core';
import { serveBuild } from './server.mjs';
import { suites } from './cases.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const frontend = path.resolve(here, '../..');
const buildDir = process.env.JORVABEL_WEB_OUT || path.join(frontend, 'build');
const resultsDir = process.env.JORVABEL_BROWSER_RESULTS || path.join(frontend, 'test-results', 'browser');
const CHROMIUM = process.env.JORVABEL_CHROMIUM ?? '/usr/bin/chromium';
// JORVABEL_BROWSER_CASES=<pattern> runs only the cases whose id matches (a run by hand).
const only = process.env.JORVABEL_BROWSER_CASES ? new RegExp(process.env.JORVABEL_BROWSER_CASES) : null;
const part = process.env.JORVABEL_BROWSER_PART || null;

/** The suites to run, each with its cases in order: every part, or the one part asked for. */
function chosenSuites() {
  const chosen = [];
  for (const suite of suites) {
    const names = Object.keys(suite.parts).filter((name) => !part || part === `${suite.name}/${name}`);
    if (names.length === 0) continue;
    chosen.push({ ...suite, cases: names.flatMap((name) => suite.parts[name]) });
  }
  if (part && chosen.length === 0) throw new Error(`no part ${part} (suite/part)`);
  return chosen;
}

function newestMtime(entry) {
  const info = statSync(entry);
  if (!info.isDirectory()) return info.mtimeMs;
  let newest = info.mtimeMs;
  for (const name of readdirSync(entry)) newest = Math.max(newest, newestMtime(path.join(entry, name)));
  return newest;
}

function buildIfNeeded() {
  const stamp = path.join(buildDir, 'index.html');
  const sources = ['src', 'static', 'svelte.config.js', 'vite.config.ts', 'package-lock.json']
    .map((entry) => path.join(frontend, entry))
    .filter((entry) => existsSync(entry));
  if (existsSync(stamp) && statSync(stamp).mtimeMs >= Math.max(...sources.map(newestMtime))) return;
  console.log('building the pages (bundle missing or older than its sources)');
  const result = spawnSync(process.execPath, [path.join(frontend, 'node_modules/vite/bin/vite.js'), 'build'], {
    cwd: frontend,
    env: { ...process.env, JORVABEL_WEB_OUT: buildDir },
    stdio: 'inherit'
  });
  if (result.status !== 0) throw new Error(`vite build failed with status ${result.status}`);
}

async function bundleMock() {
  const result = await esbuild({
    entryPoints: [path.join(here, 'mock-entry.ts')],
    bundle: true,
    format: 'iife',
    platform: 'browser',
    target: 'es2020',
    write: false
  });
  return result.outputFiles[0].text;
}

const LAUNCH_ARGS = [
  '--headless',
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync'
];

async function main() {
  if (!existsSync(CHROMIUM)) throw new Error(`no browser at ${CHROMIUM} (Debian package chromium)`);
  buildIfNeeded();
  if (process.env.JORVABEL_BROWSER_BUILD_ONLY === '1') return;
  const chosen = chosenSuites();
  const mockScript = await bundleMock();
  mkdirSync(resultsDir, { recursive: true });
  const server = await serveBuild(buildDir);
  let passed = 0;
  let failed = 0;

  try {
    for (const suite of chosen) {
      const profile = mkdtempSync(path.join(tmpdir(), 'jorvabel-browser-'));
      const context = await chromium.launchPersistentContext(profile, {
        executablePath: CHROMIUM,
        headless: true,
        args: LAUNCH_ARGS,
        locale: suite.locale,
        viewport: { width: 840, height: 640 },
        colorScheme: 'dark',
        timeout: 30_000
      });
      try {
        for (const testCase of suite.cases.filter((c) => !only || only.test(c.id))) {
          const name = `${suite.name}: ${testCase.name}`;
          const problems = [];
          // Every page of the case, the first included: an emit of one reaches the others.
          const pages = [];
          const watch = async (target) => {
            target.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
            target.on('console', (message) => {
              if (message.type() === 'error') problems.push(`console error: ${message.text()}`);
            });
            await target.exposeFunction('__jorvabelRelayEmit', (event, payload) => {
              for (const other of pages) {
                if (other === target || other.isClosed()) continue;
                void other
                  .evaluate(([e, p]) => window.__JORVABEL_BRIDGE__?.deliver(e, p), [event, payload])
                  .catch(() => {});
              }
            });
            pages.push(target);
            return target;
          };
          const load = async (target, route, options) => {
            await target.addInitScript(`window.__JORVABEL_MOCK_OPTIONS__ = ${JSON.stringify(options)};`);
            await target.addInitScript(mockScript);
            await target.goto(`${server.origin}${route}`);
          };
          const page = await watch(await context.newPage());
          const started = Date.now();
          try {
            await testCase.run({
              page,
              origin: server.origin,
              mockScript,
              entryHashes: server.entryHashes,
              screenshot: (file, target = page) => target.screenshot({ path: path.join(resultsDir, `${suite.name}-${file}.png`) }),
              open: (route, options) => load(page, route, options),
              // Another window of the same program: a page of its own in the same context (one local
              // storage), with its own mock bridge; setup is an init script run before the mock's.
              openPage: async (route, options, setup, viewport) => {
                const other = await watch(await context.newPage());
                if (viewport) await other.setViewportSize(viewport);
                if (setup) await other.addInitScript(setup);
                await load(other, route, options);
                return other;
              },
              problems
            });
            const unexpected = problems.filter((problem) => !(testCase.allowConsoleErrors ?? false) || problem.startsWith('page error'));
            if (unexpected.length > 0) throw new Error(unexpected.join('\n'));
            passed += 1;
            console.log(`ok   ${name} (${Date.now() - started} ms)`);
          } catch (error) {
            failed += 1;
            console.log(`FAIL ${name}\n     ${String(error?.stack ?? error).split('\n').join('\n     ')}`);
            await page.screenshot({ path: path.join(resultsDir, `${suite.name}-FAILED-${testCase.id}.png`) }).catch(() => {});
          } finally {
            for (const target of pages) await target.close();
          }
        }
      } finally {
        await context.close();
        rmSync(profile, { recursive: true, force: true });
      }
    }
  } finally {
    await server.close();
  }

  console.log(`${passed} passed, ${failed} failed`);
  process.exitCode = failed === 0 && passed > 0 ? 0 : 1;
}

main().catch((error) => {
  console.error(error);
  console.log('0 passed, 1 failed');
  process.exitCode = 1;
});
