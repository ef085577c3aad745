"""Validates message bodies against the published ONVIF schemas in the folder that ONVIF_SCHEMA_DIR names."""

import functools
import os
from pathlib import Path

_XS = "{http://www.w3.org/2001/XMLSchema}"
_IMPORTS = {
    "http://docs.oasis-open.org/wsn/b-2.xsd": "b-2.xsd",
    "http://www.w3.org/2004/08/xop/include": "xop-include.xsd",
    "http://www.w3.org/2005/05/xmlmime": "xmlmime.xsd",
    "http://www.w3.org/2003/05/soap-envelope": "soap-envelope.xsd",
}


def violation(wsdl, envelope):
    """What is wrong with the body of an envelope; empty when it is valid or no schemas are at hand."""
    folder = os.environ.get("ONVIF_SCHEMA_DIR")
    if not folder:
        return ""
    from lxml import etree

    schema = _load(Path(folder).resolve(), wsdl)
    body = etree.fromstring(envelope).find("{*}Body/*")
    if schema.validate(etree.fromstring(etree.tostring(body))):
        return ""
    return schema.error_log[0].message


@functools.cache
def _load(folder, wsdl):
    from lxml import etree

    def schema_text(path):
        schema = next(etree.parse(str(path)).iter(_XS + "schema"))
        # libxml2 refuses ambiguous content models, and most of the standard's wildcards make one.
        for wildcard in schema.iter(_XS + "any"):
            if wildcard.getparent().find(_XS + "element") is not None:
                wildcard.set("namespace", "##other")
        return etree.tostring(schema)

    class Resolver(etree.Resolver):
        def resolve(self, url, _public_id, context):
            path = folder / "imports" / _IMPORTS[url] if url in _IMPORTS else Path(url)
            if not path.exists():
                path = folder / "imports" / path.name
            return self.resolve_string(schema_text(path), context, base_url=str(path))

    parser = etree.XMLParser(no_network=True)
    parser.resolvers.add(Resolver())
    return etree.XMLSchema(etree.fromstring(schema_text(folder / wsdl), parser, base_url=str(folder / wsdl)))
