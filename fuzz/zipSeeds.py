#!/usr/bin/env python3
"""Writes the seed inputs of zipFuzz: small zip archives, sound, damaged and hostile, one per file.

    fuzz/zipSeeds.py [<output folder>]      # fuzz/zipSeeds when none is given
"""
import io
import warnings
import pathlib
import stat
import struct
import sys
import zipfile

HERE = pathlib.Path(__file__).resolve().parent


def entry(name, data=b'', kind=stat.S_IFREG, mode=0o644, compress=zipfile.ZIP_DEFLATED, unix=True):
    info = zipfile.ZipInfo(name, date_time=(2020, 5, 17, 12, 30, 0))
    info.compress_type = compress
    if unix:
        info.create_system = 3
        info.external_attr = (kind | mode) << 16
        if kind == stat.S_IFDIR:
            info.external_attr |= 0x10
    else:
        info.create_system = 0
        info.external_attr = 0x10 if name.endswith(('/', '\\')) else 0x20
    return info, data


def folder(name):
    return entry(name, kind=stat.S_IFDIR, mode=0o755, compress=zipfile.ZIP_STORED)


def link(name, target):
    return entry(name, target.encode(), kind=stat.S_IFLNK, mode=0o777, compress=zipfile.ZIP_STORED)


def archive(entries, comment=b''):
    out = io.BytesIO()
    with zipfile.ZipFile(out, 'w') as zf:
        zf.comment = comment
        for info, data in entries:
            zf.writestr(info, data)
    return out.getvalue()


def damaged(data, at, byte):
    return data[:at] + bytes([byte]) + data[at + 1:]


def main():
    warnings.simplefilter('ignore')  # the seed of duplicate names is meant
    target = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else HERE / 'zipSeeds'
    target.mkdir(parents=True, exist_ok=True)
    project = [folder('Project/'), entry('Project/Vexa4_5.vst', b'\x00' * 40, compress=zipfile.ZIP_STORED),
               folder('Project/_resource/'), entry('Project/_resource/logo.png', b'\x89PNG\r\n\x1a\n' + bytes(24)),
               folder('Project/Clients/'), entry('Project/Clients/card.ott', b'PK' + bytes(30)),
               entry('Project/Vexa4_5.ini', b'[Properties]\nType=1\n')]
    plain = archive(project)
    seeds = {
        'project': plain,
        'stored': archive([entry('a.txt', b'stored text\n', compress=zipfile.ZIP_STORED),
                           entry('b.txt', b'second', compress=zipfile.ZIP_STORED)]),
        'nestedFolders': archive([folder('a/'), folder('a/b/'), folder('a/b/c/'), entry('a/b/c/d.txt', b'deep')]),
        'foldersImplied': archive([entry('x/y/z.txt', b'no folder entries')]),
        'linkInside': archive([folder('d/'), entry('d/f.txt', b'f'), link('d/l', 'f.txt'), link('up', 'd/./f.txt')]),
        'linkThroughLink': archive([folder('a/'), link('l', 'a'), entry('l/b.txt', b'through a link')]),
        'linkOutside': archive([link('out', '../neighbour/kept.txt'), entry('in.txt', b'in')]),
        'linkAbsolute': archive([link('abs', '/etc/passwd'), entry('in.txt', b'in')]),
        'linkCircle': archive([link('a', 'b'), link('b', 'a')]),
        'linkClimbsBack': archive([link('b', 'a/..'), link('a', '.')]),
        'dotDotName': archive([entry('../neighbour/kept.txt', b'overwritten'), entry('ok.txt', b'ok')]),
        'absoluteName': archive([entry('/tmp/absolute.txt', b'absolute'), entry('ok.txt', b'ok')]),
        'windowsNames': archive([entry('win\\folder\\file.txt', b'windows', unix=False),
                                 entry('win\\', unix=False), entry('C:/drive.txt', b'drive', unix=False)]),
        'duplicateNames': archive([entry('same.txt', b'first'), entry('same.txt', b'second'),
                                   entry('a/b', b'slash'), entry('a\\b', b'backslash', unix=False)]),
        'fileThenFolder': archive([entry('x', b'a file'), entry('x/y', b'below the file')]),
        'withComment': archive([entry('c.txt', b'commented')], comment=b'a comment of the archive'),
        'modes': archive([entry('ro.txt', b'read only', mode=0o400), entry('exe.sh', b'#!/bin/sh\n', mode=0o755),
                          entry('none', b'no bits', mode=0), entry('fifo', kind=stat.S_IFIFO, mode=0o644)]),
        'empty': archive([]),
        'emptyEntries': archive([entry('zero.txt'), folder('zero/')]),
        'crcWrong': damaged(plain, plain.index(b'Project/Vexa4_5.ini') + len('Project/Vexa4_5.ini') + 3, 0x41),
        'cutShort': plain[:len(plain) // 2] + plain[-22:],
        'noEndRecord': plain[:-22],
    }
    # A damaged file below a link to a folder: what the failed unpacking made through the link
    # goes with it.
    through = archive([folder('a/'), link('l', 'a'), entry('l/b/good.txt', b'good'),
                       entry('l/b/c', b'through the link', compress=zipfile.ZIP_STORED)])
    seeds['crcWrongThroughLink'] = damaged(through, through.index(b'through the link'), 0x41)
    # A link passed over for where it leads, and a file of its name, which is written.
    seeds['linkOutsideBesideFile'] = archive([link('x', '../neighbour/kept.txt'), entry('x', b'the file')])
    # A bomb as small archives make them: a megabyte of zeros, deflated.
    seeds['zeros'] = archive([entry('zeros.bin', bytes(1 << 20))])
    # Two directory records that point at the same data.
    one = archive([entry('one.txt', b'shared data')])
    end = one.rindex(b'PK\x05\x06')
    directory = struct.unpack('<I', one[end + 16:end + 20])[0]
    record = one[directory:end]
    twice = record + record.replace(b'one.txt', b'two.txt')
    seeds['overlapping'] = (one[:directory] + twice + one[end:end + 8] + struct.pack('<HHII', 2, 2, len(twice), directory)
                            + one[end + 20:])
    for name, data in seeds.items():
        (target / name).write_bytes(data)
    print(f'{len(seeds)} seeds in {target}')


if __name__ == '__main__':
    main()
