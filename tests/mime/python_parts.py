#!/usr/bin/python3
"""Prints every leaf part of a message as Python's email package extracts it:
one line per part, its IMAP4 section and its decoded bytes in base64."""
import base64
import email
import email.policy
import sys


def walk(part, section, out):
    if part.is_multipart() and part.get_content_maintype() == "multipart":
        for i, child in enumerate(part.get_payload(), 1):
            walk(child, f"{section}.{i}" if section else str(i), out)
    elif part.get_content_type() == "message/rfc822":
        inner = part.get_payload()[0]
        if inner.get_content_maintype() == "multipart":
            walk(inner, section, out)
        else:
            walk(inner, f"{section}.1", out)
    else:
        out.append((section, part.get_payload(decode=True) or b""))


with open(sys.argv[1], "rb") as f:
    message = email.message_from_binary_file(f, policy=email.policy.compat32)
parts = []
if message.get_content_maintype() == "multipart":
    walk(message, "", parts)
else:
    walk(message, "1", parts)
for section, payload in parts:
    print(section, base64.b64encode(payload).decode())
