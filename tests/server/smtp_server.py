#!/usr/bin/env python3
"""A real SMTP server for the mail tests, on aiosmtpd (Debian's python3-aiosmtpd).

Listens on a free loopback port, prints "LISTENING <host> <port>", then one JSON line per
event it sees (an AUTH attempt, a MAIL command, a whole message), and runs until killed.
"""
import argparse
import asyncio
import base64
import json
import ssl

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword


def emit(**event):
    print(json.dumps(event), flush=True)


def encrypted(server):
    return server.transport.get_extra_info("ssl_object") is not None


class Handler:
    def __init__(self, refuse):
        self.refuse = refuse

    async def handle_MAIL(self, server, session, envelope, address, options):
        emit(event="mail_from", address=address, tls=encrypted(server))
        envelope.mail_from = address
        envelope.mail_options.extend(options)
        return "250 OK"

    async def handle_RCPT(self, server, session, envelope, address, options):
        if self.refuse:
            return "550 5.7.1 Relaying denied"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        emit(event="message", mail_from=envelope.mail_from, rcpt_tos=envelope.rcpt_tos,
             data=base64.b64encode(envelope.original_content).decode(), tls=encrypted(server),
             authenticated=session.authenticated)
        return "250 Message accepted"


def authenticator(user, password):
    def check(server, session, envelope, mechanism, auth_data):
        ok = (isinstance(auth_data, LoginPassword) and auth_data.login == user.encode()
              and auth_data.password == password.encode())
        emit(event="auth", mechanism=mechanism, tls=encrypted(server), ok=ok,
             login=auth_data.login.decode() if isinstance(auth_data, LoginPassword) else None)
        return AuthResult(success=ok, handled=False)
    return check


async def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cert", help="PEM certificate and key: offers STARTTLS")
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=0, help="0: a free one")
    parser.add_argument("--implicit-tls", action="store_true", help="TLS from the first byte")
    parser.add_argument("--auth", help="USER:PASSWORD that AUTH must give")
    parser.add_argument("--refuse", action="store_true", help="every recipient gets 550")
    args = parser.parse_args()

    context = None
    if args.cert:
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(args.cert)
    handler = Handler(args.refuse)
    options = dict(hostname="mail.test", decode_data=False)
    if args.auth:
        user, _, password = args.auth.partition(":")
        options.update(authenticator=authenticator(user, password), auth_required=True,
                       auth_require_tls=not args.implicit_tls)
    if context and not args.implicit_tls:
        options["tls_context"] = context

    loop = asyncio.get_running_loop()
    factory = lambda: SMTP(handler, **options)
    try:
        server = await loop.create_server(factory, args.host, args.port,
                                          ssl=context if args.implicit_tls else None)
    except OSError as error:
        raise SystemExit("cannot listen on %s:%d: %s" % (args.host, args.port, error))
    host, port = server.sockets[0].getsockname()[:2]
    print("LISTENING %s %d" % (host, port), flush=True)
    await server.serve_forever()


asyncio.run(main())
