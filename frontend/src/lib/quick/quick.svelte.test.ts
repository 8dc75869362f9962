import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { installMockBridge, removeBridge, type MockBridge } from '$testing/bridge/mock';
import { pagedHistory, sampleClip, sampleClips } from '$testing/bridge/mock-history';
import { setResolvedLanguage } from '$lib/i18n';
import type { ClipSummary } from '$lib/ipc';
import { settle } from '$lib/time/manual-clock';
import { quickKeyAction } from './keys';
import { QuickPanelModel, type QuickScrubber } from './panel.svelte';
import { quickRowsPerPage, quickRowSummary, slotDigit } from './rows';

describe('rows per page', () => {
  it.each([
    [604, 10],
    [588, 10],
    [587, 9],
    [268, 2],
    [267, 1],
    [100, 1],
    [2000, 10]
  ])('inner height %i gives %i rows', (height, rows) => {
    expect(quickRowsPerPage(height)).toBe(rows);
  });

  it('numbers the slots 1 to 9, then 0', () => {
    expect(Array.from({ length: 10 }, (_, slot) => slotDigit(slot)).join('')).toBe('1234567890');
  });
});

describe('row summary', () => {
  const texts = { file: 'File', moreFiles: (name: string, others: number) => `${name}, +${others} more` };
  it.each([
    ['text', '  two\n\tlines   here ', undefined, 'two lines here'],
    ['color', '#ff8800', undefined, '#ff8800'],
    ['link', 'https://example.com/a b', undefined, 'example.com/a b'],
    ['link', 'HTTP://example.com', undefined, 'example.com'],
    ['link', 'ftp://example.com', undefined, 'ftp://example.com'],
    ['file', '/x/ignored.txt', ['/tmp/report.pdf'], 'report.pdf'],
    ['file', '/x/from-preview.txt', [], 'from-preview.txt'],
    ['file', '', undefined, 'File'],
    ['file', '', ['/a/one.png', '/a/two.png', '/a/three.png'], 'one.png, +2 more']
  ] as [ClipSummary['content_type'], string, string[] | undefined, string][])('%s %j reads %j', (type, preview, files, expected) => {
    expect(quickRowSummary({ content_type: type, preview, metadata: files ? { files } : {} }, texts)).toBe(expected);
  });
});

describe('key map', () => {
  // key, selected index, rows, page, total pages: action (null = left alone)
  it.each([
    ['ArrowRight', 0, 3, 1, 2, { kind: 'turn', direction: 1 }],
    ['PageDown', 0, 3, 2, 2, null],
    ['ArrowLeft', 0, 3, 2, 2, { kind: 'turn', direction: -1 }],
    ['PageUp', 0, 3, 1, 2, null],
    ['Escape', -1, 0, 1, 1, { kind: 'hide' }],
    ['Enter', -1, 0, 1, 1, null],
    ['1', -1, 0, 1, 1, null],
    ['ArrowDown', 2, 3, 1, 2, { kind: 'turn', direction: 1 }],
    ['ArrowDown', 2, 3, 2, 2, { kind: 'select', index: 2 }],
    ['ArrowDown', -1, 3, 1, 1, { kind: 'select', index: 0 }],
    ['ArrowUp', 0, 3, 2, 2, { kind: 'turn', direction: -1 }],
    ['ArrowUp', 0, 3, 1, 2, { kind: 'select', index: 0 }],
    ['ArrowUp', 2, 3, 1, 2, { kind: 'select', index: 1 }],
    ['Home', 2, 3, 1, 1, { kind: 'select', index: 0 }],
    ['End', 0, 3, 1, 1, { kind: 'select', index: 2 }],
    [' ', -1, 3, 1, 1, { kind: 'preview', index: 0 }],
    ['Enter', 1, 3, 1, 1, { kind: 'paste', index: 1 }],
    ['Escape', 1, 3, 1, 1, { kind: 'hide' }],
    ['3', 0, 3, 1, 1, { kind: 'paste', index: 2 }],
    ['4', 0, 3, 1, 1, null],
    ['0', 0, 3, 1, 1, null],
    ['0', 0, 10, 1, 1, { kind: 'paste', index: 9 }],
    ['a', 0, 3, 1, 1, null]
  ] as const)('%j with row %i of %i on page %i/%i', (key, index, count, page, totalPages, expected) => {
    expect(quickKeyAction(key, { index, count, page, totalPages })).toEqual(expected);
  });
});

describe('QuickPanelModel', () => {
  let bridge: MockBridge;
  let clips: ClipSummary[];

  beforeEach(() => {
    setResolvedLanguage('en');
    clips = sampleClips(7);
    bridge = installMockBridge({
      windowLabel: 'quick',
      answers: {
        query_history: pagedHistory(() => clips),
        set_quick_selection: { ok: null },
        get_clip_thumbnail: (args) => ({ ok: { data_url: `data:${args.id}`, byte_size: 1, access_denied: false, is_directory: false } }),
        paste_clip: { ok: 'pasted' }
      }
    });
  });

  afterEach(() => removeBridge());

  function panel(rows = 3) {
    let selected: string | null = null;
    const scrubberCalls: string[] = [];
    let model!: QuickPanelModel;
    // A scrubber that reports every turn at once, as the real one does within its range.
    const scrubber: QuickScrubber = {
      turnPage: (delta) => {
        scrubberCalls.push(`turn ${delta}`);
        const target = model.pageNumber + delta;
        if (target >= 1 && target <= model.totalPages) model.onScrubberPage(target);
      },
      reset: () => scrubberCalls.push('reset')
    };
    model = new QuickPanelModel(rows, { get: () => selected, set: (id) => (selected = id) }, () => scrubber);
    return { model, scrubberCalls, selected: () => selected };
  }

  const selections = () => bridge.callsTo('set_quick_selection').map((call) => call.args.id);

  it('only the newest load applies, with its thumbnails; an older thumbnail is dropped', async () => {
    clips = [sampleClip('i1', { content_type: 'image' }), ...sampleClips(5)];
    const { model, scrubberCalls } = panel();
    bridge.hold('query_history');
    const older = model.load(1);
    const newer = model.load(2, 'last');
    const [held1, held2] = bridge.held('query_history');
    await held2.release();
    await newer;
    await held1.release();
    await older;
    await settle();
    expect([model.page.page, model.loading, model.selectedId, model.thumbnails]).toEqual([2, false, 'c5', {}]);
    expect(scrubberCalls).toEqual(['reset']);
    expect(selections()).toEqual([null, 'c5']);
    expect(bridge.callsTo('query_history')[0].args.request).toEqual({
      query: '',
      page: 1,
      page_size: 3,
      favorites_only: false,
      content_type: null,
      source_id: null,
      since: null
    });
  });

  it('a failed load keeps the rows and says why; the next good load clears the message', async () => {
    const { model } = panel();
    await model.load(1);
    bridge.rejectWith('query_history', { code: 'STORAGE_ERROR' });
    await model.load(2);
    expect([model.page.items.length, model.page.page, model.message, model.loading]).toEqual([3, 1, 'A storage operation failed.', false]);
    bridge.setAnswer('query_history', pagedHistory(() => clips));
    await model.load(1);
    expect(model.message).toBe('');
  });

  it.each([
    ['pasted', false, ''],
    ['copied_permission_required', true, 'Copied; allow Accessibility permission to paste automatically'],
    ['copied_target_lost', false, 'Copied; the original window closed, so paste manually']
  ])('paste outcome %s: permission %s, message %j', async (outcome, permission, message) => {
    const { model } = panel();
    await model.load(1);
    bridge.resolveWith('paste_clip', outcome);
    expect(model.handleKey('2')).toBe(true);
    await settle();
    expect([model.permission, model.message, model.selectedId]).toEqual([permission, message, 'c2']);
    expect(bridge.callsTo('paste_clip').map((call) => call.args)).toEqual([{ id: 'c2', plainText: false }]);
  });

  it('ArrowUp on the first row of page 2 loads page 1 with its last row selected', async () => {
    const { model } = panel();
    await model.load(2);
    expect(model.handleKey('ArrowUp')).toBe(true);
    await settle();
    expect([model.page.page, model.selectedId]).toEqual([1, 'c3']);
    // Turns are ignored while a page loads.
    bridge.hold('query_history');
    void model.load(1);
    model.handleKey('ArrowDown');
    model.handleKey('ArrowDown');
    model.handleKey('ArrowDown');
    model.handleKey('ArrowDown');
    expect(bridge.callsTo('query_history')).toHaveLength(3);
  });

  it('a refused turn leaves no edge behind for a later drag', async () => {
    const { model } = panel();
    await model.load(1);
    model.turn(-1);
    model.onScrubberPage(2);
    await settle();
    expect(model.selectedId).toBe('c4');
  });
});
