"""SOAP 1.2 envelopes, faults and the WS-Security user name token."""

import base64
import hashlib
from datetime import datetime
from xml.etree import ElementTree

from . import xmldata

ENVELOPE = "http://www.w3.org/2003/05/soap-envelope"
_ADDRESSING = "http://www.w3.org/2005/08/addressing"
_WSS = "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-"
_SECURITY = {"s": ENVELOPE, "wsse": _WSS + "wssecurity-secext-1.0.xsd", "wsu": _WSS + "wssecurity-utility-1.0.xsd"}


class Fault(Exception):
    """A refusal, with its ONVIF subcode, or a WS-Security fault code where `security` is set."""

    def __init__(self, subcode, reason, security=False):
        super().__init__(reason)
        self.subcode = subcode
        self.security = security

    def to_xml(self):
        prefix = "wsse" if self.security else "ter"
        code = {"Value": "s:Sender", "Subcode": {"Value": f"{prefix}:{self.subcode}"}}
        reason = xmldata.write("Text", str(self), "s", "s").replace("<s:Text", '<s:Text xml:lang="en"', 1)
        fault = f"<s:Fault>{xmldata.write('Code', code, 's', 's')}<s:Reason>{reason}</s:Reason></s:Fault>"
        return envelope(fault, **({"wsse": _SECURITY["wsse"]} if self.security else {}))


def lookup(items, token, subcode):
    """The entry of `items` that a request names."""
    if not isinstance(token, str) or token not in items:
        raise Fault(subcode, f"Unknown token: {token}")
    return items[token]


def envelope(body, **namespaces):
    namespaces.update(s=ENVELOPE, tt="http://www.onvif.org/ver10/schema", ter="http://www.onvif.org/ver10/error")
    declarations = "".join(f' xmlns:{prefix}="{uri}"' for prefix, uri in namespaces.items())
    return f'<?xml version="1.0" encoding="UTF-8"?>\n<s:Envelope{declarations}><s:Body>{body}</s:Body></s:Envelope>'


class Message:
    """A request's envelope."""

    def __init__(self, text):
        try:
            self._root = ElementTree.fromstring(text)
        except ElementTree.ParseError as error:
            raise Fault("WellFormed", str(error)) from error
        element = self._root.find("s:Body/*", _SECURITY)
        if element is None:
            raise Fault("WellFormed", "The envelope has no body.")
        self.namespace = element.tag[1:].partition("}")[0]
        self.operation = xmldata.local_name(element.tag)
        self.arguments = xmldata.read(element) or {}
        self.action = self._root.findtext(f"s:Header/{{{_ADDRESSING}}}Action", "", _SECURITY)
        self.token = self._root.find("s:Header/wsse:Security/wsse:UsernameToken", _SECURITY)


class Authenticator:
    """Checks user name tokens as a strict camera does: digest, time stamp and replay."""

    def __init__(self, options):
        self._options = options
        self._nonces = set()

    def objection(self, token, now):
        """Why the token is refused; empty when it is good."""
        if not self._options.user:
            return ""
        if token is None:
            return "no user name token"
        user, digest, nonce, created = (
            token.findtext(name, "", _SECURITY)
            for name in ("wsse:Username", "wsse:Password", "wsse:Nonce", "wsu:Created")
        )
        try:
            secret = base64.b64decode(nonce, validate=True) + (created + self._options.password).encode()
            lag = (now - datetime.fromisoformat(created)).total_seconds()
        except (TypeError, ValueError):
            return "malformed user name token"
        if user != self._options.user or digest != base64.b64encode(hashlib.sha1(secret).digest()).decode():
            return "wrong user name or password"
        if abs(lag) > self._options.clock_tolerance:
            return f"time stamp off by {lag:.0f} s"
        if nonce in self._nonces:
            return "nonce used before"
        self._nonces.add(nonce)
        return ""
