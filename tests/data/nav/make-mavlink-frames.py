#!/usr/bin/python3
"""Writes mavlink-frames.txt: MAVLink 2 frames encoded here with the standard
library only (field order, CRC_EXTRA and the X.25 checksum all computed from
the message definitions below), each with the field values it carries. The
navigation parser's test decodes every frame and compares.

Line format (tab-separated): the frame in hex, then key=value pairs
(msgid, seq, sysid, compid, signed, then the message's fields by name).
Run: /usr/bin/python3 tests/data/nav/make-mavlink-frames.py [--check]
"""

import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "mavlink-frames.txt")

TYPES = {"uint64_t": "Q", "int64_t": "q", "double": "d", "uint32_t": "I", "int32_t": "i",
         "float": "f", "uint16_t": "H", "int16_t": "h", "uint8_t": "B", "int8_t": "b",
         "char": "c"}

# Message definitions as the public common message set states them: fields in
# declaration order; those after "extensions" are MAVLink 2 extension fields.
MESSAGES = {
    "SYSTEM_TIME": (2, [("uint64_t", "time_unix_usec"), ("uint32_t", "time_boot_ms")], []),
    "GPS_RAW_INT": (24, [("uint64_t", "time_usec"), ("uint8_t", "fix_type"), ("int32_t", "lat"),
                         ("int32_t", "lon"), ("int32_t", "alt"), ("uint16_t", "eph"),
                         ("uint16_t", "epv"), ("uint16_t", "vel"), ("uint16_t", "cog"),
                         ("uint8_t", "satellites_visible")],
                    [("int32_t", "alt_ellipsoid"), ("uint32_t", "h_acc"), ("uint32_t", "v_acc"),
                     ("uint32_t", "vel_acc"), ("uint32_t", "hdg_acc"), ("uint16_t", "yaw")]),
    "ATTITUDE": (30, [("uint32_t", "time_boot_ms"), ("float", "roll"), ("float", "pitch"),
                      ("float", "yaw"), ("float", "rollspeed"), ("float", "pitchspeed"),
                      ("float", "yawspeed")], []),
    "GLOBAL_POSITION_INT": (33, [("uint32_t", "time_boot_ms"), ("int32_t", "lat"),
                                 ("int32_t", "lon"), ("int32_t", "alt"),
                                 ("int32_t", "relative_alt"), ("int16_t", "vx"),
                                 ("int16_t", "vy"), ("int16_t", "vz"), ("uint16_t", "hdg")], []),
    "VFR_HUD": (74, [("float", "airspeed"), ("float", "groundspeed"), ("int16_t", "heading"),
                     ("uint16_t", "throttle"), ("float", "alt"), ("float", "climb")], []),
}

# The published CRC_EXTRA of each message; the computed ones must agree, which
# checks the field lists above.
PUBLISHED_CRC_EXTRA = {"SYSTEM_TIME": 137, "GPS_RAW_INT": 24, "ATTITUDE": 39,
                       "GLOBAL_POSITION_INT": 104, "VFR_HUD": 20}


def x25(data, crc=0xFFFF):
    for b in data:
        tmp = b ^ (crc & 0xFF)
        tmp = (tmp ^ (tmp << 4)) & 0xFF
        crc = ((crc >> 8) ^ (tmp << 8) ^ (tmp << 3) ^ (tmp >> 4)) & 0xFFFF
    return crc


def wire_order(base):
    # Base fields sorted by type size, largest first, stable; extensions follow as declared.
    return sorted(base, key=lambda f: -struct.calcsize(TYPES[f[0]]))


def crc_extra(name):
    _, base, _ = MESSAGES[name]
    text = name + " "
    for ftype, fname in wire_order(base):
        text += ftype + " " + fname + " "
    crc = x25(text.encode("ascii"))
    return (crc & 0xFF) ^ (crc >> 8)


def payload(name, values):
    _, base, ext = MESSAGES[name]
    out = b""
    for ftype, fname in wire_order(base) + ext:
        out += struct.pack("<" + TYPES[ftype], values.get(fname, 0))
    return out


def frame(name, values, seq=0, sysid=1, compid=1, signed=False, truncate=True, extensions=True,
          corrupt=False):
    msgid = MESSAGES[name][0]
    body = payload(name, values)
    if not extensions:
        body = body[:struct.calcsize("<" + "".join(TYPES[t] for t, _ in MESSAGES[name][1]))]
    if truncate:
        # Trailing zero bytes are left off; the first byte always stays.
        while len(body) > 1 and body[-1] == 0:
            body = body[:-1]
    incompat = 0x01 if signed else 0x00
    header = struct.pack("<BBBBBB", len(body), incompat, 0, seq, sysid, compid)
    header += struct.pack("<I", msgid)[:3]
    crc = x25(bytes([crc_extra(name)]), x25(header + body))
    if corrupt:
        crc ^= 0x0100
    out = b"\xfd" + header + body + struct.pack("<H", crc)
    if signed:
        # Link id, 48-bit timestamp, 48-bit signature: skipped by a reader that does not sign.
        out += bytes([7]) + (123456789).to_bytes(6, "little") + bytes(range(0xA0, 0xA6))
    return out


def fmt(v):
    return repr(float(v)) if isinstance(v, float) else str(v)


def f32(x):
    return struct.unpack("<f", struct.pack("<f", x))[0]


CASES = [
    ("GLOBAL_POSITION_INT", dict(time_boot_ms=123456, lat=-338020567, lon=1512094633, alt=-12500,
                                 relative_alt=-3000, vx=-150, vy=230, vz=-5, hdg=27407), {}),
    ("GLOBAL_POSITION_INT", dict(time_boot_ms=1, lat=481173000, lon=115166666, alt=545400,
                                 relative_alt=0, vx=0, vy=0, vz=0, hdg=0), dict(seq=255, sysid=42)),
    ("GLOBAL_POSITION_INT", dict(time_boot_ms=4000000000, lat=900000000, lon=-1800000000,
                                 alt=2147483647, relative_alt=-2147483648, vx=32767, vy=-32768,
                                 vz=1, hdg=65535), dict(signed=True, compid=190)),
    ("GPS_RAW_INT", dict(time_usec=1734480000123456, fix_type=3, lat=590083333, lon=105041666,
                         alt=3250, eph=90, epv=120, vel=515, cog=5470, satellites_visible=14),
     dict(extensions=False, truncate=False)),
    ("GPS_RAW_INT", dict(time_usec=1734480000999999, fix_type=6, lat=-1, lon=1, alt=-1, eph=65535,
                         epv=65535, vel=65535, cog=65535, satellites_visible=255,
                         alt_ellipsoid=21250, h_acc=15, v_acc=30, vel_acc=5, hdg_acc=200000,
                         yaw=36000), dict(seq=7)),
    ("GPS_RAW_INT", dict(time_usec=5, fix_type=1, lat=0, lon=0, alt=0), {}),
    ("ATTITUDE", dict(time_boot_ms=987654, roll=f32(0.05), pitch=f32(-0.125), yaw=f32(-3.1),
                      rollspeed=f32(0.001), pitchspeed=f32(-0.002), yawspeed=f32(0.5)), {}),
    ("ATTITUDE", dict(time_boot_ms=10, roll=0.0, pitch=0.0, yaw=f32(1.5)), dict(signed=True)),
    ("VFR_HUD", dict(airspeed=f32(1.25), groundspeed=f32(2.5), heading=359, throttle=45,
                     alt=f32(-20.75), climb=f32(-0.5)), {}),
    ("VFR_HUD", dict(airspeed=0.0, groundspeed=0.0, heading=-1, throttle=0, alt=0.0, climb=0.0),
     dict(seq=3)),
    ("SYSTEM_TIME", dict(time_unix_usec=1734480000123456, time_boot_ms=55), {}),
    ("SYSTEM_TIME", dict(time_unix_usec=0, time_boot_ms=0), dict(sysid=255, compid=255)),
]


def lines():
    for name, published in PUBLISHED_CRC_EXTRA.items():
        if crc_extra(name) != published:
            sys.exit("%s: CRC_EXTRA %d computed, %d published" % (name, crc_extra(name), published))
    out = []
    for name, values, opts in CASES:
        data = frame(name, values, **opts)
        _, base, ext = MESSAGES[name]
        fields = ["msgid=%d" % MESSAGES[name][0], "seq=%d" % opts.get("seq", 0),
                  "sysid=%d" % opts.get("sysid", 1), "compid=%d" % opts.get("compid", 1),
                  "signed=%d" % int(opts.get("signed", False))]
        known = base + (ext if opts.get("extensions", True) else [])
        fields += ["%s=%s" % (f, fmt(values.get(f, 0))) for _, f in known]
        out.append("\t".join([data.hex()] + fields))
    # A frame whose checksum does not match: the parser must refuse it.
    out.append("\t".join([frame("ATTITUDE", dict(yaw=f32(1.0)), corrupt=True).hex(), "bad=crc"]))
    return "\n".join(out) + "\n"


def main():
    text = lines()
    if "--check" in sys.argv[1:]:
        with open(OUT) as f:
            if f.read() != text:
                sys.exit("mavlink-frames.txt differs from what make-mavlink-frames.py writes")
        return
    with open(OUT, "w") as f:
        f.write(text)


if __name__ == "__main__":
    main()
