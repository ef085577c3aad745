"""The device behind the HTTP server: its state, its record of requests and the rules that make it misbehave."""

import json
import threading
import time
from dataclasses import dataclass, field
from datetime import datetime, timedelta, timezone

from . import hostile, schemas, soap, xmldata
from .options import USER_REFUSED
from .services import SERVICES

SOAP_TYPE = "application/soap+xml; charset=utf-8"


@dataclass
class Answer:
    status: int
    body: bytes
    headers: dict = field(default_factory=lambda: {"Content-Type": SOAP_TYPE})


@dataclass
class Rule:
    """Changes how an operation is answered."""

    #: "GetProfiles", "media2.GetProfiles", "Snapshot" or "*".
    operation: str
    #: "refuse", "stall" (until the rules are cleared), "delay", "drop" (hang up), "ignore" (acknowledge without
    #: effect), "answer" (with `status` and `body`) or "hostile" (with one of the answers of hostile.py, named by
    #: `body`).
    action: str
    #: How many requests it applies to; negative: all.
    times: int = -1
    #: When given, it applies only to requests with an argument of this value.
    argument: str = ""
    #: Only to requests that carry credentials, as a device that tells anyone its clock may treat the rest apart.
    credentials: bool = False
    seconds: float = 0
    status: int = 200
    body: str = ""
    #: Whether it applies to the requests without the token that the device wants, rather than to those with
    #: credentials: such a request is otherwise refused as it comes.
    anonymous: bool = False
    #: Whether it applies to both, as a service that has stopped answering anyone.
    anonymous_too: bool = False

    def applies_to(self, record):
        if not self.anonymous_too and bool(record.get("anonymous")) != self.anonymous:
            return False
        names = ("*", record["operation"], f"{record['service']}.{record['operation']}")
        values = [value for _, value in record["arguments"]]
        if self.credentials and not record.get("has_credentials"):
            return False
        return self.times != 0 and self.operation in names and (not self.argument or self.argument in values)


class Device:
    def __init__(self, options, port):
        self.options = options
        self.reported_address = options.reported_address or f"{options.host}:{port}"
        self.lock = threading.Condition()
        self.requests = []
        self.state = {}
        self.services = {name: SERVICES[name](self) for name in options.services}
        self._rules = []
        self._authenticator = soap.Authenticator(options)

    def now(self):
        return datetime.now(timezone.utc) + timedelta(seconds=self.state["clock_offset"])

    def url(self, path):
        return f"http://{self.reported_address}{path}"

    def add_rule(self, rule):
        with self.lock:
            self._rules.append(rule)

    def clear_rules(self):
        with self.lock:
            self._rules.clear()
            self.lock.notify_all()

    def call(self, path, text, soap_action):
        """Answers a SOAP request; None hangs up."""
        try:
            message = soap.Message(text)
        except soap.Fault as fault:
            return self.serve("", "", {"path": path, "violation": str(fault)}, lambda: _refusal(fault))
        kind = next((kind for kind in SERVICES.values() if kind.namespace == message.namespace), None)
        with self.lock:
            names = (message.operation, f"{kind.name if kind else ''}.{message.operation}")
            is_open = (
                message.operation == "GetSystemDateAndTime"
                or (message.operation == "GetDeviceInformation" and self.options.open_device_information)
                or any(name in self.options.open_operations for name in names)
            )
            details = {
                "path": path,
                "text": text.decode(errors="replace"),
                "action": message.action,
                "soap_action": soap_action,
                "arguments": list(xmldata.flatten(message.arguments)),
                "has_credentials": message.token is not None,
                # A request without a token is refused too, but it refuses no credentials.
                "denial": (
                    "" if is_open or message.token is None else self._authenticator.objection(message.token, self.now())
                ),
                "anonymous": not is_open and message.token is None and bool(self.options.user),
                "violation": schemas.violation(kind.wsdl, text) if kind else "unknown namespace",
            }
            details["unauthorized"] = self._unauthorized(kind.name if kind else "", message.operation, details)

        def respond(with_effect=True):
            service = self.services.get(kind.name) if kind else None
            try:
                wsse = self.options.token_refusal == "wsse"
                if details["anonymous"] and wsse:
                    return _refusal(soap.Fault("InvalidSecurity", "No security header", security=True), 500)
                if details["anonymous"]:
                    raise soap.Fault("NotAuthorized", "Sender not authorized: no user name token")
                if details["denial"] and self.options.token_refusal == "http":
                    return _http_refusal()
                if details["denial"] and wsse:
                    return _refusal(soap.Fault("FailedAuthentication", details["denial"], security=True), 500)
                if details["denial"]:
                    raise soap.Fault("NotAuthorized", "Sender not authorized: " + details["denial"])
                if details["unauthorized"] == "http":
                    return _http_refusal()
                if details["unauthorized"]:
                    raise soap.Fault("NotAuthorized", "Sender not authorized to perform this action.")
                if service is None or path != service.path():
                    raise soap.Fault("ActionNotSupported", "No such service at this address.")
                result = service.perform(message.operation, message.arguments) if with_effect else None
                return Answer(200, service.response(message.operation, result).encode())
            except soap.Fault as fault:
                return _refusal(fault)

        return self.serve(kind.name if kind else "", message.operation, details, respond)

    def _unauthorized(self, service, operation, details):
        """How the account's lack of a right refuses the request, as "fault" or "http"; empty when it may."""
        if self.options.rights != "user" or details["denial"] or details["anonymous"]:
            return ""
        if operation not in USER_REFUSED and f"{service}.{operation}" not in USER_REFUSED:
            return ""
        return self.options.rights_refusal

    def serve(self, service, operation, details, respond):
        """Records a request and answers it by the first rule that applies, else by `respond`."""
        record = {"service": service, "operation": operation, "arguments": [], "time": time.monotonic(), **details}
        with self.lock:
            self.requests.append(record)
            self._log(record)
            rule = next((rule for rule in self._rules if rule.applies_to(record)), None)
            if rule is None:
                return respond()
            rule.times -= rule.times > 0
            if rule.action in ("stall", "delay"):
                limit = rule.seconds if rule.action == "delay" else None
                self.lock.wait_for(lambda: all(other is not rule for other in self._rules), limit)
                return respond()
            if rule.action == "ignore":
                return respond(with_effect=False)
            if rule.action == "answer":
                return Answer(rule.status, rule.body.encode())
            if rule.action == "hostile":
                return Answer(200, hostile.body(rule.body, operation).encode())
            return None if rule.action == "drop" else _refusal(soap.Fault("OperationProhibited", "Refused."))

    def _log(self, record):
        if not self.options.request_log:
            return
        fields = ("time", "service", "operation", "path", "has_credentials", "denial", "unauthorized")
        with open(self.options.request_log, "a", encoding="utf-8") as log:
            log.write(json.dumps({name: record.get(name, "") for name in fields}) + "\n")

    def counts(self):
        """The requests so far by operation, named as a rule names it ("GetProfiles", "media2.GetProfiles", "*"): how
        many came, how many had their credentials refused, and how many were refused a right that the account lacks.
        Requests without the token that the device wants are left out."""
        tallies = {}
        with self.lock:
            for record in self.requests:
                if record.get("anonymous"):
                    continue
                for name in {"*", record["operation"], f"{record['service']}.{record['operation']}"}:
                    tally = tallies.setdefault(name, {"requests": 0, "refused": 0, "unauthorized": 0})
                    tally["requests"] += 1
                    tally["refused"] += bool(record.get("denial"))
                    tally["unauthorized"] += bool(record.get("unauthorized"))
        return tallies


def _refusal(fault, status=400):
    return Answer(status, fault.to_xml().encode())


def _http_refusal():
    """What a device that wants HTTP authentication for a request says to a request without it."""
    headers = {"Content-Type": "text/html", "WWW-Authenticate": 'Digest realm="onvif", qop="auth", nonce="0a4f113b"'}
    return Answer(401, b"<html><body><h1>401 Unauthorized</h1></body></html>", headers)
