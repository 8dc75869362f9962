import { describe, expect, it } from 'vitest';
import { installMockBridge, removeBridge, type MockBridge } from '$testing/bridge/mock';
import { pagedHistory, sampleClips } from '$testing/bridge/mock-history';
import { HistoryStore } from '$lib/history/store.svelte';
import { ManualClock } from '$lib/time/manual-clock';
import { dragPosition, edgeDirection, isHorizontalWheel, layoutTicks } from './scrubber-math';
import { ScrubberModel } from './scrubber.svelte';

/** A scrubber whose parent loads every page at once unless told to lag. */
function harness(page: number, totalPages: number, options: { disabled?: boolean } = {}) {
  const clock = new ManualClock();
  const state = { page, totalPages, disabled: options.disabled ?? false };
  const pages: number[] = [];
  const haptics: number[] = [];
  const model = new ScrubberModel({
    page: () => state.page,
    totalPages: () => state.totalPages,
    disabled: () => state.disabled,
    reducedMotion: () => false,
    onpage: (next) => pages.push(next),
    haptic: () => haptics.push(clock.now()),
    clock
  });
  return { clock, state, pages, haptics, model };
}

// A strip spanning x = 100 … 170.
const LEFT = 100;
const RIGHT = 170;

describe('drag geometry', () => {
  it.each([
    // page, total pages, dx: page shown, offset
    [2, 5, -100, 4, -4],
    [2, 5, -30, 2, -30],
    [1, 5, 40, 1, 10],
    [1, 5, 100, 1, 18],
    [5, 5, -100, 5, -18],
    [4, 5, -200, 5, -18],
    [3, 5, 47, 3, 47],
    [3, 5, 48, 2, 0]
  ])('page %i of %i dragged %i px shows page %i at offset %i', (page, total, dx, shown, offset) => {
    expect(dragPosition(page, total, dx)).toEqual({ page: shown, offset });
  });

  it('through the model: every page passed is reported, with the haptic tick throttled to 40 ms', async () => {
    const { model, pages, haptics, clock } = harness(2, 5);
    // A wide strip, so the pointer stays out of the edge zones.
    expect(model.pointerDown(1, 250, 0)).toBe(true);
    model.pointerMove(1, 200, 0, 300);
    await clock.advance(10);
    model.pointerMove(1, 150, 0, 300);
    expect([model.dragPage, model.dragOffset, model.displayPage]).toEqual([4, -4, 4]);
    await clock.advance(40);
    model.pointerMove(1, 250, 0, 300);
    expect(pages).toEqual([3, 4, 2]);
    expect(haptics).toEqual([0, 50]);
    model.pointerEnd(1);
    expect([model.dragging, model.dragOffset, model.displayPage]).toEqual([false, 0, null]);
  });

  it('ignores a secondary button, another pointer and everything while disabled', () => {
    const { model, pages } = harness(2, 5);
    expect(model.pointerDown(1, 150, 2)).toBe(false);
    model.pointerDown(1, 150, 0);
    expect(model.pointerMove(7, 0, LEFT, RIGHT)).toBe(false);
    model.pointerEnd(7);
    expect(model.dragging).toBe(true);
    const disabled = harness(2, 5, { disabled: true });
    expect(disabled.model.pointerDown(1, 150, 0)).toBe(false);
    expect(disabled.model.wheel(100, 0)).toBe(false);
    disabled.model.turnPage(1);
    expect([pages, disabled.pages]).toEqual([[], []]);
  });
});

describe('auto-turn beyond the ends', () => {
  it('30 px beyond the left end: a page at 500 ms, another at 720 ms, and it stops at the last page', async () => {
    const { model, pages, clock } = harness(2, 5);
    model.pointerDown(1, 120, 0);
    model.pointerMove(1, LEFT - 30, LEFT, RIGHT);
    expect(model.autoDirection).toBe(1);
    await clock.advanceTo(499);
    expect(pages).toEqual([]);
    await clock.advanceTo(500);
    expect(pages).toEqual([3]);
    await clock.advanceTo(719);
    expect(pages).toEqual([3]);
    await clock.advanceTo(720);
    expect(pages).toEqual([3, 4]);
    await clock.advanceTo(5000);
    expect(pages).toEqual([3, 4, 5]);
    expect([model.autoDirection, clock.pendingTimers]).toEqual([0, 0]);
  });

  it('moving back inside stops at once and anchors the drag where the pointer is', async () => {
    const { model, pages, clock } = harness(2, 5);
    model.pointerDown(1, 120, 0);
    model.pointerMove(1, RIGHT + 30, LEFT, RIGHT);
    await clock.advanceTo(500);
    expect(pages).toEqual([1]);
    model.pointerMove(1, 160, LEFT, RIGHT);
    await clock.advanceTo(2000);
    expect([pages, model.autoDirection, model.dragOffset]).toEqual([[1], 0, 0]);
    model.pointerMove(1, 112, LEFT, RIGHT);
    expect(model.dragPage).toBe(2);
  });

  it('within 24 px of an end no auto-turn starts', () => {
    expect([edgeDirection(LEFT - 24, LEFT, RIGHT), edgeDirection(LEFT - 25, LEFT, RIGHT), edgeDirection(RIGHT + 25, LEFT, RIGHT)]).toEqual([0, 1, -1]);
  });
});

describe('wheel', () => {
  it('two 30 px steps within 120 ms turn one page; 150 ms apart they turn none', async () => {
    const quick = harness(2, 5);
    quick.model.wheel(30, 0);
    await quick.clock.advance(100);
    quick.model.wheel(30, 0);
    expect([quick.pages, quick.haptics]).toEqual([[3], [100]]);

    const slow = harness(2, 5);
    slow.model.wheel(30, 0);
    await slow.clock.advance(150);
    slow.model.wheel(30, 0);
    await slow.clock.advance(150);
    expect(slow.pages).toEqual([]);
  });

  it('leaves mostly vertical movement to the page, and empties the pile at an end', () => {
    const { model, pages } = harness(5, 5);
    expect([isHorizontalWheel(30, 24), isHorizontalWheel(30, 23)]).toEqual([false, true]);
    expect(model.wheel(10, 40)).toBe(false);
    expect(model.wheel(200, 0)).toBe(true);
    model.wheel(-47, 0);
    expect(pages).toEqual([]);
  });
});

describe('requested turns and the parent', () => {
  it('two quick turns from page 3 ask for 4 and then 5 before 4 is loaded', () => {
    const { model, pages, state } = harness(3, 5);
    model.turnPage(1);
    model.turnPage(1);
    expect([pages, model.displayPage]).toEqual([[4, 5], 5]);
    model.turnPage(1);
    expect(pages).toEqual([4, 5]);
    state.page = 5;
    model.syncPage();
    expect(model.displayPage).toBeNull();
  });

  it('a turn past the end that the parent clamps shows the loaded page once reset', async () => {
    // 25 clips: page 5 falls back to page 3; the pager must then read 3/3, and the next turn
    // back must go to page 2, not skip it.
    const bridge: MockBridge = installMockBridge({
      answers: { query_history: pagedHistory(() => sampleClips(25)), get_clip: { ok: { plain_text: '', flavors: [] } } }
    });
    try {
      const store = new HistoryStore();
      await store.refresh(1);
      const state = { page: 1 };
      const loads: Promise<boolean>[] = [];
      const model = new ScrubberModel({
        page: () => state.page,
        totalPages: () => 5,
        disabled: () => false,
        reducedMotion: () => true,
        onpage: (next) => loads.push(store.refresh(next)),
        haptic: () => undefined,
        clock: new ManualClock()
      });
      model.turnPage(4);
      await Promise.all(loads);
      state.page = store.page.page;
      model.syncPage();
      expect(model.displayPage).toBe(5);
      model.reset();
      expect([model.displayPage ?? store.page.page, store.page.total_pages]).toEqual([3, 3]);
      expect(bridge.callsTo('query_history').map((call) => (call.args.request as { page: number }).page)).toEqual([1, 5, 3]);
      model.turnPage(-1);
      expect(model.displayPage).toBe(2);
    } finally {
      removeBridge();
    }
  });
});

describe('ticks', () => {
  it('spans the shown page ± 3 within the pages, shrinking and fading with distance', () => {
    const ticks = layoutTicks(2, 10, 0);
    expect(ticks.map((tick) => tick.page)).toEqual([1, 2, 3, 4, 5]);
    expect(ticks[1]).toEqual({ page: 2, distance: 0, height: 16, opacity: 1, x: 0 });
    expect(ticks[4]).toMatchObject({ distance: 3, height: 5.5, x: 54 });
    expect(layoutTicks(1, 10, 4)[3]).toMatchObject({ height: 5, opacity: 0.2 });
    expect(layoutTicks(1, 0, 0)).toEqual([]);
  });
});
