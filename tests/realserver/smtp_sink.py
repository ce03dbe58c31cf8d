#!/usr/bin/python3
"""SMTP sink for the real-server tests.

Listens on 127.0.0.1 at the given port, accepts AUTH LOGIN and AUTH PLAIN without TLS
for one user, and stores every message it receives in the store folder: N.eml holds
the message as received after dot-unstuffing, N.env its envelope: a line
"MAIL FROM:<address>", one line "RCPT TO:<address>" per recipient and a line
"LOGIN:<user>" (empty without AUTH). Runs until it is terminated.

For tests of refusals it refuses a recipient whose address begins with "refused"
(550) and a message that holds the header line "X-Sink-Refuse: yes" (554, nothing
stored).

usage: smtp_sink.py PORT STORE_FOLDER USER PASSWORD [MECHANISMS [MODE CERT KEY]]
MECHANISMS names the AUTH mechanisms offered, e.g. "LOGIN PLAIN" (the default) or "PLAIN".
MODE "starttls" offers STARTTLS and requires it before AUTH and MAIL; "tls" speaks TLS
from the first byte; CERT and KEY are the server's PEM files.
"""
import asyncio
import os
import signal
import ssl
import sys

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword


class Store:
    def __init__(self, folder):
        self.folder = folder
        self.count = 0

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address.lower().startswith("refused"):
            return "550 5.1.1 no such user here"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        if b"\r\nX-Sink-Refuse: yes\r\n" in envelope.original_content:
            return "554 5.6.0 refused as asked"
        self.count += 1
        stem = os.path.join(self.folder, "%d" % self.count)
        # Written under a temporary name and renamed, so a reader never sees half a file.
        with open(stem + ".eml.part", "wb") as out:
            out.write(envelope.original_content)
        login = session.auth_data if session.authenticated else b""
        with open(stem + ".env.part", "w", encoding="utf-8", errors="replace") as out:
            out.write("MAIL FROM:<%s>\n" % envelope.mail_from)
            for rcpt in envelope.rcpt_tos:
                out.write("RCPT TO:<%s>\n" % rcpt)
            out.write("LOGIN:<%s>\n" % (login.decode("utf-8", "replace") if isinstance(login, bytes) else ""))
        os.rename(stem + ".env.part", stem + ".env")
        os.rename(stem + ".eml.part", stem + ".eml")
        return "250 OK stored as %d" % self.count


def main():
    port, folder, user, password = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]
    offered = set((sys.argv[5] if len(sys.argv) > 5 else "LOGIN PLAIN").split())
    excluded = [m for m in ("LOGIN", "PLAIN") if m not in offered]
    mode = sys.argv[6] if len(sys.argv) > 8 else ""
    context = None
    if mode:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(sys.argv[7], sys.argv[8])

    def authenticator(server, session, envelope, mechanism, auth_data):
        if (isinstance(auth_data, LoginPassword) and auth_data.login == user.encode()
                and auth_data.password == password.encode()):
            return AuthResult(success=True, auth_data=auth_data.login)
        return AuthResult(success=False, handled=False)

    store = Store(folder)
    loop = asyncio.new_event_loop()
    asyncio.set_event_loop(loop)

    starttls = mode == "starttls"

    def factory():
        return SMTP(store, hostname="sink.test", ident="corvane test sink",
                    data_size_limit=256 * 1024 * 1024, auth_require_tls=starttls,
                    require_starttls=starttls, tls_context=context if starttls else None,
                    authenticator=authenticator, auth_exclude_mechanism=excluded, loop=loop)

    server = loop.run_until_complete(loop.create_server(
        factory, host="127.0.0.1", port=port, ssl=context if mode == "tls" else None))
    loop.add_signal_handler(signal.SIGTERM, loop.stop)
    print("READY", flush=True)
    try:
        loop.run_forever()
    finally:
        server.close()


if __name__ == "__main__":
    main()
