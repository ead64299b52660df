#!/usr/bin/python3
"""A real mail server for the redeem mail tests, on loopback only.

Makes a throwaway certificate authority and server certificates in DIR (nothing is committed), then
listens on free ports, one per behaviour, and prints one line "name=port ... ca=FILE other_ca=FILE".
Every accepted message is written to DIR/msg-N.eml as received, with DIR/msg-N.env holding the
envelope and the login. Stops when its standard input closes (the test ended, or died).

  good        STARTTLS required, AUTH required after it (account ACCOUNT, password PASSWORD)
  smtps       TLS from the first byte, AUTH required
  nostarttls  offers no STARTTLS
  wronghost   STARTTLS with a certificate for another host name
  silent      accepts the connection and never says a word
  drop        like good, but drops the connection when the data arrives, before its answer
  gone        like good, but stores the data and then drops the connection without answering it
  hold        like good, but stores the data and answers it only after 60 seconds
  refuse      like good, but answers the data with 554
  busy        like good, but answers MAIL FROM with 451 (try again later)
  slow        like good, but waits 0.4 seconds before every reply, the greeting included
  cut         STARTTLS and AUTH, then hangs up after the first bytes of the data
  closed      a port nobody listens on
"""
import asyncio
import logging
import os
import socket
import ssl
import subprocess
import sys
import threading
import warnings

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword

ACCOUNT = "bingo-redeem@example.org"
PASSWORD = "s3cret-Pa55"


def openssl(*args):
    subprocess.run(["openssl", *args], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def make_ca(d, name):
    key, pem = f"{d}/{name}.key", f"{d}/{name}.pem"
    openssl("req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
            "-keyout", key, "-out", pem, "-days", "2", "-subj", f"/CN=Bingo test {name}",
            "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign")
    return key, pem


def make_server_cert(d, name, ca_key, ca_pem, san):
    key, csr, pem, ext = (f"{d}/{name}.{e}" for e in ("key", "csr", "pem", "ext"))
    openssl("req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
            "-keyout", key, "-out", csr, "-subj", f"/CN={name}")
    with open(ext, "w") as f:
        f.write(f"subjectAltName={san}\nbasicConstraints=CA:FALSE\n"
                "keyUsage=digitalSignature\nextendedKeyUsage=serverAuth\n")
    openssl("x509", "-req", "-in", csr, "-CA", ca_pem, "-CAkey", ca_key, "-CAcreateserial",
            "-out", pem, "-days", "2", "-extfile", ext)
    ctx = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    ctx.load_cert_chain(pem, key)
    return ctx


class Recorder:
    def __init__(self, d, drop=False, after=None, mail_reply=None):
        self.dir, self.drop, self.after, self.mail_reply = d, drop, after, mail_reply

    async def handle_MAIL(self, server, session, envelope, address, mail_options):
        if self.mail_reply:
            return self.mail_reply
        envelope.mail_from = address
        envelope.mail_options.extend(mail_options)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        if self.drop:
            server.transport.abort()
            return "421 gone"
        if self.after == "refuse":
            return "554 5.7.1 message refused"
        self.store(session, envelope)
        if self.after == "gone":
            server.transport.abort()
            return "421 gone"
        if self.after == "hold":
            await asyncio.sleep(60)
        return "250 OK queued"

    def store(self, session, envelope):
        n = len([f for f in os.listdir(self.dir) if f.endswith(".eml")])
        with open(f"{self.dir}/msg-{n}.eml", "wb") as f:
            f.write(envelope.original_content)
        login = session.auth_data.decode() if isinstance(session.auth_data, bytes) else str(session.auth_data)
        with open(f"{self.dir}/msg-{n}.env", "w") as f:
            f.write(f"from={envelope.mail_from}\nto={','.join(envelope.rcpt_tos)}\nlogin={login}\n")


class SlowSMTP(SMTP):
    """Takes its time over every reply, as a loaded server does."""
    async def push(self, status):
        await asyncio.sleep(0.4)
        await super().push(status)


def authenticator(server, session, envelope, mechanism, auth_data):
    ok = isinstance(auth_data, LoginPassword) and auth_data.login == ACCOUNT.encode() \
        and auth_data.password == PASSWORD.encode()
    return AuthResult(success=ok, handled=False, auth_data=auth_data.login if ok else None)


def cut_in_data(ctx):
    """A server that takes the mail's first bytes and then hangs up, halfway through the data."""
    async def serve(reader, writer):
        async def say(line):
            writer.write(line.encode() + b"\r\n")
            await writer.drain()
        try:
            await say("220 localhost ESMTP")
            while line := await reader.readline():
                verb = line.split(b" ", 1)[0].strip().upper()
                if verb == b"EHLO":
                    tls = writer.get_extra_info("sslcontext") is not None
                    await say("250-localhost\r\n250 " + ("AUTH PLAIN LOGIN" if tls else "STARTTLS"))
                elif verb == b"STARTTLS":
                    await say("220 go ahead")
                    await writer.start_tls(ctx)
                elif verb == b"AUTH":
                    if len(line.split()) < 3:  # the credentials come on the next line
                        await say("334 ")
                        await reader.readline()
                    await say("235 ok")
                elif verb in (b"MAIL", b"RCPT"):
                    await say("250 ok")
                elif verb == b"DATA":
                    await say("354 go on")
                    await reader.read(40)
                    writer.transport.abort()
                    return
                else:
                    await say("250 ok")
        except (ConnectionError, ssl.SSLError):
            pass
    return serve


def listener():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    return s


async def main(d):
    ca_key, ca_pem = make_ca(d, "ca")
    _, other_ca = make_ca(d, "other-ca")
    good_ctx = make_server_cert(d, "server", ca_key, ca_pem, "IP:127.0.0.1,DNS:localhost")
    wrong_ctx = make_server_cert(d, "wrong", ca_key, ca_pem, "DNS:wrong.invalid")
    loop = asyncio.get_running_loop()
    ports = {}

    starttls = dict(require_starttls=True, auth_required=True, authenticator=authenticator)
    servers = {
        "good": (lambda: SMTP(Recorder(d), tls_context=good_ctx, **starttls), None),
        "smtps": (lambda: SMTP(Recorder(d), auth_required=True, auth_require_tls=False,
                               authenticator=authenticator), good_ctx),
        "nostarttls": (lambda: SMTP(Recorder(d), auth_required=True, auth_require_tls=False,
                                    authenticator=authenticator), None),
        "wronghost": (lambda: SMTP(Recorder(d), tls_context=wrong_ctx, **starttls), None),
        "drop": (lambda: SMTP(Recorder(d, drop=True), tls_context=good_ctx, **starttls), None),
        "gone": (lambda: SMTP(Recorder(d, after="gone"), tls_context=good_ctx, **starttls), None),
        "hold": (lambda: SMTP(Recorder(d, after="hold"), tls_context=good_ctx, **starttls), None),
        "refuse": (lambda: SMTP(Recorder(d, after="refuse"), tls_context=good_ctx, **starttls), None),
        "busy": (lambda: SMTP(Recorder(d, mail_reply="451 4.3.2 try again later"), tls_context=good_ctx,
                              **starttls), None),
        "slow": (lambda: SlowSMTP(Recorder(d), tls_context=good_ctx, **starttls), None),
    }
    for name, (factory, ctx) in servers.items():
        sock = listener()
        ports[name] = sock.getsockname()[1]
        await loop.create_server(factory, sock=sock, ssl=ctx)
    cut = listener()
    ports["cut"] = cut.getsockname()[1]
    await asyncio.start_server(cut_in_data(good_ctx), sock=cut)
    silent = listener()
    ports["silent"] = silent.getsockname()[1]
    await loop.create_server(asyncio.Protocol, sock=silent)  # accepts and says nothing
    closed = listener()
    ports["closed"] = closed.getsockname()[1]
    closed.close()

    line = " ".join(f"{k}={v}" for k, v in ports.items())
    print(f"{line} ca={ca_pem} other_ca={other_ca}", flush=True)
    # Until the test closes our input.
    stop = asyncio.Event()
    threading.Thread(target=lambda: (sys.stdin.read(), loop.call_soon_threadsafe(stop.set)), daemon=True).start()
    await stop.wait()


if __name__ == "__main__":
    logging.basicConfig(level=logging.CRITICAL)
    # The implicit-TLS server requires AUTH on a connection aiosmtpd does not know is encrypted.
    warnings.filterwarnings("ignore", category=UserWarning)
    asyncio.run(main(sys.argv[1]))
