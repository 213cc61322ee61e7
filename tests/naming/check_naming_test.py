#!/usr/bin/env python3
"""The naming rules on inputs whose answer is known: the fixture's marked names, each of them, and nothing else; a
clean file passes; a LEGACY entry spares its own class or file only, and one that spares nothing is reported."""

import re
import subprocess
import sys
import tempfile
from pathlib import Path

HERE = Path(__file__).resolve().parent
CHECK = HERE / "check_naming.py"


def run(*paths, cwd=None):
    result = subprocess.run([sys.executable, str(CHECK), *map(str, paths)], capture_output=True, text=True, cwd=cwd)
    found = set()
    for line in result.stdout.splitlines():
        m = re.match(r".*:(\d+): '([^']+)' ", line)
        if not m:
            raise AssertionError("unexpected output line: " + line)
        found.add((int(m.group(1)), m.group(2)))
    return result.returncode, found


def main():
    fixture = HERE / "fixture.txt"
    expected = set()
    for number, line in enumerate(fixture.read_text().splitlines(), 1):
        if "// finds:" in line:
            expected.update((number, name) for name in line.split("// finds:")[1].split())
    failures = []
    status, found = run(fixture)
    if status != 1:
        failures.append(f"the fixture gave exit status {status}, not 1")
    for number, name in sorted(expected - found):
        failures.append(f"fixture line {number}: '{name}' was not reported")
    for number, name in sorted(found - expected):
        failures.append(f"fixture line {number}: '{name}' was reported but breaks no rule")

    with tempfile.TemporaryDirectory() as folder:
        clean = Path(folder) / "Clean.cpp"
        clean.write_text("struct A {\n  int roundInterval = 1;\n  int screen_ = 0;\n};\n"
                         "class B {\n  static constexpr int kMax = 1;\n  int count_ = 0;\n};\n"
                         "int g_total = 0;\nconstexpr int kLimit = 2;\n"
                         "int F(int value) { int total = value; return total; }\n")
        status, found = run(clean)
        if status != 0 or found:
            failures.append(f"a clean file gave exit status {status} and {sorted(found)}")

        # GameDE's fields are spared, not those of another class beside it; LauncherWindow.cpp's globals have
        # their "g_" here, so its entry spares nothing.
        root = Path(folder)
        (root / "client/game").mkdir(parents=True)
        (root / "client/game/GameDE.h").write_text("class GameDE {\n  int objects;\n};\n"
                                                   "class Other {\n  int plain;\n};\n")
        (root / "launcher").mkdir()
        (root / "launcher/LauncherWindow.cpp").write_text("int g_pendingSize = 0;\n")
        status, found = run("client/game/GameDE.h", "launcher/LauncherWindow.cpp", cwd=root)
        if status != 1 or found != {(5, "plain"), (1, "launcher/LauncherWindow.cpp")}:
            failures.append(f"the legacy files gave exit status {status} and {sorted(found)}")

    for failure in failures:
        print(failure)
    print(f"{0 if failures else 1} passed, {1 if failures else 0} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
