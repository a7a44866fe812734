#!/usr/bin/env python3
"""The CRCs and checksums of DWG files of release 2007 (AC1021), computed
anew from the format's public description and compared with those each file
holds; prints one JSON line per file: {"file", "checks": {name: [agreeing,
compared]}, "seeds": [the CRC seeds the file's encoded seeds decode to]}.

    python3 dwg2007-checks.py FILE...

Written apart from the suite's own DWG code (a second computation to check
it by): the two 64-bit CRCs from their polynomials (the normal one of
ECMA-182, 0x42F0E1EBA9EA3693 taken from the top bit; the mirrored one,
0xAD93D23594C935A9 reflected, taken from the bottom bit), both over the bytes
of each 8 in the order 6 7 4 5 2 3 0 1, and the Adler-like page checksum.
"""
import json
import struct
import sys

M64 = (1 << 64) - 1


def normal_table(poly):
    t = []
    for i in range(256):
        c = i << 56
        for _ in range(8):
            c = ((c << 1) ^ poly) & M64 if c >> 63 else (c << 1) & M64
        t.append(c)
    return t


def mirrored_table(poly):
    reflected = int('{:064b}'.format(poly)[::-1], 2)
    t = []
    for i in range(256):
        c = i
        for _ in range(8):
            c = (c >> 1) ^ reflected if c & 1 else c >> 1
        t.append(c)
    return t


NORMAL = normal_table(0x42F0E1EBA9EA3693)
MIRRORED = mirrored_table(0xAD93D23594C935A9)


def check_order(data):
    """The bytes in the order the checks take them: each 8 as 6 7 4 5 2 3 0
    1, a rest of 4 or more as 2 3 0 1 and the bytes after, a shorter rest as
    it is."""
    out = bytearray()
    i = 0
    while len(data) - i >= 8:
        out += bytes(data[i + k] for k in (6, 7, 4, 5, 2, 3, 0, 1))
        i += 8
    rest = len(data) - i
    order = [2, 3, 0, 1] + list(range(4, rest)) if rest >= 4 else list(range(rest))
    out += bytes(data[i + k] for k in order)
    return bytes(out)


def crc_normal(data, crc):
    for b in check_order(data):
        crc = NORMAL[(b ^ (crc >> 56)) & 0xFF] ^ ((crc << 8) & M64)
    return ~crc & M64


def crc_mirrored(data, crc):
    for b in check_order(data):
        crc = MIRRORED[(crc ^ b) & 0xFF] ^ (crc >> 8)
    return crc


def seed1(seed, n):
    seed = ((seed + n) * 0x343FD + 0x269EC3) & M64
    seed |= (seed * (0x343FD << 32) + (0x269EC3 << 32)) & M64
    return ~seed & M64


def seed2(seed, n):
    seed = ((seed + n) * 0x343FD + 0x269EC3) & M64
    seed = (seed * ((1 << 32) + 0x343FD) + (n + 0x269EC3)) & M64
    return ~seed & M64


def page_checksum(seed, data):
    start = ((seed + len(data)) * 0x343FD + 0x269EC3) & 0xFFFFFFFF
    s1, s2 = start & 0xFFFF, start >> 16
    data = check_order(data)
    for at in range(0, len(data), 0x15B0):
        for b in data[at:at + 0x15B0]:
            s1 += b
            s2 += s1
        s1 %= 0xFFF1
        s2 %= 0xFFF1
    return (s2 << 16) | s1


def rotated(v, control):
    s = control & 0x1F
    return ((v << s) | (v >> (64 - s))) & M64 if s else v


def decode_seed(v):
    lo, hi = v & 0xFFFFFFFF, v >> 32
    r = 0
    for bit, mask in ((0x200, 0x20), (0x100, 0x800), (0x80, 0x20000), (0x40, 0x800000), (0x20, 0x20000000)):
        if lo & mask:
            r |= bit
    for bit, mask in ((0x10, 0x8), (0x8, 0x200), (0x4, 0x8000), (0x2, 0x200000), (0x1, 0x8000000)):
        if hi & mask:
            r |= bit
    return r


def data_bytes(p, blocks, k):
    """The data bytes of interleaved Reed-Solomon codewords (parity not
    looked at)."""
    return bytes(p[i * blocks + j] for j in range(blocks) for i in range(k))


# The decompression: literal runs stored in pieces (the order they are read
# out, as offset and size in the stored bytes), back references.
PIECES = [[], [(0, 1)], [(1, 1), (0, 1)], [(2, 1), (1, 1), (0, 1)], [(0, 4)], [(4, 1), (0, 4)],
          [(5, 1), (1, 4), (0, 1)], [(6, 1), (5, 1), (1, 4), (0, 1)], [(0, 8)], [(8, 1), (0, 8)],
          [(9, 1), (1, 8), (0, 1)], [(10, 1), (9, 1), (1, 8), (0, 1)], [(8, 4), (0, 8)],
          [(12, 1), (8, 4), (0, 8)], [(13, 1), (9, 4), (1, 8), (0, 1)], [(14, 1), (13, 1), (9, 4), (1, 8), (0, 1)],
          [(8, 8), (0, 8)], [(9, 8), (8, 1), (0, 8)], [(17, 1), (9, 8), (1, 8), (0, 1)],
          [(18, 1), (17, 1), (16, 1), (8, 8), (0, 8)], [(16, 4), (8, 8), (0, 8)], [(20, 1), (16, 4), (8, 8), (0, 8)],
          [(21, 1), (20, 1), (16, 4), (8, 8), (0, 8)], [(22, 1), (21, 1), (20, 1), (16, 4), (8, 8), (0, 8)],
          [(16, 8), (8, 8), (0, 8)], [(17, 8), (16, 1), (8, 8), (0, 8)], [(25, 1), (17, 8), (16, 1), (8, 8), (0, 8)],
          [(26, 1), (25, 1), (17, 8), (16, 1), (8, 8), (0, 8)], [(24, 4), (16, 8), (8, 8), (0, 8)],
          [(28, 1), (24, 4), (16, 8), (8, 8), (0, 8)], [(29, 1), (28, 1), (24, 4), (16, 8), (8, 8), (0, 8)],
          [(30, 1), (26, 4), (18, 8), (10, 8), (2, 8), (1, 1), (0, 1)]]


def decompress(src):
    pos = 0
    out = bytearray()

    def byte():
        nonlocal pos
        pos += 1
        return src[pos - 1]

    def instruction(op):
        h = op >> 4
        if h == 0:
            length = (op & 0xF) + 0x13
            off = byte()
            op = byte()
            length += (op >> 3) & 0x10
            off += ((op & 0x78) << 5) + 1
        elif h == 1:
            length = (op & 0xF) + 3
            off = byte()
            op = byte()
            off += ((op & 0xF8) << 5) + 1
        elif h == 2:
            off = byte()
            off |= byte() << 8
            length = op & 7
            if op & 8 == 0:
                op = byte()
                length += op & 0xF8
            else:
                off += 1
                length += byte() << 3
                op = byte()
                length += ((op & 0xF8) << 8) + 0x100
        else:
            length = op >> 4
            off = op & 0xF
            op = byte()
            off += ((op & 0xF8) << 1) + 1
        return op, off, length

    length = 0
    op = byte()
    if op & 0xF0 == 0x20:
        pos += 2
        length = byte() & 7
    while pos < len(src):
        if length == 0:
            length = op + 8
            if length == 0x17:
                n = byte()
                length += n
                if n == 0xFF:
                    while True:
                        n = byte() | byte() << 8
                        length += n
                        if n != 0xFFFF:
                            break
        while length >= 32:
            for at in (24, 16, 8, 0):
                out += src[pos + at:pos + at + 8]
            pos += 32
            length -= 32
        for at, k in PIECES[length]:
            out += src[pos + at:pos + at + k]
        pos += length
        if pos >= len(src):
            break
        op, off, length = instruction(byte())
        while True:
            for _ in range(length):
                out.append(out[-off])
            length = op & 7
            if length != 0 or pos >= len(src):
                break
            op = byte()
            if op >> 4 == 0:
                break
            if op >> 4 == 0xF:
                op &= 0xF
            op, off, length = instruction(op)
    return bytes(out)


def le64(b, at=0):
    return struct.unpack_from('<Q', b, at)[0]


def checks_of(f):
    res = {}

    def compare(name, got, want):
        a = res.setdefault(name, [0, 0])
        a[0] += got == want
        a[1] += 1

    page = f[0x80:0x480]
    coded = data_bytes(page, 3, 239)
    size = struct.unpack_from('<i', coded, 24)[0]
    packed = coded[32:32 + abs(size)]
    head = decompress(packed) if size > 0 else packed
    field = [le64(head, 8 * i) for i in range(34)]
    crc_seed = field[30]
    zeroed = head[:0x108] + b'\0' * 8
    compare('header_crc', crc_normal(zeroed, seed2(crc_seed, len(zeroed))), field[33])
    compare('header_packed_crc', crc_normal(packed, seed2(crc_seed, len(packed))), le64(coded, 16))
    key = le64(coded, 8)
    compare('header_check_sequence',
            crc_normal(struct.pack('<2Q', key, rotated(key, key)), seed1(crc_seed, 16)), le64(coded, 0))
    check = [le64(page, 0x3D8 + 8 * i) for i in range(5)]
    r1, r2 = check[2], check[3]
    b = [rotated(r1, r2)]
    b.append(rotated(b[0], b[0]))
    b.append(rotated(r2, b[1]))
    b.append(rotated(b[2], b[2]))
    b.append(rotated(r1, b[3]))
    b.append(rotated(b[4], b[4]))
    b.append(rotated(b[5], b[5]))
    b.append(rotated(b[6], b[6]))
    normal = crc_normal(struct.pack('<8Q', *b), ~r2 & M64)
    compare('check_normal', normal, check[0])
    b = [rotated(r1, r2)]
    b.append(rotated(normal, b[0]))
    b.append(rotated(r2, b[1]))
    b.append(rotated(normal, b[2]))
    b.append(rotated(r1, b[3]))
    b.append(rotated(normal, b[4]))
    b.append(rotated(r2, b[5]))
    b.append(rotated(b[6], b[6]))
    compare('check_mirrored', crc_mirrored(struct.pack('<8Q', *b), ~r1 & M64), check[1])

    def system_page(at, packed_size, size, repeat, crc_packed, crc_plain, name):
        blocks = (((packed_size + 7) & ~7) * repeat + 238) // 239
        c = data_bytes(f[at:at + blocks * 255], blocks, 239)[:packed_size]
        plain = decompress(c) if packed_size < size else c
        compare(name + '_packed_crc', crc_mirrored(c, seed1(crc_seed, len(c))), crc_packed)
        compare(name + '_crc', crc_mirrored(plain, seed1(crc_seed, len(plain))), crc_plain)
        return plain

    page_map = system_page(0x480 + field[7], field[10], field[11], field[3], field[2], field[16], 'page_map')
    pages = {}
    at = 0x480
    for i in range(0, len(page_map) - 15, 16):
        size, number = struct.unpack_from('<Qq', page_map, i)
        pages[abs(number)] = at
        at += size
    section_map = system_page(pages[field[24]], field[22], field[25], field[27], field[26], field[21],
                              'section_map')
    i = 0
    while len(section_map) - i >= 64:
        _, _, _, _, name_bytes, _, coding, count = struct.unpack_from('<8Q', section_map, i)
        i += 64 + name_bytes
        for _ in range(count):
            _, _, number, size, packed_size, checksum, crc = struct.unpack_from('<7Q', section_map, i)
            i += 56
            blocks = (((packed_size + 7) & ~7) + 250) // 251
            raw = f[pages[number]:pages[number] + blocks * 255]
            c = (data_bytes(raw, blocks, 251) if coding == 4 else raw)[:packed_size]
            plain = decompress(c) if packed_size < size else c
            compare('page_checksum', page_checksum(crc_seed, plain), checksum)
            compare('page_crc', crc_mirrored(c, seed1(crc_seed, len(c))), crc)
    seeds = [decode_seed(v) for v in (field[4], field[28], field[31], check[4])]
    return {'checks': res, 'crc_seed': crc_seed, 'seeds': seeds}


for name in sys.argv[1:]:
    with open(name, 'rb') as fh:
        data = fh.read()
    try:
        out = checks_of(data)
    except Exception as e:  # a file this script cannot take apart
        out = {'error': repr(e)}
    out['file'] = name
    print(json.dumps(out))
