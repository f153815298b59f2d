#!/usr/bin/env python3
"""check-transform-streams.py FOLDER CASE=TABLE,TABLE... ...

Reads each FOLDER/CASE.mst with olefile, a compound-file reader that owes
nothing to msi.dll, and checks that it is a transform: the transform class
id on the root, the string pool, summary information, and table streams
whose names decode to exactly the tables listed for the case. Exit code 0
when every file passes, 1 otherwise (a line per problem on stderr).
"""
import sys

import olefile

TRANSFORM_CLSID = "000C1082-0000-0000-C000-000000000046"
PACKED = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz._"


def decode(name):
    """Unpacks a stored stream name; a table's name starts with U+4840."""
    out = []
    for ch in name:
        code = ord(ch)
        if 0x3800 <= code < 0x4800:
            code -= 0x3800
            out.append(PACKED[code & 0x3F])
            out.append(PACKED[code >> 6])
        elif 0x4800 <= code < 0x4840:
            out.append(PACKED[code - 0x4800])
        elif code == 0x4840:
            out.append("<table>")
        else:
            out.append(ch)
    return "".join(out)


def check(path, expected):
    problems = []
    ole = olefile.OleFileIO(path)
    if ole.root.clsid != TRANSFORM_CLSID:
        problems.append(f"{path}: class id {ole.root.clsid}, not a transform")
    tables = set()
    others = set()
    for entry in ole.listdir(streams=True, storages=True):
        name = decode(entry[0])
        if name.startswith("<table>"):
            tables.add(name[len("<table>"):])
        else:
            others.add(name)
    for needed in ("_StringPool", "_StringData"):
        if needed not in tables:
            problems.append(f"{path}: no {needed} stream")
    if "\x05SummaryInformation" not in others:
        problems.append(f"{path}: no summary information")
    elif ole.get_metadata().title != b"Transform":
        problems.append(f"{path}: summary title {ole.get_metadata().title!r}")
    found = tables - {"_StringPool", "_StringData"}
    if found != expected:
        problems.append(f"{path}: tables {sorted(found)}, expected {sorted(expected)}")
    return problems


def main(argv):
    folder = argv[1]
    problems = []
    for spec in argv[2:]:
        case, _, tables = spec.partition("=")
        problems += check(f"{folder}/{case}.mst", set(filter(None, tables.split(","))))
    for problem in problems:
        print(problem, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
