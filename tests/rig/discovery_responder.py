"""Cameras as WS-Discovery sees them: they listen on the multicast group and answer every Probe and Resolve."""

import socket
import threading
import time
import uuid
from urllib.parse import quote
from xml.etree import ElementTree
from xml.sax.saxutils import escape

import peer

GROUP, PORT = "239.255.255.250", 3702
_SOAP = "http://www.w3.org/2003/05/soap-envelope"
_ADDRESSING = "http://schemas.xmlsoap.org/ws/2004/08/addressing"
_DISCOVERY = "http://schemas.xmlsoap.org/ws/2005/04/discovery"
_NETWORK = "http://www.onvif.org/ver10/network/wsdl"


def _match(action, relates_to, xaddrs, name="Camera", hardware="Model 1", location="Hall",
           types="dn:NetworkVideoTransmitter tds:Device", endpoint=None):  # fmt: skip
    scopes = ["type/video_encoder", f"name/{quote(name)}", f"hardware/{quote(hardware)}", f"location/{quote(location)}"]
    return f"""<?xml version="1.0" encoding="UTF-8"?>
<e:Envelope xmlns:e="{_SOAP}" xmlns:w="{_ADDRESSING}" xmlns:d="{_DISCOVERY}" xmlns:dn="{_NETWORK}"
    xmlns:tds="http://www.onvif.org/ver10/device/wsdl">
<e:Header>
<w:MessageID>{uuid.uuid4().urn}</w:MessageID><w:RelatesTo>{escape(relates_to)}</w:RelatesTo>
<w:To>{_ADDRESSING}/role/anonymous</w:To><w:Action>{_DISCOVERY}/{action}Matches</w:Action>
</e:Header>
<e:Body><d:{action}Matches><d:{action}Match>
<w:EndpointReference><w:Address>{endpoint or uuid.uuid5(uuid.NAMESPACE_URL, xaddrs).urn}</w:Address></w:EndpointReference>
<d:Types>{types}</d:Types>
<d:Scopes>{" ".join("onvif://www.onvif.org/" + scope for scope in scopes)}</d:Scopes>
<d:XAddrs>{escape(xaddrs)}</d:XAddrs><d:MetadataVersion>1</d:MetadataVersion>
</d:{action}Match></d:{action}Matches></e:Body>
</e:Envelope>"""


def _flood(count, size):
    """As many answers of as many cameras, each about `size` bytes long: what a hostile host sends to fill memory."""
    answers = []
    for i in range(count):
        answer = _match("Probe", "", f"http://10.78.{i // 250}.{i % 250 + 1}/onvif/device_service", name=f"Flood {i}")
        answers.append(answer.replace("</d:Scopes>", " onvif://www.onvif.org/x/" + "x" * (size - len(answer)) +
                                      "</d:Scopes>"))
    return answers


class DiscoveryResponder:
    """`cameras` holds {xaddrs, name, hardware, location, types, endpoint} for each camera; `texts` are answered as they are.
    `flood` {count, size} answers every Probe also with `_flood`."""

    def __init__(self, cameras=(), texts=(), addresses=("10.77.0.1", "10.77.0.2"), flood=None):
        self._cameras, self._texts, self._requests = list(cameras), list(texts), []
        self._flood, self._bursts = (_flood(**flood) if flood else []), 0
        self._socket = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self._socket.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self._socket.bind(("", PORT))
        for address in addresses:
            membership = socket.inet_aton(GROUP) + socket.inet_aton(address)
            self._socket.setsockopt(socket.IPPROTO_IP, socket.IP_ADD_MEMBERSHIP, membership)
        threading.Thread(target=self._serve, daemon=True).start()

    def info(self):
        return {"port": PORT}

    def requests(self):
        """Every well-formed request so far, as {action, id, types, host, port}."""
        return list(self._requests)

    def answer_late(self, camera):
        """Lets one more camera answer, now, everyone who has ever asked."""
        for sender in {(request["host"], request["port"]) for request in self.requests()}:
            self._socket.sendto(_match("Probe", "", **camera).encode(), sender)

    def _serve(self):
        while True:
            datagram, sender = self._socket.recvfrom(65535)
            try:
                envelope = ElementTree.fromstring(datagram)
            except ElementTree.ParseError:
                continue
            action = envelope.findtext(f".//{{{_ADDRESSING}}}Action", "").removeprefix(_DISCOVERY + "/")
            if envelope.find(f"{{{_SOAP}}}Body/{{{_DISCOVERY}}}{action}") is None:
                continue
            message_id = envelope.findtext(f".//{{{_ADDRESSING}}}MessageID", "")
            types = envelope.findtext(f".//{{{_DISCOVERY}}}Types", "")
            for answer in self._texts + [_match(action, message_id, **camera) for camera in self._cameras]:
                self._socket.sendto(answer.encode(), sender)
            # Each burst starts further on: what the receiver's full buffer drops at the end of one comes early in
            # the next.
            self._bursts += action == "Probe" and bool(self._flood)
            start = self._bursts * 37 % len(self._flood) if self._flood else 0
            for answer in self._flood[start:] + self._flood[:start] if action == "Probe" else ():
                self._socket.sendto(answer.encode(), sender)
                time.sleep(0.0002)  # the receiver's buffer would drop most of a burst
            self._requests.append(dict(action=action, id=message_id, types=types, host=sender[0], port=sender[1]))


if __name__ == "__main__":
    peer.run(DiscoveryResponder)
