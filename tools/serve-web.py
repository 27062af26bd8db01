#!/usr/bin/python3
"""Serves the page's folder on 127.0.0.1 (make run-web, and the web tests).

  tools/serve-web.py DIR [PORT]

Only the files in DIR itself: no listings, nothing above it or below it;
compressed with gzip for browsers that take it.
"""
import functools
import gzip
import http.server
import io
import os
import socketserver
import sys


class Handler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *a):
        if self.server.verbose:
            super().log_message(*a)

    def list_directory(self, path):
        self.send_error(404)
        return None

    def send_head(self):
        path = self.path.split("?", 1)[0].split("#", 1)[0]
        name = "index.html" if path == "/" else path.lstrip("/")
        full = os.path.join(self.directory, name)
        if "/" in name or name.startswith(".") or not os.path.isfile(full):
            self.send_error(404)
            return None
        with open(full, "rb") as f:
            data = f.read()
        self.send_response(200)
        self.send_header("Content-Type", self.guess_type(full))
        # The page checks for a new program at each load.
        self.send_header("Cache-Control", "no-cache")
        if "gzip" in self.headers.get("Accept-Encoding", ""):
            data = gzip.compress(data, 6)
            self.send_header("Content-Encoding", "gzip")
        self.send_header("Vary", "Accept-Encoding")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        return io.BytesIO(data)


class Server(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True

    # A browser that stops reading (a page left, a file cached) is no fault.
    def handle_error(self, request, client_address):
        if not isinstance(sys.exc_info()[1], ConnectionError):
            super().handle_error(request, client_address)


def serve(root, port=0, verbose=False):
    """The server, started; its origin is http://127.0.0.1:server_address[1]/."""
    Handler.extensions_map = dict(Handler.extensions_map, **{".wasm": "application/wasm", ".js": "text/javascript", ".woff2": "font/woff2"})
    httpd = Server(("127.0.0.1", port), functools.partial(Handler, directory=os.path.abspath(root)))
    httpd.verbose = verbose
    return httpd


if __name__ == "__main__":
    httpd = serve(sys.argv[1], int(sys.argv[2]) if len(sys.argv) > 2 else 8017, verbose=True)
    try:
        httpd.serve_forever()
    except KeyboardInterrupt:
        pass
