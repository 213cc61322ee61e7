#!/usr/bin/env python3
"""Finds includes that run upwards between the client's folders.

Inside client/ the folders run one way, as their libraries link: game/ < net/ < scripts/ and web/ < runtime/. A
file includes from its own folder and the folders below it; scripts/ and web/ stand side by side and include
neither each other. The composition root (the entry point and the hook wiring, which live in game/) may reach
up: such a file says "composition root" in the comment at its top.

Usage: check_layers.py [ROOT]; without ROOT, the tracked sources of this repository, else every source under
ROOT/client. Exit status 1 names each include that breaks the order.
"""

import re
import subprocess
import sys
from pathlib import Path

LEVELS = {"game": 0, "net": 1, "scripts": 2, "web": 2, "runtime": 3}
SOURCE_SUFFIXES = (".c", ".cc", ".cpp", ".h", ".hpp", ".inc")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]*)"')
MARK = "composition root"


def top_comment(lines):
    """The comment lines before the first line of code, '#pragma once' passed over."""
    comment = []
    for line in lines:
        stripped = line.strip()
        if stripped.startswith("//"):
            comment.append(stripped)
        elif stripped and stripped != "#pragma once":
            break
    return " ".join(comment).lower()


def findings(name, text):
    """(line, message) for each include of the file `name` (a path under client/) that breaks the order."""
    parts = name.split("/")
    if len(parts) < 3:
        return []
    folder = parts[1]
    if folder not in LEVELS:
        return [(1, f"client/{folder}/ has no place in the order {sorted(LEVELS)}")]
    lines = text.splitlines()
    reaches_up = MARK in top_comment(lines)
    found = []
    for number, line in enumerate(lines, 1):
        match = INCLUDE.match(line)
        if not match:
            continue
        path = match.group(1)
        if path.startswith("../"):
            found.append((number, f'"{path}": a relative path leaves the folder unchecked'))
            continue
        if not path.startswith("client/") or path.count("/") < 2:
            continue
        target = path.split("/")[1]
        if target not in LEVELS:
            found.append((number, f'"{path}": client/{target}/ has no place in the order'))
        elif target != folder and LEVELS[target] >= LEVELS[folder] and not reaches_up:
            found.append((number, f'"{path}": client/{folder}/ may not include from client/{target}/'))
    return found


def tracked_sources(root):
    listed = subprocess.run(["git", "-C", str(root), "ls-files", "-z", "client"], check=True,
                            capture_output=True).stdout
    return [n for n in listed.decode().split("\0") if n.endswith(SOURCE_SUFFIXES) and (root / n).is_file()]


def main(argv):
    if len(argv) > 1:
        root = Path(argv[1])
        names = sorted(p.relative_to(root).as_posix() for p in (root / "client").rglob("*")
                       if p.is_file() and p.name.endswith(SOURCE_SUFFIXES))
    else:
        root = Path(__file__).resolve().parents[2]
        names = tracked_sources(root)
    if not names:
        print("no sources under client/ to check", file=sys.stderr)  # a rule that sees nothing passes anything
        return 1
    hits = 0
    for name in names:
        for line, message in findings(name, (root / name).read_text(encoding="utf-8", errors="replace")):
            print(f"{name}:{line}: {message}")
            hits += 1
    if hits:
        print(f"{hits} includes against the folder order in {len(names)} files", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
