#!/usr/bin/python3
"""Writes nmea-sentences.txt: NMEA 0183 sentences rendered by pynmea2 (Debian's
python3-nmea2), each with the values pynmea2 itself reads back from it. The
navigation parser's test reads every line and compares.

Line format (tab-separated): the sentence, then key=value pairs.
Run: /usr/bin/python3 tests/data/nav/make-nmea-sentences.py [--check]
--check compares the output with the file in the tree instead of writing it.
"""

import os
import sys

import pynmea2

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "nmea-sentences.txt")


class THS(pynmea2.TalkerSentence):
    """True heading and status; pynmea2 has no class of its own for it."""
    fields = (("Heading", "heading", float), ("Mode", "mode"))


def ms_of_day(t):
    return ((t.hour * 60 + t.minute) * 60 + t.second) * 1000 + t.microsecond // 1000


def num(x):
    return repr(float(x))


def expect_gga(m):
    e = {"type": "GGA", "talker": m.talker, "lat": num(m.latitude), "lon": num(m.longitude),
         "quality": str(m.gps_qual)}
    if m.timestamp is not None:
        e["time_ms"] = str(ms_of_day(m.timestamp))
    if m.num_sats:
        e["sats"] = str(int(m.num_sats))
    if m.horizontal_dil:
        e["hdop"] = num(m.horizontal_dil)
    if m.altitude is not None:
        e["alt"] = num(m.altitude)
    if m.geo_sep:
        e["geoid"] = num(m.geo_sep)
    return e


def expect_rmc(m):
    e = {"type": "RMC", "talker": m.talker, "lat": num(m.latitude), "lon": num(m.longitude)}
    if m.timestamp is not None:
        e["time_ms"] = str(ms_of_day(m.timestamp))
    if m.datestamp is not None:
        e["date"] = m.datestamp.isoformat()
    if m.spd_over_grnd is not None:
        e["knots"] = num(m.spd_over_grnd)
    if m.true_course is not None:
        e["course"] = num(m.true_course)
    if m.mag_variation:
        sign = -1 if m.mag_var_dir == "W" else 1
        e["variation"] = num(sign * float(m.mag_variation))
    return e


def expect_vtg(m):
    e = {"type": "VTG", "talker": m.talker}
    if m.true_track is not None:
        e["course"] = num(m.true_track)
    if m.spd_over_grnd_kts is not None:
        e["knots"] = num(m.spd_over_grnd_kts)
    if m.spd_over_grnd_kmph is not None:
        e["kmh"] = num(m.spd_over_grnd_kmph)
    return e


def expect_hdt(m):
    return {"type": "HDT", "talker": m.talker, "heading": num(m.heading)}


def expect_ths(m):
    return {"type": "THS", "talker": m.talker, "heading": num(m.heading), "mode": m.mode}


def expect_hdg(m):
    e = {"type": "HDG", "talker": m.talker, "magnetic": num(m.heading)}
    if m.deviation is not None:
        e["deviation"] = num(-m.deviation if m.dev_dir == "W" else m.deviation)
    if m.variation is not None:
        var = -m.variation if m.var_dir == "W" else m.variation
        e["variation"] = num(var)
        dev = float(e.get("deviation", 0.0))
        e["heading"] = num((float(m.heading) + dev + float(var)) % 360.0)
    return e


def expect_zda(m):
    e = {"type": "ZDA", "talker": m.talker, "time_ms": str(ms_of_day(m.timestamp)),
         "date": m.datestamp.isoformat()}
    if m.local_zone is not None:
        # Minutes with the sign of the hours.
        minutes = abs(m.local_zone_minutes or 0)
        e["zone"] = str(m.local_zone * 60 + (-minutes if m.local_zone < 0 else minutes))
    return e


SENTENCES = [
    (pynmea2.GGA, "GP", "GGA", ("123519", "4807.038", "N", "01131.000", "E", "1", "08", "0.9",
                                 "545.4", "M", "46.9", "M", "", ""), expect_gga),
    (pynmea2.GGA, "GN", "GGA", ("000000.00", "0000.000", "S", "00000.000", "W", "2", "12", "0.6",
                                 "-12.5", "M", "-3.1", "M", "2.0", "0120"), expect_gga),
    (pynmea2.GGA, "GP", "GGA", ("235959.99", "8959.9999", "N", "17959.9999", "W", "4", "20",
                                 "0.5", "0.0", "M", "", "M", "", ""), expect_gga),
    (pynmea2.GGA, "GL", "GGA", ("071122.5", "3348.1234", "S", "15112.5678", "E", "5", "7", "1.4",
                                 "", "M", "", "M", "", ""), expect_gga),
    (pynmea2.GGA, "IN", "GGA", ("", "5900.5000", "N", "01030.2500", "E", "6", "", "", "3.25",
                                 "M", "18.0", "M", "", ""), expect_gga),
    (pynmea2.RMC, "GP", "RMC", ("123519", "A", "4807.038", "N", "01131.000", "E", "022.4",
                                 "084.4", "230394", "003.1", "W"), expect_rmc),
    (pynmea2.RMC, "GN", "RMC", ("081836.75", "A", "3751.65", "S", "14507.36", "E", "000.0",
                                 "360.0", "130998", "011.3", "E", "A"), expect_rmc),
    (pynmea2.RMC, "GP", "RMC", ("225446.33", "A", "4916.45", "N", "12311.12", "W", "000.5",
                                 "054.7", "191126", "020.3", "E", "D", "S"), expect_rmc),
    (pynmea2.RMC, "GA", "RMC", ("010203", "A", "0012.0001", "N", "00000.5000", "W", "", "",
                                 "010100", "", ""), expect_rmc),
    (pynmea2.VTG, "GP", "VTG", ("054.7", "T", "034.4", "M", "005.5", "N", "010.2", "K"),
     expect_vtg),
    (pynmea2.VTG, "GN", "VTG", ("359.9", "T", "", "M", "0.05", "N", "0.09", "K", "A"), expect_vtg),
    (pynmea2.VTG, "II", "VTG", ("", "T", "", "M", "12.0", "N", "22.2", "K", "D"), expect_vtg),
    (pynmea2.HDT, "HE", "HDT", ("274.07", "T"), expect_hdt),
    (pynmea2.HDT, "GP", "HDT", ("0.0", "T"), expect_hdt),
    (pynmea2.HDT, "IN", "HDT", ("359.999", "T"), expect_hdt),
    (THS, "IN", "THS", ("77.52", "A"), expect_ths),
    (THS, "HE", "THS", ("359.10", "E"), expect_ths),
    (THS, "GP", "THS", ("0.00", "M"), expect_ths),
    (pynmea2.HDG, "HC", "HDG", ("98.3", "0.6", "E", "12.6", "W"), expect_hdg),
    (pynmea2.HDG, "HC", "HDG", ("355.0", "", "", "7.5", "E"), expect_hdg),
    (pynmea2.HDG, "II", "HDG", ("10.0", "1.5", "W", "", ""), expect_hdg),
    (pynmea2.ZDA, "GP", "ZDA", ("201530.00", "04", "07", "2002", "00", "00"), expect_zda),
    (pynmea2.ZDA, "GN", "ZDA", ("000001.5", "29", "02", "2024", "-05", "30"), expect_zda),
    (pynmea2.ZDA, "GP", "ZDA", ("235959.999", "31", "12", "2016", "", ""), expect_zda),
]


def lines():
    out = []
    for cls, talker, kind, data, expect in SENTENCES:
        text = str(cls(talker, kind, data))
        parsed = pynmea2.parse(text, check=True) if cls is not THS else THS(talker, kind, data)
        fields = expect(parsed)
        out.append("\t".join([text] + ["%s=%s" % kv for kv in fields.items()]))
    return "\n".join(out) + "\n"


def main():
    text = lines()
    if "--check" in sys.argv[1:]:
        with open(OUT) as f:
            if f.read() != text:
                sys.exit("nmea-sentences.txt differs from what make-nmea-sentences.py writes")
        return
    with open(OUT, "w") as f:
        f.write(text)


if __name__ == "__main__":
    main()
