#!/usr/bin/env python3
"""Runs the qmllint targets of every QML module and fails on findings the baseline lacks.

Usage: qmllint.py BUILD_DIR [--write-baseline]

Qt 6.4's qmllint still reports findings in code that works (its type information of Qt's own
modules is incomplete, and it cannot follow our translation function or ids used inside
delegates), so the check counts what it reports per QML file name and message, without line
numbers, and fails only when a file has a message more often than qmllint-baseline.json says.
Moving a file to another folder or module keeps its entries; fewer findings pass, and
--write-baseline records the current ones (after fixing some, or after renaming a file).
"""

import json
import pathlib
import re
import subprocess
import sys
from collections import Counter

BASELINE = pathlib.Path(__file__).with_name("qmllint-baseline.json")


def run_lint(build: pathlib.Path):
    for old in build.glob("*_qmllint.json"):
        old.unlink()
    # qmllint exits non-zero on any finding, so the build of the targets "fails" while it
    # writes every module's report; -k 0 lets every module run.
    subprocess.run(
        ["cmake", "--build", str(build), "--target", "all_qmllint_json", "--parallel", "4",
         "--", "-k", "0"],
        stdout=subprocess.DEVNULL,
        stderr=subprocess.DEVNULL,
        check=False,
    )
    targets = subprocess.run(
        ["cmake", "--build", str(build), "--target", "help"],
        capture_output=True, text=True, check=False,
    ).stdout
    modules = set(re.findall(r"^([^\s/:]+)_qmllint_json:", targets, flags=re.M)) - {"all"}
    reports = sorted(build.glob("*_qmllint.json"))
    missing = modules - {r.name[: -len("_qmllint.json")] for r in reports}
    if not modules or missing:
        sys.exit(f"qmllint: no report from {', '.join(sorted(missing)) or 'any module'}")
    return reports


def findings(reports):
    """(file name, message) -> count, and the places of each for the failure message."""
    counts, places = Counter(), {}
    for report in reports:
        for entry in json.loads(report.read_text(encoding="utf-8"))["files"]:
            name = pathlib.Path(entry["filename"]).name
            for warning in entry["warnings"]:
                if warning["type"] == "info":
                    continue
                message = re.sub(r" at /\S+", "", warning["message"])
                key = (name, message)
                counts[key] += 1
                places.setdefault(key, []).append(
                    f"{entry['filename']}:{warning.get('line', 0)}:{warning.get('column', 0)}"
                )
    return counts, places


def main():
    build = pathlib.Path(sys.argv[1]).resolve()
    counts, places = findings(run_lint(build))

    if "--write-baseline" in sys.argv[2:]:
        table = {}
        for (name, message), count in sorted(counts.items()):
            table.setdefault(name, {})[message] = count
        BASELINE.write_text(
            json.dumps({"files": table}, indent=1, ensure_ascii=False) + "\n", encoding="utf-8"
        )
        print(f"qmllint: {sum(counts.values())} findings written to {BASELINE}")
        return 0

    baseline = json.loads(BASELINE.read_text(encoding="utf-8"))["files"]
    new = fewer = 0
    for (name, message), count in sorted(counts.items()):
        known = baseline.get(name, {}).get(message, 0)
        if count > known:
            new += count - known
            print(f"new: {name}: {message} ({count}, known {known})")
            for place in places[(name, message)]:
                print(f"    {place}")
    for name, messages in baseline.items():
        for message, known in messages.items():
            fewer += max(0, known - counts.get((name, message), 0))
    print(f"qmllint: {sum(counts.values())} findings, {new} new, {fewer} fewer than the baseline")
    if fewer and not new:
        print("qmllint: run tests/checks/qmllint.py BUILD_DIR --write-baseline to lower it")
    return 1 if new else 0


if __name__ == "__main__":
    sys.exit(main())
