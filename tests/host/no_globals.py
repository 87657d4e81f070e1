#!/usr/bin/env python3
"""Which layers of the test host keep state of their own, checked in their
built libraries: no variable of a layer lives in a writable data section
(.data or .bss), so that state is passed by reference. The api layer is
not checked: it holds the running host, the one state reached without a
reference. Of the others, only the names listed in ALLOWED may hold
state, each for the reason given there.

usage: no_globals.py OBJDUMP ARCHIVE...
"""
import re
import subprocess
import sys

# Written by the compiler, not by us.
IGNORED = re.compile(r"DW\.ref\.|__asan|__odr_asan|__ubsan|__sancov|\.L")

# State a layer other than api may keep: a pattern its whole name matches,
# and why.
CAPTURE = ("the run layer's capture of standard output (run/capture.cpp): the exit hook reaches it, so that "
           "what a plug-in printed before it ended the process still reaches the real standard output")
ALLOWED = {
    r"tevhost::\(anonymous namespace\)::g_real_stdout": CAPTURE,
    r"tevhost::\(anonymous namespace\)::g_file": CAPTURE,
    r"tevhost::begin_capture\(.*\)::hooked": CAPTURE,
}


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


def allowed(name):
    return any(re.fullmatch(pattern, name) for pattern in ALLOWED)


def main(argv):
    objdump, *archives = argv[1:]
    failed = False
    for archive in archives:
        for section, name in writable_objects(objdump, archive):
            if allowed(name):
                continue
            print(f"{archive}: {name} ({section})")
            failed = True
    if failed:
        print("no_globals: a layer other than api keeps state of its own (a variable in .data or .bss); "
              "pass it by reference instead")
        return 1
    print("no_globals:", len(archives), "libraries keep no state of their own in .data or .bss, but for")
    for why in dict.fromkeys(ALLOWED.values()):
        print("  " + why)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
