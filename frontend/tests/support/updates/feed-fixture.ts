/** Release feeds and a hand-driven fetch for the tests of the feed reader and the history. */
import { RELEASE_PAGE } from '$lib/updates/addresses';

export function release(index: number, extra: Record<string, unknown> = {}) {
  const version = `0.${30 - index}.0`;
  return {
    version,
    publishedAt: new Date(Date.UTC(2026, 11, 1) - index * 86_400_000).toISOString(),
    notes: `Notes of ${version}`,
    url: `${RELEASE_PAGE}/tag/v${version}`,
    ...extra
  };
}

export function feedOf(count: number) {
  return { schemaVersion: 1, releases: Array.from({ length: count }, (_, index) => release(index)) };
}

interface PendingFetch {
  url: string;
  init: RequestInit | undefined;
  answer: (status: number, body: unknown) => void;
  fail: (error: unknown) => void;
}

/** A fetch whose requests wait until the test answers them. */
export class HeldFetch {
  readonly requests: PendingFetch[] = [];

  readonly fetch = ((url: string, init?: RequestInit) =>
    new Promise<Response>((resolve, reject) => {
      const abort = () => reject(init?.signal?.reason);
      init?.signal?.addEventListener('abort', abort);
      this.requests.push({
        url,
        init,
        answer: (status, body) => resolve(new Response(JSON.stringify(body), { status })),
        fail: reject
      });
    })) as typeof fetch;

  get last(): PendingFetch {
    return this.requests[this.requests.length - 1];
  }
}
