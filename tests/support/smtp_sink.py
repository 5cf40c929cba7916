#!/usr/bin/python3
"""A local SMTP server for the mail tests.

Listens on 127.0.0.1 at a port the system picks, writes that port as one line
to --port-file once it accepts connections, and stores each received message
as <out>/NNNN.eml (the bytes as the server received them, dot-stuffing
undone) with <out>/NNNN.env beside it (the envelope: "from <addr>" and one
"to <addr>" line per recipient). The .eml appears only once complete.

--tls none      plain SMTP; AUTH offered without TLS
--tls starttls  STARTTLS offered and required before MAIL and AUTH
--tls implicit  TLS from the first byte (SMTPS)
--user/--password  the one account AUTH accepts; without them any login passes
--refuse greeting  answers every connection with 554 and closes it
--refuse rcpt      refuses every recipient (550)
--refuse data      refuses every message after its DATA (554)
"""
import argparse
import asyncio
import logging
import os
import ssl
import sys

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword


class Sink:
    def __init__(self, out, refuse=None):
        self.out = out
        self.count = 0
        self.refuse = refuse

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if self.refuse == "rcpt":
            return "550 5.1.1 <%s>: mailbox unavailable" % address
        envelope.rcpt_tos.append(address)
        envelope.rcpt_options.extend(rcpt_options)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        if self.refuse == "data":
            return "554 5.6.0 message refused as spam"
        self.count += 1
        base = os.path.join(self.out, "%04d" % self.count)
        with open(base + ".env", "w", encoding="utf-8") as f:
            f.write("from %s\n" % envelope.mail_from)
            for rcpt in envelope.rcpt_tos:
                f.write("to %s\n" % rcpt)
        with open(base + ".tmp", "wb") as f:
            f.write(envelope.original_content)
        os.rename(base + ".tmp", base + ".eml")
        return "250 OK"


def authenticator_for(user, password):
    def check(server, session, envelope, mechanism, auth_data):
        if not isinstance(auth_data, LoginPassword):
            return AuthResult(success=False, handled=False)
        if user is None:
            return AuthResult(success=True)
        ok = auth_data.login == user.encode() and auth_data.password == password.encode()
        return AuthResult(success=ok, handled=False)
    return check


async def main():
    # aiosmtpd's own notices (deprecations, each session) are noise here.
    logging.getLogger("mail.log").setLevel(logging.ERROR)
    p = argparse.ArgumentParser()
    p.add_argument("--out", required=True)
    p.add_argument("--port-file", required=True)
    p.add_argument("--tls", choices=["none", "starttls", "implicit"], default="none")
    p.add_argument("--cert")
    p.add_argument("--key")
    p.add_argument("--user")
    p.add_argument("--password", default="")
    p.add_argument("--refuse", choices=["greeting", "rcpt", "data"])
    a = p.parse_args()

    context = None
    if a.tls != "none":
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(a.cert, a.key)

    sink = Sink(a.out, a.refuse)
    loop = asyncio.get_running_loop()

    class NoService(asyncio.Protocol):
        def connection_made(self, transport):
            transport.write(b"554 5.3.2 sink.test no service for you\r\n")
            transport.close()

    def factory():
        if a.refuse == "greeting":
            return NoService()
        return SMTP(sink,
                    hostname="sink.test",
                    tls_context=context if a.tls == "starttls" else None,
                    require_starttls=a.tls == "starttls",
                    auth_require_tls=a.tls == "starttls",
                    authenticator=authenticator_for(a.user, a.password),
                    data_size_limit=None,
                    loop=loop)

    server = await loop.create_server(factory, host="127.0.0.1", port=0,
                                      ssl=context if a.tls == "implicit" else None)
    port = server.sockets[0].getsockname()[1]
    tmp = a.port_file + ".tmp"
    with open(tmp, "w") as f:
        f.write("%d\n" % port)
    os.rename(tmp, a.port_file)
    async with server:
        await server.serve_forever()


if __name__ == "__main__":
    try:
        asyncio.run(main())
    except KeyboardInterrupt:
        sys.exit(0)
