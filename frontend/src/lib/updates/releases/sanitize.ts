/**
 * Release notes in HTML become a plain tree of allowlisted elements and text, which a component
 * renders node by node: nothing from the feed reaches the document as markup. The browser's own
 * parser reads the HTML; the walk keeps headings, paragraphs, lists, quotations, emphasis, code,
 * line breaks, rules and links, drops active or foreign content together with what it holds, and
 * unwraps every other element. No attribute survives; an https link target becomes the link's
 * title, and links carry no href, so the notes can never navigate the window.
 */

export type NoteTag =
  | 'h1' | 'h2' | 'h3' | 'h4' | 'h5' | 'h6'
  | 'p' | 'ul' | 'ol' | 'li' | 'blockquote'
  | 'strong' | 'em' | 'code' | 'pre' | 'br' | 'hr' | 'a';

export type NoteNode =
  | { kind: 'text'; text: string }
  | { kind: 'element'; tag: NoteTag; title: string | null; children: NoteNode[] };

const ALLOWED = new Set<string>([
  'h1', 'h2', 'h3', 'h4', 'h5', 'h6', 'p', 'ul', 'ol', 'li', 'blockquote',
  'strong', 'em', 'code', 'pre', 'br', 'hr', 'a'
]);

/** Elements removed with everything inside them. */
const DROPPED = new Set<string>([
  'script', 'style', 'template', 'svg', 'math', 'iframe', 'object', 'embed', 'noscript', 'textarea', 'title'
]);

export const VOID_TAGS = new Set<NoteTag>(['br', 'hr']);

/** What the sanitiser needs of the browser's DOMParser. */
export interface HtmlParser {
  parseFromString(html: string, type: 'text/html'): Document;
}

const TEXT_NODE = 3;
const ELEMENT_NODE = 1;

function httpsAddress(href: string | null): string | null {
  if (href === null) return null;
  try {
    const url = new URL(href.trim());
    return url.protocol === 'https:' ? url.href : null;
  } catch {
    return null;
  }
}

function walk(nodes: NodeListOf<ChildNode> | ChildNode[]): NoteNode[] {
  const out: NoteNode[] = [];
  for (const node of Array.from(nodes)) {
    if (node.nodeType === TEXT_NODE) {
      const text = node.textContent ?? '';
      if (text !== '') out.push({ kind: 'text', text });
      continue;
    }
    if (node.nodeType !== ELEMENT_NODE) continue;
    const element = node as Element;
    const tag = element.localName;
    // Only HTML elements count: an svg or math subtree is dropped whole above, and a foreign
    // element that names an allowed tag is not one.
    if (DROPPED.has(tag) || element.namespaceURI !== 'http://www.w3.org/1999/xhtml') continue;
    if (!ALLOWED.has(tag)) {
      out.push(...walk(element.childNodes));
      continue;
    }
    out.push({
      kind: 'element',
      tag: tag as NoteTag,
      title: tag === 'a' ? httpsAddress(element.getAttribute('href')) : null,
      children: VOID_TAGS.has(tag as NoteTag) ? [] : walk(element.childNodes)
    });
  }
  return out;
}

/** The allowlisted tree of the notes' body (what the parser puts in the head is not shown). */
export function sanitiseReleaseHtml(html: string, parser: HtmlParser = new DOMParser()): NoteNode[] {
  const document = parser.parseFromString(html, 'text/html');
  return document.body ? walk(document.body.childNodes) : [];
}
