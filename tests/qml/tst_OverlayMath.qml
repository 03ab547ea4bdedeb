import QtQuick
import QtTest
import "../../qmlsource/OverlayMath.js" as OverlayMath

TestCase {
    name: "OverlayMath"

    // Apex at (300, 400), 10 pixels per metre unless the row says otherwise.
    function test_ruler_data() {
        return [
            { tag: "straight up 100 px", ex: 300, ey: 300, ratio: 10, mh: false, mv: false, maxDist: 40,
              x: "0.00", y: "10.00", distance: "10.00", bearing: "0.00" },
            { tag: "right, 45 degrees", ex: 350, ey: 350, ratio: 10, mh: false, mv: false, maxDist: 40,
              x: "5.00", y: "5.00", distance: "7.07", bearing: "45.00" },
            { tag: "mirrored left-right: right of the apex is negative", ex: 350, ey: 350, ratio: 10,
              mh: true, mv: false, maxDist: 40, x: "-5.00", y: "5.00", distance: "7.07", bearing: "-45.00" },
            { tag: "mirrored top-bottom", ex: 300, ey: 300, ratio: 10, mh: false, mv: true, maxDist: 40,
              x: "0.00", y: "-10.00", distance: "10.00", bearing: "180.00" },
            { tag: "at the apex", ex: 300, ey: 400, ratio: 10, mh: false, mv: false, maxDist: 40,
              x: "0.00", y: "0.00", distance: "0.00", bearing: "0.00" },
            { tag: "level, right", ex: 320, ey: 400, ratio: 10, mh: false, mv: false, maxDist: 40,
              x: "2.00", y: "0.00", distance: "2.00", bearing: "90.00" },
            { tag: "level, left", ex: 280, ey: 400, ratio: 10, mh: false, mv: false, maxDist: 40,
              x: "-2.00", y: "0.00", distance: "2.00", bearing: "-90.00" },
            { tag: "behind, right", ex: 330, ey: 430, ratio: 10, mh: false, mv: false, maxDist: 40,
              x: "3.00", y: "-3.00", distance: "4.24", bearing: "135.00" },
            { tag: "straight behind, mirrored", ex: 300, ey: 450, ratio: 10, mh: true, mv: false, maxDist: 40,
              x: "0.00", y: "-5.00", distance: "5.00", bearing: "180.00" },
            { tag: "short range: four decimals", ex: 300, ey: 200, ratio: 100, mh: false, mv: false,
              maxDist: 1.5, x: "0.00", y: "2.00", distance: "2.0000", bearing: "0.00" },
            { tag: "ratio 0 shows 0.00", ex: 350, ey: 350, ratio: 0, mh: false, mv: false, maxDist: 40,
              x: "0.00", y: "0.00", distance: "0.00", bearing: "0.00" },
            { tag: "ratio NaN shows 0.00", ex: 350, ey: 350, ratio: NaN, mh: false, mv: false, maxDist: 40,
              x: "0.00", y: "0.00", distance: "0.00", bearing: "0.00" }
        ]
    }
    function test_ruler(data) {
        // The line starts at the apex.
        var r = OverlayMath.f_rulerReadout(300, 400, data.ex, data.ey, 300, 400, data.ratio,
                                           data.mh, data.mv, data.maxDist)
        compare(r.x, data.x)
        compare(r.y, data.y)
        compare(r.distance, data.distance)
        compare(r.bearing, data.bearing)
    }

    function test_rulerLines() {
        var r = OverlayMath.f_rulerReadout(300, 400, 300, 300, 300, 400, 10, false, false, 40)
        compare(OverlayMath.f_rulerLines(r), ["0.00m,10.00m,", "10.00m,0.00°"])
    }

    function test_crossline_data() {
        return [
            { tag: "x 100 of 640, 64 channels", x: 100, width: 640, channels: 64, mirror: false, expected: 10 },
            { tag: "mirrored", x: 100, width: 640, channels: 64, mirror: true, expected: 54 },
            { tag: "left edge", x: 0, width: 640, channels: 64, mirror: false, expected: 0 },
            { tag: "right edge is the last channel", x: 640, width: 640, channels: 64, mirror: false, expected: 63 },
            { tag: "left edge mirrored is the last channel", x: 0, width: 640, channels: 64, mirror: true, expected: 63 },
            { tag: "right edge mirrored", x: 640, width: 640, channels: 64, mirror: true, expected: 0 },
            { tag: "outside left", x: -5, width: 640, channels: 64, mirror: false, expected: 0 },
            { tag: "no width", x: 10, width: 0, channels: 64, mirror: false, expected: 0 },
            { tag: "no channels", x: 10, width: 640, channels: 0, mirror: false, expected: 0 }
        ]
    }
    function test_crossline(data) {
        compare(OverlayMath.f_crosslineChannel(data.x, data.width, data.channels, data.mirror), data.expected)
    }

    function test_crosslineRow_data() {
        return [
            { tag: "middle", y: 250, height: 500, rows: 1000, mirror: false, expected: 500 },
            { tag: "top", y: 0, height: 500, rows: 1000, mirror: false, expected: 999 },
            { tag: "bottom", y: 500, height: 500, rows: 1000, mirror: false, expected: 0 },
            { tag: "top mirrored", y: 0, height: 500, rows: 1000, mirror: true, expected: 0 },
            { tag: "near top mirrored", y: 100, height: 500, rows: 1000, mirror: true, expected: 200 }
        ]
    }
    function test_crosslineRow(data) {
        compare(OverlayMath.f_crosslineRow(data.y, data.height, data.rows, data.mirror), data.expected)
    }

    function test_targets_data() {
        return [
            { tag: "two targets", text: "1.50,-2.25,7;10.00,0.50,255",
              expected: [{ x: 1.5, y: -2.25, strength: 7 }, { x: 10, y: 0.5, strength: 255 }], malformed: 0 },
            { tag: "malformed middle target", text: "1.00,2.00,3;4.00;5.00,6.00,7",
              expected: [{ x: 1, y: 2, strength: 3 }, { x: 5, y: 6, strength: 7 }], malformed: 1 },
            { tag: "empty", text: "", expected: [], malformed: 0 },
            { tag: "two values", text: "1,2", expected: [], malformed: 1 }
        ]
    }
    function test_targets(data) {
        var parsed = OverlayMath.f_parseTargets(data.text)
        compare(parsed.targets.length, data.expected.length)
        for (var i = 0; i < data.expected.length; ++i) {
            compare(parsed.targets[i].x, data.expected[i].x)
            compare(parsed.targets[i].y, data.expected[i].y)
            compare(parsed.targets[i].strength, data.expected[i].strength)
        }
        compare(parsed.malformed, data.malformed)
    }

    function test_targetMark_data() {
        return [
            { tag: "plain", mirror: false, ratio: 10, x: 15, y: 22.5 },
            { tag: "mirrored", mirror: true, ratio: 10, x: -15, y: 22.5 },
            { tag: "no ratio yet", mirror: false, ratio: NaN, x: 0, y: 0 }
        ]
    }
    function test_targetMark(data) {
        var c = OverlayMath.f_targetMarkCentre({ x: 1.5, y: -2.25 }, data.ratio, data.mirror)
        compare(c.x, data.x)
        compare(c.y, data.y)
    }

    // Width 456: halves of 200 px from x 16 and from x 240.
    function test_doaLine_data() {
        return [
            { tag: "frequency start", x: 16, expected: "20.0k" },
            { tag: "frequency middle", x: 116, expected: "70.0k" },
            { tag: "gap", x: 228, expected: "" },
            { tag: "left margin", x: 5, expected: "" },
            { tag: "angle start", x: 240, expected: "-60.0°" },
            { tag: "angle end", x: 440, expected: "60.0°" },
            { tag: "right margin", x: 450, expected: "" }
        ]
    }
    function test_doaLine(data) {
        compare(OverlayMath.f_doaLineText(data.x, 456, 20000, 120000, -60, 60), data.expected)
    }

    function test_doaLineNoWidth() {
        compare(OverlayMath.f_doaLineText(20, 56, 0, 1000, 0, 10), "")
    }

    // The pointer read-out, apex at (300, 400), 10 pixels per metre, range
    // 40 m and a 120° fan unless the row says otherwise.
    function test_pointerReadout_data() {
        return [
            { tag: "straight ahead", px: 300, py: 300, ratio: 10, mh: false, mv: false, range: 40, aperture: 120,
              onFan: true, r: "10.00", b: "0.0", x: "0.00", y: "10.00" },
            { tag: "30 degrees right", px: 350, py: 400 - 86.6025, ratio: 10, mh: false, mv: false, range: 40,
              aperture: 120, onFan: true, r: "10.00", b: "30.0", x: "5.00", y: "8.66" },
            { tag: "mirrored left-right reads left", px: 350, py: 400 - 86.6025, ratio: 10, mh: true, mv: false,
              range: 40, aperture: 120, onFan: true, r: "10.00", b: "-30.0", x: "-5.00", y: "8.66" },
            { tag: "apex at the top: below it is ahead", px: 300, py: 450, ratio: 10, mh: false, mv: true,
              range: 40, aperture: 120, onFan: true, r: "5.00", b: "0.0", x: "0.00", y: "5.00" },
            { tag: "on the edge of the aperture", px: 300 + 86.6025, py: 350, ratio: 10, mh: false, mv: false,
              range: 40, aperture: 120, onFan: true, r: "10.00", b: "60.0", x: "8.66", y: "5.00" },
            { tag: "outside the aperture", px: 390, py: 390, ratio: 10, mh: false, mv: false, range: 40,
              aperture: 120, onFan: false, r: "9.06", b: "83.7", x: "9.00", y: "1.00" },
            { tag: "beyond the range", px: 300, py: 0, ratio: 10, mh: false, mv: false, range: 30, aperture: 120,
              onFan: false, r: "40.00", b: "0.0", x: "0.00", y: "40.00" },
            { tag: "full circle: behind the centre is on it", px: 300, py: 450, ratio: 10, mh: false, mv: false,
              range: 40, aperture: 360, onFan: true, r: "5.00", b: "180.0", x: "0.00", y: "-5.00" },
            { tag: "no picture yet", px: 300, py: 300, ratio: 0, mh: false, mv: false, range: 40, aperture: 120,
              onFan: false, r: "0.00", b: "0.0", x: "0.00", y: "0.00" }
        ]
    }
    function test_pointerReadout(data) {
        var r = OverlayMath.f_pointerReadout(data.px, data.py, 300, 400, data.ratio, data.mh, data.mv,
                                             data.range, data.aperture)
        compare(r.onFan, data.onFan)
        compare(r.range, data.r)
        compare(r.bearing, data.b)
        compare(r.x, data.x)
        compare(r.y, data.y)
    }

    function test_aperture_data() {
        return [
            { tag: "degrees", reso: 120, beams: 512, aperture: 120 },
            { tag: "per beam", reso: 0.25, beams: 512, aperture: 128 },
            { tag: "full circle", reso: 360, beams: 1024, aperture: 360 }
        ]
    }
    function test_aperture(data) {
        compare(OverlayMath.f_aperture(data.reso, data.beams), data.aperture)
    }

    // Apex (300, 400), 10 pixels a metre; bearings unrounded, starboard positive.
    function test_fanPolar_data() {
        return [
            { tag: "ahead", px: 300, py: 300, ratio: 10, mh: false, mv: false, range: 10, bearing: 0 },
            { tag: "starboard and ahead", px: 330, py: 360, ratio: 10, mh: false, mv: false,
              range: 5, bearing: Math.atan2(3, 4) * 180 / Math.PI },
            { tag: "mirrored left-right", px: 330, py: 360, ratio: 10, mh: true, mv: false,
              range: 5, bearing: -Math.atan2(3, 4) * 180 / Math.PI },
            { tag: "mirrored top-bottom", px: 300, py: 300, ratio: 10, mh: false, mv: true,
              range: 10, bearing: 180 },
            { tag: "at the apex", px: 300, py: 400, ratio: 10, mh: false, mv: false, range: 0, bearing: 0 },
            { tag: "no picture yet", px: 300, py: 300, ratio: 0, mh: false, mv: false, range: null }
        ]
    }
    function test_fanPolar(data) {
        var p = OverlayMath.f_fanPolar(data.px, data.py, 300, 400, data.ratio, data.mh, data.mv)
        if (data.range === null) {
            compare(p, null)
            return
        }
        fuzzyCompare(p.range, data.range, 1e-9)
        fuzzyCompare(p.bearing, data.bearing, 1e-9)
    }

    // Unplaced, or a placement that answers nothing (gone stale since), gives
    // no geodesic; placed, both ends are placed and the geodesic is theirs.
    function test_rulerGeodesic_data() {
        return [
            { tag: "no placement", placement: null, result: null },
            { tag: "not placed", placement: { placed: false }, result: null },
            { tag: "placed, answers nothing", placement: { placed: true, world: false }, result: null },
            { tag: "placed", placement: { placed: true, world: true }, result: "30.01,122,30.005,122" }
        ]
    }
    function test_rulerGeodesic(data) {
        var placement = data.placement === null ? null : {
            placed: data.placement.placed,
            worldAt: function (range, bearing) {
                return data.placement.world ? { latitude: 30 + range / 1000, longitude: 122 + Math.round(bearing) } : {}
            },
            between: function (lat1, lon1, lat2, lon2) {
                return { distance: 1, bearing: 2, text: [lat1, lon1, lat2, lon2].join(",") }
            }
        }
        // From 10 m ahead to 5 m ahead of the apex (300, 400).
        var g = OverlayMath.f_rulerGeodesic(placement, 300, 300, 300, 350, 300, 400, 10, false, false)
        compare(g === null ? null : g.text, data.result)
    }

    // A pin's place on the picture from its range and bearing, apex at (300, 400),
    // 10 pixels per metre, range 40 m and a 120° fan unless the row says otherwise.
    function test_screenPoint_data() {
        return [
            { tag: "straight ahead", r: 10, b: 0, mh: false, mv: false, x: 300, y: 300, onFan: true },
            { tag: "starboard 30°", r: 10, b: 30, mh: false, mv: false, x: 350, y: 313.397, onFan: true },
            { tag: "starboard 30°, mirrored left-right", r: 10, b: 30, mh: true, mv: false,
              x: 250, y: 313.397, onFan: true },
            { tag: "port 45°, mirrored top-bottom", r: 20, b: -45, mh: false, mv: true,
              x: 158.579, y: 541.421, onFan: true },
            { tag: "both mirrors", r: 5, b: 60, mh: true, mv: true, x: 256.699, y: 425, onFan: true },
            { tag: "beyond the range", r: 41, b: 0, mh: false, mv: false, x: 300, y: -10, onFan: false },
            { tag: "outside the aperture", r: 10, b: 61, mh: false, mv: false,
              x: 387.462, y: 351.519, onFan: false },
            { tag: "behind, full circle", r: 5, b: 180, mh: false, mv: false, aperture: 360,
              x: 300, y: 450, onFan: true }
        ]
    }
    function test_screenPoint(data) {
        var aperture = data.aperture || 120
        var p = OverlayMath.f_screenPoint(data.r, data.b, 300, 400, 10, data.mh, data.mv, 40, aperture)
        fuzzyCompare(p.x, data.x, 0.001)
        fuzzyCompare(p.y, data.y, 0.001)
        compare(p.onFan, data.onFan)
        // And back: the pointer read-out at that point reads the same range and bearing.
        var back = OverlayMath.f_pointerReadout(p.x, p.y, 300, 400, 10, data.mh, data.mv, 40, aperture)
        fuzzyCompare(Number(back.range), data.r, 0.005)
        fuzzyCompare(Number(back.bearing), data.b, 0.05)
        compare(back.onFan, data.onFan)
    }

    function test_screenPointWithoutAPicture_data() {
        return [
            { tag: "no ratio yet", r: 10, b: 0, ratio: 0 },
            { tag: "range not a number", r: NaN, b: 0, ratio: 10 },
            { tag: "bearing undefined", r: 10, b: undefined, ratio: 10 }
        ]
    }
    function test_screenPointWithoutAPicture(data) {
        compare(OverlayMath.f_screenPoint(data.r, data.b, 300, 400, data.ratio, false, false, 40, 120), null)
    }
}
