"""Reads callgrind output files and sums self cost per ELF object and function.

valgrind --tool=callgrind --trace-children=yes writes one file per process
(gs, and the job module that the driver starts). Each file lists, per
function, the cost of its own instructions ("self cost"); the cost line that
follows a "calls=" line is the inclusive cost of a call and is not self cost.

Our share of a run counts:
  - the self cost of our objects (the driver library inside gs),
  - the inclusive cost of calls from our objects into other objects (the C
    library's memcpy, malloc and write wrappers that our code calls),
  - every instruction of a process whose program is ours (the job module).
"""

import os
import re

_NAME_LINE = re.compile(r"^(ob|fl|fi|fe|fn|cob|cfi|cfl|cfn)=(?:\((\d+)\))?\s*(.*)$")


def read_header(path):
    """(pid, command line) from the header of a callgrind file."""
    pid, cmd = None, ""
    with open(path, "r", encoding="utf-8", errors="replace") as f:
        for _, line in zip(range(40), f):
            if line.startswith("pid:"):
                pid = int(line[4:].strip())
            elif line.startswith("cmd:"):
                cmd = line[4:].strip()
    return pid, cmd


class Profile:
    """Costs (first event, normally Ir) summed over one or more files.

    is_ours(path) tells whether an ELF object (library or program) is ours."""

    def __init__(self, is_ours):
        self.is_ours = is_ours
        self.by_object = {}  # object path -> self Ir
        self.by_function = {}  # (object path, function) -> self Ir
        self.calls_out = 0  # inclusive Ir of calls from our objects into others
        self.our_processes = 0  # Ir of processes whose program is ours
        self.files = 0
        self.skipped_forks = 0

    @property
    def total(self):
        return sum(self.by_object.values())

    @property
    def ours(self):
        """Instructions attributable to our code (see the module comment)."""
        return self.our_self + self.calls_out + self.our_processes

    @property
    def our_self(self):
        return sum(v for k, v in self.by_object.items() if self.is_ours(k))

    def add_file(self, path):
        """Adds the self costs of one callgrind output file."""
        names = {}  # (kind, id) -> name; ob/cob share ids, as do fn/cfn and fl/fi/fe/cfi/cfl
        kind_group = {"ob": "ob", "cob": "ob", "fn": "fn", "cfn": "fn",
                      "fl": "fl", "fi": "fl", "fe": "fl", "cfi": "fl", "cfl": "fl"}
        obj = "???"
        fn = "???"
        called_obj = None
        in_call = False
        ours_cache = {}
        file_objects = {}
        by_function = self.by_function
        key = (obj, fn)
        program = ""
        calls_out = 0
        with open(path, "r", encoding="utf-8", errors="replace") as f:
            for line in f:
                c = line[:1]
                if c.isdigit() or c in "+-*":
                    parts = line.split()
                    if len(parts) < 2:
                        continue
                    cost = int(parts[1])
                    if in_call:
                        # Inclusive cost of a call: counted only when our code
                        # calls into an object that is not ours.
                        in_call = False
                        target = called_obj if called_obj is not None else obj
                        if self._ours(obj, ours_cache) and not self._ours(target, ours_cache):
                            calls_out += cost
                        called_obj = None
                        continue
                    file_objects[obj] = file_objects.get(obj, 0) + cost
                    by_function[key] = by_function.get(key, 0) + cost
                    continue
                if line.startswith("calls="):
                    in_call = True
                    continue
                if line.startswith("cmd:"):
                    words = line[4:].split()
                    program = words[0] if words else ""
                    continue
                m = _NAME_LINE.match(line)
                if not m:
                    continue
                kind, ident, name = m.group(1), m.group(2), m.group(3).strip()
                group = kind_group[kind]
                if ident is not None:
                    if name:
                        names[(group, ident)] = name
                    else:
                        name = names.get((group, ident), "???")
                if kind == "ob":
                    obj = name
                    key = (obj, fn)
                elif kind == "fn":
                    fn = name
                    key = (obj, fn)
                elif kind == "cob":
                    called_obj = name
        for k, v in file_objects.items():
            self.by_object[k] = self.by_object.get(k, 0) + v
        if program and self.is_ours(program):
            self.our_processes += sum(file_objects.values()) - sum(
                v for k, v in file_objects.items() if self.is_ours(k))
        else:
            self.calls_out += calls_out
        self.files += 1

    def _ours(self, path, cache):
        hit = cache.get(path)
        if hit is None:
            hit = cache[path] = bool(self.is_ours(path))
        return hit

    def add_folder(self, folder, main_pid, prefix="callgrind.out"):
        """Adds the callgrind files in folder of the process main_pid and of the
        programs it started; returns the number read.

        A child that the main process forked and that never reached exec (a
        failed exec, or a fork for some other purpose) is left out: callgrind
        gives such a child a copy of its parent's counts up to the fork, which
        would count the parent's instructions twice."""
        count = 0
        main_program = None
        files = []
        for name in sorted(os.listdir(folder)):
            if name.startswith(prefix):
                path = os.path.join(folder, name)
                pid, program = read_header(path)
                files.append((path, pid, program))
                if pid == main_pid:
                    main_program = program
        for path, pid, program in files:
            if pid != main_pid and program == main_program:
                self.skipped_forks += 1
                continue
            self.add_file(path)
            count += 1
        return count

    def share(self):
        """Fraction of all instructions of the run that are ours."""
        total = self.total
        return self.ours / total if total else 0.0

    def object_share(self, predicate):
        """Fraction of all instructions spent in objects for which predicate(path) holds."""
        total = self.total
        if total == 0:
            return 0.0
        return sum(v for k, v in self.by_object.items() if predicate(k)) / total

    def top_functions(self, count=15):
        """The `count` costliest functions (self cost) of our objects, as
        (object basename, function, Ir) sorted by cost."""
        rows = [(os.path.basename(o), f, v) for (o, f), v in self.by_function.items() if self.is_ours(o)]
        rows.sort(key=lambda r: r[2], reverse=True)
        return rows[:count]

    def top_objects(self, count=8):
        rows = sorted(self.by_object.items(), key=lambda kv: kv[1], reverse=True)
        return [(os.path.basename(k), v) for k, v in rows[:count]]
