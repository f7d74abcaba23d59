#!/usr/bin/python3
"""Fails the handheld's build when a format its sources hand the runtime's
printf family holds a conversion the runtime does not read.

The runtime (libc/format.c) reads %s %c %d %i %u %x and %%, with a '-' or
'0' flag, a width and an l.  It copies any other conversion as text and
takes no argument for it, so that a later %s would read the wrong one and
fault on the device alone: here such a format is an error as the program
is built, and so is a format that is not written out where it is passed,
which could not be checked.

Usage: check-formats.py SOURCE...   (prints each fault; exit 1 on any)
"""
import re
import sys

# The call, and which of its arguments is the format.  The v- forms pass on
# a format their caller was checked for.
FORMAT_ARGUMENT = {"printf": 0, "sprintf": 1, "snprintf": 2, "fprintf": 1, "SDL_SetError": 0}
CONVERSION = re.compile(r"%[-0]*[0-9]*(?:l?[diux]|[sc])|%%")
CALL = re.compile(r"\b(" + "|".join(FORMAT_ARGUMENT) + r")\s*\(")
STRING = re.compile(r'"((?:[^"\\]|\\.)*)"')


def without_comments(text):
    """The text with comments blanked, strings and line numbers kept."""
    out, i = [], 0
    pattern = re.compile(r'//[^\n]*|/\*.*?\*/|"(?:[^"\\\n]|\\.)*"|\'(?:[^\'\\\n]|\\.)*\'', re.S)
    for m in pattern.finditer(text):
        out.append(text[i:m.start()])
        token = m.group(0)
        out.append(re.sub(r"[^\n]", " ", token) if token.startswith("/") else token)
        i = m.end()
    out.append(text[i:])
    return "".join(out)


def arguments(text, start):
    """The arguments of the call whose '(' is at text[start - 1]."""
    depth, args, current, i = 0, [], "", start
    while i < len(text):
        c = text[i]
        if c == '"' or c == "'":
            end = i + 1
            while text[end] != c:
                end += 2 if text[end] == "\\" else 1
            current += text[i:end + 1]
            i = end + 1
            continue
        if c in "([{":
            depth += 1
        elif c in ")]}":
            if depth == 0:
                args.append(current.strip())
                return args
            depth -= 1
        elif c == "," and depth == 0:
            args.append(current.strip())
            current = ""
            i += 1
            continue
        current += c
        i += 1
    return args


def faults(path):
    text = without_comments(open(path, encoding="utf-8").read())
    found = []
    for m in CALL.finditer(text):
        before = text[:m.start()].rstrip()
        word = re.search(r"(\w+)$", before)
        if word and word.group(1) not in ("return", "else"):
            continue    # its declaration or definition, after a type
        line = text.count("\n", 0, m.start()) + 1
        args = arguments(text, m.end())
        index = FORMAT_ARGUMENT[m.group(1)]
        if len(args) <= index:
            found.append("%s:%d: %s has no format" % (path, line, m.group(1)))
            continue
        literal = args[index]
        pieces = STRING.findall(literal)
        if not pieces or STRING.sub("", literal).strip():
            found.append("%s:%d: %s's format is not written out, and cannot be checked: %s"
                         % (path, line, m.group(1), literal))
            continue
        format_text = "".join(pieces)
        for unread in CONVERSION.split(format_text):
            if "%" in unread:
                conversion = re.match(r"%[-+ #0-9.*hlLqjzt]*.?", unread[unread.index("%"):]).group(0)
                found.append("%s:%d: the handheld's runtime does not read %s in \"%s\""
                             % (path, line, conversion, format_text))
    return found


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    every = [f for path in sys.argv[1:] for f in faults(path)]
    for fault in every:
        print(fault, file=sys.stderr)
    sys.exit(1 if every else 0)


if __name__ == "__main__":
    main()
