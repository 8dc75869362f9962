// A small static server for the built pages, answering as the shell does: a path that is not a
// file gets the entry page, and HTML goes out with the content-security policy and the hash of
// the entry page's one inline script. It listens on 127.0.0.1 on a port the system picks.
import { createHash } from 'node:crypto';
import { readFile, stat } from 'node:fs/promises';
import { createServer } from 'node:http';
import path from 'node:path';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json',
  '.png': 'image/png',
  '.svg': 'image/svg+xml'
};

/** The hashes of the inline scripts of an HTML page, in the policy's source form. */
export function inlineScriptHashes(html) {
  const hashes = [];
  for (const match of html.matchAll(/<script>([\s\S]*?)<\/script>/g)) {
    hashes.push(`'sha256-${createHash('sha256').update(match[1], 'utf8').digest('base64')}'`);
  }
  return hashes;
}

/**
 * The policy the shell configures (kContentSecurityPolicy in src/config/frontend_assets.h), read
 * from the build's sources so these pages meet the connect-src the program serves.
 */
async function configuredPolicy() {
  const header = await readFile(new URL('../../../src/config/frontend_assets.h', import.meta.url), 'utf8');
  const declaration = /kContentSecurityPolicy\s*=\s*((?:\s*"[^"]*")+)\s*;/.exec(header);
  if (!declaration) throw new Error('kContentSecurityPolicy not found in src/config/frontend_assets.h');
  return [...declaration[1].matchAll(/"([^"]*)"/g)].map((part) => part[1]).join('').trim().replace(/;$/, '');
}

function policy(configured, scriptHashes) {
  return [configured, ["script-src 'self'", ...scriptHashes].join(' ')].join('; ');
}

async function isFile(file) {
  try {
    return (await stat(file)).isFile();
  } catch {
    return false;
  }
}

/** Starts the server over `root`; resolves with its origin and a close function. */
export async function serveBuild(root) {
  const entry = await readFile(path.join(root, 'index.html'), 'utf8');
  const entryHashes = inlineScriptHashes(entry);
  const configured = await configuredPolicy();

  const server = createServer(async (request, response) => {
    try {
      let pathname;
      try {
        pathname = decodeURIComponent(new URL(request.url ?? '/', 'http://127.0.0.1').pathname);
      } catch {
        pathname = '/';
      }
      const file = path.resolve(root, `.${pathname}`);
      const inside = file === root || file.startsWith(root + path.sep);
      const target = inside && (await isFile(file)) ? file : path.join(root, 'index.html');
      const body = await readFile(target);
      const type = TYPES[path.extname(target)] ?? 'application/octet-stream';
      const headers = { 'Content-Type': type, 'Cache-Control': 'no-store' };
      if (type.startsWith('text/html')) headers['Content-Security-Policy'] = policy(configured, inlineScriptHashes(body.toString('utf8')));
      response.writeHead(200, headers);
      response.end(body);
    } catch (error) {
      response.writeHead(500, { 'Content-Type': 'text/plain' });
      response.end(String(error));
    }
  });

  await new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(0, '127.0.0.1', resolve);
  });
  const { port } = server.address();
  return {
    origin: `http://127.0.0.1:${port}`,
    entryHashes,
    close: () =>
      new Promise((resolve) => {
        server.close(resolve);
        server.closeAllConnections();
      })
  };
}
