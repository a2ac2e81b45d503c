"""telvview beside Ghostscript's own rendering: for each document, the time
gs takes to draw it with png16m and the time telvview takes to draw the TELV
job of the same document into PNG pages, both at 150 dpi. The TELV job is
made once, untimed, by gs + our driver (direct mode). Goal: telvview takes at
most 1.5 times gs's time."""

import glob
import os
import shutil

import measure

RESOLUTION = 150
GOAL = 1.5
KEYS = ("png16m", "telvview")


def _gs(device, out, ps_file, extra=()):
    return [shutil.which("gs") or "gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-r%d" % RESOLUTION,
            "-sDEVICE=" + device, "-sOutputFile=" + out] + list(extra) + [ps_file]


def commands(paths, ps_file, job_file, out_dir, name):
    """The job-making command and the two timed commands (key -> argv)."""
    job = _gs("opvp", job_file, ps_file,
              ["-sDriver=" + paths["driver_direct"],
               "-sJobInfo=Resolution=%d;%s" % (RESOLUTION, measure.JOB_INFO)])
    timed = {
        "png16m": _gs("png16m", os.path.join(out_dir, name + ".png16m-%03d.png"), ps_file,
                      ["-dTextAlphaBits=1", "-dGraphicsAlphaBits=1"]),
        "telvview": [paths["telvview"], job_file, "-o", os.path.join(out_dir, name + ".telvview-%03d.png")],
    }
    return job, timed


def available(paths):
    return bool(paths.get("telvview")) and os.path.exists(paths["telvview"])


def timed_runs(doc, paths, runs, work):
    """Makes the document's TELV job, then times png16m and telvview `runs`
    times each, alternating. Returns key -> Series; output_bytes is the sum
    of the PNG pages, which are removed after each run."""
    out_dir = os.path.join(work, "viewer")
    os.makedirs(out_dir, exist_ok=True)
    job_file = os.path.join(out_dir, doc.name + ".telv")
    job, timed = commands(paths, doc.path, job_file, out_dir, doc.name)
    series = {k: measure.Series() for k in KEYS}
    made = measure.measure(paths["spawn"], job, job_file, os.path.join(out_dir, doc.name + ".job.log"),
                           keep_output=True)
    if made.exit_code != 0 or not os.path.exists(job_file):
        for key in KEYS:
            series[key].verified = "no TELV job: gs exited with %d" % made.exit_code
        return series
    for i in range(runs):
        order = KEYS if i % 2 == 0 else tuple(reversed(KEYS))
        for key in order:
            pattern = os.path.join(out_dir, "%s.%s-*.png" % (doc.name, key))
            log_file = os.path.join(out_dir, "%s.%s.log" % (doc.name, key))
            run = measure.measure(paths["spawn"], timed[key], os.path.join(out_dir, "none"), log_file)
            pages = glob.glob(pattern)
            run.output_bytes = sum(os.path.getsize(p) for p in pages)
            for p in pages:
                os.unlink(p)
            series[key].runs.append(run)
            series[key].verified = "%d pages" % len(pages)
            print("  %-16s %-10s run %d: wall %.3f s, CPU %.3f s, RSS %.1f MB, %d pages, exit %d" % (
                doc.name, key, i + 1, run.wall, run.cpu, run.max_rss_kb / 1024, len(pages), run.exit_code),
                flush=True)
            if run.exit_code != 0:
                print("    said: " + run.stderr_tail.strip().replace("\n", "\n    "), flush=True)
    os.unlink(job_file)
    return series


def table(results):
    """Markdown table: per document the median CPU and wall time of both and
    the ratio telvview / png16m; None when no document has viewer runs."""
    rows = []
    for name, doc in results["documents"].items():
        viewer = doc.get("viewer")
        if not viewer:
            continue
        gs_runs, tv_runs = viewer["png16m"].runs, viewer["telvview"].runs
        if not gs_runs or not tv_runs:
            continue
        gs_cpu, tv_cpu = measure.median([r.cpu for r in gs_runs]), measure.median([r.cpu for r in tv_runs])
        gs_wall, tv_wall = measure.median([r.wall for r in gs_runs]), measure.median([r.wall for r in tv_runs])
        ok = all(r.exit_code == 0 for r in gs_runs + tv_runs)
        ratio = tv_cpu / gs_cpu if gs_cpu > 0 else float("inf")
        verdict = ("met" if ratio <= GOAL else "missed") if ok else "FAILED"
        rows.append("| %s | %.3f | %.3f | %.3f | %.3f | %.2fx | %s | %s |" % (
            name, gs_cpu, tv_cpu, gs_wall, tv_wall, ratio, viewer["telvview"].verified, verdict))
    if not rows:
        return None
    head = ["| document | png16m CPU s | telvview CPU s | png16m wall s | telvview wall s | "
            "telvview / png16m (CPU) | pages | goal <= %.1fx |" % GOAL,
            "|---|---|---|---|---|---|---|---|"]
    return "\n".join(head + rows)


def to_json(doc):
    viewer = doc.get("viewer")
    if not viewer:
        return None
    return {k: {"verified": s.verified, "runs": [r.__dict__ for r in s.runs]} for k, s in viewer.items()}


def from_json(data):
    if not data:
        return None
    out = {}
    for key, c in data.items():
        series = measure.Series(verified=c.get("verified", ""))
        series.runs = [measure.Run(**r) for r in c["runs"]]
        out[key] = series
    return out
