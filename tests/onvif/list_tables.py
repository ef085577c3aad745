"""Usage: list_tables.py ONVIF_FOLDER OPERATIONS_FILE RECORDS_FILE

Writes one macro call for each operation and for each record, so that a test can go through all of them.
"""

import sys
from pathlib import Path

from tables import Tables


def children(tables, operation):
    members = tables.records[operation.name + "Request"].members if operation.takes_request_record \
        else operation.parameters
    return " ".join(member.xml_name for member in members)


def main(onvif_folder, operations_file, records_file):
    tables = Tables(onvif_folder)
    Path(operations_file).write_text("".join(
        f'OPERATION({table.name}, {operation.prefix}, {operation.name}, "{children(tables, operation)}")\n'
        for table in tables.tables for operation in table.operations))
    Path(records_file).write_text("".join(f"RECORD({name})\n" for name in tables.records))


if __name__ == "__main__":
    main(*sys.argv[1:])
