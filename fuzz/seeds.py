#!/usr/bin/env python3
"""Writes the requests of the engine's golden corpus as libFuzzer seed inputs: one file per
request, its first byte the code (a signed byte), then the payload.

    fuzz/seeds.py <output folder>
"""
import pathlib
import sys


def unescape(text):
    out = bytearray()
    data = text.encode()
    i = 0
    while i < len(data):
        if data[i] == ord('\\') and i + 1 < len(data):
            nxt = data[i + 1]
            out.append({ord('n'): 10, ord('0'): 0}.get(nxt, nxt))
            i += 2
            continue
        out.append(data[i])
        i += 1
    return bytes(out)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    target = pathlib.Path(sys.argv[1])
    target.mkdir(parents=True, exist_ok=True)
    corpus = pathlib.Path(__file__).resolve().parent.parent / 'tests' / 'core' / 'data' / 'germ'
    count = 0
    for path in sorted(corpus.glob('*.txt')):
        for line in path.read_text(encoding='utf-8').splitlines():
            if not line.startswith('> '):
                continue
            code, _, payload = line[2:].partition(' ')
            (target / f'{path.stem}_{count:04d}').write_bytes(bytes([int(code) & 0xFF]) + unescape(payload))
            count += 1
    print(f'{count} seeds in {target}')


if __name__ == '__main__':
    main()
