/**
 * The page scrubber's behaviour without a DOM: drag, edge auto-turn, wheel and requested turns,
 * the throttled haptic tick and the key motion of the ticks. The component feeds it pointer and
 * wheel events; the parent learns every page passed through onpage and hands the loaded page back.
 */
import type { Clock } from '$lib/time/clock';
import {
  AUTO_TURN_DELAY_MS,
  AUTO_TURN_REPEAT_MS,
  dragPosition,
  edgeDirection,
  HAPTIC_MIN_GAP_MS,
  isHorizontalWheel,
  KEY_MOTION_MS,
  layoutTicks,
  PAGE_TRAVEL_PX,
  TICKS_VISIBLE_MS,
  WHEEL_RESET_MS,
  type Tick
} from './scrubber-math';

/** What the scrubber reads from its parent (live values) and how it reports. */
export interface ScrubberInputs {
  page(): number;
  totalPages(): number;
  disabled(): boolean;
  reducedMotion(): boolean;
  onpage(page: number): void;
  /** One haptic tick (not awaited; failures are the caller's to ignore). */
  haptic(): void;
  clock: Clock;
}

export class ScrubberModel {
  dragging = $state(false);
  dragPage = $state(1);
  dragOffset = $state(0);
  /** A page asked for by turnPage that the parent has not reported yet. */
  pending = $state<number | null>(null);
  keyOffset = $state(0);
  keyVisible = $state(false);
  autoDirection = $state<-1 | 0 | 1>(0);

  readonly #in: ScrubberInputs;
  #pointerId: number | null = null;
  #startX = 0;
  #startPage = 1;
  #autoTimer: unknown = null;
  #wheel = 0;
  #wheelTimer: unknown = null;
  #lastHaptic = Number.NEGATIVE_INFINITY;
  #visibleTimer: unknown = null;
  #offsetTimer: unknown = null;
  #offsetFrame: unknown = null;

  constructor(inputs: ScrubberInputs) {
    this.#in = inputs;
  }

  /** The page the strip shows: the drag page, else the pending page, else the parent's page. */
  get shownPage(): number {
    if (this.dragging) return this.dragPage;
    return this.pending ?? this.#in.page();
  }

  /** What the parent shows in its page count while the scrubber is ahead of it, else null. */
  get displayPage(): number | null {
    return this.dragging ? this.dragPage : this.pending;
  }

  get ticks(): Tick[] {
    const shift = this.dragging && this.autoDirection === 0 ? this.dragOffset / PAGE_TRAVEL_PX : this.keyOffset;
    return layoutTicks(this.shownPage, this.#in.totalPages(), shift);
  }

  /** The parent reported a page: a pending page it has reached is done. */
  syncPage(): void {
    if (this.pending !== null && this.pending === this.#in.page()) this.pending = null;
  }

  /** Turns by delta pages from the shown page, when that page exists; no haptic tick. */
  turnPage(delta: number): void {
    if (this.#in.disabled()) return;
    const target = this.shownPage + delta;
    if (target < 1 || target > this.#in.totalPages()) return;
    this.pending = target;
    this.syncPage();
    this.#in.onpage(target);
    this.#keyMotion(delta);
  }

  /** Forgets a pending page (the parent's load ended elsewhere: superseded, clamped or failed). */
  reset(): void {
    this.pending = null;
  }

  /** A pointer press; true when consumed (primary button, enabled). */
  pointerDown(pointerId: number, x: number, button: number): boolean {
    if (button !== 0 || this.#in.disabled()) return false;
    const shown = this.shownPage;
    this.dragging = true;
    this.#pointerId = pointerId;
    this.#startX = x;
    this.#startPage = shown;
    this.dragPage = shown;
    this.dragOffset = 0;
    return true;
  }

  /** A move of the dragging pointer over a strip spanning left..right; true when consumed. */
  pointerMove(pointerId: number, x: number, left: number, right: number): boolean {
    if (!this.dragging || pointerId !== this.#pointerId) return false;
    const direction = edgeDirection(x, left, right);
    if (direction !== 0) {
      this.#startAutoTurn(direction);
      return true;
    }
    if (this.autoDirection !== 0) {
      // Back from the edge: the drag starts afresh where the pointer is.
      this.#stopAutoTurn();
      this.#startX = x;
      this.#startPage = this.dragPage;
      this.dragOffset = 0;
      return true;
    }
    const { page, offset } = dragPosition(this.#startPage, this.#in.totalPages(), x - this.#startX);
    this.dragOffset = offset;
    if (page !== this.dragPage && this.#in.totalPages() >= 1) {
      this.dragPage = page;
      this.#in.onpage(page);
      this.#hapticTick();
    }
    return true;
  }

  /** Release, cancellation or lost capture of the dragging pointer (any pointer when null). */
  pointerEnd(pointerId: number | null = null): void {
    if (!this.dragging || (pointerId !== null && pointerId !== this.#pointerId)) return;
    this.#stopAutoTurn();
    this.dragging = false;
    this.dragOffset = 0;
    this.#pointerId = null;
  }

  /** A wheel event; true when consumed (mostly horizontal, enabled). */
  wheel(dx: number, dy: number): boolean {
    if (this.#in.disabled() || !isHorizontalWheel(dx, dy)) return false;
    this.#clear('wheel');
    this.#wheel += dx;
    while (Math.abs(this.#wheel) >= PAGE_TRAVEL_PX) {
      const direction = Math.sign(this.#wheel);
      const before = this.shownPage;
      this.turnPage(direction);
      if (this.shownPage === before) {
        this.#wheel = 0;
        break;
      }
      this.#hapticTick();
      this.#wheel -= direction * PAGE_TRAVEL_PX;
    }
    this.#wheelTimer = this.#in.clock.setTimeout(() => {
      this.#wheelTimer = null;
      this.#wheel = 0;
    }, WHEEL_RESET_MS);
    return true;
  }

  /** Stops auto-turn and every timer (the component unmounts). */
  dispose(): void {
    this.#stopAutoTurn();
    this.#clear('wheel');
    this.#clear('motion');
  }

  #hapticTick(): void {
    const now = this.#in.clock.now();
    if (now - this.#lastHaptic < HAPTIC_MIN_GAP_MS) return;
    this.#lastHaptic = now;
    this.#in.haptic();
  }

  #startAutoTurn(direction: -1 | 1): void {
    if (this.autoDirection === direction) return;
    this.#stopAutoTurn();
    this.autoDirection = direction;
    const step = () => {
      const next = this.dragPage + direction;
      if (next < 1 || next > this.#in.totalPages()) {
        this.#stopAutoTurn();
        return;
      }
      this.dragPage = next;
      this.#in.onpage(next);
      this.#hapticTick();
      this.#keyMotion(direction);
      this.#autoTimer = this.#in.clock.setTimeout(step, AUTO_TURN_REPEAT_MS);
    };
    this.#autoTimer = this.#in.clock.setTimeout(step, AUTO_TURN_DELAY_MS);
  }

  #stopAutoTurn(): void {
    if (this.#autoTimer !== null) this.#in.clock.clearTimeout(this.#autoTimer);
    this.#autoTimer = null;
    this.autoDirection = 0;
  }

  /** Shows the ticks for a while and, with motion allowed, slides them by delta and back. */
  #keyMotion(delta: number): void {
    this.#clear('motion');
    const clock = this.#in.clock;
    this.keyVisible = true;
    this.#visibleTimer = clock.setTimeout(() => {
      this.#visibleTimer = null;
      this.keyVisible = false;
    }, TICKS_VISIBLE_MS);
    if (this.#in.reducedMotion()) return;
    this.keyOffset = 0;
    this.#offsetFrame = clock.requestFrame(() => {
      this.#offsetFrame = null;
      this.keyOffset = delta;
    });
    this.#offsetTimer = clock.setTimeout(() => {
      this.#offsetTimer = null;
      this.keyOffset = 0;
    }, KEY_MOTION_MS);
  }

  #clear(which: 'wheel' | 'motion'): void {
    const clock = this.#in.clock;
    if (which === 'wheel') {
      if (this.#wheelTimer !== null) clock.clearTimeout(this.#wheelTimer);
      this.#wheelTimer = null;
      return;
    }
    if (this.#visibleTimer !== null) clock.clearTimeout(this.#visibleTimer);
    if (this.#offsetTimer !== null) clock.clearTimeout(this.#offsetTimer);
    if (this.#offsetFrame !== null) clock.cancelFrame(this.#offsetFrame);
    this.#visibleTimer = this.#offsetTimer = this.#offsetFrame = null;
  }
}
