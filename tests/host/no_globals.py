#!/usr/bin/env python3
"""The layers of the test host below its api keep no state of their own:
no variable lives in a writable data section of their libraries (the
running host, the only state reached without a reference, lives in the
api layer).

usage: no_globals.py OBJDUMP ARCHIVE...
"""
import re
import subprocess
import sys

# Written by the compiler, not by us.
IGNORED = re.compile(r"DW\.ref\.|__asan|__odr_asan|__ubsan|__sancov|\.L")


def writable_objects(objdump, archive):
    listing = subprocess.run([objdump, "-t", "-C", archive], capture_output=True, text=True, check=True).stdout
    found = []
    for line in listing.splitlines():
        # "00000000 l     O .bss	00000004 name"
        m = re.match(r"^[0-9a-f]+ .{7} (\S+)\t[0-9a-f]+ (.*)$", line)
        if not m:
            continue
        section, name = m.groups()
        flags = line[9:16]
        if "O" not in flags:
            continue
        writable = section.startswith(".data") or section.startswith(".bss")
        if not writable or section.startswith(".data.rel.ro"):
            continue
        name = name.replace(".hidden ", "")
        if IGNORED.search(name):
            continue
        found.append((section, name))
    return found


def main(argv):
    objdump, *archives = argv[1:]
    failed = False
    for archive in archives:
        for section, name in writable_objects(objdump, archive):
            print(f"{archive}: {name} ({section})")
            failed = True
    if failed:
        print("no_globals: state outside the api layer; pass it by reference instead")
        return 1
    print("no_globals:", len(archives), "libraries without state of their own")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
