"""Runs Ghostscript in the benchmark's configurations and measures each run.

Every run is a real process, started by the small spawn-rusage helper of the
build, whose wait4 gives the resource usage of gs and every child that gs
reaped (the job module that the driver starts and waits for at close): user +
system CPU time and the peak resident set size. Wall time is taken around the
process; output bytes from the output file.
"""

import os
import shutil
import subprocess
import time
from dataclasses import dataclass, field

# The benchmark's configurations, in report order.
#   key: short name used in tables and on the command line
#   device: Ghostscript device
#   driver: which library of bench-config.json the opvp device loads (or None)
#   gs_args: further gs arguments (the -fast configurations hand images to the
#     driver with their own pixels, as the CUPS filter does)
CONFIGS = [
    {"key": "nullpage", "label": "gs -> nullpage", "device": "nullpage", "driver": None},
    {"key": "null-opvp", "label": "gs -> opvp + null library", "device": "opvp", "driver": "null_opvp"},
    {"key": "pxlcolor", "label": "gs -> pxlcolor", "device": "pxlcolor", "driver": None},
    {"key": "direct", "label": "gs -> opvp + our driver (direct)", "device": "opvp", "driver": "driver_direct"},
    {"key": "module", "label": "gs -> opvp + our driver + job module", "device": "opvp", "driver": "driver_module"},
    {"key": "direct-fast", "label": "gs -FastImage=All -> opvp + our driver (direct)", "device": "opvp",
     "driver": "driver_direct", "gs_args": ["-sFastImage=All"]},
    {"key": "module-fast", "label": "gs -FastImage=All -> opvp + our driver + job module", "device": "opvp",
     "driver": "driver_module", "gs_args": ["-sFastImage=All"]},
]
# Configurations that run our driver, whose output telvdump checks.
OUR_DRIVER = ("driver_direct", "driver_module")

RESOLUTION = 600
# Environment of the gs processes (None: the runner's own). Sanitizer builds
# set LD_PRELOAD here, because gs itself is not instrumented.
GS_ENV = None
# Job settings handed to the driver: colour output, like pxlcolor's.
JOB_INFO = "QXColorMode=color"


@dataclass
class Run:
    """One measured process."""
    wall: float
    cpu: float
    user: float
    system: float
    max_rss_kb: int
    output_bytes: int
    exit_code: int
    stderr_tail: str = ""


@dataclass
class Series:
    """The runs of one configuration on one document."""
    runs: list = field(default_factory=list)
    verified: str = ""  # telvdump's verdict on the output, for our driver

    def ok(self):
        return bool(self.runs) and all(r.exit_code == 0 for r in self.runs)


def gs_command(config, paths, ps_file, out_file):
    """The gs command line of one configuration. SAFER stays on: the corpus
    is treated like documents that users submit."""
    cmd = [shutil.which("gs") or "gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE",
           "-r%d" % RESOLUTION, "-sDEVICE=" + config["device"], "-sOutputFile=" + out_file]
    if config["driver"]:
        cmd += ["-sDriver=" + paths[config["driver"]], "-sJobInfo=" + JOB_INFO]
    cmd += config.get("gs_args", [])
    cmd.append(ps_file)
    return cmd


def available(config, paths):
    """True when the configuration can run on this build (its library exists)."""
    if not config["driver"]:
        return True
    path = paths.get(config["driver"], "")
    return bool(path) and os.path.exists(path)


def measure(spawn, cmd, out_file, log_file, keep_output=False):
    """Runs cmd once through the spawn-rusage helper and returns its Run. The
    output file is removed afterwards unless keep_output is set (it can be
    gigabytes)."""
    if os.path.exists(out_file):
        os.unlink(out_file)
    usage_file = log_file + ".rusage"
    if os.path.exists(usage_file):
        os.unlink(usage_file)
    with open(log_file, "wb") as log:
        start = time.perf_counter()
        proc = subprocess.run([spawn, usage_file] + cmd, stdin=subprocess.DEVNULL, stdout=log,
                              stderr=subprocess.STDOUT, env=GS_ENV)
        wall = time.perf_counter() - start
    user = system = 0.0
    rss = 0
    code = proc.returncode if proc.returncode else -1
    if os.path.exists(usage_file):
        with open(usage_file, encoding="ascii") as f:
            words = f.read().split()
        user, system, rss, code = float(words[0]), float(words[1]), int(words[2]), int(words[3])
    size = os.path.getsize(out_file) if os.path.exists(out_file) else 0
    if not keep_output and os.path.exists(out_file):
        os.unlink(out_file)
    tail = ""
    if code != 0:
        with open(log_file, "rb") as log:
            tail = log.read()[-400:].decode("utf-8", "replace")
    return Run(wall=wall, cpu=user + system, user=user, system=system, max_rss_kb=rss, output_bytes=size,
               exit_code=code, stderr_tail=tail)


def verify(telvdump, out_file):
    """Decodes an output of our driver with telvdump --summary; returns a short
    verdict: "ok, N pages", with a warning when images carry less pixel data
    than their size asks for, or the decoder's error."""
    if not telvdump or not os.path.exists(telvdump):
        return "not checked (no telvdump)"
    proc = subprocess.run([telvdump, "--summary", out_file], stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, text=True, errors="replace")
    if proc.returncode != 0:
        return "DECODE ERROR: " + (proc.stderr.strip().splitlines() or ["exit %d" % proc.returncode])[-1]
    pages = "?"
    short_images = 0  # images whose pixel data falls short of their size
    for line in proc.stdout.splitlines():
        if line.startswith("pages "):
            pages = line.split()[1]
        elif line.startswith("image "):
            fields = dict(w.split("=", 1) for w in line.split() if "=" in w)
            if fields.get("data", "").isdigit() and fields.get("expected", "").isdigit() and \
                    int(fields["data"]) < int(fields["expected"]):
                short_images += 1
    if short_images:
        return "ok, %s pages; INCOMPLETE: %d images lack data" % (pages, short_images)
    return "ok, %s pages" % pages


def callgrind_run(cmd, folder, log_file):
    """Runs cmd under callgrind, following children (the job module), with
    one output file per process in folder. Returns the exit code and the pid
    of the main process (valgrind runs gs in its own process)."""
    os.makedirs(folder, exist_ok=True)
    for name in os.listdir(folder):
        os.unlink(os.path.join(folder, name))
    vg = [shutil.which("valgrind") or "valgrind", "--tool=callgrind", "--trace-children=yes",
          "--callgrind-out-file=" + os.path.join(folder, "callgrind.out.%p")]
    with open(log_file, "wb") as log:
        proc = subprocess.Popen(vg + cmd, stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT,
                                env=GS_ENV)
        return proc.wait(), proc.pid


def median(values):
    s = sorted(values)
    n = len(s)
    if n == 0:
        return 0.0
    return s[n // 2] if n % 2 else (s[n // 2 - 1] + s[n // 2]) / 2
