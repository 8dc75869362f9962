import { beforeEach, describe, expect, it } from 'vitest';
import { formatNumber, setResolvedLanguage } from '$lib/i18n';
import type { ClipMetadata, ContentType } from '$lib/ipc';
import {
  clipDisplayText,
  clipFacts,
  clipFiles,
  clipPlainText,
  fileNameFromPath,
  formatByteSize,
  splitFilePath,
  type FactLabels
} from '.';

beforeEach(() => setResolvedLanguage('en'));

describe('fileNameFromPath', () => {
  it.each([
    ['/Users/a/report.pdf', undefined, 'report.pdf'],
    ['/Users/a/', undefined, '/Users/a/'],
    ['file:///Users/a/notes.txt', undefined, 'notes.txt'],
    ['C:\\Users\\a\\plan.docx', undefined, 'plan.docx'],
    ['plain', undefined, 'plain'],
    ['', 'Untitled', 'Untitled'],
    [null, 'Untitled', 'Untitled']
  ])('%j gives %j', (path, fallback, name) => {
    expect(fileNameFromPath(path, fallback)).toBe(name);
  });
});

describe('splitFilePath', () => {
  it.each([
    ['/Users/a/report.pdf', { path: '/Users/a/report.pdf', name: 'report.pdf', directory: '/Users/a/' }],
    ['/Users/a/folder/', { path: '/Users/a/folder', name: 'folder', directory: '/Users/a/' }],
    ['FILE:///tmp/My%20File.txt', { path: '/tmp/My File.txt', name: 'My File.txt', directory: '/tmp/' }],
    ['file://localhost/tmp/a.txt', { path: '/tmp/a.txt', name: 'a.txt', directory: '/tmp/' }],
    ['file://server/share/a.txt', { path: '//server/share/a.txt', name: 'a.txt', directory: '//server/share/' }],
    // A malformed escape cannot be decoded: the value stays as it is instead of failing.
    ['file:///tmp/%E0', { path: 'file:///tmp/%E0', name: '%E0', directory: 'file:///tmp/' }],
    ['C:\\Users\\a\\', { path: 'C:\\Users\\a', name: 'a', directory: 'C:\\Users\\' }],
    ['/', { path: '/', name: '/', directory: '' }],
    ['name.txt', { path: 'name.txt', name: 'name.txt', directory: '' }]
  ])('%j', (value, split) => {
    expect(splitFilePath(value)).toEqual(split);
  });
});

function clip(content_type: ContentType, fields: { preview?: string; plain_text?: string | null; byte_size?: number; metadata?: ClipMetadata } = {}) {
  return { content_type, preview: '', byte_size: 0, metadata: {}, ...fields };
}

describe('clip texts', () => {
  it.each([
    [clip('text', { preview: 'hello' }), 'fallback', 'hello'],
    [clip('file'), 'fallback', 'fallback'],
    [clip('text'), 'fallback', '']
  ])('display text of %j', (value, fallback, text) => {
    expect(clipDisplayText(value, fallback)).toBe(text);
  });

  it.each([
    [clip('text', { preview: 'short', plain_text: '  full text \n' }), false, '  full text \n'],
    [clip('text', { preview: 'short', plain_text: '  full text \n' }), true, 'full text'],
    [clip('text', { preview: ' preview ', plain_text: null }), true, 'preview'],
    [clip('text', { preview: ' preview ' }), false, ' preview ']
  ])('plain text of %j (trim %j)', (value, trim, text) => {
    expect(clipPlainText(value, trim)).toBe(text);
  });

  it('lists the files, or none', () => {
    expect(clipFiles(clip('file', { metadata: { files: ['/a', '/b'] } }))).toEqual(['/a', '/b']);
    expect(clipFiles(clip('file'))).toEqual([]);
  });
});

describe('formatByteSize', () => {
  it.each([
    [0, '0 B'],
    [1023, '1023 B'],
    [1024, '1.0 KB'],
    [1536, '1.5 KB'],
    [10239, '10.0 KB'],
    [10240, '10 KB'],
    [1048575, '1024 KB'],
    [5242880, '5.0 MB'],
    [20971520, '20 MB'],
    [5 * 1024 ** 4, '5242880 MB']
  ])('%d bytes plainly read %j', (bytes, text) => {
    expect(formatByteSize(bytes)).toBe(text);
  });

  it.each([
    [1023, '1,023 B'],
    [1536, '1.5 KB'],
    [20971520, '20 MB'],
    [5 * 1024 ** 4, '5,242,880 MB']
  ])('%d bytes with the English formatter read %j', (bytes, text) => {
    expect(formatByteSize(bytes, formatNumber)).toBe(text);
  });
});

describe('clipFacts', () => {
  const labels: FactLabels = {
    dimensions: 'Dimensions',
    size: 'Size',
    file: 'File',
    files: 'Files',
    hostname: 'Host',
    type: 'Type',
    characters: 'Characters',
    folder: 'Folder'
  };

  it.each([
    ['image with dimensions', clip('image', { byte_size: 2048, metadata: { width: 1920, height: 1080 } }), 0, [], [], [['Dimensions', '1,920 × 1,080'], ['Size', '2.0 KB']]],
    ['image with a zero width', clip('image', { byte_size: 100, metadata: { width: 0, height: 10 } }), 0, [], [], [['Size', '100 B']]],
    ['two files, all sizes known', clip('file', { metadata: { files: ['/a.txt', '/b.txt'], file_sizes: [1024, 1024] } }), 0, [], [], [['Files', '2'], ['Size', '2.0 KB']]],
    ['two files, second selected and unknown', clip('file', { metadata: { files: ['/a.txt', '/b.txt'], file_sizes: [1024, null] } }), 1, [], [], [['Files', '2']]],
    ['two files, first selected and known', clip('file', { metadata: { files: ['/a.txt', '/b.txt'], file_sizes: [1024, null] } }), 0, [], [], [['Files', '2'], ['Size', '1.0 KB']]],
    ['two files, sizes learned from assets', clip('file', { metadata: { files: ['/a.txt', '/b.txt'], file_sizes: [1024, null] } }), 0, [undefined, 2048], [], [['Files', '2'], ['Size', '3.0 KB']]],
    ['one file with extension', clip('file', { metadata: { files: ['/docs/report.final.pdf'], file_sizes: [5242880] } }), 0, [], [], [['Type', 'PDF'], ['Size', '5.0 MB']]],
    ['one file without extension', clip('file', { metadata: { files: ['/bin/tool'] } }), 0, [], [], [['Type', 'File']]],
    ['one folder', clip('file', { metadata: { files: ['/Users/a/Projects.app'] } }), 0, [], [true], [['Type', 'Folder']]],
    ['no files: name from the preview', clip('file', { preview: 'photo.jpeg' }), 0, [], [], [['Type', 'JPEG']]],
    ['colour', clip('color', { preview: '#ECEEF0' }), 0, [], [], [['Type', 'HEX']]],
    ['text counts code points', clip('text', { plain_text: 'a😀b', byte_size: 6 }), 0, [], [], [['Characters', '3'], ['Size', '6 B']]],
    ['text with a stored count', clip('text', { plain_text: 'abc', byte_size: 3, metadata: { char_count: 12345 } }), 0, [], [], [['Characters', '12,345'], ['Size', '3 B']]],
    ['secure link with a port', clip('link', { plain_text: 'https://example.com:8080/path?q=1' }), 0, [], [], [['Host', 'example.com:8080', 'open-origin'], ['Characters', '33']]],
    ['link that is no address', clip('link', { plain_text: 'not a url' }), 0, [], [], [['Characters', '9']]],
    ['link of another scheme', clip('link', { plain_text: 'ftp://example.com/a' }), 0, [], [], [['Characters', '19']]],
    ['link read from its preview', clip('link', { preview: 'http://example.org', plain_text: null }), 0, [], [], [['Host', 'example.org', 'open-origin'], ['Characters', '18']]]
  ])('%s', (_name, value, fileIndex, learned, directories, expected) => {
    const facts = clipFacts(value, fileIndex, learned, labels, formatNumber, directories);
    expect(facts.map((fact) => (fact.action ? [fact.label, fact.value, fact.action] : [fact.label, fact.value]))).toEqual(expected);
  });
});
