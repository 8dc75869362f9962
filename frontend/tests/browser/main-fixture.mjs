// Clip histories for the main page's browser tests: a realistic mixed history for the
// screenshots and numbered histories for the paging cases. Pictures are small SVG data URLs.

const svg = (body, width, height) =>
  `data:image/svg+xml;base64,${Buffer.from(
    `<svg xmlns="http://www.w3.org/2000/svg" width="${width}" height="${height}" viewBox="0 0 ${width} ${height}">${body}</svg>`
  ).toString('base64')}`;

/** A landscape: sky, sun, hills and water. */
function landscape(width, height) {
  return svg(
    `<defs>
      <linearGradient id="sky" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#f6b38a"/><stop offset="0.55" stop-color="#f7d9a8"/><stop offset="1" stop-color="#9cc3d5"/></linearGradient>
      <linearGradient id="sea" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#5b8fa8"/><stop offset="1" stop-color="#24506a"/></linearGradient>
    </defs>
    <rect width="${width}" height="${height}" fill="url(#sky)"/>
    <circle cx="${width * 0.68}" cy="${height * 0.42}" r="${height * 0.11}" fill="#fff3d6" opacity="0.95"/>
    <path d="M0 ${height * 0.62} Q ${width * 0.2} ${height * 0.42} ${width * 0.42} ${height * 0.6} T ${width} ${height * 0.58} V ${height} H 0 Z" fill="#6f8f72"/>
    <path d="M0 ${height * 0.7} Q ${width * 0.35} ${height * 0.55} ${width * 0.7} ${height * 0.7} T ${width} ${height * 0.68} V ${height} H 0 Z" fill="#4c6b57"/>
    <rect y="${height * 0.78}" width="${width}" height="${height * 0.22}" fill="url(#sea)"/>`,
    width,
    height
  );
}

/** A document page preview for a file. */
function documentPage(title, accent) {
  const lines = Array.from({ length: 9 }, (_, i) => `<rect x="28" y="${86 + i * 16}" width="${i % 3 === 2 ? 120 : 184}" height="6" rx="3" fill="#c9ced3"/>`).join('');
  return svg(
    `<rect width="240" height="300" fill="#f4f5f6"/><rect x="14" y="14" width="212" height="272" rx="6" fill="#ffffff" stroke="#dfe3e6"/>
     <rect x="28" y="34" width="120" height="12" rx="4" fill="${accent}"/><text x="28" y="70" font-family="sans-serif" font-size="13" fill="#30363b">${title}</text>${lines}`,
    240,
    300
  );
}

/** A rounded application tile with one letter. */
function appIcon(letter, from, to) {
  return svg(
    `<defs><linearGradient id="g" x1="0" y1="0" x2="1" y2="1"><stop offset="0" stop-color="${from}"/><stop offset="1" stop-color="${to}"/></linearGradient></defs>
     <rect width="64" height="64" rx="14" fill="url(#g)"/><text x="32" y="43" text-anchor="middle" font-family="sans-serif" font-weight="700" font-size="30" fill="#ffffff">${letter}</text>`,
    64,
    64
  );
}

const SOURCES = {
  notes: { id: '/usr/share/applications/notes.desktop', name: 'Notes' },
  browser: { id: '/usr/share/applications/web-browser.desktop', name: 'Web Browser' },
  design: { id: '/usr/share/applications/palette.desktop', name: 'Palette' },
  shot: { id: '/usr/share/applications/screenshot.desktop', name: 'Screenshot' },
  files: { id: '/usr/share/applications/files.desktop', name: 'Files' },
  terminal: { id: '/usr/share/applications/terminal.desktop', name: 'Terminal' },
  mail: { id: '/usr/share/applications/mail.desktop', name: 'Mail' }
};

const ICONS = {
  [SOURCES.notes.id]: appIcon('N', '#f5c451', '#e09a2d'),
  [SOURCES.browser.id]: appIcon('W', '#4f8ef7', '#2a5fd0'),
  [SOURCES.design.id]: appIcon('P', '#b36bf2', '#7b3fd1'),
  [SOURCES.shot.id]: appIcon('S', '#4cc38a', '#23945f'),
  [SOURCES.files.id]: appIcon('F', '#5aa6e8', '#3679c2'),
  [SOURCES.terminal.id]: appIcon('T', '#4b5563', '#1f2937')
};

function clip(id, type, preview, extra = {}) {
  const { plain_text = type === 'text' || type === 'link' || type === 'color' ? preview : null, ...rest } = extra;
  return {
    id,
    is_favorite: false,
    content_type: type,
    preview,
    source_app: null,
    created_at: '2026-12-16T08:41:07.000Z',
    last_used_at: '2026-12-17T09:12:30.000Z',
    byte_size: new TextEncoder().encode(preview).length,
    metadata: {},
    plain_text,
    flavors: [],
    ...rest
  };
}

const NOTE = [
  'Release checklist for Thursday',
  '',
  '1. Freeze the branch at 14:00 and tag the candidate.',
  '2. Run the full test suite on both builds; attach the summary to the ticket.',
  '3. Ask Mira to review the migration notes before we publish them.',
  '4. Update the download page and the release notes.',
  '',
  'Rollback plan: keep the previous package for 48 hours.'
].join('\n');

/** The mixed history the screenshots show; `language` adds a Chinese note for zh-CN. */
export function mixedHistory(language = 'en') {
  const files = ['/home/ana/Documents/Quarterly report 2026.pdf', '/home/ana/Pictures/harbour-at-dusk.png', '/home/ana/Projects/site'];
  const clips = [
    clip('text-note', 'text', NOTE, { source_app: SOURCES.notes, byte_size: 402, metadata: { char_count: 398 } }),
    clip('link-docs', 'link', 'https://docs.example.org:8080/guides/grid-layout#areas', { source_app: SOURCES.browser, created_at: '2026-12-15T16:20:00.000Z' }),
    clip('color-accent', 'color', '#3B82F6', { source_app: SOURCES.design, byte_size: 7 }),
    clip('image-harbour', 'image', '', {
      source_app: SOURCES.shot,
      byte_size: 482_133,
      metadata: { width: 1280, height: 800 },
      plain_text: null
    }),
    clip('file-bundle', 'file', 'Quarterly report 2026.pdf', {
      source_app: SOURCES.files,
      byte_size: 2_310_000,
      metadata: { files, file_sizes: [1_843_200, 466_944, null] },
      plain_text: null
    }),
    clip('text-command', 'text', 'git log --oneline --graph --decorate -n 20', { source_app: SOURCES.terminal }),
    clip('text-address', 'text', language === 'zh-CN' ? '会议改到周四下午三点，地点：三楼小会议室。' : 'Meeting moved to Thursday 3 pm, room 3B on the third floor.', {
      source_app: SOURCES.mail
    }),
    clip('color-green', 'color', '#22C55E', { source_app: SOURCES.design, byte_size: 7 }),
    clip('link-issue', 'link', 'https://tracker.example.com/projects/site/issues/482', { source_app: SOURCES.browser }),
    clip('text-email', 'text', 'ana.moreau@example.com', { source_app: SOURCES.mail }),
    clip('text-older', 'text', 'Older entry on the second page', { source_app: SOURCES.notes, created_at: '2025-11-03T10:00:00.000Z' })
  ];
  clips[0].is_favorite = true;
  clips[3].is_favorite = true;
  return {
    clips,
    thumbnails: { 'image-harbour': landscape(96, 96), 'file-bundle': documentPage('Quarterly report', '#3b82f6') },
    images: { 'image-harbour': landscape(1280, 800) },
    files: { 'file-bundle': [documentPage('Quarterly report', '#3b82f6'), landscape(640, 400), 'denied'] },
    icons: ICONS
  };
}

/** n text clips "c1" … "cn"; types by index when `types` is given (cycled). */
export function numberedHistory(n, types = ['text']) {
  const clips = Array.from({ length: n }, (_, index) => {
    const type = types[index % types.length];
    const id = `c${index + 1}`;
    if (type === 'image') return clip(id, 'image', '', { metadata: { width: 64, height: 64 }, plain_text: null });
    if (type === 'file') return clip(id, 'file', `file-${id}.txt`, { metadata: { files: [`/tmp/file-${id}.txt`, `/tmp/other-${id}.txt`] }, plain_text: null });
    return clip(id, type, `Clip ${id}`);
  });
  const thumbnails = {};
  const images = {};
  for (const c of clips) {
    if (c.content_type === 'image') {
      thumbnails[c.id] = landscape(64, 64);
      images[c.id] = landscape(320, 200);
    }
  }
  return { clips, thumbnails, images, files: {}, icons: {} };
}
