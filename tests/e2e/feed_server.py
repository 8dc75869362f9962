"""A loopback HTTP server for the pages' release-notes feed in the journeys:
127.0.0.1, port 0, answering `/changelog.json` with CORS for the pages'
origin, or with the status the test sets. Each request is logged with its
time. The page's fetch goes to plain HTTP because the web view trusts no
test certificate; the update manifest and package stay on the HTTPS update
server of tests/updates."""

import http.server
import json
import threading
import time

PATH = "/changelog.json"
PAGE_ORIGIN = "jorvabel://localhost"


class _Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def _headers(self, status, body, content_type):
        self.send_response(status)
        self.send_header("Access-Control-Allow-Origin", PAGE_ORIGIN)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Cache-Control", "no-store")
        self.send_header("Connection", "close")
        self.end_headers()

    def do_OPTIONS(self):
        self._headers(204, b"", "text/plain")

    def do_GET(self):
        owner = self.server.owner
        with owner.lock:
            owner.requests.append({"path": self.path, "time": time.time(), "origin": self.headers.get("Origin")})
            status, body = owner.answer
        path = self.path.split("?", 1)[0]
        if path != PATH:
            status, body = 404, b"not here"
        self._headers(status, body, "application/json" if status == 200 else "text/plain")
        self.wfile.write(body)
        self.close_connection = True


class FeedServer:
    def __init__(self):
        self.lock = threading.Lock()
        self.requests = []
        self.answer = (200, b"{}")
        self._httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), _Handler)
        self._httpd.daemon_threads = True
        self._httpd.owner = self
        self.origin = f"http://127.0.0.1:{self._httpd.server_address[1]}"
        self._thread = threading.Thread(target=self._httpd.serve_forever, daemon=True)
        self._thread.start()

    def serve(self, releases):
        """Answers the feed with these releases (newest first)."""
        with self.lock:
            self.answer = (200, json.dumps({"schemaVersion": 1, "releases": releases}).encode())

    def fail(self, status):
        with self.lock:
            self.answer = (status, b"down")

    def stop(self):
        self._httpd.shutdown()
        self._httpd.server_close()


def releases(count):
    """`count` releases, 0.14.0 first, a week apart, each with a link in its HTML notes."""
    out = []
    for index in range(count):
        version = f"0.{14 - index}.0" if index <= 14 else f"0.0.{index}"
        out.append({
            "version": version,
            "publishedAt": time.strftime("%Y-%m-%dT%H:%M:%SZ", time.gmtime(1_797_000_000 - index * 7 * 86_400)),
            "notes": f"Changes in {version}",
            "notesHtml": f'<p>Changes in {version}. See <a href="https://jorvabel.app/changelog/tag/v{version}">the page</a>.</p>',
            "url": f"https://jorvabel.app/changelog/tag/v{version}",
        })
    return out
