/**
 * The product website's update addresses as the page uses them. The release page must equal the
 * kReleaseNotesPage of runtime::identity (src/runtime/identity.h); a unit test compares the two.
 */
import { testFeedOrigin } from '$lib/ipc';

export const PRODUCT_ORIGIN = 'https://jorvabel.app';
/** The page that lists every release; the feed's entry urls lie under its "/tag/" path. */
export const RELEASE_PAGE = `${PRODUCT_ORIGIN}/changelog`;
export const RELEASE_FEED_PATH = '/changelog.json';

/** The feed's address: on the product website, or on the origin a test build names. */
export function releaseFeedUrl(): string {
  return `${testFeedOrigin() ?? PRODUCT_ORIGIN}${RELEASE_FEED_PATH}`;
}
