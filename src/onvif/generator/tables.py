"""Reads the ONVIF type and operation tables. README.md in the parent folder describes their notation."""

import re
from dataclasses import dataclass, field
from pathlib import Path

TEXT_TYPES = {"text", "token", "uri", "duration", "integer", "qname"}
VALUE_TYPES = {"bool", "int", "uint", "float", "double", "datetime"}
BYTE_TYPES = {"hex", "base64"}
XML_TYPES = {"xml", "any", "mixed"}
BUILT_IN_TYPES = TEXT_TYPES | VALUE_TYPES | BYTE_TYPES | XML_TYPES

PLACES = {"": "Element", "@": "Attribute", "$": "Content", "~": "Local"}
WILDCARD_PLACES = {"any": "Wildcard", "mixed": "Mixed"}

MEMBER = re.compile(r"""
    (?P<mark>[@$~]?) (?:(?P<prefix>\w+):)? (?P<name>[\w.]+)
    (?:/ (?:(?P<item_prefix>\w+):)? (?P<item>\w+))?
    (?:\ (?P<type>\w+) | \ \((?P<choice>.+)\))?
    (?P<count>\[\]|\?)?
    (?:\ =\ (?P<default>\S+))?""", re.VERBOSE)
RECORD = re.compile(r"(?P<name>\w+)(?: is (?P<xml_name>\w+))?(?: extends (?P<base>\w+))?(?:: (?P<members>.+))?")
OPERATION = re.compile(r"(?P<name>\w+)\((?P<parameters>.*)\)(?: -> (?P<result>.+))?")
ENUMERATION = re.compile(r"enum (?P<name>\w+): (?P<values>.+)")


class TableError(Exception):
    """A table does not follow the notation or names a type that does not exist."""


def identifier(xml_name):
    return re.sub(r"\W", "", xml_name)


@dataclass
class Member:
    """A member of a record, a parameter of an operation or its result."""
    name: str
    xml_name: str
    prefix: str
    place: str
    type: str
    repeated: bool = False
    optional: bool = False
    default: str | None = None
    item: str | None = None
    item_prefix: str | None = None
    alternatives: list["Member"] = field(default_factory=list)

    @property
    def types(self):
        return [member.type for member in self.alternatives or [self]]


@dataclass
class Record:
    name: str
    xml_name: str
    prefix: str
    base: str | None
    members: list[Member]

    @property
    def types(self):
        return [name for member in self.members for name in member.types] + ([self.base] if self.base else [])


@dataclass
class Operation:
    name: str
    prefix: str
    parameters: list[Member]
    result: Member | None

    @property
    def types(self):
        return [member.type for member in [*self.parameters, self.result] if member]

    @property
    def takes_request_record(self):
        return [parameter.type for parameter in self.parameters] == [self.name + "Request"]


@dataclass
class Table:
    """One table file, which becomes one header and one source file."""
    folder: str
    name: str
    summary: str
    prefixes: dict[str, str] = field(default_factory=dict)
    enumerations: dict[str, list[str]] = field(default_factory=dict)
    records: list[Record] = field(default_factory=list)
    operations: list[Operation] = field(default_factory=list)

    @property
    def used_types(self):
        return {name for entry in self.records + self.operations for name in entry.types} - BUILT_IN_TYPES


def parse_member(text, prefix, owner=""):
    match = MEMBER.fullmatch(text)
    if not match:
        raise TableError(f"'{text}' is no member")
    name = identifier(match["name"])
    is_wildcard_list = text == "Any"
    type_name = "any" if is_wildcard_list else match["type"] or name
    place = WILDCARD_PLACES.get(type_name, PLACES[match["mark"]])
    return Member(
        name=name + "1" if name == owner else name,
        xml_name=match["name"],
        prefix=match["prefix"] or ("" if place == "Attribute" else prefix),
        place=place,
        type=type_name,
        repeated=is_wildcard_list or match["count"] == "[]",
        optional=match["count"] == "?",
        default=match["default"],
        item=match["item"],
        item_prefix=match["item_prefix"] or prefix,
        alternatives=[parse_member(part, prefix) for part in split(match["choice"], " | ")])


def parse_operation(match, prefix):
    result = parse_member(match["result"], prefix) if match["result"] else None
    response = match["name"] + "Response"
    if result and result.type.rstrip("1") == response:
        result.xml_name = response
    return Operation(match["name"], prefix, [parse_member(text, prefix) for text in split(match["parameters"])], result)


def parse_record(match, prefix):
    members = [parse_member(text, prefix, match["name"]) for text in split(match["members"])]
    return Record(match["name"], match["xml_name"] or match["name"], prefix, match["base"], members)


def split(text, separator=", "):
    return text.split(separator) if text else []


def read_table(path):
    text = path.read_text(encoding="utf-8")
    table = Table(path.parent.name, path.stem, summary=text.partition("\n")[0].removeprefix("# "))
    prefix = None
    for line in re.sub(r"\n +", " ", text).splitlines():
        if not line or line.startswith("#"):
            continue
        if line.startswith("prefix "):
            _, name, uri = line.split()
            table.prefixes[name] = uri
        elif line.startswith("namespace "):
            prefix = line.split()[1]
        elif match := ENUMERATION.fullmatch(line):
            table.enumerations[match["name"]] = split(match["values"])
        elif match := OPERATION.fullmatch(line):
            table.operations.append(parse_operation(match, prefix))
        elif match := RECORD.fullmatch(line):
            table.records.append(parse_record(match, prefix))
        else:
            raise TableError(f"{path.name}: cannot read '{line}'")
    return table


class Tables:
    """All tables below a folder, with look-ups by name."""

    def __init__(self, root):
        paths = sorted(Path(root).glob("schema/*.types")) + sorted(Path(root).glob("clients/*.operations"))
        self.tables = [read_table(path) for path in paths]
        self.prefixes = {name: uri for table in self.tables for name, uri in table.prefixes.items()}
        self.enumerations = {name: values for table in self.tables for name, values in table.enumerations.items()}
        self.records = {record.name: record for table in self.tables for record in table.records}

        self.home = {}
        for table in self.tables:
            for name in [*table.enumerations, *(record.name for record in table.records)]:
                if name in self.home:
                    raise TableError(f"{table.name}: {name} is already defined in {self.home[name].name}")
                self.home[name] = table
        for table in self.tables:
            if unknown := table.used_types - self.home.keys():
                raise TableError(f"{table.name}: unknown types {sorted(unknown)}")

    def all_members(self, record):
        """The members in the order of the wire: those of the base first."""
        return (self.all_members(self.records[record.base]) if record.base else []) + record.members
