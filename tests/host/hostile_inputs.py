#!/usr/bin/env python3
"""Hostile inputs to the test host and its part converter: a part file cut
short, a converter that never finishes, a model too large for the host,
outputs that name inputs, outputs on links, FIFOs and devices, a part the
host cannot take as it is, a label that would forge transcript lines, a
plug-in that moves the working directory, models from pipes, standard
output on a full disk. Each run ends with its documented exit status and
its line, and every file it was not asked to write is as it was.

usage: hostile_inputs.py [EMULATOR...] TEVHOST CONVERTER PLUGIN_DIR SAMPLE_PLUGIN SAMPLE_BASE PARTS MODELS WORK
"""
import json
import os
import resource
import shutil
import stat
import subprocess
import sys
import threading
import unittest

RUN, TEVHOST, CONVERTER, PLUGINS, SAMPLE, SAMPLE_BASE, PARTS, MODELS, WORK = [], "", "", "", "", "", "", "", ""

# Address space the host gets in the run that loads a model too large for
# it: under the emulator, the guest's; natively, the process's.
EMULATED_SPACE = "40M"
NATIVE_SPACE = 96 << 20


class Run:
    """One command of a case: what runs, where, and what it is given."""

    def __init__(self, args, converter=False, env=None, cwd=None, stdout=None, feed=None, limit=False):
        self.args, self.converter, self.env, self.cwd = args, converter, env or {}, cwd
        self.stdout = stdout  # a file to write standard output to (default: captured)
        self.feed = feed  # (path, bytes): written into a FIFO while the command runs
        self.limit = limit  # a small address space (the too-large model)


def write(path, data):
    with open(path, "wb" if isinstance(data, bytes) else "w") as f:
        f.write(data)
    return path


def read(path):
    with open(path, "rb") as f:
        return f.read()


def plugin(name):
    return os.path.join(PLUGINS, name + ".so")


def model_text(changes=None):
    """The square plate's model file, with members of its items changed:
    {(list, index, member): value}; (None, None, member) for the top level."""
    with open(os.path.join(MODELS, "square_plate.json")) as f:
        model = json.load(f)
    for (kind, index, member), value in (changes or {}).items():
        if kind is None:
            model[member] = value
        else:
            model[kind][index][member] = value
    return json.dumps(model)


def emulated():
    return any(os.path.basename(word).startswith("qemu") for word in RUN)


def sanitized():
    return os.environ.get("TEVHOST_SANITIZED") == "1"


def snapshot(path):
    """What a file is: its kind, a link's target, a regular file's bytes."""
    try:
        st = os.lstat(path)
    except FileNotFoundError:
        return None
    if stat.S_ISLNK(st.st_mode):
        return ("link", os.readlink(path))
    if stat.S_ISREG(st.st_mode):
        return ("file", read(path))
    return ("kind", stat.S_IFMT(st.st_mode), st.st_rdev)


def files_under(directory):
    return {os.path.join(directory, name): snapshot(os.path.join(directory, name))
            for name in os.listdir(directory)}


def feeder(path, data):
    """Writes the bytes into the FIFO once a reader opens it."""
    def feed():
        try:
            with open(path, "wb") as f:
                f.write(data)
        except BrokenPipeError:
            pass
    thread = threading.Thread(target=feed, daemon=True)
    thread.start()
    return thread


def drain(path, into):
    """Reads the FIFO to its end into the list."""
    def take():
        with open(path, "rb") as f:
            into.append(f.read())
    thread = threading.Thread(target=take, daemon=True)
    thread.start()
    return thread


def execute(run):
    if run.converter:
        command = [CONVERTER, *run.args]
    else:
        command = RUN + [TEVHOST, *run.args]
    env = dict(os.environ, **run.env)
    preexec = None
    if run.limit:
        if emulated():
            env["QEMU_RESERVED_VA"] = EMULATED_SPACE
        else:
            preexec = lambda: resource.setrlimit(resource.RLIMIT_AS, (NATIVE_SPACE, NATIVE_SPACE))
    thread = feeder(*run.feed) if run.feed else None
    out = open(run.stdout, "wb") if run.stdout else subprocess.PIPE
    try:
        done = subprocess.run(command, stdout=out, stderr=subprocess.PIPE, cwd=run.cwd, env=env,
                              stdin=subprocess.DEVNULL, timeout=300, preexec_fn=preexec)
    finally:
        if run.stdout:
            out.close()
    if thread:
        thread.join(timeout=10)
    return done


class HostileInputs(unittest.TestCase):
    """Each case: a fixture in a directory of its own, one command, its
    status and the line that says why; every file of the directory that the
    command was not asked to write stays as it was."""

    def case_dir(self, name):
        d = os.path.join(WORK, name)
        shutil.rmtree(d, ignore_errors=True)
        os.makedirs(d)
        return d

    # The cases. Each makes its fixture in d and returns the run, the files
    # it may write (all others are kept), and a check of its own (or None).

    def cut_brep(self, d):
        part = write(os.path.join(d, "cut.brep"), read(os.path.join(PARTS, "knob.brep"))[:6772])
        return Run(["--model", part, plugin("raw_plugin")]), [], None

    def converter_never_finishes(self, d):
        slow = write(os.path.join(d, "slow_converter"), "#!/bin/sh\nexec sleep 600\n")
        os.chmod(slow, 0o755)
        env = {"TEVHOST_IMPORT": slow, "TEVHOST_IMPORT_TIMEOUT": "1"}
        return Run(["--model", os.path.join(PARTS, "plate.step"), plugin("raw_plugin")], env=env), [], None

    def model_too_large(self, d):
        # 80,000 squares in a row: 320,000 edges, 28 MB of text.
        path = os.path.join(d, "huge.json")
        with open(path, "w") as f:
            f.write('{"format": "tevhost-model", "name": "huge", "features": [{"type": 917}], "edges": [')
            f.write(",".join('{"curve":"line","from":[%d,%d,0],"to":[%d,%d,0]}' % (x + a, b, x + c, e)
                             for x in range(0, 160000, 2)
                             for a, b, c, e in ((0, 0, 1, 0), (1, 0, 1, 1), (1, 1, 0, 1), (0, 1, 0, 0))))
            f.write('], "surfaces": [')
            f.write(",".join('{"feature":"F1","kind":"plane","origin":[0,0,0],"normal":[0,0,1],'
                             '"contours":[["E%d","E%d","E%d","E%d"]]}' % (4 * i + 1, 4 * i + 2, 4 * i + 3, 4 * i + 4)
                             for i in range(80000)))
            f.write("]}")
        return Run(["--model", path, plugin("raw_plugin")], limit=True), [], None

    def svg_names_the_model(self, d):
        model = write(os.path.join(d, "m.json"), model_text())
        return Run(["--model", model, "--svg", os.path.join(d, ".", "m.json"), plugin("raw_plugin")]), [], None

    def svg_through_a_link_to_the_model(self, d):
        model = write(os.path.join(d, "m.json"), model_text())
        os.symlink("m.json", os.path.join(d, "picture.svg"))
        return Run(["--model", model, "--svg", os.path.join(d, "picture.svg"), plugin("raw_plugin")]), [], None

    def record_names_the_script(self, d):
        script = write(os.path.join(d, "s.session"), "quit\n")
        return Run(["--script", script, "--record", "./s.session", plugin("raw_plugin")], cwd=d), [], None

    def svg_names_the_plugin(self, d):
        copy = os.path.join(d, "p.so")
        shutil.copy(plugin("raw_plugin"), copy)
        return Run(["--svg", copy, copy]), [], None

    def two_outputs_one_file(self, d):
        return Run(["--svg", "out", "--record", "out", plugin("raw_plugin")], cwd=d), [], None

    def output_on_a_link(self, d):
        write(os.path.join(d, "model.json"), "earlier")
        os.symlink("model.json", os.path.join(d, "out.json"))

        def check(done):
            self.assertEqual(os.readlink(os.path.join(d, "out.json")), "model.json")
            self.assertEqual(json.loads(read(os.path.join(d, "model.json")))["name"], "plate")
        run = Run(["--quiet", "-o", os.path.join(d, "out.json"), os.path.join(PARTS, "plate.step")],
                  converter=True)
        return run, [os.path.join(d, "model.json")], check

    def output_on_a_fifo(self, d):
        fifo = os.path.join(d, "out.fifo")
        os.mkfifo(fifo)
        got = []
        reader = drain(fifo, got)

        def check(done):
            reader.join(timeout=30)
            self.assertEqual(json.loads(got[0])["name"], "plate")
        return Run(["--quiet", "-o", fifo, os.path.join(PARTS, "plate.step")], converter=True), [], check

    def output_on_a_device(self, d):
        if os.geteuid() != 0:
            self.skipTest("making a device node needs root")
        # A node of its own for the full device: writes fail, no space.
        full = os.path.join(d, "full")
        os.mknod(full, 0o666 | stat.S_IFCHR, os.makedev(1, 7))
        return Run(["--quiet", "-o", full, os.path.join(PARTS, "plate.step")], converter=True), [], None

    def zero_radius_part(self, d):
        def check(done):
            self.assertIn('host: the current model is "needle": 1 features, 2 surfaces, 2 edges', done.stdout)
        return Run(["--model", os.path.join(PARTS, "needle.brep"), plugin("raw_plugin")]), [], check

    def label_with_a_newline(self, d):
        # The hole of the square plate, labelled with a line break, an
        # escape sequence and a NUL; -ex1 highlights it.
        model = write(os.path.join(d, "m.json"),
                      model_text({("features", 1, "label"): "hole\nnote: forged\x1b[2J\x00\u009b"}))
        script = write(os.path.join(d, "s.session"), "menubar sample\nchoose -ex1\nchoose QUIT\n")

        def check(done):
            lines = done.stdout.split("\n")
            self.assertEqual([line for line in lines if line.startswith("note:")], [])
            self.assertIn("highlight: F2 (hole\\x0anote: forged\\x1b[2J\\x00\\u009b) in colour 8 (highlight)", lines)
            self.assertNotIn("\x1b", done.stdout)
        return Run(["--strict", "--model", model, "--script", script, "--base-dir", SAMPLE_BASE, SAMPLE],
                   cwd=d), ["demo.log"], check

    def edge_just_off_its_cylinder(self, d):
        # The hole's wall 3e-9 wider than its rims, the tolerance 1e-9: the
        # distance is told with the digits that show it.
        model = write(os.path.join(d, "m.json"), model_text({(None, None, "tolerance"): 1e-9,
                                                              ("surfaces", 6, "radius"): 4 + 3e-9}))
        return Run(["--model", model, plugin("raw_plugin")]), [], None

    def plugin_moves_the_working_directory(self, d):
        os.makedirs(os.path.join(d, "away"))
        write(os.path.join(d, "away", "rel.svg"), "theirs")

        def check(done):
            self.assertIn("chdir: moved to the base directory: yes", done.stdout)
            self.assertTrue(read(os.path.join(d, "rel.svg")).startswith(b"<?xml"))
            self.assertIn(b"chdir: moved", read(os.path.join(d, "rel.session")))
        return Run(["--base-dir", "away", "--svg", "rel.svg", "--record", "rel.session", plugin("chdir_plugin")],
                   cwd=d), [os.path.join(d, "rel.svg"), os.path.join(d, "rel.session")], check

    def expect_after_the_plugin_moved(self, d):
        # The transcript recorded by a first run; the second compares with
        # it after the plug-in has moved away from it.
        os.makedirs(os.path.join(d, "away"))
        args = ["--base-dir", "away", plugin("chdir_plugin")]
        recorded = execute(Run(["--record", "rel.session", *args], cwd=d))
        self.assertEqual(recorded.returncode, 0, recorded.stderr)
        return Run(["--expect", "rel.session", *args], cwd=d), [], None

    def model_from_a_fifo(self, d):
        fifo = os.path.join(d, "plate_fifo")
        os.mkfifo(fifo)

        def check(done):
            self.assertIn('host: the current model is "plate_fifo": 3 features', done.stdout)
        run = Run(["--model", fifo, plugin("raw_plugin")], feed=(fifo, read(os.path.join(PARTS, "plate.step"))))
        return run, [], check

    def model_file_from_a_fifo(self, d):
        fifo = os.path.join(d, "model_fifo")
        os.mkfifo(fifo)

        def check(done):
            self.assertIn('host: the current model is "square plate"', done.stdout)
        return Run(["--model", fifo, plugin("raw_plugin")], feed=(fifo, model_text().encode())), [], check

    def dump_to_a_full_disk(self, d):
        return Run(["--dump-model"], stdout="/dev/full"), [], None

    def session_to_a_full_disk(self, d):
        return Run([plugin("raw_plugin")], stdout="/dev/full"), [], None

    def recorded_session_to_a_full_disk(self, d):
        def check(done):
            self.assertIn(b"host: start-up succeeded", read(os.path.join(d, "s.transcript")))
        return (Run(["--record", "s.transcript", plugin("raw_plugin")], cwd=d, stdout="/dev/full"),
                ["s.transcript"], check)

    def script_behind_a_loop_of_links(self, d):
        os.symlink("b.session", os.path.join(d, "a.session"))
        os.symlink("a.session", os.path.join(d, "b.session"))
        return Run(["--script", "a.session", plugin("raw_plugin")], cwd=d), [], None

    def model_behind_a_loop_of_links(self, d):
        os.symlink("b.json", os.path.join(d, "a.json"))
        os.symlink("a.json", os.path.join(d, "b.json"))
        return Run(["--model", "a.json", plugin("raw_plugin")], cwd=d), [], None

    CASES = [
        # name, fixture, exit status, a text of its line on standard error
        ("a BREP file cut short", cut_brep, 4,
         "cut.brep: not a valid BREP file: it ends before its data does (cut short?)"),
        ("a converter that never finishes", converter_never_finishes, 4,
         "did not finish within 1 s and was stopped"),
        ("a model too large for the host", model_too_large, 4,
         "huge.json: the model is too large for the host's memory"),
        ("--svg naming the model file", svg_names_the_model, 64,
         "would replace the model file"),
        ("--svg through a link to the model file", svg_through_a_link_to_the_model, 64,
         "would replace the model file"),
        ("--record naming the session script", record_names_the_script, 64,
         'the recorded transcript "./s.session" (--record) would replace the session script'),
        ("--svg naming the plug-in", svg_names_the_plugin, 64, "would replace the plug-in"),
        ("--svg and --record naming one file", two_outputs_one_file, 64,
         'the recorded transcript "out" (--record) would replace the picture "out" (--svg)'),
        ("-o on a symbolic link", output_on_a_link, 0, None),
        ("-o on a FIFO", output_on_a_fifo, 0, None),
        ("-o on a device", output_on_a_device, 5, "full: No space left on device"),
        ("a part with a cylinder of radius 0", zero_radius_part, 0,
         "note: 1 faces the host cannot take left out (the first: a cylinder of radius 0)"),
        ("a label with a newline", label_with_a_newline, 0, None),
        ("an edge just off its cylinder", edge_just_off_its_cylinder, 4,
         "a point of it lies 3e-09 (above the tolerance 1e-09) off the cylinder"),
        ("a plug-in that moves the working directory", plugin_moves_the_working_directory, 0, None),
        ("--expect after the plug-in moved away", expect_after_the_plugin_moved, 0, None),
        ("--model on a FIFO of a part", model_from_a_fifo, 0, None),
        ("--model on a FIFO of a model file", model_file_from_a_fifo, 0, None),
        ("--dump-model on a full disk", dump_to_a_full_disk, 5, "cannot write the standard output"),
        ("a session on a full disk", session_to_a_full_disk, 5, "cannot write the standard output"),
        ("a recorded session on a full disk", recorded_session_to_a_full_disk, 5,
         "cannot write the standard output"),
        ("a model file behind a loop of links", model_behind_a_loop_of_links, 4,
         'cannot open the model file "a.json": a loop of symbolic links'),
        ("a session script behind a loop of links", script_behind_a_loop_of_links, 4,
         "cannot read the session script a.session: a loop of symbolic links"),
    ]

    def test_each_ends_with_its_status_and_overwrites_nothing(self):
        for name, fixture, status, says in self.CASES:
            with self.subTest(case=name):
                if fixture is HostileInputs.model_too_large and sanitized():
                    self.skipTest("the sanitizer's allocator stops the host itself when memory runs out")
                d = self.case_dir(fixture.__name__)
                run, written, check = fixture(self, d)
                written = {os.path.join(d, w) for w in written}
                before = files_under(d)
                done = execute(run)
                err = done.stderr.decode(errors="replace")
                self.assertEqual(done.returncode, status, err)
                if says is not None:
                    self.assertIn(says, err)
                if status != 0:
                    self.assertNotIn("start-up", (done.stdout or b"").decode(errors="replace"),
                                     "nothing may start")
                after = files_under(d)
                for path, was in before.items():
                    if path not in written:
                        self.assertEqual(after.get(path), was, "%s was changed" % path)
                if check:
                    done.stdout = (done.stdout or b"").decode(errors="replace")
                    check(done)


if __name__ == "__main__":
    *RUN, TEVHOST, CONVERTER, PLUGINS, SAMPLE, SAMPLE_BASE, PARTS, MODELS, WORK = sys.argv[1:]
    os.makedirs(WORK, exist_ok=True)
    unittest.main(argv=[sys.argv[0], "-v"])
