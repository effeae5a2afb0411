#!/usr/bin/env python3
"""Writes the small seed corpus of each fuzz target into corpus/<target>/ (run from anywhere).

The seeds are committed; run this again only to change them. Regression inputs found by
fuzzing live beside the seeds as corpus/<target>/regression-*, written by hand, and are kept.
"""
import os
import struct

here = os.path.dirname(os.path.abspath(__file__))
root = os.path.normpath(os.path.join(here, '..', '..'))


def write(target, name, data):
    folder = os.path.join(here, 'corpus', target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), 'wb') as f:
        f.write(data)


# ---- WAVE ----

def wav(fmt_body, data_body, magic=b'RIFF', big=False, extra_chunks=b''):
    e = '>' if big else '<'
    chunks = extra_chunks + b'fmt ' + struct.pack(e + 'I', len(fmt_body)) + fmt_body
    chunks += b'data' + struct.pack(e + 'I', len(data_body)) + data_body
    return magic + struct.pack(e + 'I', len(chunks) + 4) + b'WAVE' + chunks


def fmt(tag, channels, rate, block, bits, big=False):
    e = '>' if big else '<'
    return struct.pack(e + 'HHIIHH', tag, channels, rate, rate * block, block, bits)


pcm16 = b''.join(struct.pack('<hh', i * 300, -i * 300) for i in range(32))
write('fuzz_wav', 'pcm16-stereo.wav', wav(fmt(1, 2, 44100, 4, 16), pcm16))
write('fuzz_wav', 'pcm8-mono.wav', wav(fmt(1, 1, 8000, 1, 8), bytes(range(0, 256, 8))))
write('fuzz_wav', 'float32-stereo.wav', wav(fmt(3, 2, 48000, 8, 32), struct.pack('<16f', *[i / 16 for i in range(16)])))
write('fuzz_wav', 'pcm32-mono.wav', wav(fmt(1, 1, 22050, 4, 32), struct.pack('<8i', *range(-4, 4))))
write('fuzz_wav', 'rifx-pcm16.wav', wav(fmt(1, 2, 44100, 4, 16, big=True),
                                         b''.join(struct.pack('>hh', i, -i) for i in range(16)), b'RIFX', True))
ext = struct.pack('<HHIIHHHHI', 0xFFFE, 2, 44100, 176400, 4, 16, 22, 16, 3) + struct.pack('<H', 1) + bytes(14)
write('fuzz_wav', 'extensible.wav', wav(ext, pcm16[:32]))
write('fuzz_wav', 'data-before-fmt-odd-chunk.wav',
      b'RIFF' + struct.pack('<I', 4 + 8 + 3 + 1 + 8 + 16 + 8 + 8) + b'WAVE' + b'LIST' + struct.pack('<I', 3) + b'abc\0'
      + b'data' + struct.pack('<I', 8) + pcm16[:8] + b'fmt ' + struct.pack('<I', 16) + fmt(1, 2, 44100, 4, 16)
      + b'junk' + struct.pack('<I', 0))
# The 52-byte file whose block alignment of 65535 once made a track take about 400 MB.
write('fuzz_wav', 'regression-block-align-65535.wav', wav(fmt(1, 2, 44100, 65535, 16), bytes(8)))

# ---- memory stream: a script of operations followed by the block ----
write('fuzz_stream', 'reads', bytes([0, 1, 1, 2, 0, 3, 1, 4, 0, 5, 6, 6, 3]) + bytes(range(16)) + b'\x08')
write('fuzz_stream', 'seeks', bytes([7, 0xFF, 0xFF, 0xFF, 0xFC, 8, 0, 0, 0, 2, 2, 1, 7, 0x7F, 0xFF, 0xFF, 0xFF, 0])
      + bytes(range(32)) + b'\x20')

# ---- UTF-8 / UTF-16 ----
write('fuzz_utf', 'ascii', b'Hello, World!')
write('fuzz_utf', 'mixed', 'é€😀 fi'.encode('utf-8'))
write('fuzz_utf', 'utf16-pair', 'A😀'.encode('utf-16-le'))
write('fuzz_utf', 'overlong', b'\xC0\xAF\xE0\x80\xAF')
write('fuzz_utf', 'lone-surrogate', b'\xED\xA0\x80' + b'\x00\xD8\x41\x00')

# ---- MPEG: the first frames of the audio fixtures ----
fixtures = os.path.join(root, 'tests', 'audio', 'fixtures')
for name, cut in (('tone-22k-mono.mp3', 1200), ('tone-44k-stereo.mp3', 2400)):
    with open(os.path.join(fixtures, name), 'rb') as f:
        write('fuzz_mpeg', name.replace('.mp3', '-head.mp3'), f.read()[:cut])


# ---- a minimal TrueType font: four glyphs, a format 4 cmap, family "Seed Sans" ----

def table_font():
    units = 1000
    # (advance, contours as lists of on-curve points)
    glyphs = [
        (500, [[(50, 0), (50, 700), (450, 700), (450, 0)]]),                       # .notdef
        (250, []),                                                                  # space
        (600, [[(0, 0), (300, 700), (600, 0)]]),                                    # A
        (550, [[(60, 0), (60, 700), (480, 700), (480, 0)], [(150, 100), (390, 100), (390, 600), (150, 600)]]),  # B
    ]
    cmap_chars = {0x20: 1, 0x41: 2, 0x42: 3}

    glyf = b''
    loca = [0]
    for advance, contours in glyphs:
        if contours:
            pts = [p for c in contours for p in c]
            xs, ys = [p[0] for p in pts], [p[1] for p in pts]
            g = struct.pack('>hhhhh', len(contours), min(xs), min(ys), max(xs), max(ys))
            end = -1
            for c in contours:
                end += len(c)
                g += struct.pack('>H', end)
            g += struct.pack('>H', 0)  # no instructions
            g += bytes([1] * len(pts))  # on-curve, 16-bit deltas
            px = py = 0
            dx = b''
            dy = b''
            for x, y in pts:
                dx += struct.pack('>h', x - px)
                dy += struct.pack('>h', y - py)
                px, py = x, y
            g += dx + dy
            if len(g) % 2:
                g += b'\0'
            glyf += g
        loca.append(len(glyf))
    loca_t = b''.join(struct.pack('>H', o // 2) for o in loca)
    hmtx = b''.join(struct.pack('>Hh', adv, 0) for adv, _ in glyphs)

    head = struct.pack('>IIIIHHqqhhhhHHhhh', 0x00010000, 0x00010000, 0, 0x5F0F3CF5, 0x000B, units, 0, 0,
                       0, 0, 600, 700, 0, 8, 2, 0, 0)
    hhea = struct.pack('>Ihhh' + 'Hhhh' + 'hhh' + 'hhhh' + 'hH', 0x00010000, 800, -200, 0, 600, 0, 0, 600,
                       1, 0, 0, 0, 0, 0, 0, 0, len(glyphs))
    maxp = struct.pack('>IHHHHHHHHHHHHHH', 0x00010000, len(glyphs), 8, 2, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0)

    # cmap format 4: one segment per character plus the closing 0xFFFF segment.
    codes = sorted(cmap_chars)
    seg = len(codes) + 1
    ends = codes + [0xFFFF]
    starts = codes + [0xFFFF]
    deltas = [(cmap_chars[c] - c) & 0xFFFF for c in codes] + [1]
    sr = 2 * (1 << (seg.bit_length() - 1))
    sub = struct.pack('>HHHHHHH', 4, 0, 0, seg * 2, sr, seg.bit_length() - 1, seg * 2 - sr)
    sub += b''.join(struct.pack('>H', e) for e in ends) + b'\0\0'
    sub += b''.join(struct.pack('>H', s) for s in starts)
    sub += b''.join(struct.pack('>H', d) for d in deltas)
    sub += b''.join(struct.pack('>H', 0) for _ in range(seg))
    sub = sub[:2] + struct.pack('>H', len(sub)) + sub[4:]
    cmap = struct.pack('>HHHHI', 0, 1, 3, 1, 12) + sub

    names = [(1, 'Seed Sans'), (2, 'Regular'), (4, 'Seed Sans Regular'), (6, 'SeedSans-Regular')]
    strings = b''
    records = b''
    for nid, text in names:
        raw = text.encode('utf-16-be')
        records += struct.pack('>HHHHHH', 3, 1, 0x409, nid, len(raw), len(strings))
        strings += raw
    name = struct.pack('>HHH', 0, len(names), 6 + 12 * len(names)) + records + strings
    post = struct.pack('>IIhhIIIII', 0x00030000, 0, -100, 50, 0, 0, 0, 0, 0)

    tables = {b'cmap': cmap, b'glyf': glyf, b'head': head, b'hhea': hhea, b'hmtx': hmtx,
              b'loca': loca_t, b'maxp': maxp, b'name': name, b'post': post}
    n = len(tables)
    sr = 16 * (1 << (n.bit_length() - 1))
    out = struct.pack('>IHHHH', 0x00010000, n, sr, n.bit_length() - 1, n * 16 - sr)
    offset = 12 + 16 * n
    body = b''
    for tag in sorted(tables):
        data = tables[tag]
        out += tag + struct.pack('>III', 0, offset + len(body), len(data))
        body += data + b'\0' * ((4 - len(data) % 4) % 4)
    return out + body


font = table_font()
# The targets take their options from the end (FuzzedDataProvider's integers): fuzz_font the
# pixel size; fuzz_texture_font the size, the atlas side, mipmapping and a glyph set.
write('fuzz_font', 'seed-sans-24px', font + bytes([23]))
write('fuzz_font', 'seed-sans-1px', font + bytes([0]))
write('fuzz_texture_font', 'seed-sans-letters', font + bytes([1, 0, 2, 23]))
write('fuzz_texture_font', 'seed-sans-show-set', font + bytes([0, 1, 3, 40]))

# ---- tweak bar: options and a variable definition first, then the TwDefine text ----

def tweak(var_def, definition, draw=False):
    # FuzzedDataProvider takes the integers and the bool from the end, strings from the front.
    return var_def.encode() + b'\\\n' + definition.encode() + bytes([0, 30, 0, 40, 1 if draw else 0])


write('fuzz_tweakbar', 'bar-params', tweak('min=0 max=10 step=0.5', "`Fuzz bar` label='Seed' size='120 80' position='5 5' color='10 20 30' alpha=128"))
write('fuzz_tweakbar', 'var-params', tweak("label='v' precision=2", "`Fuzz bar`/value readonly=true visible=1 help=`a value`", True))
write('fuzz_tweakbar', 'quoted-var', tweak('help="x"', '`Fuzz bar`/`light dir` label="Light" step=0.1'))
write('fuzz_tweakbar', 'iconified', tweak('', '`Fuzz bar` iconified=true visible=false', True))
