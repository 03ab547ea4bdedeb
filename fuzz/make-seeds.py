#!/usr/bin/env python3
"""Writes the seed corpus of every fuzz target into fuzz/seeds/<target>/:
small, well-formed inputs (and a few known awkward ones) that show the
fuzzer the input shapes its target parses."""

import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
SLOT = 5800
HEADER = 256
BYTES_PER_SAMPLE = {0: 1, 1: 2, 2: 4, 3: 8, 16: 2, 17: 4, 18: 8, 19: 16, 48: 2, 49: 4, 50: 8}


def header(kind=0, code=1, beams=4, rows=2, serial=0, count=1, frame=1, height=0):
    h = bytearray(HEADER)
    struct.pack_into("<BBIHHHHHHHI", h, 0, kind, code, 0, 0, beams, 0, rows, 0, serial, count, frame)
    h[32:32 + 6] = b"SIM-01"
    struct.pack_into("<I", h, 52, height)
    struct.pack_into("<f", h, 56, 40.0)   # maxDist
    struct.pack_into("<f", h, 64, 120.0)  # horAngleReso
    struct.pack_into("<f", h, 109, 0.1)   # workCycle, unaligned
    return bytes(h)


def packet(**kw):
    h = header(**kw)
    length = kw.get("beams", 4) * kw.get("rows", 2) * BYTES_PER_SAMPLE.get(kw.get("code", 1), 1)
    payload = bytes((kw.get("serial", 0) * 7 + i) & 0xFF for i in range(min(length, SLOT - HEADER)))
    return h + payload


def frame(count, lost=(), **kw):
    return [packet(serial=s, count=count, **kw) for s in range(count) if s not in lost]


def assembler_record(p):
    return struct.pack("<H", len(p) - HEADER) + p


def intake_record(datagram, claimed=None):
    return struct.pack("<H", len(datagram) if claimed is None else claimed) + datagram


def write(target, name, data):
    d = os.path.join(HERE, "seeds", target)
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, name), "wb") as f:
        f.write(data)


def main():
    t = "fuzz_frameAssembler"
    write(t, "single_packet", b"".join(map(assembler_record, frame(1))))
    write(t, "three_in_order", b"".join(map(assembler_record, frame(3))))
    write(t, "lost_last", b"".join(map(assembler_record, frame(3, lost={2}, frame=7) + frame(3, frame=8))))
    write(t, "lost_middle", b"".join(map(assembler_record, frame(3, lost={1}))))
    write(t, "iq_channels", b"".join(map(assembler_record, frame(4, kind=1, code=17, beams=32, rows=8))))
    write(t, "png_kind", b"".join(map(assembler_record, frame(2, kind=3, code=0, beams=100, rows=10, height=1500))))
    write(t, "big_rows", b"".join(map(assembler_record, frame(2, code=1, beams=512, rows=5))))

    t = "fuzz_datagramIntake"
    pkts = frame(3, code=1, beams=64, rows=4)
    write(t, "frame_of_three", b"".join(intake_record(p) for p in pkts))
    write(t, "short_and_long", intake_record(b"\xab" * 200) + intake_record(b"\xcd" * 300, claimed=6000)
          + intake_record(pkts[0]))
    write(t, "exact_slot", intake_record(bytes(range(256)) * 22 + bytes(168)))
    write(t, "lapping", b"".join(intake_record(p) for p in frame(12, code=0, beams=8, rows=1)))


def device_record(name=b"SIM-01", modes=2, flags=(1, 1), caps=0x00040403, freqs=(720e3, 1.2e6),
                  ranges=(120.0, 40.0), size=896):
    r = bytearray(896)
    r[0] = 0xA0
    r[1:1 + len(name)] = name
    struct.pack_into("<IBB", r, 24, caps, modes, 40)
    for i, f in enumerate(flags):
        r[30 + i] = f
    for i, (f, m) in enumerate(zip(freqs, ranges)):
        struct.pack_into("<f", r, 128 + 96 * i, f)
        struct.pack_into("<f", r, 184 + 96 * i, m)
    return bytes(r[:size])


def write_device_seeds():
    t = "fuzz_deviceRecord"
    write(t, "two_modes", bytes([0, 1]) + device_record())
    write(t, "doa_mode", bytes([3, 3]) + device_record(modes=4, flags=(1, 0, 1, 1),
                                                       freqs=(7e5, 9e5, 1.1e6, 1.2e6),
                                                       ranges=(120, 80, 60, 40)))
    write(t, "no_flags", bytes([1, 0]) + device_record(flags=(0, 0)))
    write(t, "short_answer", bytes([0, 7]) + device_record(size=40))
    write(t, "long_name", bytes([255, 8]) + device_record(name=b"ABCDEFGHIJKLMNOP"[:15]))
    write(t, "many_modes", bytes([9, 200]) + device_record(modes=255, flags=(1,) * 8))
    write(t, "vt_marker", bytes([0, 0]) + b"\x00VT" + device_record()[3:] + bytes(128))


def write_reply_seeds():
    t = "fuzz_deviceReply"

    def rec(b):
        return struct.pack("<H", len(b)) + b
    write(t, "compass_ok", rec(b"\x19\x00OK\n"))
    write(t, "pressure_err", rec(b"\x1e\x00ERR"))
    write(t, "version", rec(b"N\x00V2.3.1 build 7\x00"))
    write(t, "version_no_nul", rec(b"N\x00V9"))
    write(t, "param_block", rec(bytes(range(256)) * 16))
    write(t, "mixed", rec(b"OK\n\x00") + rec(b"\x19\x00OK\n") + rec(b"N\x00v1\x00trailing") + rec(b"xy"))


def write_analysis_seeds():
    t = "fuzz_analysisReaders"

    def doa(n, count=None):
        h = bytearray(header(kind=5, code=0, beams=n, rows=1))
        struct.pack_into("<f", h, 48, 0.001)  # acousticVelocity: frequency multiplier here
        struct.pack_into("<f", h, 56, 0.001)  # maxDist: angle multiplier here
        arrays = [[20000.0 + 1000 * i for i in range(n)], [1000.0 * i for i in range(n)],
                  [-60.0 + i for i in range(n)], [300000.0] * n]
        body = b"".join(struct.pack("<%df" % n, *a) for a in arrays)
        return bytes(h) + body[:count if count is not None else len(body)]

    write(t, "doa_8", doa(8))
    write(t, "doa_short", doa(8, 100))
    write(t, "doa_nan", doa(2)[:HEADER] + struct.pack("<8f", float("nan"), 1, 2, 3, 4, 5, 6, 7))

    def targets(count, claimed=None, image=40, height=None):
        h = header(kind=3, code=0, beams=10, rows=1, height=image if height is None else height)
        rec = bytes([0]) + struct.pack("<H", count if claimed is None else claimed)
        rec += b"".join(struct.pack("<ffB", 1.5 * k, -2.25 * k, k) for k in range(count))
        return h + bytes(image) + rec

    write(t, "targets_two", targets(2))
    write(t, "targets_claim_65535", targets(2, claimed=65535))
    write(t, "targets_height_past_end", targets(1, height=100000))

    def channels(beams, rows, code=0, aperture=90.0, selection=0):
        h = bytearray(header(kind=1, code=code, beams=beams, rows=rows, count=1, frame=selection))
        struct.pack_into("<f", h, 64, aperture)
        n = beams * rows * BYTES_PER_SAMPLE[code]
        return bytes(h) + bytes((7 * i) & 0xFF for i in range(n))

    write(t, "channels_8bit", channels(16, 40))
    write(t, "channels_iq", channels(8, 30, code=17, selection=0x00050003))
    write(t, "channels_selection_out", channels(4, 10, selection=0xffff7fff))
    write(t, "channels_zero_aperture", channels(4, 10, aperture=0.0))


def write_record_file_seeds():
    t = "fuzz_recordFile"

    def rec(frame, serial=0, count=1, cycle=None, utc=0):
        h = bytearray(header(serial=serial, count=count, frame=frame)[:160])
        if cycle is not None:
            struct.pack_into("<f", h, 109, cycle)
        struct.pack_into("<Q", h, 148, utc)
        return bytes(h)

    def frames(*specs):
        out = b""
        for f, n in specs:
            out += b"".join(rec(f, s, n, utc=1000 + 100 * f) for s in range(n))
        return out
    write(t, "three_frames", bytes([0]) + frames((1, 2), (2, 1), (3, 3)))
    write(t, "leading_zero_two_files", bytes([1]) + frames((0, 2), (5, 1), (6, 2), (8, 1)))
    write(t, "late_packet", bytes([0]) + frames((7, 2), (8, 1), (7, 1)))
    write(t, "partial_tail", bytes([0]) + frames((1, 1), (2, 1)) + bytes(50))
    write(t, "long_frame_four_files", bytes([3]) + frames((4, 10), (5, 1)))
    write(t, "garbage_cycle", bytes([0]) + rec(1, cycle=float("nan")) + rec(2, cycle=float("inf"))
          + rec(3, cycle=-1.0) + rec(4, cycle=1e30))
    write(t, "lost_packets", bytes([0]) + rec(1, 0, 5) + rec(1, 4, 5) + rec(1, 4, 5) + rec(3, 65535, 2))


def write_evd_seeds():
    t = "fuzz_evdPingWriter"

    def evd(kind, code, beams, height, data, aperture=120.0, rows=1, count=1):
        h = bytearray(header(kind=kind, code=code, beams=beams, rows=rows, count=count, height=height))
        struct.pack_into("<f", h, 64, aperture)
        return bytes(h) + data
    write(t, "beams_8bit", evd(0, 0, 16, 10, bytes(range(160))))
    write(t, "beams_16bit", evd(0, 1, 8, 4, bytes(64)))
    write(t, "beams_row_rule", evd(0, 0, 8, 0, bytes(range(48)), rows=3, count=2))
    write(t, "fan_8bit", evd(2, 0, 20, 10, bytes(i % 251 for i in range(200))))
    write(t, "fan_full_circle", evd(2, 1, 10, 10, bytes(200), aperture=360.0))
    write(t, "fan_spacing", evd(2, 0, 10, 10, bytes(100), aperture=0.5))
    write(t, "fan_wide_open", evd(2, 0, 10, 10, bytes(100), aperture=400.0))
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 4, 3, 8, 0, 0, 0, 0))
           + chunk(b"IDAT", zlib.compress(b"".join(b"\x00" + bytes([r * 60 + c for c in range(4)])
                                                   for r in range(3))))
           + chunk(b"IEND", b""))
    write(t, "png_2x2", evd(3, 0, 100, len(png), png))
    write(t, "png_huge_header", evd(3, 0, 100, 0xFFFFFFF0, png))
    write(t, "jpeg_garbage", evd(4, 0, 100, 50, bytes(50)))
    write(t, "demodulation", evd(1, 17, 8, 4, bytes(128)))


def write_nav_seeds():
    """Navigation inputs: the sentences and frames of the parsers' test
    fixtures (made by independent encoders), in streams with noise."""
    data = os.path.join(HERE, "..", "tests", "data", "nav")
    with open(os.path.join(data, "nmea-sentences.txt")) as f:
        sentences = [line.split("\t")[0] for line in f if line.strip()]
    t = "fuzz_nmeaParser"
    write(t, "all_types", "\r\n".join(sentences).encode() + b"\r\n")
    write(t, "one_gga", sentences[0].encode())
    write(t, "noise_between", b"xx\r\n" + sentences[5].encode() + b"$GPGGA,half\n"
          + sentences[12].encode() + b"\r\n" + b"A" * 100 + b"\n" + sentences[21].encode() + b"\n")
    write(t, "bad_checksum", sentences[0][:-1].encode() + b"0\r\n")

    with open(os.path.join(data, "mavlink-frames.txt")) as f:
        frames = [bytes.fromhex(line.split("\t")[0]) for line in f if line.strip()]

    def rec(b):
        return struct.pack("<H", len(b)) + b
    t = "fuzz_mavlinkParser"
    write(t, "all_frames", rec(b"".join(frames)))
    write(t, "split_frames", b"".join(rec(fr[:5]) + rec(fr[5:]) for fr in frames))
    write(t, "garbage_between", rec(b"\x00\xfd\x13" + frames[0] + b"\xfd\xff\x01" + frames[2]))
    write(t, "signed", rec(frames[2]))
    write(t, "datagrams", b"".join(struct.pack("<H", 0x8000 | len(fr)) + fr for fr in frames)
          + struct.pack("<H", 0x8000 | 20) + frames[0][:20])

    t = "fuzz_navSidecarLine"
    write(t, "both_kinds", b"1734480000123\tnmea-udp:10110\tN\t" + sentences[0].encode() + b"\n"
          + b"1734480000150\tmavlink-udp:14550\tM\t" + frames[0].hex().encode() + b"\n")
    write(t, "torn_and_bad", b"5\ts\tM\tfd090\n-5\ts\tN\t$X\n17344800")


if __name__ == "__main__":
    main()
    write_analysis_seeds()
    write_device_seeds()
    write_reply_seeds()
    write_record_file_seeds()
    write_evd_seeds()
    write_nav_seeds()
