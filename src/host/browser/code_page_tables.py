#!/usr/bin/env python3
"""Writes the code-page tables of the WebAssembly build as C++, read off this machine's glibc
iconv: for CP874, CP932, CP936, CP949, CP950, CP1255 and CP1258, what each byte and each pair
of bytes reads as, which character a character and the combining mark after it make together
(CP1255 and CP1258 compose them), and which bytes each character is written as, so that names
read there as the native program on Linux reads them.

    code_page_tables.py OUTPUT.cpp
"""
import ctypes
import sys

libc = ctypes.CDLL(None, use_errno=True)
libc.iconv_open.restype = ctypes.c_void_p
libc.iconv_open.argtypes = [ctypes.c_char_p, ctypes.c_char_p]
libc.iconv.restype = ctypes.c_size_t
libc.iconv.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_char_p),
                       ctypes.POINTER(ctypes.c_size_t), ctypes.POINTER(ctypes.c_char_p),
                       ctypes.POINTER(ctypes.c_size_t)]
FAILED = ctypes.c_size_t(-1).value
CODE_PAGES = [874, 932, 936, 949, 950, 1255, 1258]


def convert(converter, data, room):
    """All of `data` converted and flushed, as IconvDecoder converts; None where it fails."""
    source = ctypes.create_string_buffer(bytes(data), len(data))
    target = ctypes.create_string_buffer(room)
    source_at = ctypes.c_char_p(ctypes.addressof(source))
    source_left = ctypes.c_size_t(len(data))
    target_at = ctypes.c_char_p(ctypes.addressof(target))
    target_left = ctypes.c_size_t(room)
    done = libc.iconv(converter, ctypes.byref(source_at), ctypes.byref(source_left),
                      ctypes.byref(target_at), ctypes.byref(target_left)) != FAILED
    done = done and libc.iconv(converter, None, None, ctypes.byref(target_at),
                               ctypes.byref(target_left)) != FAILED
    if not done:
        libc.iconv(converter, None, None, None, None)
        return None
    return target.raw[:room - target_left.value]


def code_points(units):
    return [int.from_bytes(units[i:i + 4], 'little') for i in range(0, len(units), 4)]


def tables(code_page):
    name = f'CP{code_page}'.encode()
    decode = libc.iconv_open(b'UTF-32LE', name)
    encode = libc.iconv_open(name, b'UTF-32LE')
    if decode in (None, FAILED) or encode in (None, FAILED):
        sys.exit(f'{name.decode()}: this iconv has no converter for it')
    # What a byte alone reads as: a character, nothing (a byte that starts no character, or
    # converts to other than one), or the lead of a pair.
    single = []
    pairs = {}
    for byte in range(256):
        units = convert(decode, [byte], 16)
        if units is not None:
            read = code_points(units)
            single.append(read[0] if len(read) == 1 else None)
            continue
        row = []
        for trail in range(256):
            units = convert(decode, [byte, trail], 16)
            if units is None:
                # No character is longer than a pair in these code pages.
                for longer in ([byte, trail, 0x30], [byte, trail, 0x81, 0x30]):
                    if convert(decode, longer, 16) is not None:
                        sys.exit(f'{name.decode()}: {bytes(longer).hex()} reads as more than a pair')
                row.append(0)
                continue
            read = code_points(units)
            if len(read) != 1 or not 0 < read[0] <= 0xFFFF:
                sys.exit(f'{name.decode()}: {bytes([byte, trail]).hex()} reads as {read}')
            row.append(read[0])
        if any(row):
            pairs[byte] = row
            single.append('lead')
        else:
            single.append(None)
    # The bytes each character is written as, where they are not the first bytes (in the order
    # of the tables) that read as it: others, none (the character is not written), or no bytes.
    first = {}
    for byte, point in enumerate(single):
        if isinstance(point, int):
            first.setdefault(point, bytes([byte]))
    for lead, row in sorted(pairs.items()):
        for trail, point in enumerate(row):
            if point:
                first.setdefault(point, bytes([lead, trail]))
    compose = composition(name, decode, single) if not pairs else {}
    unlike = []
    for point in range(0x110000):
        if 0xD800 <= point <= 0xDFFF:
            continue
        written = convert(encode, point.to_bytes(4, 'little'), 8)
        if written != first.get(point):
            unlike.append((point, written))
    return single, pairs, compose, unlike


def composition(name, decode, single):
    """What a character and the character of the byte after it read as together, where they make
    one, keyed by the two and whether the first was itself made so: glibc holds each character
    back until the next shows whether it combines with it, and in CP1255 what they make may
    combine again, in CP1258 not (there, a letter with its acute read from one byte takes a
    tilde, but not one read from two). Checked against every pair of bytes and every run of
    three whose last two combine with something."""
    spelt = {(point, False): bytes([byte]) for byte, point in enumerate(single)
             if isinstance(point, int)}
    compose = {}
    waiting = list(spelt)
    while waiting:
        first, made = waiting.pop()
        for byte, second in enumerate(single):
            if not isinstance(second, int):
                continue
            data = spelt[(first, made)] + bytes([byte])
            read = code_points(convert(decode, list(data), 32) or b'')
            if read == [first, second]:
                continue
            if len(read) != 1:
                sys.exit(f'{name.decode()}: {data.hex()} reads as {read}')
            compose[(first, second, made)] = read[0]
            if (read[0], True) not in spelt:
                spelt[(read[0], True)] = data
                waiting.append((read[0], True))

    def model(data):
        read = []
        made = False
        for byte in data:
            point = single[byte]
            if read and (read[-1], point, made) in compose:
                read[-1] = compose[(read[-1], point, made)]
                made = True
            else:
                read.append(point)
                made = False
        return read

    marks = sorted({byte for byte, point in enumerate(single) if any(k[1] == point for k in compose)})
    runs = [[a, b] for a in range(256) for b in range(256)]
    runs += [[a, b, c] for a in range(256) for b in marks for c in marks]
    for run in runs:
        if any(not isinstance(single[byte], int) for byte in run):
            continue
        read = convert(decode, run, 64)
        if read is None or code_points(read) != model(run):
            sys.exit(f'{name.decode()}: {bytes(run).hex()} reads otherwise than its pairs compose')
    return compose


def main():
    out = ['// Made by code_page_tables.py from glibc iconv; not to be edited.',
           '#include "code_page_tables.h"', '', 'namespace morvik::code_page_tables {', '']
    listed = []
    for code_page in CODE_PAGES:
        single, pairs, compose, unlike = tables(code_page)
        cells = ['kLead' if point == 'lead' else 'kNone' if point is None else f'0x{point:X}'
                 for point in single]
        out.append(f'static const uint32_t single{code_page}[256] = {{{", ".join(cells)}}};')
        leads = sorted(pairs)
        out.append(f'static const uint8_t leads{code_page}[] = {{{", ".join(map(str, leads)) or "0"}}};')
        rows = ', '.join(', '.join(f'0x{point:X}' for point in pairs[lead]) for lead in leads)
        out.append(f'static const uint16_t pairs{code_page}[] = {{{rows or "0"}}};')
        cells = ', '.join(f'{{0x{a:X}, 0x{b:X}, {"true" if again else "false"}, 0x{made:X}}}'
                          for (a, b, again), made in sorted(compose.items(), key=lambda item: (item[0][0], item[0][1], item[0][2])))
        out.append(f'static const Composed composed{code_page}[] = {{{cells or "{0, 0, false, 0}"}}};')
        # A length of kUnwritten for a character that is not written at all; glibc writes some
        # (the tag characters) as no bytes.
        cells = ', '.join(f'{{0x{point:X}, kUnwritten, 0}}' if written is None else
                          f'{{0x{point:X}, {len(written)}, 0x{int.from_bytes(written, "big"):X}}}'
                          for point, written in unlike)
        out.append(f'static const Unlike unlike{code_page}[] = {{{cells or "{0, 0, 0}"}}};')
        listed.append(f'  {{{code_page}, single{code_page}, leads{code_page}, {len(leads)}, '
                      f'pairs{code_page}, composed{code_page}, {len(compose)}, '
                      f'unlike{code_page}, {len(unlike)}}},')
    out += ['', 'const Table kTables[] = {', *listed, '};',
            f'const std::size_t kTableCount = {len(CODE_PAGES)};', '', '}  // namespace morvik::code_page_tables', '']
    with open(sys.argv[1], 'w') as file:
        file.write('\n'.join(out))


main()
