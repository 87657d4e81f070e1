#!/usr/bin/env python3
"""Generates the host entries from host_entries.txt.

Writes any of five files:
  --header   tev/tev_entries.h: the public declarations of every entry,
             typed where the table gives a prototype, TevWord parameters
             otherwise;
  --entries  the forwarding entries themselves (C linkage, 32-bit words in
             and out; they never see the typed prototypes);
  --info     the table of all entries that the tests and benchmarks use:
             names, word count, marks, miss result, the entry and its site;
  --host     the test host's side of every entry: what the table says of it
             and one function per entry that takes the words the host
             receives and hands them to the host's answer_entry;
  --host-api the test host's declarations of the functions it provides
             (the entries marked provided), with their full types, and the
             list of them.

The table is checked while it is read: any fault stops the build with the
line it is on.
"""

import argparse
import re
import shlex
import sys

MARKS = set("TMNRPCF")
MAX_WORDS = 13


class Entry:
    def __init__(self, line_no, name, words, marks, report, miss, provided, prototype):
        self.line_no = line_no
        self.name = name  # entry name looked up in the host's table
        self.api = name[:-2] if name.endswith("_v") else name
        self.words = words
        self.marks = marks
        self.report = report if report is not None else name
        self.miss = miss
        self.provided = provided
        self.prototype = prototype

    def has(self, mark):
        return mark in self.marks


def fail(path, line_no, text):
    sys.exit(f"{path}:{line_no}: {text}")


def split_params(params):
    """Splits a parameter list at the commas outside brackets."""
    parts, depth, cur = [], 0, ""
    for ch in params:
        if ch in "([":
            depth += 1
        elif ch in ")]":
            depth -= 1
        if ch == "," and depth == 0:
            parts.append(cur.strip())
            cur = ""
        else:
            cur += ch
    if cur.strip():
        parts.append(cur.strip())
    return parts


def prototype_words(params):
    """Argument words of a typed parameter list; variadic when it ends in ..."""
    parts = split_params(params)
    if parts == ["void"]:
        return 0, False
    variadic = bool(parts) and parts[-1] == "..."
    if variadic:
        parts = parts[:-1]
    words = 0
    for p in parts:
        # A double by value takes two words; pointers and arrays decay to one.
        scalar = "*" not in p and "[" not in p
        words += 2 if scalar and re.match(r"^(const\s+)?double\b", p) else 1
    return words, variadic


def read_table(path):
    entries = []
    with open(path, encoding="utf-8") as f:
        for line_no, raw in enumerate(f, 1):
            line = raw.rstrip("\n")
            if not line.strip() or line.lstrip().startswith("#"):
                continue
            head, sep, prototype = line.partition(" : ")
            prototype = prototype.strip() if sep else None
            try:
                tokens = shlex.split(head)
            except ValueError as e:
                fail(path, line_no, f"cannot read the line: {e}")
            if len(tokens) < 3:
                fail(path, line_no, "expected: name words marks")
            name, words_text, marks = tokens[0], tokens[1], tokens[2]
            if not re.fullmatch(r"[A-Za-z_][A-Za-z0-9_]*", name):
                fail(path, line_no, f"bad entry name {name!r}")
            if not words_text.isdigit() or int(words_text) > MAX_WORDS:
                fail(path, line_no, f"bad word count {words_text!r}")
            marks = "" if marks == "-" else marks
            if not set(marks) <= MARKS:
                fail(path, line_no, f"unknown marks in {marks!r}")
            report = miss = None
            provided = False
            for tok in tokens[3:]:
                key, eq, value = tok.partition("=")
                if tok == "provided":
                    provided = True
                elif key == "report" and eq:
                    report = value
                elif key == "miss" and eq and re.fullmatch(r"-?\d+", value):
                    miss = int(value)
                else:
                    fail(path, line_no, f"unknown field {tok!r}")
            e = Entry(line_no, name, int(words_text), marks, report, miss, provided, prototype)
            check_entry(path, e)
            entries.append(e)
    names = set()
    for e in entries:
        if e.name in names or e.api in names:
            fail(path, e.line_no, f"{e.name} occurs twice")
        names.add(e.name)
        names.add(e.api)
    f_entries = [e for e in entries if e.has("F")]
    if f_entries and not any(e.name == "TevArrayFree_v" for e in entries):
        fail(path, f_entries[0].line_no, "F needs the entry TevArrayFree_v")
    return entries


def check_entry(path, e):
    if e.has("R") != (e.miss is not None):
        fail(path, e.line_no, "R and miss= go together")
    departs = e.report != e.name or (not e.name.endswith("_v") and not e.has("C"))
    if e.has("P") != departs:
        fail(path, e.line_no, "P marks exactly the entries whose names depart from the rule")
    if e.has("T") and e.has("M"):
        fail(path, e.line_no, "T and M exclude each other")
    if e.has("N") and (e.has("R") or e.has("F")):
        fail(path, e.line_no, "an entry without a result has no miss result and no further step")
    if e.has("F") and e.words != 1:
        fail(path, e.line_no, "F passes its one word on to TevArrayFree")
    if e.prototype is None:
        if e.provided:
            fail(path, e.line_no, "a provided function needs its prototype")
        return
    m = re.fullmatch(r"(int|void)\s+(\w+)\((.*)\)", e.prototype)
    if not m:
        fail(path, e.line_no, "the prototype must read: int|void Name(parameters)")
    result, proto_name, params = m.groups()
    if proto_name != e.api:
        fail(path, e.line_no, f"the prototype names {proto_name}, the entry is {e.api}")
    if (result == "void") != e.has("N"):
        fail(path, e.line_no, "void exactly for the entries marked N")
    words, variadic = prototype_words(params)
    if variadic:
        if words > e.words:
            fail(path, e.line_no, f"the named parameters take {words} words, more than {e.words}")
    elif words != e.words:
        fail(path, e.line_no, f"the prototype takes {words} words, the table says {e.words}")


def word_params(n, typed_names=True):
    if n == 0:
        return "void"
    return ", ".join(f"TevWord w{i}" if typed_names else "TevWord" for i in range(1, n + 1))


def c_string(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def note(e):
    """A short comment on what is special about an entry."""
    parts = []
    if e.has("T"):
        parts.append("the text directory follows the words")
    if e.has("M"):
        parts.append("the menus directory follows the words")
    if e.prototype and e.prototype.endswith("...)"):
        parts.append(f"always passes {e.words} words")
    if e.has("N"):
        parts.append("no result")
    if e.has("R"):
        parts.append(f"a miss returns {e.miss}")
    if e.has("C"):
        parts.append("no context word")
    if e.has("F"):
        parts.append("TevArrayFree follows a host result of 0")
    if e.name != e.api + "_v":
        parts.append(f"looked up as {c_string(e.name)}")
    if e.report != e.name:
        parts.append(f"reported as {c_string(e.report)}")
    return "; ".join(parts)


GENERATED = "Generated from binding/entries/host_entries.txt by gen_entries.py; do not edit."


def write_header(entries, out):
    lines = [
        f"/* {GENERATED} */",
        "/* The host entries: one forwarding entry per host function. Each passes",
        "   the host's context word, then its arguments as 32-bit words, to the",
        "   host function of the same name and returns its status. */",
        "#ifndef TEV_ENTRIES_H",
        "#define TEV_ENTRIES_H",
        "",
        "#include <string.h>",
        "",
        '#include "tev_base.h"',
        '#include "tev_types.h"',
        "",
        "TEV_EXTERN_C_BEGIN",
        "",
        "/* Entries without a typed prototype take TevWord parameters: a pointer",
        "   needs a cast, and a double takes two words, low word first, as it",
        "   would by value. TEV_DOUBLE_WORDS(value) gives them (it evaluates",
        "   value twice):",
        "     TevSolidOutlineCompute((TevWord)model, TEV_DOUBLE_WORDS(2.5), ...);",
        "   A double passed as one word is cut to an integer; tevkit_add_plugin",
        "   turns on -Wfloat-conversion, which warns of that. */",
        "static inline TevWord tev_double_word(double value, int high) {",
        "  TevWord words[2];",
        "  memcpy(words, &value, sizeof words);",
        "  return words[high ? 1 : 0];",
        "}",
        "#define TEV_DOUBLE_WORDS(value) tev_double_word((value), 0), tev_double_word((value), 1)",
        "",
    ]
    for e in sorted(entries, key=lambda e: e.api.encode()):
        comment = note(e)
        if comment:
            lines.append(f"/* {comment} */")
        if e.prototype:
            lines.append(e.prototype + ";")
        else:
            result = "void" if e.has("N") else "int"
            lines.append(f"{result} {e.api}({word_params(e.words)});")
    lines += ["", "TEV_EXTERN_C_END", "", "#endif", ""]
    out.write("\n".join(lines))


def entry_body(e):
    args = [f"w{i}" for i in range(1, e.words + 1)]
    if e.has("T"):
        args.append("tevbind::dir_word(tev_text_dir())")
    if e.has("M"):
        args.append("tevbind::dir_word(tev_menus_dir())")
    site = f"tevbind::site::{e.api}"
    call_args = ", ".join([site] + args)
    miss = e.miss if e.miss is not None else -1
    if e.has("N"):
        return f"tevbind::forward_void({call_args});"
    if e.has("C"):
        return f"return tevbind::forward_bare<{miss}>({call_args});"
    if e.has("F"):
        return (f"const int status = tevbind::forward<{miss}>({call_args});\n"
                f"  return status == 0 ? TevArrayFree(w1) : status;")
    return f"return tevbind::forward<{miss}>({call_args});"


def word_signature(e):
    result = "void" if e.has("N") else "int"
    return f"{result} {e.api}({word_params(e.words)})"


def stubbed(e):
    """Whether the entry follows the plain protocol, which the stubs of
    forward.h implement on i386 ELF."""
    return not (e.has("T") or e.has("M") or e.has("C") or e.has("F"))


def site_label(e):
    """The assembler name of the entry's site."""
    return f"tevbind_site_{e.api}"


def site_declaration(e):
    return f'EntrySite {e.api} __asm__("{site_label(e)}")'


def stub_line(e):
    miss = e.miss if e.miss is not None else -1
    result = 0 if e.has("N") else 1
    return f'"tevbind_forward {e.api}, {site_label(e)}, {e.words}, {miss}, {result}\\n"'


def definition(e):
    """The C++ definition of an entry, as lines."""
    return [f"{word_signature(e)} {{", f"  {entry_body(e)}", "}"]


def write_entries(entries, out):
    lines = [
        f"// {GENERATED}",
        "// The forwarding entries. Each takes its caller's 32-bit words as they",
        "// are; the typed prototypes of tev_entries.h must not be seen here.",
        '#include "binding/forward.h"',
        "",
        "namespace tevbind::site {",
    ]
    for e in entries:
        lines.append(f"{site_declaration(e)} = {{nullptr, {c_string(e.name)}, {c_string(e.report)}}};")
    lines += ["}  // namespace tevbind::site", ""]
    stubs = [e for e in entries if stubbed(e)]
    lines += ["#if TEVBIND_ENTRY_STUBS", "asm(TEVBIND_STUB_MACRO);", "asm("]
    lines += [f"    {stub_line(e)}" for e in stubs]
    lines += [");", 'extern "C" {']
    lines += [f"{word_signature(e)};" for e in stubs]
    lines += ['}  // extern "C"', "#endif", "", 'extern "C" {', "", "#if !TEVBIND_ENTRY_STUBS"]
    for e in stubs:
        lines += definition(e)
    lines += ["#endif", ""]
    # Entries with a further step call other entries: define those last.
    for e in sorted((e for e in entries if not stubbed(e)), key=lambda e: e.has("F")):
        lines += definition(e)
    lines += ["", '}  // extern "C"', ""]
    out.write("\n".join(lines))


def write_info(entries, out):
    lines = [
        f"// {GENERATED}",
        "// Every forwarding entry with what the table says about it.",
        '#include "binding/entry_info.h"',
        "",
        "namespace tevbind::site {",
    ]
    for e in entries:
        lines.append(f"extern {site_declaration(e)};")
    lines += ["}  // namespace tevbind::site", "", 'extern "C" {']
    for e in entries:
        lines.append(f"{word_signature(e)};")
    lines += ['}  // extern "C"', "", "namespace tevbind {", "",
              f"const EntryInfo entry_info[{len(entries)}] = {{"]
    for e in entries:
        miss = e.miss if e.miss is not None else -1
        lines.append(
            f"    {{{c_string(e.name)}, {c_string(e.api)}, {c_string(e.report)}, {e.words}, "
            f"{c_string(e.marks)}, {miss}, reinterpret_cast<void (*)()>(&{e.api}), &site::{e.api}}},")
    lines += ["};", f"const int entry_info_count = {len(entries)};", "", "}  // namespace tevbind", ""]
    out.write("\n".join(lines))


def host_words(e):
    """The words the host function receives: the context word (unless C),
    the entry's words, and the directory a T or M entry appends."""
    return (0 if e.has("C") else 1) + e.words + (1 if e.has("T") or e.has("M") else 0)


def write_host(entries, out):
    lines = [
        f"// {GENERATED}",
        "// Every entry as the test host receives it. Each function takes the words",
        "// the plug-in's entry passes and hands them to answer_entry with the",
        "// entry's place in the catalogue below.",
        '#include "api/catalogue.h"',
        "",
        "namespace tevhost {",
        "",
        "namespace {",
    ]
    for i, e in enumerate(entries):
        n = host_words(e)
        params = ", ".join(f"TevWord w{k}" for k in range(n))
        words = ", ".join(f"w{k}" for k in range(n))
        if n == 0:
            lines.append(f"int receive_{i}() {{ return answer_entry({i}, nullptr); }}")
            continue
        lines.append(f"int receive_{i}({params}) {{")
        lines.append(f"  const TevWord words[] = {{{words}}};")
        lines.append(f"  return answer_entry({i}, words);")
        lines.append("}")
    lines += ["}  // namespace", "", f"const CatalogueEntry catalogue[{len(entries)}] = {{"]
    for i, e in enumerate(entries):
        directory = "'T'" if e.has("T") else "'M'" if e.has("M") else "0"
        context = "false" if e.has("C") else "true"
        lines.append(
            f"    {{{c_string(e.name)}, {c_string(e.api)}, {e.words}, {context}, {directory}, "
            f"{host_words(e)}, host_function(&receive_{i})}},")
    lines += ["};", f"const int catalogue_count = {len(entries)};", "", "}  // namespace tevhost", ""]
    out.write("\n".join(lines))


def host_parameters(e):
    """The parameters of the host's own function for a provided entry: the
    context word (unless C), the prototype's parameters, an address for
    each word past a variadic prototype's named ones, and the directory a
    T or M entry appends."""
    result, _, params = re.fullmatch(r"(int|void)\s+(\w+)\((.*)\)", e.prototype).groups()
    parts = [] if e.has("C") else ["TevWord ctx"]
    named = [p for p in split_params(params) if p not in ("void", "...")]
    parts += named
    words, variadic = prototype_words(params)
    if variadic:
        parts += [f"const void* v{i}" for i in range(1, e.words - words + 1)]
    if e.has("T"):
        parts.append("const char* text_dir")
    if e.has("M"):
        parts.append("const char* menus_dir")
    return result, ", ".join(parts)


def write_host_api(entries, out):
    provided = [e for e in entries if e.provided]
    lines = [
        f"// {GENERATED}",
        "// The host functions the test host provides itself, reached through the",
        "// entry table: the context word first (unless the entry passes none),",
        "// then the parameters of the entry's prototype (a variadic entry's",
        "// further words as addresses), then the text or menus directory the",
        "// entry appends. The definitions are in the api files of their kind of",
        "// handle; the api layer compiles with missing declarations as errors, so",
        "// a definition whose types differ from these does not compile.",
        "#ifndef TEVHOST_API_API_H",
        "#define TEVHOST_API_API_H",
        "",
        '#include "tev/tev_base.h"',
        '#include "tev/tev_types.h"',
        "",
        "namespace tevhost::api {",
        "",
    ]
    for e in provided:
        result, params = host_parameters(e)
        lines.append(f"{result} {e.api}({params});")
    lines += ["", "}  // namespace tevhost::api", "",
              "// Every provided function by its API name, in the order of the catalogue.",
              "#define TEVHOST_PROVIDED_FUNCTIONS(X) \\"]
    lines += [f"  X({e.api}) \\" for e in provided]
    lines += ["", "#endif", ""]
    out.write("\n".join(lines))


def write(path, writer, entries):
    with open(path, "w", encoding="utf-8") as f:
        writer(entries, f)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("table")
    ap.add_argument("--header")
    ap.add_argument("--entries")
    ap.add_argument("--info")
    ap.add_argument("--host")
    ap.add_argument("--host-api")
    args = ap.parse_args()
    outputs = [(args.header, write_header), (args.entries, write_entries), (args.info, write_info),
               (args.host, write_host), (args.host_api, write_host_api)]
    if not any(path for path, _ in outputs):
        ap.error("name at least one file to write")
    entries = read_table(args.table)
    for path, writer in outputs:
        if path:
            write(path, writer, entries)


if __name__ == "__main__":
    main()
