#!/usr/bin/python3
"""Reads one message (a file, or stdin) with Python's own email package and
prints what a mail program would show, as JSON: the decoded headers, and
each leaf part with its type, file name and bytes (base64) or text."""
import base64
import email
import email.policy
import json
import sys

data = open(sys.argv[1], "rb").read() if len(sys.argv) > 1 else sys.stdin.buffer.read()
msg = email.message_from_bytes(data, policy=email.policy.default)


def addresses(name):
    header = msg.get(name)
    if header is None:
        return []
    return [{"name": a.display_name, "address": a.addr_spec} for a in header.addresses]


parts = []
for part in msg.walk():
    if part.is_multipart():
        continue
    entry = {
        "type": part.get_content_type(),
        "charset": part.get_content_charset() or "",
        "filename": part.get_filename() or "",
        "data": base64.b64encode(part.get_payload(decode=True) or b"").decode(),
    }
    if part.get_content_maintype() == "text":
        entry["text"] = part.get_content()
    parts.append(entry)

print(json.dumps({
    "subject": str(msg.get("Subject", "")),
    "from": addresses("From"),
    "to": addresses("To"),
    "cc": addresses("Cc"),
    "bcc_header": msg.get("Bcc") is not None,
    "date": str(msg.get("Date", "")),
    "date_valid": msg.get("Date") is not None and msg["Date"].datetime is not None,
    "message_id": str(msg.get("Message-ID", "")),
    "multipart": msg.is_multipart(),
    "content_type": msg.get_content_type(),
    "preamble": (msg.preamble or "").strip(),
    "defects": len(msg.defects) + sum(len(p.defects) for p in msg.walk()),
    "parts": parts,
}))
