#!/usr/bin/env python3
"""Finds names in our own C and C++ sources that break the naming rules.

No field, local or parameter is named in snake_case; a class's private fields (static ones too) end in '_';
globals, the variables at namespace scope (thread-local ones too), begin with "g_". A constant (constexpr, or
const itself; a pointer to const data is none) is no global, and a private static one no field; protected and
public fields are not held to '_'. LEGACY below names the classes and files that keep older names until a rename.
Names that other code fixes for us (system and library structures, the symbols of an extern "C" block) are used,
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

SNAKE_RULE = "is snake_case; fields, locals and parameters are camelCase"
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
    "requires", "static_assert", "true", "false", "nullptr", "this", "virtual",
}
# Words that may begin a type, so a '*' or '&' after them is part of one.
TYPE_WORDS = {
    "auto", "bool", "char", "char8_t", "char16_t", "char32_t", "wchar_t", "short", "int", "long", "signed",
    "unsigned", "float", "double", "void", "const", "volatile", "constexpr",
}
# Declarations named before the rules on private fields and globals were checked, each left as it is until a
# rename brings it in: (file, class) for a class's private fields, (file, "") for a file's globals. An entry that
# spares nothing any more is reported.
LEGACY = {
    ("client/game/GameDE.h", "GameDE"),  # all 27 of its private fields
    ("standin/game/image/StandinGame.h", "StandinGame"),  # all 35 of its private fields
    ("tests/frame/FrameDriverTest.cpp", "QueueingGame"),  # damage, hits, fights, melee, shots, cars
    ("tests/vehicles/SyncedVehicleRecordsTest.cpp", "World"),  # models
    ("launcher/LauncherWindow.cpp", ""),  # pendingSize
    ("platform/cef/chromium/RuntimeLog.cpp", ""),  # gLock, gFile, gSeverity
    ("platform/cef/runtime/Runtime.cpp", ""),  # tProcessType, thread-local
    ("platform/cef/runtime/V8.cpp", ""),  # tContexts, tEntered, thread-local
    ("tests/net/HandlePacketTest.cpp", ""),  # kVehicleText, a pointer that is not const itself
    ("tests/peers/game_server/GameServerFront.cpp", ""),  # answer
    ("tests/program/LauncherDeviceTest.cpp", ""),  # hardwareAnswer, warpAnswer, driversAsked
    ("tests/web/ChromiumPageTest.cpp", ""),  # kPage, kScript, pointers that are not const themselves
}

ENDS_DECLARATOR = {";", "=", "{", "[", ",", ")", ":"}
# Words that stand where a declared name would: "class A final {", "void F() const override;".
NOT_A_NAME = {"final", "override", "noexcept"}
ACCESS = ("public", "protected", "private")
CLASS_KEYS = ("class", "struct", "union")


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
    if t == ")":
        depth = 0
        for k in range(at, 0, -1):
            depth += {")": 1, "(": -1}.get(tokens[k][0], 0)
            if depth == 0:
                return tokens[k - 1][0] == "decltype"
        return False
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


def in_template_head(tokens, start, at):
    """Whether the token at `at` stands in the parameter list of a "template <...>" that begins at `start`."""
    if tokens[start][0] != "template":
        return False
    depth = 0
    for k in range(start + 1, at):
        depth += {"<": 1, ">": -1, ">>": -2}.get(tokens[k][0], 0)
        if depth <= 0 and k > start + 1:
            return False
    return depth > 0


def is_snake(name):
    if name.startswith("g_"):
        name = name[2:]
    return bool(SNAKE.fullmatch(name))


def outside_templates(words):
    """The words of a declaration's type that are not inside template arguments."""
    out, depth = [], 0
    for w in words:
        if w == "<":
            depth += 1
        elif w in (">", ">>"):
            depth = max(0, depth - len(w))
        elif depth == 0:
            out.append(w)
    return out


def is_constant(head):
    """Whether the declaration whose tokens before the name are `head` declares a constant: constexpr, or const
    itself (a pointer to const data is no constant)."""
    words = outside_templates(head)
    if "constexpr" in words:
        return True
    pointer = max((k for k, w in enumerate(words) if w == "*"), default=-1)
    return "const" in words[pointer + 1:]


def brace_scope(tokens, start, at, outer):
    """The scope that the '{' at `at` opens, from the tokens of its statement since `start`."""
    head = [t for t, _ in tokens[start:at]]
    if head[:1] == ["template"]:
        depth = 0
        for k, t in enumerate(head):
            depth += {"<": 1, ">": -1, ">>": -2}.get(t, 0)
            if k > 0 and depth <= 0:
                head = head[k + 1:]
                break
    if head[:1] == ["typedef"]:
        head = head[1:]
    if head == ["extern"]:
        return Scope("namespace", foreign=True)
    if "namespace" in head[:2]:
        return Scope("namespace")
    if head[:1] == ["enum"]:
        return Scope("enum")
    if head[:1] and head[0] in CLASS_KEYS and head[-1] != ")":
        before_bases = head[:head.index(":")] if ":" in head else head
        names = [t for t in before_bases[1:] if is_word(t) and t not in NOT_A_NAME]
        if not names and outer.kind == "class":
            # An anonymous union or struct: its members are the enclosing class's.
            return Scope("class", outer.name, outer.access)
        return Scope("class", names[-1] if names else "an unnamed class", "private" if head[0] == "class" else "public")
    return Scope("block")


class Scope:
    """A brace's scope. Only an extern "C" block's own declarations are foreign, not those of a struct in it."""

    def __init__(self, kind, name="", access="public", foreign=False, resumes=None):
        self.kind, self.name, self.access, self.foreign = kind, name, access, foreign
        self.resumes = resumes  # the state of the statement that a brace opened inside parentheses goes on with


def findings(text, path=""):
    """(line, name, rule broken) of each declaration in the source text that breaks a rule, and the LEGACY entries of
    the file `path` that spared one."""
    tokens = tokens_of(strip_text(text))
    found = []
    spared = set()
    scopes = [Scope("namespace")]
    statement = 0  # index of the current statement's first token
    depth = 0  # parentheses and brackets open since then
    declares = False  # whether the statement has declared a name outside parentheses
    for i, (token, line) in enumerate(tokens):
        scope = scopes[-1]
        if token in (";", "{", "}"):
            if token == "{" and depth > 0:
                # A brace inside parentheses (a braced list, a lambda's body) is part of the statement around it,
                # which goes on after it.
                scopes.append(Scope("block", resumes=(statement, depth, declares)))
            elif token == "{":
                if scope.kind in ("namespace", "class") and (declares or tokens[i - 1][0] == "="):
                    scopes.append(Scope("initializer"))
                else:
                    scopes.append(brace_scope(tokens, statement, i, scope))
            elif token == "}" and len(scopes) > 1:
                closed = scopes.pop()
                if closed.resumes:
                    statement, depth, declares = closed.resumes
                    continue
            statement, depth, declares = i + 1, 0, False
            continue
        if scope.kind == "class" and token in ACCESS and i + 1 < len(tokens) and tokens[i + 1][0] == ":":
            scope.access = token
            statement = i + 2
            continue
        if token in ("(", "["):
            depth += 1
        elif token in (")", "]"):
            depth -= 1
        if not is_word(token) or token in NOT_A_NAME | NOT_A_TYPE | TYPE_WORDS or i == 0 or i + 1 >= len(tokens) or \
                tokens[i + 1][0] not in ENDS_DECLARATOR:
            continue
        # In "span<const Language, 4>" and "F(const Type)" the word after const is a type.
        if tokens[i - 1][0] == "const" and i > 1 and tokens[i - 2][0] in ("<", "(", ","):
            continue
        # After "int a = 0," the next name is declared too.
        k = i - 1
        while k > statement and tokens[k][0] in ("*", "&", "&&"):
            k -= 1
        declared = ends_type(tokens, i - 1) or (declares and depth == 0 and tokens[k][0] == ",")
        # "void (*name)(int)" and "int (*name)[4]": a pointer to a function or an array, one parenthesis in.
        pointer_in_parentheses = tokens[i - 1][0] == "*" and i > 2 and tokens[i - 2][0] == "(" and \
            tokens[i + 1][0] == ")" and i + 2 < len(tokens) and tokens[i + 2][0] in ("(", "[") and \
            tokens[i - 3][0] != "&&" and ends_type(tokens, i - 3)
        if not (declared or pointer_in_parentheses):
            continue
        level = depth - 1 if pointer_in_parentheses else depth
        if in_template_head(tokens, statement, i):
            level += 1  # a template's parameter
        if level == 0:
            declares = True
        if scope.foreign or tokens[statement][0] in ("extern", "typedef"):
            continue
        if is_snake(token):
            found.append((line, token, SNAKE_RULE))
        if level > 0:
            continue
        head = [t for t, _ in tokens[statement:i]]
        if scope.kind == "class" and scope.access == "private" and not token.endswith("_") and "friend" not in head:
            if not ("static" in head and is_constant(head)):
                if (path, scope.name) in LEGACY:
                    spared.add((path, scope.name))
                else:
                    found.append((line, token, f"is a private field of {scope.name}; private fields end in '_'"))
        elif scope.kind == "namespace" and not token.startswith("g_") and not is_constant(head):
            if (path, "") in LEGACY:
                spared.add((path, ""))
            else:
                found.append((line, token, 'is a global; globals begin with "g_"'))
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
                found.append((line, name, SNAKE_RULE))
    return sorted(set(found)), spared


def own_sources(root):
    listed = subprocess.run(["git", "-C", str(root), "ls-files", "-z"], check=True, capture_output=True).stdout
    for name in listed.decode().split("\0"):
        if name.endswith(SOURCE_SUFFIXES) and not name.startswith(FOREIGN_PREFIXES) and (root / name).is_file():
            yield root / name


def main(argv):
    root = Path(__file__).resolve().parents[2]
    files = [Path(a) for a in argv[1:]] or list(own_sources(root))
    if not files:
        print("no sources to check", file=sys.stderr)  # a rule that sees nothing would pass anything
        return 1
    hits = 0
    names = set()
    spared = set()
    for path in files:
        # LEGACY names files from the repository's root; files outside it by the path they are given as.
        name = path.resolve().relative_to(root).as_posix() if path.resolve().is_relative_to(root) else \
            path.as_posix()
        names.add(name)
        found, used = findings(path.read_text(encoding="utf-8", errors="replace"), name)
        spared |= used
        for line, declared, rule in found:
            print(f"{path}:{line}: '{declared}' {rule}")
            hits += 1
    for name, scope in sorted(LEGACY):
        if (name, scope) not in spared and (name in names or len(argv) == 1):
            print(f"{name}:1: '{scope or name}' is named by the rules now: take it off LEGACY")
            hits += 1
    if hits:
        print(f"{hits} names against the rules in {len(files)} files", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
