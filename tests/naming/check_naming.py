#!/usr/bin/env python3
"""Finds fields, locals and parameters named in snake_case in our own C and C++ sources.

Types, methods and functions are upper camel case, fields and locals lower camel case (private members end
in '_', globals begin with "g_"). Names that other code fixes for us (system and library structures) are used,
never declared, so a declaration is all this looks at.

Usage: check_naming.py [FILE...]; without files, every tracked source of ours. Exit status 1 names each hit.
"""

import re
import subprocess
import sys
from pathlib import Path

SOURCE_SUFFIXES = (".c", ".cc", ".cpp", ".h", ".hpp")
# The browser framework's own headers keep its names; dependencies are not ours.
FOREIGN_PREFIXES = ("platform/cef/include/", ".deps/")

SNAKE = re.compile(r"[a-z][a-zA-Z0-9]*(?:_[a-zA-Z0-9]+)+_?")
IDENTIFIER = re.compile(r"[A-Za-z_][A-Za-z0-9_]*")
NUMBER = re.compile(r"\.?[0-9](?:[0-9a-zA-Z_.']|[eEpP][+-])*")
PUNCTUATORS = ("<<=", ">>=", "...", "->*", "::", "->", "++", "--", "<<", "<=", ">=", "==", "!=", "&&", "||",
               "+=", "-=", "*=", "/=", "%=", "&=", "|=", "^=", ".*")

# A word before a name that makes it no declaration.
NOT_A_TYPE = {
    "return", "case", "goto", "throw", "else", "do", "co_return", "co_yield", "co_await", "delete", "new",
    "sizeof", "alignof", "typeid", "decltype", "using", "namespace", "operator", "struct", "class", "union",
    "enum", "typename", "template", "and", "or", "not", "xor", "bitand", "bitor", "compl", "and_eq", "or_eq",
    "xor_eq", "not_eq", "if", "while", "for", "switch", "public", "private", "protected", "friend", "concept",
    "requires", "static_assert", "true", "false", "nullptr", "this",
}
# Words that may begin a type, so a '*' or '&' after them is part of one.
TYPE_WORDS = {
    "auto", "bool", "char", "char8_t", "char16_t", "char32_t", "wchar_t", "short", "int", "long", "signed",
    "unsigned", "float", "double", "void", "const", "volatile", "constexpr",
}
ENDS_DECLARATOR = {";", "=", "{", "[", ",", ")", ":"}


def strip_text(text):
    """The text with comments, string and character literals and preprocessor lines blanked, lines kept."""
    out = []
    i, n = 0, len(text)
    line_start = True
    while i < n:
        c = text[i]
        if c == "\n":
            out.append(c)
            i += 1
            line_start = True
            continue
        if line_start and c in " \t":
            out.append(c)
            i += 1
            continue
        if line_start and c == "#":
            while i < n and text[i] != "\n":
                if text[i] == "\\" and i + 1 < n and text[i + 1] == "\n":
                    out.append(" \n")
                    i += 2
                    continue
                out.append(" ")
                i += 1
            continue
        line_start = False
        if text.startswith("//", i):
            while i < n and text[i] != "\n":
                out.append(" ")
                i += 1
            continue
        if text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            out.append(re.sub(r"[^\n]", " ", text[i:end]))
            i = end
            continue
        raw = re.match(r'(?:u8|u|U|L)?R"([^ ()\\\t\n]{0,16})\(', text[i:i + 24])
        if raw and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            end = text.find(")" + raw.group(1) + '"', i + raw.end())
            end = n if end < 0 else end + len(raw.group(1)) + 2
            out.append(re.sub(r"[^\n]", " ", text[i:end]))
            i = end
            continue
        if c == '"' or (c == "'" and not (i > 0 and text[i - 1].isdigit())):
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append(" " * (min(j + 1, n) - i))
            i = j + 1
            continue
        out.append(c)
        i += 1
    return "".join(out)


def tokens_of(text):
    """(token, line) pairs of stripped text."""
    tokens = []
    line = 1
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if c == "\n":
            line += 1
            i += 1
        elif c.isspace():
            i += 1
        elif c.isalpha() or c == "_":
            m = IDENTIFIER.match(text, i)
            tokens.append((m.group(), line))
            i = m.end()
        elif c.isdigit() or (c == "." and i + 1 < n and text[i + 1].isdigit()):
            m = NUMBER.match(text, i)
            tokens.append(("0", line))
            i = m.end()
        else:
            for p in PUNCTUATORS:
                if text.startswith(p, i):
                    tokens.append((p, line))
                    i += len(p)
                    break
            else:
                tokens.append((c, line))
                i += 1
    return tokens


def is_word(token):
    return bool(IDENTIFIER.fullmatch(token))


def closes_template(tokens, at):
    """Whether the '>' at `at` closes a template argument list."""
    depth = 0
    for k in range(at, -1, -1):
        t = tokens[k][0]
        if t in (">", ">>"):
            depth += len(t)
        elif t == "<":
            depth -= 1
            if depth == 0:
                return k > 0 and is_word(tokens[k - 1][0]) and tokens[k - 1][0] not in NOT_A_TYPE
        elif t in (";", "{", "}", "&&", "||", "?", "=", "return"):
            return False
    return False


def ends_type(tokens, at):
    """Whether the token at `at` can be the last token of a type written before a declared name."""
    t = tokens[at][0]
    if is_word(t):
        return t not in NOT_A_TYPE
    if t in (">", ">>"):
        return closes_template(tokens, at)
    if t in ("*", "&", "&&"):
        # A type before it: a builtin word, a type name, a qualified name or a template; anything else makes
        # it an operator.
        k = at
        while k > 0 and tokens[k - 1][0] in ("*", "&", "const"):
            k -= 1
        if k == 0:
            return False
        before = tokens[k - 1][0]
        if before in TYPE_WORDS or (is_word(before) and before[0].isupper()):
            return True
        if is_word(before) and (before.endswith("_t") or (k > 1 and tokens[k - 2][0] == "::")):
            return True
        return before in (">", ">>") and closes_template(tokens, k - 1)
    return False


def is_snake(name):
    if name.startswith("g_"):
        name = name[2:]
    return bool(SNAKE.fullmatch(name))


def findings(text):
    """(line, name) of each snake_case declaration in the source text."""
    tokens = tokens_of(strip_text(text))
    found = []
    braces = []  # whether each open brace is an extern "C" block, whose names belong to other code
    statement = 0  # index of the current statement's first token
    depth = 0  # parentheses and brackets open since then
    declares = False  # whether the statement has declared a name outside parentheses
    for i, (token, line) in enumerate(tokens):
        if token in (";", "{", "}"):
            if token == "{":
                braces.append(i > 0 and tokens[i - 1][0] == "extern")
            elif token == "}" and braces:
                braces.pop()
            statement, depth, declares = i + 1, 0, False
            continue
        if token in ("(", "["):
            depth += 1
        elif token in (")", "]"):
            depth -= 1
        if not is_word(token) or i == 0 or i + 1 >= len(tokens) or tokens[i + 1][0] not in ENDS_DECLARATOR:
            continue
        # After "int a = 0," the next name is declared too.
        k = i - 1
        while k > statement and tokens[k][0] in ("*", "&", "&&"):
            k -= 1
        declared = ends_type(tokens, i - 1) or (declares and depth == 0 and tokens[k][0] == ",")
        if not declared:
            continue
        if depth == 0:
            declares = True
        foreign = (braces and braces[-1]) or tokens[statement][0] in ("extern", "typedef")
        if is_snake(token) and not foreign:
            found.append((line, token))
    # Structured bindings: auto [a, b] or auto& [a, b].
    for i, (token, _) in enumerate(tokens):
        if token != "[" or i == 0:
            continue
        k = i - 1
        while k > 0 and tokens[k][0] in ("&", "&&"):
            k -= 1
        if tokens[k][0] != "auto":
            continue
        for name, line in tokens[i + 1:]:
            if name == "]":
                break
            if is_snake(name):
                found.append((line, name))
    return sorted(set(found))


def own_sources(root):
    listed = subprocess.run(["git", "-C", str(root), "ls-files", "-z"], check=True, capture_output=True).stdout
    for name in listed.decode().split("\0"):
        if name.endswith(SOURCE_SUFFIXES) and not name.startswith(FOREIGN_PREFIXES) and (root / name).is_file():
            yield root / name


def main(argv):
    files = [Path(a) for a in argv[1:]] or list(own_sources(Path(__file__).resolve().parents[2]))
    if not files:
        print("no sources to check", file=sys.stderr)  # a rule that sees nothing would pass anything
        return 1
    hits = 0
    for path in files:
        for line, name in findings(path.read_text(encoding="utf-8", errors="replace")):
            print(f"{path}:{line}: '{name}' is snake_case; fields and locals are camelCase")
            hits += 1
    if hits:
        print(f"{hits} snake_case names in {len(files)} files", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
