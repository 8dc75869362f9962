/** The page's one feed reader: its caches live as long as the page and serve every history. */
import { systemClock } from '$lib/time/clock';
import { releaseFeedUrl } from '../addresses';
import { pageUpdateLogic } from '../page';
import { createReleaseFeedReader, type ReleaseFeedReader } from './feed';

let reader: ReleaseFeedReader | null = null;

export function pageReleaseFeed(): ReleaseFeedReader {
  reader ??= createReleaseFeedReader({
    fetch: (input, init) => fetch(input, init),
    clock: systemClock,
    feedUrl: releaseFeedUrl,
    log: (error) => pageUpdateLogic().logUpdateFailure('release notes', error)
  });
  return reader;
}
