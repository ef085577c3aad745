"""Answers that a hostile device may send, each as large as a client takes (16 MiB) or as costly as it can be."""

import functools

from . import soap

_LIMIT = 16 * 1024 * 1024 - 4096


def _filled(head, item, tail):
    """`item` repeated between `head` and `tail` up to the limit; `item` may hold "{i}" for its number."""
    count = (_LIMIT - len(head) - len(tail)) // len(item.format(i=10**6))
    return head + "".join(item.format(i=i) for i in range(count)) + tail


def _response(operation, content, **namespaces):
    return soap.envelope(f"<{operation}Response>{content}</{operation}Response>", **namespaces)


@functools.lru_cache(maxsize=None)
def body(kind, operation):
    """The text of a hostile answer to `operation`, by kind."""
    if kind == "prefixes":
        # Many prefixes in force, and texts that mention every one of them.
        prefixes = {f"p{i}": f"urn:p{i}" for i in range(500)}
        text = ":".join(prefixes) + ":x"
        head, tail = _response(operation, "|", **prefixes).split("|")
        return _filled(head, f"<tt:Item>{text}</tt:Item>", tail)
    if kind == "namespaces":
        # Each child declares a namespace of its own.
        head, tail = _response(operation, "|").split("|")
        return head + "".join(f'<n:Item xmlns:n="urn:n{i}">{i}</n:Item>' for i in range(120_000)) + tail
    if kind == "text":
        # No XML at all, but much for the masking of logs to look at.
        return _filled("", "user=admin password: {i} http://a:b@camera/x?pwd={i}; Authorization: Basic QQ==\n", "")
    if kind == "nesting":
        head, _ = _response(operation, "|").split("|")
        return _filled(head, "<a>", "")
    raise ValueError(f"No hostile answer called {kind}.")
