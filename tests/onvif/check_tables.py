"""Usage: check_tables.py ONVIF_FOLDER

Holds the type and operation tables against the published schemas in the folder that ONVIF_SCHEMA_DIR names.
"""

import os
import sys
from dataclasses import dataclass
from pathlib import Path
from xml.etree import ElementTree

from tables import VALUE_TYPES, Tables

SKIPPED = 77
XS_NAMESPACE = "http://www.w3.org/2001/XMLSchema"
XS = f"{{{XS_NAMESPACE}}}"
XS_TYPES = {
    "string": "text", "anySimpleType": "text", "token": "token", "anyURI": "uri", "duration": "duration",
    "integer": "integer", "QName": "qname", "boolean": "bool", "int": "int", "unsignedInt": "uint", "float": "float",
    "double": "double", "dateTime": "datetime", "hexBinary": "hex", "base64Binary": "base64",
}


@dataclass
class Declared:
    """A member as a schema declares it."""
    place: str
    name: str
    namespace: str
    type: object  # the name of a built-in type, or the definition
    repeated: bool
    optional: bool
    default: str | None = None


class Schemas:
    def __init__(self, folder):
        self.definitions = {}
        for path in [*folder.rglob("*.xsd"), *folder.rglob("*.wsdl")]:
            parser = ElementTree.iterparse(path, events=["start-ns"])
            prefixes = dict(declaration for _, declaration in parser)
            for schema in parser.root.iter(XS + "schema"):
                self._add(schema, prefixes)

    def _add(self, schema, prefixes):
        for node in schema.iter():
            node.set("in", schema.get("targetNamespace"))
            for key in node.attrib.keys() & {"type", "base", "ref", "itemType"}:
                prefix, _, name = node.get(key).rpartition(":")
                node.set(key, (prefixes.get(prefix), name))
        for node in schema:
            space = "type" if node.tag.endswith("Type") else node.tag.removeprefix(XS)
            self.definitions[space, node.get("in"), node.get("name")] = node

    def type_named(self, name):
        return XS_TYPES[name[1]] if name[0] == XS_NAMESPACE else self.definitions[("type", *name)]

    def type_of(self, node):
        if node.get("type"):
            return self.type_named(node.get("type"))
        return next((child for child in node if child.tag.endswith("Type")), "text")

    def element(self, namespace, name):
        return self.type_of(self.definitions["element", namespace, name])

    def members(self, node, optional=False):
        """The members of a complex type in the order of the wire."""
        for child in node:
            kind = child.tag.removeprefix(XS)
            repeated = child.get("maxOccurs", "1") != "1"
            may_lack = optional or child.get("minOccurs") == "0"
            if kind == "extension" and node.tag == XS + "simpleContent":
                yield Declared("Content", "Value", child.get("in"), self.type_named(child.get("base")), False, False)
            elif kind == "extension":
                yield from self.members(self.type_named(child.get("base")))
            if kind in ("extension", "sequence", "choice", "complexContent", "simpleContent"):
                yield from self.members(child, optional or kind == "choice")
            elif kind == "any":
                yield Declared("Wildcard", "Any", child.get("in"), "any", repeated, may_lack)
            elif kind in ("element", "attribute"):
                source = self.definitions[(kind, *child.get("ref"))] if child.get("ref") else child
                is_attribute = kind == "attribute"
                yield Declared(kind.title(), source.get("name"),
                               "" if is_attribute and source is child else source.get("in"), self.type_of(source),
                               repeated, child.get("use") != "required" if is_attribute else may_lack,
                               child.get("default"))

    def simplified(self, definition):
        """A simple type as the name of a built-in type or the values of an enumeration, and whether it is a list."""
        if isinstance(definition, str):
            return definition, False
        if (items := definition.find(XS + "list")) is not None:
            return self.simplified(self.type_named(items.get("itemType")))[0], True
        values = [node.get("value") for node in definition.iter(XS + "enumeration")]
        if values:
            return values, False
        return self.simplified(self.type_named(definition.find(XS + "restriction").get("base")))


class Checker:
    def __init__(self, tables, schemas):
        self.tables = tables
        self.schemas = schemas
        self.checked = set()
        self.problems = []

    def expect(self, where, what, ours, theirs):
        if ours != theirs:
            self.problems.append(f"{where}: {what} is {ours!r}, but the schema has {theirs!r}")

    def check_all(self):
        for record in self.tables.records.values():
            namespace = self.tables.prefixes[record.prefix]
            element = record.name.rstrip("1").removesuffix("Request")
            if ("type", namespace, record.xml_name) in self.schemas.definitions:
                self.check_record(record, self.schemas.type_named((namespace, record.xml_name)))
            elif self.is_element_class(record):
                self.check_record(record, self.schemas.element(namespace, element))
        for table in self.tables.tables:
            for operation in table.operations:
                self.check_operation(operation)
        self.problems += [f"{name}: not in the schemas" for name in self.tables.records.keys()
                          - {name for name, _ in self.checked}]
        return self.problems

    @staticmethod
    def is_element_class(record):
        return record.name.rstrip("1").endswith(("Request", "Response"))

    def check_record(self, record, definition):
        if (record.name, definition) not in self.checked:
            self.checked.add((record.name, definition))
            self.check_members(record.name, self.tables.all_members(record), definition,
                               has_flags=not self.is_element_class(record))

    def check_members(self, owner, members, definition, has_flags):
        """Every member must be declared, in this order; only what is optional may be left out."""
        remaining = self.schemas.members(definition)
        left_out = []
        for member in (each for member in members for each in member.alternatives or [member]):
            if member.place == "Local":
                continue
            for declared in remaining:
                if declared.name == member.xml_name:
                    is_alternative = member not in members
                    self.check_member(f"{owner}.{member.name}", member, declared, has_flags and not is_alternative,
                                      is_alternative)
                    break
                left_out.append(declared)
            else:
                self.problems.append(f"{owner}.{member.name}: not declared, or out of order")
        self.problems += [f"{owner}: lacks {declared.name}" for declared in [*left_out, *remaining]
                          if not declared.optional]

    def check_member(self, where, member, declared, has_flag, is_alternative=False):
        self.expect(where, "the place", member.place.replace("Mixed", "Wildcard"), declared.place)
        self.expect(where, "the namespace", self.tables.prefixes.get(member.prefix, ""), declared.namespace)
        self.expect(where, "the default", member.default, declared.default)
        if member.item:
            declared = next(self.schemas.members(declared.type))
            self.expect(where, "the item", (member.item, self.tables.prefixes[member.item_prefix]),
                        (declared.name, declared.namespace))
        is_list = self.check_type(where, member, declared, exact_text=has_flag)
        if not is_alternative and member.place != "Mixed":
            self.expect(where, "repetition", member.repeated, declared.repeated or is_list)
        if has_flag and not member.repeated and (member.type in VALUE_TYPES or member.type in self.tables.enumerations):
            self.expect(where, "being optional", member.optional, declared.optional and declared.default is None)

    def check_type(self, where, member, declared, exact_text):
        """Gives whether the member is a list in one attribute. A list in one element is kept as its text."""
        if member.type in self.tables.records:
            self.check_record(self.tables.records[member.type], declared.type)
            return False
        if member.type == "xml":
            self.expect(where, "the content", ["Any"], [each.name for each in self.schemas.members(declared.type)])
            return False
        theirs, is_list = self.schemas.simplified(declared.type)
        ours = self.tables.enumerations.get(member.type, member.type.replace("mixed", "any"))
        if not (ours == "text" and not exact_text and theirs in ("token", "uri")):
            self.expect(where, "the type", ours, theirs)
        return is_list and declared.place == "Attribute"

    def check_operation(self, operation):
        namespace = self.tables.prefixes[operation.prefix]
        request = self.schemas.element(namespace, operation.name)
        response = self.schemas.element(namespace, operation.name + "Response")
        if operation.takes_request_record:
            self.check_record(self.tables.records[operation.name + "Request"], request)
        else:
            self.check_members(operation.name, operation.parameters, request, has_flags=False)

        result = operation.result
        if result and result.xml_name == operation.name + "Response":
            self.check_record(self.tables.records[result.type], response)
        else:
            self.check_members(operation.name + "Response", [result] if result else [], response, has_flags=False)


def main(onvif_folder):
    schema_folder = os.environ.get("ONVIF_SCHEMA_DIR")
    if not schema_folder:
        print("ONVIF_SCHEMA_DIR is not set")
        return SKIPPED
    tables = Tables(onvif_folder)
    problems = Checker(tables, Schemas(Path(schema_folder))).check_all()
    print(*problems, f"{len(problems)} disagreements in {len(tables.records)} types", sep="\n")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
