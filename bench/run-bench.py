#!/usr/bin/env python3
"""Benchmark of the print path: Ghostscript's own devices next to the null OPVP
library and our driver, on the same PostScript input at 600 dpi.

For each document the configurations run alternately, N times each (the
order rotates from run to run); then, unless disabled, each driver
configuration runs once more under callgrind to find our share of the
instructions. Writes a Markdown report and a JSON file. See bench/README.md.
"""

import argparse
import concurrent.futures
import datetime
import json
import os
import platform
import subprocess
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import callgrind  # noqa: E402
import corpus  # noqa: E402
import measure  # noqa: E402
import report  # noqa: E402
import viewer  # noqa: E402


def is_ours(path):
    """Our ELF objects: the driver library (any variant) and the job module."""
    base = os.path.basename(path)
    return base.startswith("libmorvektelvr") or base == "qxpkmoduletelvr"


def machine_info():
    def first(path, prefix):
        try:
            with open(path, encoding="utf-8") as f:
                for line in f:
                    if line.startswith(prefix):
                        return line.split(":", 1)[1].strip()
        except OSError:
            pass
        return "?"

    mem_kb = first("/proc/meminfo", "MemTotal").split()[0]
    try:
        gs_version = subprocess.run(["gs", "--version"], stdout=subprocess.PIPE, text=True).stdout.strip()
    except OSError:
        gs_version = "?"
    return {
        "date": datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%d %H:%M UTC"),
        "nproc": os.cpu_count(),
        "cpu": first("/proc/cpuinfo", "model name"),
        "memory": "%.1f GiB" % (int(mem_kb) / 1048576) if mem_kb.isdigit() else "?",
        "kernel": platform.release(),
        "gs_version": gs_version,
    }


def parse_args(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--config", help="bench-config.json of the build (build-bench/bench/)")
    p.add_argument("--rerender", metavar="RESULTS_JSON", help="only write the report again from a results.json")
    p.add_argument("--work", default=None, help="working folder (corpus, outputs, profiles); default: "
                   "bench-work/ beside the config file")
    p.add_argument("--runs", type=int, default=5, help="timed runs per configuration and document (default 5)")
    p.add_argument("--smoke", action="store_true", help="one run on the smallest document, no profiling")
    p.add_argument("--docs", default="", help="comma-separated document names (default: all)")
    p.add_argument("--configs", default="", help="comma-separated configurations (default: all)")
    p.add_argument("--profile", choices=("all", "none"), default="all",
                   help="run the driver configurations once under callgrind (default all)")
    p.add_argument("--profile-configs", default="null-opvp,direct,module",
                   help="configurations to profile (default null-opvp,direct,module)")
    p.add_argument("--jobs", type=int, default=max(1, (os.cpu_count() or 2) // 2),
                   help="callgrind runs in parallel (timed runs are always one at a time)")
    p.add_argument("--no-verify", action="store_true", help="do not decode our outputs with telvdump")
    p.add_argument("--no-viewer", action="store_true", help="do not time telvview beside gs png16m")
    p.add_argument("--report", default=None, help="Markdown report (default: <work>/report.md)")
    p.add_argument("--json", default=None, help="JSON results (default: <work>/results.json)")
    p.add_argument("--gs-preload", default="", help="libraries to preload into gs (sanitizer runtimes of "
                   "an instrumented build); leak checks are then turned off")
    p.add_argument("--source-dir", default=os.path.dirname(here))
    return p.parse_args(argv)


def select_documents(args, work, skipped):
    """Prepares the corpus (PostScript files) and returns the chosen documents."""
    wanted = [d for d in args.docs.split(",") if d]
    docs = []
    for doc in corpus.documents(args.source_dir):
        if wanted and doc.name not in wanted:
            continue
        if args.smoke and doc.generated:
            continue
        missing = corpus.missing_source(doc)
        if missing:
            skipped.append("%s (%s missing)" % (doc.name, missing))
            continue
        docs.append(doc)
    corpus_dir = os.path.join(work, "corpus")
    for doc in docs:
        print("corpus: preparing %s" % doc.name, flush=True)
        corpus.prepare(doc, corpus_dir)
    if args.smoke and docs:
        # The smallest document: fewest pages, then fewest bytes.
        docs = [min(docs, key=lambda d: (corpus.page_count(d.path) or 1 << 30, os.path.getsize(d.path)))]
    return docs


def timed_runs(doc, configs, paths, runs, work, verify_with):
    """Runs every configuration `runs` times, alternating; returns key -> Series."""
    out_dir = os.path.join(work, "out")
    os.makedirs(out_dir, exist_ok=True)
    series = {c["key"]: measure.Series() for c in configs}
    for i in range(runs):
        order = configs[i % len(configs):] + configs[:i % len(configs)]
        for config in order:
            out_file = os.path.join(out_dir, "%s.%s.out" % (doc.name, config["key"]))
            log_file = os.path.join(out_dir, "%s.%s.log" % (doc.name, config["key"]))
            cmd = measure.gs_command(config, paths, doc.path, out_file)
            check = verify_with and config["driver"] in measure.OUR_DRIVER and not series[config["key"]].verified
            run = measure.measure(paths["spawn"], cmd, out_file, log_file, keep_output=check)
            series[config["key"]].runs.append(run)
            if check:
                series[config["key"]].verified = (measure.verify(verify_with, out_file) if run.exit_code == 0
                                                  else "gs failed")
                if os.path.exists(out_file):
                    os.unlink(out_file)
            print("  %-16s %-10s run %d: wall %.3f s, CPU %.3f s, RSS %.1f MB, %d bytes, exit %d%s" % (
                doc.name, config["key"], i + 1, run.wall, run.cpu, run.max_rss_kb / 1024, run.output_bytes,
                run.exit_code, (" [" + series[config["key"]].verified + "]") if check else ""), flush=True)
            if run.exit_code != 0:
                print("    gs said: " + run.stderr_tail.strip().replace("\n", "\n    "), flush=True)
    return series


def profile_summary(folder, main_pid):
    """Reads the callgrind files of one run into the summary that the report uses."""
    prof = callgrind.Profile(is_ours)
    prof.add_folder(folder, main_pid)
    return {
        "total": prof.total, "share": prof.share(), "our_self": prof.our_self,
        "calls_out": prof.calls_out, "our_processes": prof.our_processes,
        "skipped_forks": prof.skipped_forks,
        "null_library_share": prof.object_share(lambda p: os.path.basename(p).startswith("libtelvnullopvp")),
        "objects": prof.top_objects(), "top": prof.top_functions(25),
    }


def profile_runs(docs, configs, paths, work, jobs):
    """Runs each (document, configuration) once under callgrind, several at a
    time; returns {doc: {config: profile summary}}."""
    tasks = []
    for doc in docs:
        for config in configs:
            folder = os.path.join(work, "callgrind", doc.name, config["key"])
            out_file = os.path.join(folder + ".out")
            cmd = measure.gs_command(config, paths, doc.path, out_file)
            tasks.append((doc.name, config["key"], cmd, folder, out_file))

    def run(task):
        name, key, cmd, folder, out_file = task
        code, pid = measure.callgrind_run(cmd, folder, folder + ".log")
        if os.path.exists(out_file):
            os.unlink(out_file)
        summary = profile_summary(folder, pid)
        summary["exit"] = code
        print("  callgrind %-16s %-10s exit %d: %d Ir, ours %.2f%%" % (
            name, key, code, summary["total"], 100 * summary["share"]), flush=True)
        return name, key, summary

    results = {}
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, jobs)) as pool:
        for name, key, summary in pool.map(run, tasks):
            results.setdefault(name, {})[key] = summary
    return results


def load_results(path):
    """Reads a results.json back into the form that report.render takes."""
    with open(path, encoding="utf-8") as f:
        data = json.load(f)
    for doc in data["documents"].values():
        configs = {}
        for key, c in doc["configs"].items():
            series = measure.Series(verified=c.get("verified", ""))
            series.runs = [measure.Run(**r) for r in c["runs"]]
            configs[key] = series
        doc["configs"] = configs
        doc["viewer"] = viewer.from_json(doc.get("viewer"))
    return data


def main(argv):
    args = parse_args(argv)
    if args.rerender:
        results = load_results(args.rerender)
        with open(args.report or os.path.splitext(args.rerender)[0] + ".md", "w", encoding="utf-8") as f:
            f.write(report.render(results))
        return 0
    if not args.config:
        print("--config is required", file=sys.stderr)
        return 2
    with open(args.config, encoding="utf-8") as f:
        paths = json.load(f)
    work = os.path.abspath(args.work or os.path.join(os.path.dirname(os.path.abspath(args.config)), "bench-work"))
    os.makedirs(work, exist_ok=True)
    runs = 1 if args.smoke else max(1, args.runs)
    if args.gs_preload:
        measure.GS_ENV = dict(os.environ, LD_PRELOAD=args.gs_preload, ASAN_OPTIONS="detect_leaks=0")
    skipped = []

    wanted_configs = [c for c in args.configs.split(",") if c]
    configs = []
    for config in measure.CONFIGS:
        if wanted_configs and config["key"] not in wanted_configs:
            continue
        if not measure.available(config, paths):
            skipped.append("configuration %s (library %s not built)" % (config["key"], config["driver"]))
            continue
        configs.append(config)

    docs = select_documents(args, work, skipped)
    if not docs or not configs:
        print("nothing to run: %s" % "; ".join(skipped), file=sys.stderr)
        return 2

    meta = machine_info()
    meta.update({"runs": runs, "resolution": measure.RESOLUTION, "build_type": paths.get("build_type", "?"),
                 "mode": "smoke" if args.smoke else "full", "skipped": skipped,
                 "configs": [c["key"] for c in configs]})
    results = {"meta": meta, "documents": {}}
    verify_with = None if args.no_verify else paths.get("telvdump")
    for doc in docs:
        print("document %s (%s)" % (doc.name, doc.note), flush=True)
        results["documents"][doc.name] = {
            "note": doc.note, "input_bytes": os.path.getsize(doc.path),
            "configs": timed_runs(doc, configs, paths, runs, work, verify_with)}
        if not args.no_viewer and viewer.available(paths):
            print("document %s: telvview beside gs png16m at %d dpi" % (doc.name, viewer.RESOLUTION), flush=True)
            results["documents"][doc.name]["viewer"] = viewer.timed_runs(doc, paths, runs, work)

    if args.profile == "all" and not args.smoke:
        chosen = [c for c in configs if c["key"] in args.profile_configs.split(",")]
        print("profiling %d runs under callgrind, %d at a time" % (len(docs) * len(chosen), args.jobs), flush=True)
        for name, per_config in profile_runs(docs, chosen, paths, work, args.jobs).items():
            doc = results["documents"][name]
            doc["profiles"] = {k: v for k, v in per_config.items() if k != "null-opvp"}
            doc["share"] = {k: v["share"] for k, v in per_config.items() if k != "null-opvp"}
            if "null-opvp" in per_config:
                doc["null_profile_total"] = per_config["null-opvp"]["total"]

    report_path = args.report or os.path.join(work, "report.md")
    json_path = args.json or os.path.join(work, "results.json")
    with open(report_path, "w", encoding="utf-8") as f:
        f.write(report.render(results))
    with open(json_path, "w", encoding="utf-8") as f:
        json.dump(report.to_json(results), f, indent=1)
    print("report: %s\nresults: %s" % (report_path, json_path))
    failed = [(n, k) for n, d in results["documents"].items() for k, s in d["configs"].items() if not s.ok()]
    failed += [(n, k) for n, d in results["documents"].items() for k, s in (d.get("viewer") or {}).items()
               if not s.ok()]
    if failed:
        print("runs that failed: %s" % ", ".join("%s/%s" % f for f in failed), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
