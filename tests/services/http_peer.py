#!/usr/bin/python3
"""A real web server for the HTTP request tests, on loopback only.

Listens on free ports of 127.0.0.1 and prints one line "http=PORT https=PORT wronghost=PORT
closed=PORT ca=FILE". The HTTPS servers use a throwaway certificate authority made in DIR (nothing
is committed): "https" has a certificate for 127.0.0.1, "wronghost" one for another host name.
"closed" is a port nobody listens on. Stops when its standard input closes (the test ended, or died).

Paths, the same on every server:
  /echo...      answers 200 with what it received: "METHOD TARGET", then for a form one line a field:
                "field NAME FILENAME CONTENT-TYPE HEX" ("-" for what a text field lacks)
  /status/N     answers status N
  /slow/MS...   waits MS milliseconds, then echoes (/slow/MS/file/NAME: then the file)
  /silent       reads the request and never answers
  /file/NAME    the bytes of DIR/NAME
  /stream/N     N bytes made as they are sent, with no length ahead: the answer ends with the
                connection (/stream/N/sized: with a Content-Length)
  /redirect     302 to /echo/redirected
"""
import http.server
import os
import socket
import ssl
import subprocess
import sys
import threading
import time

DIR = sys.argv[1]


def openssl(*args):
    subprocess.run(["openssl", *args], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def make_ca():
    key, pem = f"{DIR}/ca.key", f"{DIR}/ca.pem"
    openssl("req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
            "-keyout", key, "-out", pem, "-days", "2", "-subj", "/CN=Bingo test web CA",
            "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign")
    return key, pem


def make_cert(name, ca_key, ca_pem, san):
    key, csr, pem, ext = (f"{DIR}/{name}.{e}" for e in ("key", "csr", "pem", "ext"))
    openssl("req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
            "-keyout", key, "-out", csr, "-subj", f"/CN={name}")
    with open(ext, "w") as f:
        f.write(f"subjectAltName={san}\nextendedKeyUsage=serverAuth\n")
    openssl("x509", "-req", "-in", csr, "-CA", ca_pem, "-CAkey", ca_key, "-CAcreateserial",
            "-out", pem, "-days", "2", "-extfile", ext)
    return key, pem


def multipart_fields(body, content_type):
    boundary = None
    for piece in content_type.split(";"):
        piece = piece.strip()
        if piece.startswith("boundary="):
            boundary = piece[len("boundary="):].strip('"').encode()
    if boundary is None:
        return None
    fields = []
    for part in body.split(b"--" + boundary)[1:]:
        if part.startswith(b"--"):
            break
        part = part[2:] if part.startswith(b"\r\n") else part
        head, _, data = part.partition(b"\r\n\r\n")
        if data.endswith(b"\r\n"):
            data = data[:-2]
        name, filename, ctype = "-", "-", "-"
        for line in head.decode("utf-8", "replace").split("\r\n"):
            key, _, value = line.partition(":")
            if key.lower() == "content-disposition":
                for attr in value.split(";"):
                    k, _, v = attr.strip().partition("=")
                    if k == "name":
                        name = v.strip('"')
                    elif k == "filename":
                        filename = v.strip('"')
            elif key.lower() == "content-type":
                ctype = value.strip()
        fields.append(f"field {name} {filename} {ctype} {data.hex()}")
    return fields


class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def answer(self, status, body, ctype="text/plain; charset=utf-8", extra=()):
        self.send_response(status)
        self.send_header("Content-Type", ctype)
        self.send_header("Content-Length", str(len(body)))
        for k, v in extra:
            self.send_header(k, v)
        self.end_headers()
        self.wfile.write(body)

    def echo(self):
        lines = [f"{self.command} {self.path}"]
        length = int(self.headers.get("Content-Length", "0") or "0")
        body = self.rfile.read(length) if length else b""
        ctype = self.headers.get("Content-Type", "")
        if self.command == "POST":
            fields = multipart_fields(body, ctype) if ctype.startswith("multipart/form-data") else None
            if fields is None:
                lines.append(f"body {ctype or '-'} {body.hex()}")
            else:
                lines += fields
        self.answer(200, ("\n".join(lines) + "\n").encode())

    def stream(self, count, sized):
        self.close_connection = True
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        if sized:
            self.send_header("Content-Length", str(count))
        self.end_headers()
        chunk = b"x" * 65536
        try:
            while count > 0:
                self.wfile.write(chunk[:count])
                count -= len(chunk)
        except OSError:
            pass  # the client had enough and hung up

    def route(self):
        p = self.path
        if p.startswith("/echo"):
            return self.echo()
        if p.startswith("/status/"):
            code = int(p[len("/status/"):].split("?")[0])
            return self.answer(code, f"status {code}".encode())
        if p.startswith("/slow/"):
            ms, _, rest = p[len("/slow/"):].partition("/")
            time.sleep(int(ms.split("?")[0]) / 1000)
            if rest.startswith("file/"):
                self.path = "/" + rest
                return self.route()
            return self.echo()
        if p.startswith("/silent"):
            self.close_connection = True
            # Not a word: wait until the client gives up and hangs up.
            self.connection.settimeout(120)
            try:
                while self.rfile.read(1):
                    pass
            except OSError:
                pass
            return
        if p.startswith("/file/"):
            name = os.path.basename(p[len("/file/"):].split("?")[0])
            try:
                with open(os.path.join(DIR, name), "rb") as f:
                    data = f.read()
            except OSError:
                return self.answer(404, b"no such file")
            return self.answer(200, data, "application/octet-stream")
        if p.startswith("/stream/"):
            count, _, rest = p[len("/stream/"):].partition("/")
            return self.stream(int(count), rest == "sized")
        if p.startswith("/redirect"):
            return self.answer(302, b"moved", extra=[("Location", "/echo/redirected")])
        return self.answer(404, b"unknown path")

    do_GET = route
    do_POST = route


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        pass  # a client that hung up first (aborted, timed out) is no news


def serve(context=None):
    server = Server(("127.0.0.1", 0), Handler)
    if context is not None:
        server.socket = context.wrap_socket(server.socket, server_side=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server.server_address[1]


def tls(key, pem):
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(pem, key)
    return context


def closed_port():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


def main():
    ca_key, ca_pem = make_ca()
    good = make_cert("server", ca_key, ca_pem, "IP:127.0.0.1,DNS:localhost")
    wrong = make_cert("wronghost", ca_key, ca_pem, "DNS:other.example.org")
    ports = {
        "http": serve(),
        "https": serve(tls(*good)),
        "wronghost": serve(tls(*wrong)),
        "closed": closed_port(),
    }
    words = [f"{k}={v}" for k, v in ports.items()] + [f"ca={ca_pem}"]
    print(" ".join(words), flush=True)
    sys.stdin.read()
    os._exit(0)


if __name__ == "__main__":
    main()
