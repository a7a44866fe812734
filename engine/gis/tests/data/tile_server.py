#!/usr/bin/env python3
"""A local HTTPS server for the tile fetcher's tests.

tile_server.py CERT KEY: listens on 127.0.0.1 at a free port, prints
"PORT PID" and serves until killed (at most two minutes):
  /ok.png          a small PNG body
  /big             5000 bytes without a declared length
  /declared-big    a declared length of 5000 bytes
  /partial         a declared length of 1000 bytes, 100 sent, then closed
  /missing         404
  /to-http         302 to the plain-HTTP address of /ok.png
  /to-https        302 to /ok.png
"""
import http.server
import os
import socket
import ssl
import sys
import threading

PNG = b"\x89PNG\r\n\x1a\n" + b"tile-body"


class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def send_body(self, body, status=200, length=None):
        self.send_response(status)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", str(len(body) if length is None else length))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        port = self.server.server_address[1]
        if self.path == "/ok.png":
            self.send_body(PNG)
        elif self.path == "/big":
            self.send_response(200)
            self.end_headers()
            self.wfile.write(b"x" * 5000)
            self.close_connection = True
        elif self.path == "/declared-big":
            self.send_body(b"x" * 5000)
        elif self.path == "/partial":
            self.send_body(b"y" * 100, length=1000)
            self.wfile.flush()
            self.close_connection = True
            try:
                self.connection.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
        elif self.path == "/to-http":
            self.send_response(302)
            self.send_header("Location", "http://127.0.0.1:%d/ok.png" % port)
            self.send_header("Content-Length", "0")
            self.end_headers()
        elif self.path == "/to-https":
            self.send_response(302)
            self.send_header("Location", "https://127.0.0.1:%d/ok.png" % port)
            self.send_header("Content-Length", "0")
            self.end_headers()
        else:
            self.send_body(b"not here", status=404)


def main():
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    ctx.load_cert_chain(sys.argv[1], sys.argv[2])
    server.socket = ctx.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], os.getpid(), flush=True)
    threading.Timer(120, server.shutdown).start()
    server.serve_forever()


if __name__ == "__main__":
    main()
