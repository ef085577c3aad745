"""What all services share."""

from .. import soap, xmldata

ONVIF = "http://www.onvif.org/"


class Service:
    """A method named as an operation takes the request's data and gives the data of the response element."""

    name = namespace = prefix = wsdl = ""
    #: The prefix of elements below the response's own children.
    inner_prefix = "tt"

    def __init__(self, device):
        self.device = device
        self.options = device.options
        self.state = device.state

    def path(self):
        return self.options.service_path.format(name=self.name)

    def address(self):
        return self.device.url(self.path())

    def perform(self, operation, request):
        handler = getattr(self, operation, None) if operation[:1].isupper() else None
        if handler is None:
            raise soap.Fault("ActionNotSupported", f"{operation} is not implemented.")
        try:
            return handler(request)
        except (KeyError, TypeError, ValueError) as error:
            raise soap.Fault("InvalidArgs", f"Missing or malformed argument: {error}") from error

    def response(self, operation, result):
        tag = f"{self.prefix}:{operation}Response"
        body = "".join(xmldata.write(*item, self.prefix, self.inner_prefix) for item in (result or {}).items())
        return soap.envelope(f"<{tag}>{body}</{tag}>" if body else f"<{tag}/>", **{self.prefix: self.namespace})


def span(low, high):
    return {"Min": low, "Max": high}


def size(width, height):
    return {"Width": width, "Height": height}


def by_token(*entities):
    return {entity["@token"]: entity for entity in entities}


def date_time(moment):
    return moment.strftime("%Y-%m-%dT%H:%M:%SZ")
