#!/usr/bin/env python3
"""The folder-order rule on a small tree whose answer is known: each line marked "// finds" is reported, and
nothing else; the same tree without those lines passes."""

import re
import subprocess
import sys
import tempfile
from pathlib import Path

CHECK = Path(__file__).resolve().parent / "check_layers.py"

TREE = {
    "client/game/Down.cpp": """#include "client/game/IGame.h"
// #include "client/runtime/Commented.h"
#include "client/runtime/Overlay.h"  // finds
#include "client/net/NetClient.h"  // finds
""",
    "client/game/Wiring.h": """#pragma once
// Hook wiring. Composition root: it reaches up.

#include "client/runtime/DxgiHooks.h"
#include "client/web/View.h"
""",
    "client/game/LateMark.cpp": """#include "client/game/IGame.h"
// Composition root, said below the first include, which is too late.
#include "client/scripts/ClientScripts.h"  // finds
""",
    "client/net/NetClient.cpp": """#include "client/net/NetClient.h"
#include "client/game/ScriptValue.h"
#include "../runtime/Overlay.h"  // finds
#include "client/scripts/ClientScripts.h"  // finds
""",
    "client/scripts/Host.cpp": """#include "client/net/NetClient.h"
#include "client/web/IWeb.h"  // finds
""",
    "client/web/View.cpp": """#include "client/game/IWebLayer.h"
#include "client/scripts/ScriptApi.h"  // finds
#include "client/runtime/FrameDriver.h"  // finds
""",
    "client/runtime/Overlay.cpp": """#include "client/game/IGame.h"
#include "client/net/NetClient.h"
#include "client/scripts/ClientScripts.h"
#include "client/web/View.h"
#include "client/other/Thing.h"  // finds
""",
    "client/extra/New.cpp": "// finds\n",
}


def run(root):
    result = subprocess.run([sys.executable, str(CHECK), str(root)], capture_output=True, text=True)
    found = set()
    for line in result.stdout.splitlines():
        m = re.match(r"(client/[^:]+):(\d+): ", line)
        if not m:
            raise AssertionError("unexpected output line: " + line)
        found.add((m.group(1), int(m.group(2))))
    return result.returncode, found


def write(root, keep_marked):
    for name, text in TREE.items():
        if not keep_marked:
            text = "".join(l for l in text.splitlines(True) if "// finds" not in l)
            if not text:
                continue
        (root / name).parent.mkdir(parents=True, exist_ok=True)
        (root / name).write_text(text)


def main():
    expected = {(name, number) for name, text in TREE.items()
                for number, line in enumerate(text.splitlines(), 1) if "// finds" in line}
    with tempfile.TemporaryDirectory() as bad, tempfile.TemporaryDirectory() as good:
        write(Path(bad), keep_marked=True)
        status, found = run(bad)
        if status != 1 or found != expected:
            print(f"status {status}; missed {sorted(expected - found)}; extra {sorted(found - expected)}")
            return 1
        write(Path(good), keep_marked=False)
        status, found = run(good)
        if status != 0 or found:
            print(f"a clean tree failed with status {status}: {sorted(found)}")
            return 1
        empty = Path(good) / "empty"
        (empty / "client").mkdir(parents=True)
        status, _ = run(empty)
        if status != 1:
            print("a tree with no sources passed")
            return 1
    print(f"{len(expected)} known faults found; the clean tree and nothing else passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
