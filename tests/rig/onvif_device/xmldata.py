"""XML as plain data, the form of the device's state, of requests and of answers.

An element is a text or a dictionary. In a dictionary "@name" is an attribute, a list is a repeated element and None
is left out. A key carries a prefix ("tds:XAddr") only where its namespace is not the usual one.
"""

from xml.sax.saxutils import escape, quoteattr


def local_name(tag):
    return tag.rpartition("}")[2]


def read(element):
    """The data of an ElementTree element, by local names."""
    data = {"@" + name: value for name, value in element.attrib.items() if not name.startswith("{")}
    for child in element:
        name, value = local_name(child.tag), read(child)
        data[name] = [*as_list(data[name]), value] if name in data else value
    return data or element.text or ""


def write(name, value, prefix, inner_prefix):
    """The XML text of `value` under `name`; what lies deeper gets `inner_prefix`."""
    if value is None:
        return ""
    if isinstance(value, list):
        return "".join(write(name, item, prefix, inner_prefix) for item in value)
    tag = name if ":" in name else f"{prefix}:{name}"
    if not isinstance(value, dict):
        return f"<{tag}>{escape(_text(value))}</{tag}>"
    attributes = "".join(f" {key[1:]}={quoteattr(_text(item))}" for key, item in value.items() if key[0] == "@")
    children = "".join(write(key, item, inner_prefix, inner_prefix) for key, item in value.items() if key[0] != "@")
    return f"<{tag}{attributes}>{children}</{tag}>" if children else f"<{tag}{attributes}/>"


def flatten(data, path=""):
    """Yields (path, text) for every leaf, such as ("Velocity/PanTilt/@x", "0.5")."""
    if isinstance(data, dict):
        for key, value in data.items():
            yield from flatten(value, f"{path}/{key}" if path else key)
    elif isinstance(data, list):
        for value in data:
            yield from flatten(value, path)
    else:
        yield path, data


def as_list(value):
    if value is None:
        return []
    return value if isinstance(value, list) else [value]


def _text(value):
    return str(value).lower() if isinstance(value, bool) else str(value)
