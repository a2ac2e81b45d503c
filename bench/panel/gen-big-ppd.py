#!/usr/bin/env python3
"""Writes a PPD with 300 extra options (5 choices each, some constraints) on top
of a base PPD, for the panel start-up benchmark: gen-big-ppd.py BASE OUT."""
import sys

base, out = sys.argv[1], sys.argv[2]
lines = open(base, encoding="latin-1").read().splitlines()
end = next(i for i, l in enumerate(lines) if l.startswith("*DefaultFont"))
extra = []
for n in range(300):
    name = f"QXBenchOption{n:03d}"
    extra += [f"*OpenUI *{name}/Bench option {n}: PickOne",
              f"*OrderDependency: 50 AnySetup *{name}",
              f"*Default{name}: C0"]
    extra += [f'*{name} C{c}/Choice {c}: ""' for c in range(5)]
    extra += [f"*CloseUI: *{name}"]
    if n % 3 == 0 and n > 0:
        extra += [f"*UIConstraints: *{name} C4 *QXBenchOption{n - 1:03d} C4"]
open(out, "w", encoding="latin-1").write("\n".join(lines[:end] + extra + lines[end:]) + "\n")
