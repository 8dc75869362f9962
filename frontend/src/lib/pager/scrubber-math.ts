/**
 * The page scrubber's geometry as pure functions: where a drag lands, which edge zone the
 * pointer is in, which wheel movements count, and how the tick marks are laid out.
 */

/** Pointer or wheel travel that turns one page. */
export const PAGE_TRAVEL_PX = 48;
/** Ticks are drawn for the shown page and this many pages on either side. */
export const TICK_REACH = 3;
export const TICK_SPACING_PX = 18;
/** The edge zones begin this far beyond either end of the strip. */
export const EDGE_ZONE_PX = 24;
export const AUTO_TURN_DELAY_MS = 500;
export const AUTO_TURN_REPEAT_MS = 220;
export const HAPTIC_MIN_GAP_MS = 40;
export const WHEEL_RESET_MS = 120;
export const KEY_MOTION_MS = 180;
export const TICKS_VISIBLE_MS = 700;
/** A wheel event counts only when its horizontal movement exceeds this many times its vertical one. */
export const WHEEL_DOMINANCE = 1.25;
/** At the first and last page a drag only stretches: this share of the travel, at most RUBBER_BAND_MAX_PX. */
export const RUBBER_BAND_SHARE = 0.25;
export const RUBBER_BAND_MAX_PX = 18;

const clamp = (value: number, low: number, high: number) => Math.min(high, Math.max(low, value));

/**
 * Page and offset of a drag that started on startPage and has moved dx px (to the left is
 * negative and goes forward). The offset is what the ticks trail the pointer by; at the first
 * and last page it is the rubber band.
 */
export function dragPosition(startPage: number, totalPages: number, dx: number): { page: number; offset: number } {
  const last = Math.max(1, totalPages);
  const page = clamp(startPage + Math.trunc(-dx / PAGE_TRAVEL_PX), 1, last);
  const residual = dx + (page - startPage) * PAGE_TRAVEL_PX;
  const atEnd = page === 1 || page === last;
  const offset = atEnd ? clamp(RUBBER_BAND_SHARE * residual, -RUBBER_BAND_MAX_PX, RUBBER_BAND_MAX_PX) : residual;
  // Normalise -0 so callers comparing offsets see 0.
  return { page, offset: offset === 0 ? 0 : offset };
}

/**
 * Auto-turn direction for a pointer at x over a strip spanning left..right: +1 (forward) beyond
 * the left edge zone, −1 beyond the right one, 0 in between.
 */
export function edgeDirection(x: number, left: number, right: number): -1 | 0 | 1 {
  if (x < left - EDGE_ZONE_PX) return 1;
  if (x > right + EDGE_ZONE_PX) return -1;
  return 0;
}

/** Whether a wheel event is mostly horizontal, so the scrubber takes it. */
export function isHorizontalWheel(dx: number, dy: number): boolean {
  return Math.abs(dx) > WHEEL_DOMINANCE * Math.abs(dy);
}

export interface Tick {
  page: number;
  /** Distance from the strip's centre in pages (fractional while dragging). */
  distance: number;
  height: number;
  opacity: number;
  /** Offset from the strip's centre in px. */
  x: number;
}

/** The ticks around shown, moved by shift pages (the drag or key offset). */
export function layoutTicks(shown: number, totalPages: number, shift: number): Tick[] {
  const ticks: Tick[] = [];
  for (let page = Math.max(1, shown - TICK_REACH); page <= Math.min(totalPages, shown + TICK_REACH); page += 1) {
    const distance = page - shown + shift;
    ticks.push({
      page,
      distance,
      height: Math.max(5, 16 - 3.5 * Math.abs(distance)),
      opacity: Math.max(0.2, 1 - 0.2 * Math.abs(distance)),
      x: distance * TICK_SPACING_PX
    });
  }
  return ticks;
}
