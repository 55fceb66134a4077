#!/usr/bin/env python3
"""Fails when an if, else, for, while, do or switch of the given C++ files has
a body that does not begin with a brace. Comments, string and character
literals and preprocessor lines are left out first; what is left is read
token by token, so that a body on the same line and one on the next are
found alike. Prints each place as FILE:LINE: KEYWORD."""

import re
import sys

KEYWORDS = {"if", "else", "for", "while", "do", "switch"}
TOKEN = re.compile(r"[A-Za-z_][A-Za-z_0-9]*|\d[\w.']*|\S")


def blank_out(text):
    """The text with comments, literals and preprocessor lines as spaces,
    newlines kept, so that line numbers stay."""
    out = []
    i, n = 0, len(text)
    line_start = True
    while i < n:
        c = text[i]
        if line_start and c in " \t":
            out.append(c)
            i += 1
            continue
        if line_start and c == "#":
            # A preprocessor line, with its continuations.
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
        raw = re.match(r'(?:u8|u|U|L)?R"([^(\s]*)\(', text[i:])
        if raw and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            close = ")" + raw.group(1) + '"'
            end = text.find(close, i + raw.end())
            end = n if end < 0 else end + len(close)
            out.append(re.sub(r"[^\n]", " ", text[i:end]))
            i = end
            continue
        if c in "\"'" and not (c == "'" and i > 0 and text[i - 1].isalnum()):
            # A literal (a ' after a digit or letter is a digit separator).
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append(" " * (min(j + 1, n) - i))
            i = j + 1
            continue
        if c == "\n":
            line_start = True
        out.append(c)
        i += 1
    return "".join(out)


def tokens(text):
    line = 1
    pos = 0
    for m in TOKEN.finditer(text):
        line += text.count("\n", pos, m.start())
        pos = m.start()
        yield m.group(0), line


def problems(path):
    with open(path, encoding="utf-8") as f:
        toks = list(tokens(blank_out(f.read())))
    found = []
    for k, (tok, line) in enumerate(toks):
        if tok not in KEYWORDS:
            continue
        j = k + 1
        if tok in ("if", "for", "while", "switch"):
            if tok == "if" and j < len(toks) and toks[j][0] == "constexpr":
                j += 1
            if j >= len(toks) or toks[j][0] != "(":
                continue  # not a statement (a macro's name, say)
            depth = 0
            while j < len(toks):
                depth += {"(": 1, ")": -1}.get(toks[j][0], 0)
                j += 1
                if depth == 0:
                    break
            # The while of a do-while ends in a semicolon after its block.
            if tok == "while" and j < len(toks) and toks[j][0] == ";" and k > 0 \
                    and toks[k - 1][0] == "}":
                continue
        if j >= len(toks):
            continue
        after = toks[j][0]
        if after == "{" or (tok == "else" and after == "if"):
            continue
        found.append(f"{path}:{line}: {tok} without braces")
    return found


def main():
    found = [p for path in sys.argv[1:] for p in problems(path)]
    for p in found:
        print(p)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
