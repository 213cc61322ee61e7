#!/usr/bin/env python3
"""Finds includes that run upwards between the client's folders.

Inside client/ the folders run one way, as their libraries link: game/ < net/ < scripts/ and web/ < runtime/. A
file includes from its own folder and the folders below it; scripts/ and web/ stand side by side and include
neither each other. A file's folder is the one just under client/, however deep the file sits (client/game/hooks/
is game/). Every library gets the repository root as an include folder, so "client/x/X.h" and
<client/x/X.h> reach the same file and both are checked; a quoted name is looked for first beside the file that
includes it, as the compiler does. What the check cannot place it reports: an include through a macro (its path is
not read), a path with ".." or an absolute one, an included file of a kind the check does not read, a file
directly under client/ or in a folder outside the order. Every include directive counts, one in an #if block the
build leaves out too.

Only the composition root, the files in COMPOSITION_ROOT below, may include from above its own folder. The code
below the client (BELOW) includes nothing of it, so that no upward include passes through a shared header.

Usage: check_layers.py [ROOT]; without ROOT, the tracked sources of this repository, else every source under
ROOT/client. Exit status 1 names each include that breaks the order.
"""

import posixpath
import re
import subprocess
import sys
from pathlib import Path

LEVELS = {"game": 0, "net": 1, "scripts": 2, "web": 2, "runtime": 3}
BELOW = ("shared/", "platform/")
# What the compilers take as C or C++ (CMake's list), and the headers and included parts beside it.
SOURCE_SUFFIXES = (".c", ".cc", ".cpp", ".cxx", ".c++", ".cp", ".ixx", ".cppm", ".ccm", ".cxxm", ".c++m", ".mpp",
                   ".h", ".hh", ".hpp", ".hxx", ".h++", ".inc", ".inl", ".ipp", ".tpp", ".tcc")

# The files that wire the client together and must reach up for it, each with its reason. The list is kept here,
# not in a comment of the files, so that no file can exempt itself; it names .cpp files only, since a header on it
# would hand its upward includes to every file that includes it. A file on the list that no longer reaches up is
# reported, so the list stays the files that wire. Empty today: the wiring (the entry point, the page-layer install,
# the runtime's hooks handed to GameDE) lives in client/runtime/, the top, where its includes are legal.
COMPOSITION_ROOT = {}

DIRECTIVE = re.compile(r"\s*(?:#|%:)\s*(include_next|include|import)\b(.*)")
HEADER_NAME = re.compile(r'\s*(?:"([^"]*)"|<([^>]*)>)')
ABSOLUTE = re.compile(r"/|[A-Za-z]:")
RAW_STRING = re.compile(r'(?:u8|u|U|L)?R"([^ ()\\\t\n]{0,16})\(')


def spliced(text):
    """(char, line) of the text with each backslash-newline removed, as the compiler joins lines."""
    out = []
    line = 1
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if c == "\\":
            j = i + 1
            while j < n and text[j] in " \t\r":  # GCC joins across trailing blanks too
                j += 1
            if j < n and text[j] == "\n":
                line += 1
                i = j + 1
                continue
        if c != "\r":
            out.append((c, line))
        if c == "\n":
            line += 1
        i += 1
    return out


def digit_separator(flat, i):
    """Whether the quote at `i` separates digits (1'000) rather than opening a character literal (u8'x')."""
    k = i
    while k > 0 and (flat[k - 1].isalnum() or flat[k - 1] == "_"):
        k -= 1
    return k < i and flat[k:i] not in ("u8", "u", "U", "L")


def logical_lines(text):
    """(line, text) of each line as the preprocessor reads it: continued lines joined, each comment one blank, raw
    string literals one blank; the number is that of the line's first physical line."""
    chars = spliced(text)
    flat = "".join(c for c, _ in chars)
    lines = []
    current, start = [], 1
    i, n = 0, len(flat)
    while i < n:
        c = flat[i]
        if c == "\n":
            lines.append((start, "".join(current)))
            current = []
            i += 1
            if i < n:
                start = chars[i][1]
            continue
        if flat.startswith("//", i):
            while i < n and flat[i] != "\n":
                i += 1
            current.append(" ")
            continue
        if flat.startswith("/*", i):
            end = flat.find("*/", i + 2)
            i = n if end < 0 else end + 2
            current.append(" ")
            continue
        raw = RAW_STRING.match(flat, i)
        if raw and (i == 0 or not (flat[i - 1].isalnum() or flat[i - 1] == "_")):
            end = flat.find(")" + raw.group(1) + '"', raw.end())
            i = n if end < 0 else end + len(raw.group(1)) + 2
            current.append(" ")
            continue
        if c == '"' or (c == "'" and not digit_separator(flat, i)):
            j = i + 1
            while j < n and flat[j] != c and flat[j] != "\n":
                j += 2 if flat[j] == "\\" else 1
            j = min(j + 1, n) if j < n and flat[j] == c else j
            current.append(flat[i:j])
            i = j
            continue
        current.append(c)
        i += 1
    if current:
        lines.append((start, "".join(current)))
    return lines


def includes(text):
    """(line, path, quoted) of each include directive; path is None where no quoted or bracketed name follows."""
    found = []
    for number, line in logical_lines(text):
        directive = DIRECTIVE.match(line)
        if not directive:
            continue
        name = HEADER_NAME.match(directive.group(2))
        if not name:
            found.append((number, None, False))
        else:
            quoted = name.group(1) is not None
            found.append((number, name.group(1) if quoted else name.group(2), quoted))
    return found


def below_findings(name, text):
    """(line, message) for each include of client/ in the file `name` of the code below the client."""
    found = []
    for number, path, _ in includes(text):
        if path is None:
            continue
        path = path.replace("\\", "/")
        targets = {posixpath.normpath(path), posixpath.normpath(posixpath.join(posixpath.dirname(name), path))}
        if any(t.startswith("client/") for t in targets):
            found.append((number, f'"{path}": {name.split("/")[0]}/ lies below client/ and includes nothing of it'))
    return found


def findings(name, text, present=frozenset()):
    """(line, message) for each include of the file `name` (a path under client/) that breaks the order; `present`
    holds the files under client/, for the quoted names found beside the including file."""
    parts = name.split("/")
    if len(parts) < 3:
        return [(1, f"{name} sits directly under client/, outside the order {sorted(LEVELS)}")]
    folder = parts[1]
    if folder not in LEVELS:
        return [(1, f"client/{folder}/ has no place in the order {sorted(LEVELS)}")]
    reaches_up = False
    found = []
    for number, path, quoted in includes(text):
        if path is None:
            found.append((number, "an include through a macro hides its path from the check"))
            continue
        path = path.replace("\\", "/")
        if ".." in path.split("/"):
            found.append((number, f'"{path}": a relative path leaves the folder unchecked'))
            continue
        if ABSOLUTE.match(path):
            found.append((number, f'"{path}": an absolute path leaves the folder unchecked'))
            continue
        target = posixpath.normpath(path)
        beside = posixpath.normpath(posixpath.join(posixpath.dirname(name), path))
        if quoted and beside in present:
            target = beside
        if target.startswith("client/") and not target.endswith(SOURCE_SUFFIXES):
            found.append((number, f'"{path}": the check does not read this kind of file, so its includes go unseen'))
            continue
        if target in COMPOSITION_ROOT:
            found.append((number, f'"{path}": the composition root is included by no file'))
            continue
        if not target.startswith("client/"):
            continue
        target_parts = target.split("/")
        if len(target_parts) < 3:
            found.append((number, f'"{path}" sits directly under client/, outside the order'))
            continue
        above = target_parts[1]
        if above not in LEVELS:
            found.append((number, f'"{path}": client/{above}/ has no place in the order'))
        elif above != folder and LEVELS[above] >= LEVELS[folder]:
            reaches_up = True
            if name not in COMPOSITION_ROOT:
                found.append((number, f'"{path}": client/{folder}/ may not include from client/{above}/'))
    if name in COMPOSITION_ROOT and not reaches_up:
        found.append((1, "on the composition-root list but includes nothing from above: take it off the list"))
    return found


def tracked_files(root, folder):
    listed = subprocess.run(["git", "-C", str(root), "ls-files", "-z", folder], check=True,
                            capture_output=True).stdout
    return [n for n in listed.decode().split("\0") if n and (root / n).is_file()]


def main(argv):
    if len(argv) > 1:
        root = Path(argv[1])
        files = lambda folder: {p.relative_to(root).as_posix() for p in (root / folder).rglob("*") if p.is_file()}
    else:
        root = Path(__file__).resolve().parents[2]
        files = lambda folder: set(tracked_files(root, folder))
    present = files("client")
    names = sorted(n for n in present if n.endswith(SOURCE_SUFFIXES))
    below = sorted(n for folder in BELOW for n in files(folder.rstrip("/")) if n.endswith(SOURCE_SUFFIXES))
    if not names:
        print("no sources under client/ to check", file=sys.stderr)  # a rule that sees nothing passes anything
        return 1
    hits = 0
    for name in sorted(set(COMPOSITION_ROOT) - set(names)):
        print(f"{name}:1: on the composition-root list but not among the sources")
        hits += 1
    for name in names + below:
        # utf-8-sig: the compiler skips a byte-order mark, so a directive right after one still counts.
        text = (root / name).read_text(encoding="utf-8-sig", errors="replace")
        for line, message in findings(name, text, present) if name in present else below_findings(name, text):
            print(f"{name}:{line}: {message}")
            hits += 1
    if hits:
        print(f"{hits} findings against the folder order in {len(names)} files", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
