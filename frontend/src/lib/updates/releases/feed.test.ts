import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { Window } from 'happy-dom';
import { describe, expect, it } from 'vitest';
import { ManualClock } from '$lib/time/manual-clock';
import { RELEASE_FEED_PATH, RELEASE_PAGE } from '../addresses';
import { feedOf, HeldFetch, release } from '$testing/updates/feed-fixture';
import { createReleaseFeedReader, isSafeReleaseHtml, parseReleaseFeed } from './feed';
import { sanitiseReleaseHtml, type NoteNode } from './sanitize';

describe('parseReleaseFeed', () => {
  it.each([
    ['schemaVersion 2', { schemaVersion: 2, releases: [] }, 'Invalid releases feed'],
    ['releases missing', { schemaVersion: 1 }, 'Invalid releases feed'],
    ['a feed that is an array', [], 'Invalid releases feed'],
    ['publishedAt "yesterday"', { schemaVersion: 1, releases: [release(0), release(1, { publishedAt: 'yesterday' })] }, 'Invalid release'],
    ['a url outside "/tag/"', { schemaVersion: 1, releases: [release(0, { url: `${RELEASE_PAGE}/v0.30.0` })] }, 'Invalid release'],
    ['a url on another site', { schemaVersion: 1, releases: [release(0, { url: 'https://example.org/changelog/tag/v1' })] }, 'Invalid release'],
    ['a null entry', { schemaVersion: 1, releases: [release(0), null] }, 'Invalid release'],
    ['notes missing', { schemaVersion: 1, releases: [release(0, { notes: undefined })] }, 'Invalid release']
  ])('refuses %s', (_name, document, message) => {
    expect(() => parseReleaseFeed(document)).toThrow(message);
    try {
      parseReleaseFeed(document);
    } catch (error) {
      expect((error as { code: string }).code).toBe('RELEASE_UNAVAILABLE');
    }
  });

  it('keeps the entries in order; the first and any marked one are latest; unsafe HTML falls back', () => {
    const entries = parseReleaseFeed({
      schemaVersion: 1,
      releases: [
        release(0, { notesHtml: '<p>first</p>' }),
        release(1, { isLatest: true, notesHtml: '<p onclick=x>hi</p>' }),
        release(2, { isLatest: 'yes', notesHtml: 7 })
      ]
    });
    expect(entries.map((entry) => [entry.version, entry.isLatest, entry.notesHtml])).toEqual([
      ['0.30.0', true, '<p>first</p>'],
      ['0.29.0', true, null],
      ['0.28.0', false, null]
    ]);
  });
});

describe('isSafeReleaseHtml', () => {
  it.each([
    ['<p>Faster <strong>search</strong></p>', true],
    ['<SCRIPT>alert(1)</SCRIPT>', false],
    ['<iframe src=x>', false],
    ['<form action=x>', false],
    ['<img src=x>', false],
    ['<p onclick=x>hi</p>', false],
    ['<p ONMOUSEOVER = "x">hi</p>', false],
    ['<a href="javascript:alert(1)">x</a>', false],
    ["<a href = ' JavaScript:x'>x</a>", false],
    ['<a src=javascript:x>x</a>', false],
    ['<p>Turn online mode on = faster</p>', true],
    ['<p>Use the config=on flag</p>', true],
    ['<a href="https://jorvabel.app">site</a>', true]
  ])('%s → %s', (html, safe) => {
    expect(isSafeReleaseHtml(html)).toBe(safe);
  });
});

describe('sanitiseReleaseHtml', () => {
  const parser = new (new Window().DOMParser)() as unknown as DOMParser;
  const clean = (html: string) => sanitiseReleaseHtml(html, parser);

  /** Every element tag and attribute of a tree, and its text. */
  function summary(nodes: NoteNode[]): { tags: string[]; titles: string[]; text: string } {
    const tags: string[] = [];
    const titles: string[] = [];
    let text = '';
    const visit = (node: NoteNode) => {
      if (node.kind === 'text') {
        text += node.text;
        return;
      }
      tags.push(node.tag);
      if (node.title !== null) titles.push(node.title);
      node.children.forEach(visit);
    };
    nodes.forEach(visit);
    return { tags, titles, text };
  }

  it.each([
    ['<svg/onload=x>', [], [], ''],
    ['<svg><p>inside</p><a href="https://x.org">y</a></svg>after', [], [], 'after'],
    ['<a href="jav&#x61;script:x">link</a>', ['a'], [], 'link'],
    ['<style>p { color: red }</style><p>text</p>', ['p'], [], 'text'],
    ['<p style="position:fixed;inset:0">covered</p>', ['p'], [], 'covered'],
    ['<object data="x.swf">fallback</object>ok', [], [], 'ok'],
    ['<base href="https://evil.example/"><p>b</p>', ['p'], [], 'b'],
    ['<meta http-equiv="refresh" content="0;url=https://evil.example"><p>m</p>', ['p'], [], 'm'],
    ['<p>x<meta http-equiv="refresh" content="0">y</p>', ['p'], [], 'xy'],
    ['<template><p>t</p></template><noscript>n</noscript><textarea>a</textarea><title>t</title>z', [], [], 'z'],
    ['<math><mi>x</mi></math><embed src=x><iframe src=x></iframe>w', [], [], 'w'],
    ['<div class="note"><span id="s">kept</span></div>', [], [], 'kept'],
    ['<h2 id="h">Added</h2><ul><li><em>a</em></li><li><code>b</code></li></ul>', ['h2', 'ul', 'li', 'em', 'li', 'code'], [], 'Addedab'],
    ['<blockquote><pre>c</pre></blockquote><hr><p>d<br>e</p><ol><li><strong>f</strong></li></ol>', ['blockquote', 'pre', 'hr', 'p', 'br', 'ol', 'li', 'strong'], [], 'cdef'],
    ['<a href="https://jorvabel.app/changelog/tag/v1" target="_blank" onclick="x">v1</a>', ['a'], ['https://jorvabel.app/changelog/tag/v1'], 'v1'],
    ['<a href="http://jorvabel.app/">plain http</a>', ['a'], [], 'plain http'],
    ['<a href=" data:text/html,x">data</a>', ['a'], [], 'data']
  ])('%s', (html, tags, titles, text) => {
    expect(summary(clean(html))).toEqual({ tags, titles, text });
  });

  it('keeps nothing but kind, tag, title and children on an element', () => {
    const [node] = clean('<p class="x" style="color:red" data-x="1" onclick="y">p</p>');
    expect(node).toEqual({ kind: 'element', tag: 'p', title: null, children: [{ kind: 'text', text: 'p' }] });
  });
});

describe('the release page address', () => {
  it('is the shell\u2019s kReleaseNotesPage, and the feed lies on the same site', () => {
    const config = readFileSync(fileURLToPath(new URL('../../../../../src/runtime/identity.h', import.meta.url)), 'utf8');
    const shell = /kReleaseNotesPage\s*=\s*"([^"]+)"/.exec(config)?.[1];
    expect(shell).toBe(RELEASE_PAGE);
    expect(RELEASE_FEED_PATH).toBe('/changelog.json');
  });
});

describe('loadReleasePage', () => {
  function reader() {
    const clock = new ManualClock();
    const network = new HeldFetch();
    const logged: unknown[] = [];
    const feed = createReleaseFeedReader({
      fetch: network.fetch,
      clock,
      feedUrl: () => 'https://jorvabel.app/changelog.json',
      log: async (error) => {
        logged.push(error);
      }
    });
    return { clock, network, logged, feed };
  }

  it('asks past the browser cache', async () => {
    const { network, feed } = reader();
    const page = feed.loadReleasePage(1);
    network.last.answer(200, feedOf(3));
    await page;
    expect(network.requests.map((request) => [request.url, request.init?.cache])).toEqual([
      ['https://jorvabel.app/changelog.json', 'no-store']
    ]);
  });

  it.each([
    [25, [[10, true], [10, true], [5, false], [0, false]]],
    [20, [[10, true], [10, false], [0, false]]],
    [10, [[10, false], [0, false]]],
    [0, [[0, false]]]
  ])('%i releases give pages of %j (count, hasMore), from one fetch', async (count, expected) => {
    const { network, feed } = reader();
    const pages = expected.map((_, index) => feed.loadReleasePage(index + 1));
    network.last.answer(200, feedOf(count));
    const loaded = await Promise.all(pages);
    expect(loaded.map((page) => [page.releases.length, page.hasMore])).toEqual(expected);
    expect(loaded.flatMap((page) => page.releases).map((entry) => entry.version)).toEqual(
      feedOf(count).releases.map((entry) => entry.version)
    );
    expect(network.requests).toHaveLength(1);
  });

  it('two loads of page 2 share one fetch and one promise; force fetches again', async () => {
    const { network, feed } = reader();
    const first = feed.loadReleasePage(2);
    expect(feed.loadReleasePage(2)).toBe(first);
    network.last.answer(200, feedOf(25));
    await first;
    expect(feed.loadReleasePage(2)).toBe(first);
    const forced = feed.loadReleasePage(2, true);
    expect(forced).not.toBe(first);
    network.last.answer(200, feedOf(12));
    expect((await forced).releases).toHaveLength(2);
    expect(network.requests).toHaveLength(2);
  });

  it.each([
    ['a server error', (request: { answer: (s: number, b: unknown) => void }) => request.answer(500, 'oops'), 'Releases feed request failed (500)'],
    ['an invalid feed', (request: { answer: (s: number, b: unknown) => void }) => request.answer(200, { schemaVersion: 2 }), 'Invalid releases feed'],
    ['a network failure', (request: { fail: (e: unknown) => void }) => request.fail(new TypeError('Load failed')), 'Load failed']
  ])('%s is logged once, then clears the caches', async (_name, fail, message) => {
    const { network, feed, logged } = reader();
    const loads = [feed.loadReleasePage(1), feed.loadReleasePage(1)];
    fail(network.last);
    for (const load of loads) await expect(load).rejects.toThrow(message);
    expect(logged).toHaveLength(1);
    const again = feed.loadReleasePage(1);
    network.last.answer(200, feedOf(1));
    expect((await again).releases).toHaveLength(1);
    expect(network.requests).toHaveLength(2);
  });

  it('gives up after 30 s', async () => {
    const { clock, network, feed, logged } = reader();
    const load = feed.loadReleasePage(1).catch((error: unknown) => error);
    await clock.advance(29_999);
    expect(network.last.init?.signal?.aborted).toBe(false);
    await clock.advance(1);
    expect(String(await load)).toContain('timed out');
    expect(logged).toHaveLength(1);
  });
});
