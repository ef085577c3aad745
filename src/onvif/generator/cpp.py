"""Turns the ONVIF tables into C++: plain structs in the headers, their descriptions and the calls in the sources."""

from tables import TEXT_TYPES, XML_TYPES, identifier

# For each built-in type: its C++ type and its description in schema/TypeInfo.h.
BUILT_IN = {
    "text": ("QString", "kText"),
    "qname": ("QString", "kQName"),
    **dict.fromkeys(("token", "uri", "duration", "integer"), ("QString", "kToken")),
    "bool": ("bool", "kBool"),
    "int": ("std::int32_t", "kInt"),
    "uint": ("std::uint32_t", "kUInt"),
    "float": ("float", "kFloat"),
    "double": ("double", "kDouble"),
    "datetime": ("QDateTime", "kDateTime"),
    "hex": ("QByteArray", "kHex"),
    "base64": ("QByteArray", "kBase64"),
    **dict.fromkeys(XML_TYPES, ("XmlElement", "kXml")),
}
ARITHMETIC_TYPES = {"bool", "int", "uint", "float", "double"}


def include(path):
    return f'#include "onvif/{path}.h"'


def in_namespace(preamble, body, namespace="onvif"):
    return "\n".join(["// Generated from the tables in src/onvif. Change those instead.", *preamble, "",
                      f"namespace {namespace} {{", "", *body, f"}}  // namespace {namespace}", ""])


def literal(text):
    return f'"{text}"_L1'


def namespace_of(prefix):
    return f"ns::{prefix}" if prefix else "{}"


class Writer:
    def __init__(self, tables):
        self.tables = tables

    def files(self):
        """Every generated file, as its path below onvif/ and its text."""
        yield "schema/Forward.h", self.forward_header()
        for table in self.tables.tables:
            path = f"{table.folder}/{table.name}"
            if table.prefixes:
                yield path + ".h", self.namespaces_header(table)
            else:
                yield path + ".h", self.header(table)
                yield path + ".cpp", self.source(table)

    # Types

    def item_type(self, name):
        # Qualified, because a member often has the name of its type.
        return BUILT_IN[name][0] if name in BUILT_IN else f"onvif::{name}"

    def is_arithmetic(self, name):
        return name in ARITHMETIC_TYPES or name in self.tables.enumerations

    def is_nullable(self, member):
        return not member.repeated and (member.type in self.tables.records or member.type in XML_TYPES)

    def member_type(self, member):
        if member.alternatives:
            choices = [self.item_type(name) for name in member.types]
            item = f"std::variant<{', '.join(choices if member.repeated else ['std::monostate', *choices])}>"
            return f"std::vector<{item}>" if member.repeated else item
        item = self.item_type(member.type)
        if member.repeated:
            return f"std::vector<{item}>"
        if member.optional:
            return f"std::optional<{item}>"
        return f"Nullable<{item}>" if self.is_nullable(member) else item

    def type_info(self, name):
        if name in BUILT_IN:
            return f"&{BUILT_IN[name][1]}"
        return f"&EnumInfo<{name}>::kType" if name in self.tables.enumerations else f"&{name}::kType"

    # Headers

    def forward_header(self):
        body = [f"enum class {name} : std::int32_t;" for name in self.tables.enumerations]
        body += [f"struct {name};" for name in self.tables.records]
        return in_namespace(["#pragma once", "", include("schema/Nullable")], [*body, ""])

    def namespaces_header(self, table):
        body = [f'inline constexpr QLatin1String {name}("{uri}");' for name, uri in table.prefixes.items()]
        body += ["", "struct Prefix {", "    QLatin1String sPrefix;", "    QLatin1String sNamespace;", "};",
                 "inline constexpr Prefix kPrefixes[] = {",
                 *(f'    {{QLatin1String("{name}"), {name}}},' for name in table.prefixes), "};", ""]
        return in_namespace(["#pragma once", "", "#include <QString>"], body, "onvif::ns")

    def header(self, table):
        homes = (self.tables.home[name] for name in table.used_types)
        paths = {f"{home.folder}/{home.name}" for home in homes if home is not table}
        paths |= {"schema/Forward", "schema/TypeInfo"} | ({"soap/ONVIFClient"} if table.operations else set())
        body = [line for name, values in table.enumerations.items() for line in self.enumeration(name, values)]
        body += [line for record in self.in_dependency_order(table) for line in self.struct(record)]
        if table.operations:
            body += self.client_class(table)
        return in_namespace([f"// {table.summary}", "#pragma once", "", *map(include, sorted(paths))], body)

    def in_dependency_order(self, table):
        """Each record after those that it needs complete. A `Nullable` needs only a declaration."""
        ordered = {}

        def visit(name):
            if name in ordered or name not in self.tables.records or self.tables.home[name] is not table:
                return
            record = self.tables.records[name]
            visit(record.base)
            for member in record.members:
                if member.repeated or member.alternatives:
                    for needed in member.types:
                        visit(needed)
            ordered[name] = record

        for record in table.records:
            visit(record.name)
        return ordered.values()

    def enumeration(self, name, values):
        return [f"enum class {name} : std::int32_t {{ {', '.join(map(identifier, values))} }};",
                f"template <> struct EnumInfo<{name}> {{ static const TypeInfo kType; }};", ""]

    def struct(self, record):
        lines = [f"struct {record.name}{f' : onvif::{record.base}' if record.base else ''} {{"]
        lines += [f"    {self.member_type(member)} {member.name}{self.initializer(member)};"
                  for member in record.members]
        return [*lines, "    static const TypeInfo kType;", "};", ""]

    def initializer(self, member):
        if member.default is not None:
            return f' = QStringLiteral("{member.default}")' if member.type in TEXT_TYPES else f" = {member.default}"
        return "{}" if self.is_arithmetic(member.type) and not (member.repeated or member.optional) else ""

    def client_class(self, table):
        lines = [f"/// {table.summary}", f"class {table.name} : public ONVIFClient {{", "public:",
                 f"    {self.constructor(table)};", ""]
        lines += [f"    Task<{self.result_type(operation)}> {self.signature(operation)};"
                  for operation in table.operations]
        return [*lines, "};", ""]

    def constructor(self, table):
        return (f"{table.name}(const QString& sServiceAddress, const QString& sUserName, const QString& sPassword, "
                "const QDateTime& dtONVIFDeviceTime)")

    def result_type(self, operation):
        return self.member_type(operation.result) if operation.result else "bool"

    def signature(self, operation):
        def declare(parameter):
            if operation.takes_request_record:
                return f"const {self.item_type(parameter.type)}& {parameter.name}"
            by_value = self.is_arithmetic(parameter.type) and not parameter.repeated
            cpp_type = self.member_type(parameter)
            return f"{cpp_type if by_value else f'const {cpp_type}&'} {parameter.name}"

        return f"{operation.name}Async({', '.join(map(declare, operation.parameters))}) const"

    # Sources

    def source(self, table):
        preamble = [include(f"{table.folder}/{table.name}"), "", include("schema/Namespaces"), "",
                    "// Records have no virtual bases, so their members have fixed offsets.",
                    '#pragma GCC diagnostic ignored "-Winvalid-offsetof"', "", "using namespace Qt::StringLiterals;"]
        body = [line for name, values in table.enumerations.items() for line in self.enumerator_table(name, values)]
        body += [line for record in table.records for line in self.member_table(record)]
        if table.operations:
            body += self.client_methods(table)
        return in_namespace(preamble, body)

    def enumerator_table(self, name, values):
        rows = ", ".join(f"{{{literal(identifier(value))}, {literal(value)}}}" for value in values)
        return [f"constexpr Enumerator k{name}Values[] = {{{rows}}};",
                f"constinit const TypeInfo EnumInfo<{name}>::kType{{Kind::Enum, {literal(name)}, {{}}, k{name}Values}};",
                ""]

    def member_table(self, record):
        rows = [row for member in self.tables.all_members(record) if member.place != "Local"
                for row in self.member_rows(record, member)]
        members = f"k{record.name}Members" if rows else "{}"
        lines = [f"constexpr Member {members}[] = {{", *rows, "};"] if rows else []
        return [*lines,
                f"constinit const TypeInfo {record.name}::kType{{Kind::Record, {literal(record.name)}, {members}}};", ""]

    def member_rows(self, record, member):
        """One row for a member; for a choice, one for each alternative."""
        cpp_type = f"decltype({record.name}::{member.name})"
        for row in member.alternatives or [member]:
            holder = f"ChoiceHolder<{cpp_type}, {self.item_type(row.type)}>" if member.alternatives \
                else f"HolderOf<{cpp_type}>"
            fields = [literal(row.name), literal(row.xml_name), namespace_of(row.prefix), f"Place::{row.place}",
                      f"{{{self.type_info(row.type)}, &{holder}::kHolder}}", f"offsetof({record.name}, {member.name})"]
            if row.default is not None:
                fields.append(literal(row.default))
            if row.item:
                fields += ["{}", literal(row.item), namespace_of(row.item_prefix)]
            yield f"    {{{', '.join(fields)}}},"

    def client_methods(self, table):
        lines = [f"{table.name}::{self.constructor(table)}",
                 f"    : ONVIFClient(ns::{table.operations[0].prefix}, sServiceAddress, sUserName, sPassword, "
                 "dtONVIFDeviceTime) {}", ""]
        for operation in table.operations:
            result = self.result_type(operation)
            element = literal(operation.result.xml_name) if operation.result else "{}"
            parameters = ", ".join(f"{{{parameter.name}, {literal(parameter.xml_name)}}}"
                                   for parameter in operation.parameters)
            lines += [f"Task<{result}> {table.name}::{self.signature(operation)} {{",
                      f"    return CallSOAPServiceONVIFResponseAsync<{result}>("
                      f"{{{literal(operation.name)}, {element}}}, {{{parameters}}});", "}", ""]
        return lines
