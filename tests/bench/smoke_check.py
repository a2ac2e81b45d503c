"""Smoke test of the benchmark: one run of every configuration on the smallest
document. Passes when each configuration ran with exit status 0 and the
runner wrote its Markdown report and JSON results. Times are never judged."""

import argparse
import json
import os
import subprocess
import sys

CONFIGS = ("nullpage", "null-opvp", "pxlcolor", "direct", "module", "direct-fast", "module-fast")


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--runner", required=True)
    p.add_argument("--config", required=True)
    p.add_argument("--work", required=True)
    p.add_argument("--gs-preload", default="")
    args = p.parse_args()
    report = os.path.join(args.work, "report.md")
    results = os.path.join(args.work, "results.json")
    for path in (report, results):
        if os.path.exists(path):
            os.unlink(path)

    code = subprocess.run([sys.executable, args.runner, "--config", args.config, "--smoke",
                           "--work", args.work, "--gs-preload", args.gs_preload]).returncode
    failures = []
    if code != 0:
        failures.append("runner exited with %d" % code)
    if not os.path.exists(results) or not os.path.exists(report):
        failures.append("no report or results written")
    else:
        with open(results, encoding="utf-8") as f:
            data = json.load(f)
        docs = data["documents"]
        if len(docs) != 1:
            failures.append("smoke mode ran %d documents, expected 1" % len(docs))
        for name, doc in docs.items():
            for key in CONFIGS:
                runs = doc["configs"].get(key, {}).get("runs", [])
                if len(runs) != 1:
                    failures.append("%s/%s: %d runs, expected 1" % (name, key, len(runs)))
                elif runs[0]["exit_code"] != 0:
                    failures.append("%s/%s: gs exited with %d" % (name, key, runs[0]["exit_code"]))
            for key in ("direct", "module", "direct-fast", "module-fast"):
                verdict = doc["configs"].get(key, {}).get("verified", "")
                if not verdict.startswith("ok"):
                    failures.append("%s/%s: output not decoded: %s" % (name, key, verdict))
            with open(report, encoding="utf-8") as f:
                text = f.read()
            for key in CONFIGS:
                if "| %s |" % key not in text:
                    failures.append("report has no row for %s" % key)
            # telvview beside gs png16m, when the build has telvview.
            if json.load(open(args.config, encoding="utf-8")).get("telvview"):
                viewer = doc.get("viewer") or {}
                for key in ("png16m", "telvview"):
                    runs = viewer.get(key, {}).get("runs", [])
                    if len(runs) != 1 or runs[0]["exit_code"] != 0:
                        failures.append("%s/%s: the viewer run did not succeed" % (name, key))
                if "| %s |" % name not in text.split("telvview beside gs png16m")[-1]:
                    failures.append("report has no telvview row for %s" % name)
    for failure in failures:
        print("FAIL: " + failure)
    print("bench smoke: %s" % ("failed" if failures else "every configuration ran, report written"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
