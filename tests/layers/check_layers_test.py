#!/usr/bin/env python3
"""The folder-order rule on a small tree whose answer is known: each line marked "// finds" is reported, and
nothing else; the same tree without those lines passes; a composition-root file that is gone or no longer reaches
up is reported. The tree has a composition root of its own, in place of the repository's list."""

import contextlib
import io
import re
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import check_layers as check  # noqa: E402

ROOT_FILES = {
    "client/game/ClientEntry.cpp": """#include "client/game/GameDE.h"
#include "client/runtime/ClientStartup.h"
""",
    "client/game/GameHooks.cpp": """#include "client/game/GameHooks.h"
#include "client/runtime/DxgiHooks.h"
#include <client/runtime/DirectInputHooks.h>
""",
    "client/game/PageLayerInstall.cpp": """#include "client/game/PageLayerInstall.h"
#include "client/runtime/FrameDriver.h"
""",
}

TREE = dict(ROOT_FILES, **{
    "client/game/Down.cpp": """#include "client/game/IGame.h"
#include "GameDE.h"
#include "./client/game/IGame.h"
// #include "client/runtime/Commented.h"
/* #include "client/runtime/Commented.h"
#include "client/runtime/Commented.h" */
const char* kText = R"(
#include "client/runtime/Quoted.h"
)";
#include "client/runtime/Overlay.h"  // finds
#include "client/net/NetClient.h"  // finds
#include <client/runtime/Overlay.h>  // finds
#  include /* up */ <client/net/NetClient.h>  // finds
#include "client/Loose.h"  // finds
#include "client/game/GameHooks.cpp"  // finds
#include "GameHooks.cpp"  // finds
#include "/repo/client/runtime/Overlay.h"  // finds
#include "C:/repo/client/runtime/Overlay.h"  // finds
#include "Table.def"  // finds
#include <client/game/Table.def>  // finds
""",
    # A kind of file the check does not read: an include of it is reported instead.
    "client/game/Table.def": """#include "client/runtime/Overlay.h"
""",
    "client/game/ByteOrderMark.cpp": "\ufeff#include \"client/runtime/Overlay.h\"  // finds\n",
    "client/game/Module.c++": """#include "client/runtime/Overlay.h"  // finds
""",
    # A header that says the words, as the hook wiring's header does, and that other game/ files include.
    "client/game/GameHooks.h": """#pragma once
// The game-function hooks. Their installation is composition root: it puts in the runtime's hooks too.

#include <atomic>
#include "client/runtime/DxgiHooks.h"  // finds
""",
    "client/game/Detours.cpp": """#include "client/game/GameHooks.h"
#include "GameHooks.h"
""",
    "client/game/TrafficEngine.cpp": """#include "client/game/GameHooks.h"
""",
    "client/game/Wiring.cpp": """// Hook wiring. Composition root: it reaches up.

#include "client/web/View.h"  // finds
#include "client/scripts/ClientScripts.h"  // finds
""",
    "client/game/Indirect.cpp": """#define OVERLAY_HEADER "client/runtime/Overlay.h"
#define RUNTIME_HEADER(name) <client/runtime/name>
#include OVERLAY_HEADER  // finds
#include RUNTIME_HEADER(FrameDriver.h)  // finds
""",
    "client/Loose.cpp": """#include "client/runtime/Overlay.h"  // finds
""",
    "client/net/NetClient.cpp": """#include "client/net/NetClient.h"
#include "client/game/ScriptValue.h"
#include "../runtime/Overlay.h"  // finds
#include "..\\game\\IGame.h"  // finds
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
    # A folder's level holds for its sub-folders, however deep.
    "client/game/hooks/Install.cpp": """#include "client/game/engine/GameBase.h"
#include "client/runtime/input/DirectInputHooks.h"  // finds
#include <client/net/deep/er/Record.h>  // finds
""",
    "client/runtime/frame/Frame.cpp": """#include "client/game/hooks/GameHooks.h"
#include "client/web/pages/View.h"
""",
    # The code below the client: a header of it that reaches into client/ would carry any include upwards.
    "client/game/Shared.cpp": """#include "shared/Bridge.h"
""",
    "shared/Bridge.h": """#include "shared/Log.h"
#include "client/runtime/Overlay.h"  // finds
#include <client/game/IGame.h>  // finds
""",
    "platform/hook/Hook.cpp": """#include "platform/hook/Hook.h"
#include "../../client/net/NetClient.h"  // finds
""",
})


def run(root):
    out = io.StringIO()
    with contextlib.redirect_stdout(out), contextlib.redirect_stderr(io.StringIO()):
        status = check.main(["check_layers.py", str(root)])
    found = set()
    for line in out.getvalue().splitlines():
        m = re.match(r"([^:]+):(\d+): ", line)
        if not m:
            raise AssertionError("unexpected output line: " + line)
        found.add((m.group(1), int(m.group(2))))
    return status, found


def write(root, tree, keep_marked):
    for name, text in tree.items():
        if not keep_marked:
            text = "".join(l for l in text.splitlines(True) if "// finds" not in l)
            if not text:
                continue
        (root / name).parent.mkdir(parents=True, exist_ok=True)
        (root / name).write_text(text)


def main():
    check.COMPOSITION_ROOT = {name: "wires the tree" for name in ROOT_FILES}
    expected = {(name, number) for name, text in TREE.items()
                for number, line in enumerate(text.splitlines(), 1) if "// finds" in line}
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        bad, good, stale, empty = (Path(folder) / n for n in ("bad", "good", "stale", "empty"))
        write(bad, TREE, keep_marked=True)
        status, found = run(bad)
        if status != 1 or found != expected:
            failures.append(f"status {status}; missed {sorted(expected - found)}; extra {sorted(found - expected)}")
        write(good, TREE, keep_marked=False)
        status, found = run(good)
        if status != 0 or found:
            failures.append(f"a clean tree failed with status {status}: {sorted(found)}")
        # One wiring file gone, another that includes nothing from above any more.
        tree = {n: t for n, t in TREE.items() if n != "client/game/PageLayerInstall.cpp"}
        tree["client/game/ClientEntry.cpp"] = '#include "client/game/GameDE.h"\n'
        write(stale, tree, keep_marked=False)
        status, found = run(stale)
        listed = {("client/game/PageLayerInstall.cpp", 1), ("client/game/ClientEntry.cpp", 1)}
        if status != 1 or found != listed:
            failures.append(f"a stale composition-root list gave status {status} and {sorted(found)}")
        (empty / "client").mkdir(parents=True)
        status, _ = run(empty)
        if status != 1:
            failures.append("a tree with no sources passed")
    for failure in failures:
        print(failure)
    if failures:
        return 1
    print(f"{len(expected)} known faults found; the clean tree and nothing else passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
