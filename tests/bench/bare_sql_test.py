#!/usr/bin/env python3
"""The benchmark's bare statements (bench/bare_store.cpp) are copies of the
store's own SQL texts, so that the floor they measure is the store's floor.
Each named constant there must equal, character for character, one string
constant of src/storage (adjacent literals joined); a store edit that is not
copied fails here instead of leaving the benchmark measuring other SQL.

Usage: bare_sql_test.py SOURCE_ROOT
"""
import pathlib
import re
import sys

# A run of adjacent C++ string literals (comments and white space between them).
LITERAL = r'"(?:[^"\\\n]|\\.)*"'
GAP = r'(?:\s|//[^\n]*\n)*'
RUN = re.compile(LITERAL + r'(?:' + GAP + LITERAL + r')*')
ESCAPES = {'n': '\n', 't': '\t', '\\': '\\', '"': '"', "'": "'", '0': '\0'}


def decode(run: str) -> str:
    out = []
    for part in re.findall(LITERAL, run):
        body = part[1:-1]
        i = 0
        while i < len(body):
            if body[i] == '\\':
                out.append(ESCAPES[body[i + 1]])
                i += 2
            else:
                out.append(body[i])
                i += 1
    return ''.join(out)


def strip_comments(source: str) -> str:
    # Line comments outside literals; enough for the files read here.
    return re.sub(r'^\s*//[^\n]*$', '', source, flags=re.M)


def store_texts(root: pathlib.Path) -> set[str]:
    texts = set()
    for path in sorted((root / 'src' / 'storage').rglob('*')):
        if path.suffix in ('.cpp', '.h'):
            texts.update(decode(m.group(0)) for m in RUN.finditer(strip_comments(path.read_text())))
    return texts


# `[constexpr|const] std::string_view NAME[[]] = <literals or {literals, ...}>;`
CONSTANT = re.compile(r'std::string_view\s+(k\w+)(\[\])?\s*=\s*(\{.*?\}|' + RUN.pattern + r')\s*;', re.S)


def bench_constants(path: pathlib.Path) -> list[tuple[str, str]]:
    found = []
    for m in CONSTANT.finditer(strip_comments(path.read_text())):
        name, is_array, value = m.group(1), m.group(2), m.group(3)
        if is_array:
            for i, run in enumerate(RUN.finditer(value)):
                found.append((f'{name}[{i}]', decode(run.group(0))))
        else:
            found.append((name, decode(value)))
    return found


def main() -> int:
    root = pathlib.Path(sys.argv[1])
    bench = root / 'bench' / 'bare_store.cpp'
    store = store_texts(root)
    constants = bench_constants(bench)
    if not constants:
        print(f'no SQL constants found in {bench}: the reader no longer matches the file')
        return 1
    drifted = [(name, text) for name, text in constants if text not in store]
    for name, text in drifted:
        print(f'{bench.relative_to(root)}: {name} is no SQL text of src/storage:\n  {text!r}')
    if drifted:
        return 1
    print(f'{len(constants)} bare statements equal the store\'s own')
    return 0


if __name__ == '__main__':
    sys.exit(main())
