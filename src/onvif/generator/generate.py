"""Usage: generate.py OUTPUT_FOLDER

Writes the C++ for the ONVIF tables. A file whose text is unchanged keeps its time, so nothing is rebuilt for it.
"""

import sys
from pathlib import Path

from cpp import Writer
from tables import TableError, Tables


def main(output_folder):
    try:
        tables = Tables(Path(__file__).resolve().parent.parent)
    except TableError as error:
        sys.exit(f"error: {error}")
    for name, text in Writer(tables).files():
        path = Path(output_folder, name)
        if not path.exists() or path.read_text(encoding="utf-8") != text:
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text(text, encoding="utf-8")


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main(sys.argv[1])
