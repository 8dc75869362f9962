/**
 * A small in-page history back end for the browser tests: it answers the history, clip and asset
 * commands from a clip list given as JSON in the mock options, the way the program does (pages,
 * filters, facets, deletes, favourites, copies moving a clip to the top). A test changes the
 * list through window.__JORVABEL_HISTORY__, and any answer given in the options wins over it.
 */
import type { MockBridge } from '../support/bridge/mock';
import type { ClipDetail, HistoryQuery, PreviewResource } from '../../src/lib/ipc/types';

export interface HistoryFixture {
  clips: ClipDetail[];
  /** Data URLs by clip id. */
  thumbnails?: Record<string, string>;
  images?: Record<string, string>;
  /** File previews by clip id and file index; "denied" answers access_denied. */
  files?: Record<string, (string | 'denied' | null)[]>;
  /** Source icons by source application id. */
  icons?: Record<string, string>;
  /** Answer of "copy_clip" (whether the clip moved to the top). */
  copyMoves?: boolean;
}

const NOT_FOUND = { code: 'NOT_FOUND' };

function resource(dataUrl: string | null, extra: Partial<PreviewResource> = {}): PreviewResource {
  return { data_url: dataUrl, byte_size: dataUrl ? Math.round(dataUrl.length * 0.75) : null, access_denied: false, is_directory: false, ...extra };
}

export function installHistoryBackend(bridge: MockBridge, fixture: HistoryFixture, given: Record<string, unknown>): HistoryFixture {
  const state: HistoryFixture = { ...fixture, clips: [...fixture.clips] };
  const find = (id: unknown) => state.clips.find((clip) => clip.id === id);

  const matching = (request: HistoryQuery, withType: boolean) =>
    state.clips.filter(
      (clip) =>
        (!request.favorites_only || clip.is_favorite) &&
        (!withType || !request.content_type || clip.content_type === request.content_type) &&
        (!request.source_id || clip.source_app?.id === request.source_id) &&
        (!request.query || clip.preview.toLowerCase().includes(request.query.toLowerCase()))
    );

  const summary = (clip: ClipDetail) => {
    const { plain_text: _plain, flavors: _flavors, ...rest } = clip;
    return rest;
  };

  const answers: Record<string, (args: Record<string, unknown>) => unknown> = {
    query_history: (args) => {
      const request = args.request as HistoryQuery;
      const rows = matching(request, true);
      const size = request.page_size;
      const start = (request.page - 1) * size;
      return {
        items: rows.slice(start, start + size).map(summary),
        page: request.page,
        page_size: size,
        total: rows.length,
        total_pages: Math.ceil(rows.length / size)
      };
    },
    get_history_facets: (args) => {
      const request = args.request as HistoryQuery;
      const rows = matching(request, false);
      const counts: Record<string, number> = {};
      for (const clip of rows) counts[clip.content_type] = (counts[clip.content_type] ?? 0) + 1;
      const sourceQuery = String(args.sourceQuery ?? '').toLowerCase();
      const sources = new Map<string, { id: string; name: string; available: boolean }>();
      for (const clip of state.clips) {
        const app = clip.source_app;
        if (app && app.name.toLowerCase().includes(sourceQuery)) sources.set(app.id, { ...app, available: true });
      }
      return { type_total: rows.length, type_counts: counts, sources: [...sources.values()].slice(0, 20) };
    },
    get_clip: (args) => {
      const clip = find(args.id);
      if (!clip) throw NOT_FOUND;
      return clip;
    },
    get_clip_page: (args) => {
      const index = state.clips.findIndex((clip) => clip.id === args.id);
      if (index < 0) throw NOT_FOUND;
      return Math.floor(index / Number(args.pageSize)) + 1;
    },
    delete_clip: (args) => {
      if (!find(args.id)) throw NOT_FOUND;
      state.clips = state.clips.filter((clip) => clip.id !== args.id);
      return null;
    },
    set_clip_favorite: (args) => {
      const clip = find(args.id);
      if (!clip) throw NOT_FOUND;
      state.clips = state.clips.map((c) => (c.id === args.id ? { ...c, is_favorite: Boolean(args.favorite) } : c));
      return null;
    },
    copy_clip: (args) => {
      const clip = find(args.id);
      if (!clip) throw NOT_FOUND;
      const moves = state.copyMoves ?? true;
      if (moves) state.clips = [clip, ...state.clips.filter((c) => c.id !== args.id)];
      return moves;
    },
    get_clip_thumbnail: (args) => resource(state.thumbnails?.[String(args.id)] ?? null),
    get_clip_asset: (args) => {
      const url = state.images?.[String(args.id)];
      if (!url) throw NOT_FOUND;
      return resource(url);
    },
    get_clip_file_asset: (args) => {
      const index = Number(args.index);
      const entry = state.files?.[String(args.id)]?.[index];
      if (entry === 'denied') return resource(null, { access_denied: true });
      const size = find(args.id)?.metadata.file_sizes?.[index];
      return resource(entry ?? null, size === undefined ? {} : { byte_size: size });
    },
    get_source_app_icon: (args) => {
      const source = find(args.id)?.source_app;
      const url = source ? state.icons?.[source.id] : undefined;
      if (!url) throw NOT_FOUND;
      return resource(url);
    },
    perform_pager_haptic: () => null
  };

  for (const [command, answer] of Object.entries(answers)) {
    if (Object.hasOwn(given, command)) continue;
    bridge.setAnswer(command, (args) => {
      try {
        return { ok: answer(args) };
      } catch (error) {
        return { error };
      }
    });
  }
  return state;
}
