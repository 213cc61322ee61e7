#!/usr/bin/env python3
"""HTTP and HTTPS service on loopback for the launcher's tests.

Serves files from a document folder, plus a few paths that misbehave on purpose:
  /status/<code>/...   that status and no body
  /bytes/<n>           n bytes of the pattern i % 251
  /stall/<n>           promises more than it sends: n bytes, then silence
  /slow/<ms>/<path>    the file <path>, read at once and sent after <ms> milliseconds
  /headers             the request's Cache-Control and User-Agent lines
  /_hits/<path>        how many GET requests /<path> has had so far
Three listeners: plain HTTP, HTTPS with the trusted certificate, HTTPS with a certificate from a
certificate authority nobody trusts. Their ports go into the info file once all three listen.
"""

import argparse
import http.server
import os
import signal
import ssl
import sys
import threading
import time
import urllib.parse

LIFETIME_S = 1800  # never outlives a forgotten test run
STALL_S = 30

hits = {}
hits_lock = threading.Lock()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    docroot = "."

    def log_message(self, format, *args):
        sys.stderr.write("%s %s\n" % (self.server.server_port, format % args))

    def reply(self, code, body=b"", content_type="application/octet-stream"):
        self.send_response(code)
        if code not in (204, 304):
            self.send_header("Content-Type", content_type)
            self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if body and code not in (204, 304):
            self.wfile.write(body)

    def read_file(self, rel):
        rel = urllib.parse.unquote(rel).lstrip("/")
        root = os.path.realpath(self.docroot)
        full = os.path.realpath(os.path.join(root, rel))
        if not full.startswith(root + os.sep) or not os.path.isfile(full):
            return None
        with open(full, "rb") as f:
            return f.read()

    def do_GET(self):
        path = urllib.parse.urlsplit(self.path).path
        with hits_lock:
            hits[path] = hits.get(path, 0) + 1
        parts = path.split("/")
        kind = parts[1] if len(parts) > 1 else ""
        if kind == "status" and len(parts) > 2:
            code = int(parts[2])
            self.reply(code, b"" if code == 304 else b"status page")
        elif kind == "bytes" and len(parts) > 2:
            n = int(parts[2])
            self.reply(200, bytes(i % 251 for i in range(n)))
        elif kind == "stall" and len(parts) > 2:
            n = int(parts[2])
            self.send_response(200)
            self.send_header("Content-Length", str(n + 1000000))
            self.end_headers()
            self.wfile.write(b"x" * n)
            self.wfile.flush()
            self.connection.settimeout(STALL_S)
            try:
                self.connection.recv(1)  # until the client gives up and closes
            except OSError:
                pass
            self.close_connection = True
        elif kind == "slow" and len(parts) > 3:
            body = self.read_file("/".join(parts[3:]))
            time.sleep(int(parts[2]) / 1000.0)
            if body is None:
                self.reply(404, b"not found")
            else:
                self.reply(200, body)
        elif kind == "headers":
            text = "Cache-Control: %s\nUser-Agent: %s\n" % (
                self.headers.get("Cache-Control", ""), self.headers.get("User-Agent", ""))
            self.reply(200, text.encode(), "text/plain")
        elif kind == "_hits":
            with hits_lock:
                count = hits.get("/" + "/".join(parts[2:]), 0)
            self.reply(200, str(count).encode(), "text/plain")
        else:
            body = self.read_file(path)
            if body is None:
                self.reply(404, b"not found")
            else:
                self.reply(200, body, "application/json")


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True


def listen(context):
    server = Server(("127.0.0.1", 0), Handler)
    if context is not None:
        server.socket = context.wrap_socket(server.socket, server_side=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def tls(cert, key):
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    return context


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--docroot", required=True)
    parser.add_argument("--info", required=True)
    parser.add_argument("--cert", required=True)
    parser.add_argument("--key", required=True)
    parser.add_argument("--untrusted-cert", required=True)
    parser.add_argument("--untrusted-key", required=True)
    args = parser.parse_args()
    Handler.docroot = args.docroot

    servers = [listen(None), listen(tls(args.cert, args.key)),
               listen(tls(args.untrusted_cert, args.untrusted_key))]
    ports = " ".join(str(s.server_port) for s in servers)
    with open(args.info + ".tmp", "w") as f:
        f.write(ports + "\n")
    os.replace(args.info + ".tmp", args.info)

    done = threading.Event()
    signal.signal(signal.SIGTERM, lambda *_: done.set())
    done.wait(LIFETIME_S)


if __name__ == "__main__":
    main()
