"""Formats the benchmark's results as Markdown tables and checks the targets."""

from measure import CONFIGS, median
import viewer

# Targets of the print path.
TARGET_DRIVER_VS_NULL = 1.05  # CPU of gs + our driver / gs + null library
TARGET_MODULE_VS_DIRECT = 1.02  # CPU of module mode / direct mode
TARGET_SHARE = 0.05  # our instructions / all instructions of the run
# What our driver adds to the peak memory over the null library may be this
# much larger at 500 pages than at 5 (noise of the resident set size) and
# still count as independent of the page count.
MEMORY_SLACK_KB = 1024


def _fmt_s(values):
    if not values:
        return "-"
    return "%.3f [%.3f-%.3f]" % (median(values), min(values), max(values))


def _ratio(a, b):
    return "%.2f" % (a / b) if a and b else "-"


def _bytes(n):
    if n >= 10 * 1024 * 1024:
        return "%.1f MB" % (n / 1048576)
    if n >= 10 * 1024:
        return "%.1f kB" % (n / 1024)
    return "%d B" % n


def _cpu(series):
    return median([r.cpu for r in series.runs]) if series and series.runs else 0.0


def document_table(doc_result):
    """One table: a row per configuration of one document."""
    configs = doc_result["configs"]
    base = {k: _cpu(configs.get(k)) for k in ("null-opvp", "nullpage", "pxlcolor")}
    pxl = configs.get("pxlcolor")
    pxl_bytes = pxl.runs[0].output_bytes if pxl and pxl.runs else 0
    lines = [
        "| configuration | wall s median [min-max] | CPU s median [min-max] | CPU x null-opvp | CPU x nullpage "
        "| CPU x pxlcolor | output | bytes x pxlcolor | peak RSS MB | our Ir share | exit / check |",
        "|---|---|---|---|---|---|---|---|---|---|---|",
    ]
    for config in CONFIGS:
        series = configs.get(config["key"])
        if series is None:
            lines.append("| %s | not run | | | | | | | | | |" % config["key"])
            continue
        cpu = _cpu(series)
        out = series.runs[0].output_bytes if series.runs else 0
        rss = max((r.max_rss_kb for r in series.runs), default=0) / 1024
        share = doc_result.get("share", {}).get(config["key"])
        exits = ",".join(sorted({str(r.exit_code) for r in series.runs}))
        check = series.verified or ""
        lines.append("| %s | %s | %s | %s | %s | %s | %s | %s | %.1f | %s | %s |" % (
            config["key"], _fmt_s([r.wall for r in series.runs]), _fmt_s([r.cpu for r in series.runs]),
            _ratio(cpu, base["null-opvp"]), _ratio(cpu, base["nullpage"]), _ratio(cpu, base["pxlcolor"]),
            _bytes(out) if config["device"] != "nullpage" else "-",
            _ratio(out, pxl_bytes) if config["device"] != "nullpage" else "-", rss,
            "%.2f%%" % (100 * share) if share is not None else "-",
            "exit %s%s" % (exits, "; " + check if check else "")))
    return "\n".join(lines)


def totals_table(results):
    """Sum over all documents of the median wall and CPU time per configuration."""
    sums = {}
    for doc in results["documents"].values():
        for key, series in doc["configs"].items():
            if not series.runs:
                continue
            s = sums.setdefault(key, [0.0, 0.0, 0])
            s[0] += median([r.wall for r in series.runs])
            s[1] += median([r.cpu for r in series.runs])
            s[2] += series.runs[0].output_bytes
    base = sums.get("null-opvp", [0, 0, 0])[1]
    nullpage = sums.get("nullpage", [0, 0, 0])[1]
    pxl = sums.get("pxlcolor", [0, 0, 0])
    lines = ["| configuration | wall s (sum of medians) | CPU s (sum of medians) | CPU x null-opvp | CPU x nullpage "
             "| CPU x pxlcolor | output | bytes x pxlcolor |", "|---|---|---|---|---|---|---|---|"]
    for config in CONFIGS:
        s = sums.get(config["key"])
        if not s:
            continue
        lines.append("| %s | %.3f | %.3f | %s | %s | %s | %s | %s |" % (
            config["key"], s[0], s[1], _ratio(s[1], base), _ratio(s[1], nullpage), _ratio(s[1], pxl[1]),
            _bytes(s[2]) if config["device"] != "nullpage" else "-",
            _ratio(s[2], pxl[2]) if config["device"] != "nullpage" else "-"))
    return "\n".join(lines)


def target_rows(results):
    """Checks every target on every document; returns (markdown, all met)."""
    rows = []
    docs = results["documents"]
    for name, doc in docs.items():
        c = doc["configs"]
        null, direct, module = _cpu(c.get("null-opvp")), _cpu(c.get("direct")), _cpu(c.get("module"))
        if null and direct:
            rows.append((name, "direct CPU <= %.2f x null-opvp" % TARGET_DRIVER_VS_NULL, direct / null,
                         direct / null <= TARGET_DRIVER_VS_NULL))
        if null and module:
            rows.append((name, "module CPU <= %.2f x null-opvp" % TARGET_DRIVER_VS_NULL, module / null,
                         module / null <= TARGET_DRIVER_VS_NULL))
        if direct and module:
            rows.append((name, "module CPU <= %.2f x direct" % TARGET_MODULE_VS_DIRECT, module / direct,
                         module / direct <= TARGET_MODULE_VS_DIRECT))
        for key, share in doc.get("share", {}).items():
            if key in ("direct", "module"):
                rows.append((name, "%s: our Ir share <= %d%%" % (key, TARGET_SHARE * 100), share,
                             share <= TARGET_SHARE))
    if "text-500" in docs and "text-5" in docs:
        # gs's own peak grows with the pages it has seen (font and pattern
        # caches): the target is on what our driver adds over the null library.
        def peak(doc, key):
            series = docs[doc]["configs"].get(key)
            return max((r.max_rss_kb for r in series.runs), default=0) if series else 0

        for key in ("direct", "module"):
            big, small = peak("text-500", key), peak("text-5", key)
            big_null, small_null = peak("text-500", "null-opvp"), peak("text-5", "null-opvp")
            if big and small and big_null and small_null:
                extra_big, extra_small = big - big_null, small - small_null
                rows.append(("text-500 vs text-5",
                             "%s: RSS over null-opvp at 500 pages <= at 5 pages + %d MB" % (key, MEMORY_SLACK_KB // 1024),
                             "%+.1f MB vs %+.1f MB" % (extra_big / 1024, extra_small / 1024),
                             extra_big <= extra_small + MEMORY_SLACK_KB))
    lines = ["| document | target | measured | met |", "|---|---|---|---|"]
    for name, what, value, met in rows:
        if isinstance(value, str):
            shown = value
        else:
            shown = "%.2f%%" % (100 * value) if "share" in what else "%.3f" % value
        lines.append("| %s | %s | %s | %s |" % (name, what, shown, "yes" if met else "**NO**"))
    return "\n".join(lines), all(r[3] for r in rows)


def profile_section(results, count=12):
    """The costliest functions of ours per profiled document and configuration."""
    parts = []
    for name, doc in results["documents"].items():
        for key, prof in doc.get("profiles", {}).items():
            null_total = doc.get("null_profile_total")
            parts.append("#### %s, %s: %d Ir in all%s, ours %.2f%% (self %d, calls into libc etc. %d, "
                         "module process %d)" % (
                             name, key, prof["total"],
                             " (%.3f x the null-opvp run)" % (prof["total"] / null_total) if null_total else "",
                             100 * prof["share"], prof["our_self"], prof["calls_out"], prof["our_processes"]))
            parts.append("")
            parts.append("| object | function | self Ir | % of run |")
            parts.append("|---|---|---|---|")
            for obj, fn, ir in prof["top"][:count]:
                fn = fn if len(fn) <= 90 else fn[:87] + "..."
                parts.append("| %s | `%s` | %d | %.2f%% |" % (obj, fn.replace("|", "\\|"), ir,
                                                             100 * ir / prof["total"] if prof["total"] else 0))
            parts.append("")
    return "\n".join(parts)


def render(results):
    """The whole report as Markdown."""
    meta = results["meta"]
    out = ["# Benchmark of the print path", ""]
    out.append("- date: %s" % meta["date"])
    out.append("- machine: %s CPUs (`nproc`), %s, %s memory; kernel %s" % (
        meta["nproc"], meta["cpu"], meta["memory"], meta["kernel"]))
    out.append("- Ghostscript %s; build type %s; %d run(s) per configuration, alternating; %d dpi; mode %s"
               % (meta["gs_version"], meta["build_type"], meta["runs"], meta["resolution"], meta["mode"]))
    out.append("- CPU = user + system time of gs and the children it reaped (the job module); "
               "peak RSS is the largest of those processes")
    out.append("")
    if meta.get("skipped"):
        out.append("Skipped: " + "; ".join(meta["skipped"]))
        out.append("")
    for name, doc in results["documents"].items():
        out.append("### %s: %s (input %s)" % (name, doc["note"], _bytes(doc["input_bytes"])))
        out.append("")
        out.append(document_table(doc))
        out.append("")
    out.append("### Total over all documents")
    out.append("")
    out.append(totals_table(results))
    out.append("")
    table, met = target_rows(results)
    out.append("### Targets (%s)" % ("all met" if met else "not all met"))
    out.append("")
    out.append(table)
    out.append("")
    viewer_table = viewer.table(results)
    if viewer_table:
        out.append("### telvview beside gs png16m (%d dpi, median of the runs)" % viewer.RESOLUTION)
        out.append("")
        out.append(viewer_table)
        out.append("")
    prof = profile_section(results)
    if prof:
        out.append("### Our costliest functions (callgrind, self cost)")
        out.append("")
        out.append(prof)
    return "\n".join(out) + "\n"


def to_json(results):
    """A plain-data copy of the results for machines (smoke test, comparisons)."""
    docs = {}
    for name, doc in results["documents"].items():
        docs[name] = {
            "note": doc["note"],
            "input_bytes": doc["input_bytes"],
            "share": doc.get("share", {}),
            "profiles": doc.get("profiles", {}),
            "null_profile_total": doc.get("null_profile_total"),
            "configs": {k: {"verified": s.verified, "runs": [r.__dict__ for r in s.runs]}
                        for k, s in doc["configs"].items()},
            "viewer": viewer.to_json(doc),
        }
    return {"meta": results["meta"], "documents": docs}
