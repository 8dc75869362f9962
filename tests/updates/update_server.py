"""A loopback HTTPS update server for the update tests.

python3 http.server + ssl on 127.0.0.1, port 0, with a certificate made per
run by `openssl` (the program trusts it through JORVABEL_TEST_UPDATE_CA_FILE)
and signing keys made per run by `minisign`. Each path plays a scenario
(`Route`): statuses per attempt, Content-Length or chunked, a body dropped
after some bytes, a slow trickle, a stall, a redirect, a false length.
Every request is logged as one JSON line: path, start and end times,
headers, status and bytes sent. The server stops itself after `lifetime`
seconds at the latest.

Run as a script it serves one directory's files until interrupted and
prints its port; the tests import it.
"""

import base64
import http.server
import json
import os
import socket
import ssl
import subprocess
import sys
import tempfile
import threading
import time


def make_certificate(folder):
    """A self-signed certificate for 127.0.0.1 that is its own CA: (cert, key)."""
    cert = os.path.join(folder, "server.crt")
    key = os.path.join(folder, "server.key")
    subprocess.run(["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                    "-nodes", "-days", "2", "-subj", "/CN=127.0.0.1", "-keyout", key, "-out", cert,
                    "-addext", "subjectAltName=IP:127.0.0.1",
                    "-addext", "basicConstraints=critical,CA:TRUE"],
                   check=True, capture_output=True)
    return cert, key


class Keys:
    """A minisign key pair made for this run."""

    def __init__(self, folder, name="update"):
        self.public = os.path.join(folder, f"{name}.pub")
        self.secret = os.path.join(folder, f"{name}.key")
        subprocess.run(["minisign", "-G", "-W", "-p", self.public, "-s", self.secret],
                       check=True, capture_output=True)

    @property
    def public_base64(self):
        with open(self.public, "rb") as f:
            return base64.b64encode(f.read()).decode()

    def sign(self, path, trusted_comment="jorvabel update", legacy=False):
        """Base64 of the .minisig file of `path`, as a manifest carries it."""
        out = path + ".minisig"
        args = ["minisign", "-S", "-s", self.secret, "-m", path, "-x", out, "-t", trusted_comment]
        if legacy:
            args.append("-l")
        subprocess.run(args, check=True, capture_output=True)
        with open(out, "rb") as f:
            return base64.b64encode(f.read()).decode()


class Route:
    """What one path answers. `statuses` are per attempt (the last repeats);
    an attempt with status 200 sends `body`:
      chunked      Transfer-Encoding: chunked instead of Content-Length
      length       the Content-Length sent (default: the body's length)
      drop_after   (bytes, attempts): the first `attempts` answers close after that many body bytes
      trickle      (bytes, seconds): sends the body that many bytes at a time with pauses
      stall        sends nothing, holds the connection until the server stops
      redirect     answers 302 to that address
    """

    def __init__(self, body=b"", statuses=(200,), chunked=False, length=None, drop_after=None, trickle=None,
                 stall=False, redirect=None, content_type="application/octet-stream"):
        self.body = body
        self.statuses = list(statuses)
        self.chunked = chunked
        self.length = length
        self.drop_after = drop_after
        self.trickle = trickle
        self.stall = stall
        self.redirect = redirect
        self.content_type = content_type
        self.attempts = 0


class _Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_GET(self):
        server = self.server.owner
        server.begin()
        start = time.time()
        entry = {"path": self.path, "start": start, "headers": {k: v for k, v in self.headers.items()},
                 "sent": 0, "status": None, "closed_early": False}
        try:
            route = server.routes.get(self.path)
            if route is None:
                entry["status"] = 404
                self._answer(404, b"not here", entry)
                return
            attempt = route.attempts
            route.attempts += 1
            self._serve(route, attempt, entry, server)
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError, OSError):
            entry["closed_early"] = True
        finally:
            entry["end"] = time.time()
            server.record(entry)
            self.close_connection = True

    def _answer(self, status, body, entry):
        entry["status"] = status
        self.send_response(status)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.write(body)
        entry["sent"] += len(body)

    def _send(self, data, entry):
        self.wfile.write(data)
        self.wfile.flush()
        entry["sent"] += len(data)

    def _serve(self, route, attempt, entry, server):
        status = route.statuses[min(attempt, len(route.statuses) - 1)]
        if route.stall:
            entry["status"] = 0
            server.stopping.wait(60)
            return
        if route.redirect:
            entry["status"] = 302
            self.send_response(302)
            self.send_header("Location", route.redirect)
            self.send_header("Content-Length", "0")
            self.send_header("Connection", "close")
            self.end_headers()
            return
        if status != 200:
            self._answer(status, b"failed", entry)
            return
        entry["status"] = 200
        body = route.body
        self.send_response(200)
        self.send_header("Content-Type", route.content_type)
        self.send_header("Connection", "close")
        if route.chunked:
            self.send_header("Transfer-Encoding", "chunked")
        else:
            self.send_header("Content-Length", str(route.length if route.length is not None else len(body)))
        self.end_headers()
        drop = None
        if route.drop_after and attempt < route.drop_after[1]:
            drop = route.drop_after[0]
        piece, pause = route.trickle if route.trickle else (64 * 1024, 0)
        if route.length is not None and route.length > len(body):
            # A false length: trickle what there is, the client must stop reading.
            pause = pause or 0.01
        offset = 0
        while offset < len(body):
            n = min(piece, len(body) - offset)
            if drop is not None:
                n = min(n, drop - offset)
                if n <= 0:
                    return  # the connection closes with the body cut short
            data = body[offset:offset + n]
            if route.chunked:
                self._send(b"%x\r\n" % len(data) + data + b"\r\n", entry)
            else:
                self._send(data, entry)
            offset += n
            if pause and server.stopping.wait(pause):
                return
        if route.chunked:
            self._send(b"0\r\n\r\n", entry)


class UpdateServer:
    """The server on its own thread: `url(path)`, `routes`, `log()`, `stop()`."""

    def __init__(self, folder=None, lifetime=300):
        self._tmp = None
        if folder is None:
            self._tmp = tempfile.TemporaryDirectory(prefix="jorvabel-update-server-")
            folder = self._tmp.name
        self.folder = folder
        self.cert, self.key = make_certificate(folder)
        self.routes = {}
        self.stopping = threading.Event()
        self.log_path = os.path.join(folder, "requests.jsonl")
        self._log_lock = threading.Condition()
        self._log = []
        self._active = 0
        self._httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), _Handler)
        self._httpd.daemon_threads = True
        self._httpd.owner = self
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(self.cert, self.key)
        self._httpd.socket = context.wrap_socket(self._httpd.socket, server_side=True)
        self.port = self._httpd.server_address[1]
        self._thread = threading.Thread(target=self._httpd.serve_forever, daemon=True)
        self._thread.start()
        self._timer = threading.Timer(lifetime, self.stop)
        self._timer.daemon = True
        self._timer.start()

    def url(self, path):
        return f"https://127.0.0.1:{self.port}{path}"

    def begin(self):
        with self._log_lock:
            self._active += 1

    def record(self, entry):
        with self._log_lock:
            self._active -= 1
            self._log.append(entry)
            with open(self.log_path, "a", encoding="utf-8") as f:
                f.write(json.dumps(entry) + "\n")
            self._log_lock.notify_all()

    def wait_idle(self, timeout=10):
        """Waits until no request is being answered (an answer is logged when it ends)."""
        deadline = time.monotonic() + timeout
        with self._log_lock:
            while self._active:
                left = deadline - time.monotonic()
                if left <= 0:
                    raise AssertionError("the update server is still answering")
                self._log_lock.wait(left)

    def log(self, path=None):
        with self._log_lock:
            return [e for e in self._log if path is None or e["path"] == path]

    def wait_log(self, predicate, timeout=10):
        """Waits until predicate(log) holds; answers the log."""
        deadline = time.monotonic() + timeout
        with self._log_lock:
            while not predicate(list(self._log)):
                left = deadline - time.monotonic()
                if left <= 0:
                    raise AssertionError(f"request log never matched: {self._log}")
                self._log_lock.wait(left)
            return list(self._log)

    def redirect(self, path, hops):
        """`path` answers through `hops` redirects, the last to the route it had (moved to path.hopN)."""
        self.routes[f"{path}.hop{hops}"] = self.routes[path]
        for hop in range(hops):
            self.routes[path if hop == 0 else f"{path}.hop{hop}"] = Route(redirect=self.url(f"{path}.hop{hop + 1}"))

    def manifest(self, path, version, package_url, signature, notes=None, pub_date=None, **route):
        doc = {"version": version, "platforms": {"linux-x86_64": {"url": package_url, "signature": signature}}}
        if notes is not None:
            doc["notes"] = notes
        if pub_date is not None:
            doc["pub_date"] = pub_date
        self.routes[path] = Route(json.dumps(doc).encode(), content_type="application/json", **route)
        return doc

    def stop(self):
        if self.stopping.is_set():
            return
        self.stopping.set()
        self._timer.cancel()
        self._httpd.shutdown()
        self._httpd.server_close()

    def cleanup(self):
        self.stop()
        # A request still being answered (a stall wakes on the stop) logs to
        # the folder as it ends: the folder goes once none is left.
        self.wait_idle()
        if self._tmp is not None:
            self._tmp.cleanup()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.cleanup()


if __name__ == "__main__":
    folder = sys.argv[1] if len(sys.argv) > 1 else "."
    server = UpdateServer()
    for name in os.listdir(folder):
        with open(os.path.join(folder, name), "rb") as f:
            server.routes["/" + name] = Route(f.read())
    print(json.dumps({"port": server.port, "ca_file": server.cert}), flush=True)
    try:
        server.stopping.wait()
    except KeyboardInterrupt:
        server.stop()
