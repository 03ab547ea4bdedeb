.pragma library

// Arithmetic of the image overlays: screen positions to sonar coordinates
// and back, and the texts the overlays show. Kept free of items so that it
// can be tested without a window.

// Metres per image-item pixel; 0 until the first picture sets the ratio, so
// read-outs show 0.00 rather than "Infinity".
function f_metresPerPixel(screenActualRatio) {
    var ratio = Number(screenActualRatio);
    return isFinite(ratio) && ratio > 0 ? 1 / ratio : 0;
}

// The ranging tool's read-out of a line from (sx, sy) to (ex, ey), with the
// fan's apex at (ox, oy). Bearing by atan2, so the apex reads 0°, a point
// level with the apex ±90° and one behind it its true bearing (full-circle
// heads show that region).
function f_rulerReadout(sx, sy, ex, ey, ox, oy, screenActualRatio, mirrorHor, mirrorVec, maxDist) {
    var r = f_metresPerPixel(screenActualRatio);
    var end = f_fanXY(ex, ey, ox, oy, r, mirrorHor, mirrorVec);
    var x = end.x;
    var y = end.y;
    var distance = Math.sqrt((ex - sx) * (ex - sx) + (ey - sy) * (ey - sy)) * r;
    if (!isFinite(distance))
        distance = 0;
    var bearing = Math.atan2(x, y) * 180 / Math.PI;
    if (!isFinite(bearing))
        bearing = 0;
    return {
        x: x.toFixed(2),
        y: y.toFixed(2),
        distance: distance.toFixed(maxDist <= 2 ? 4 : 2),
        bearing: bearing.toFixed(2)
    };
}

// The fan's own x (starboard) and y (ahead) in metres of the image-item
// point (px, py), the apex at (ox, oy), mirror flags undone. Adding 0 turns
// -0 into 0: no "-0.00" and no -180° for a point straight behind.
function f_fanXY(px, py, ox, oy, metresPerPixel, mirrorHor, mirrorVec) {
    var x = (px - ox) * metresPerPixel;
    var y = (oy - py) * metresPerPixel;
    return { x: (mirrorHor ? -x : x) + 0, y: (mirrorVec ? -y : y) + 0 };
}

// Range (metres) and bearing (degrees from the head's axis, starboard
// positive) of the image-item point (px, py), unrounded, as the ranging tool
// measures them; null until the first picture sets the ratio.
function f_fanPolar(px, py, ox, oy, screenActualRatio, mirrorHor, mirrorVec) {
    var r = f_metresPerPixel(screenActualRatio);
    if (!(r > 0))
        return null;
    var p = f_fanXY(px, py, ox, oy, r, mirrorHor, mirrorVec);
    var x = p.x;
    var y = p.y;
    var bearing = Math.atan2(x, y) * 180 / Math.PI;
    return { range: Math.sqrt(x * x + y * y), bearing: isFinite(bearing) ? bearing + 0 : 0 };
}

// The geodesic between the ranging tool's two ends, each placed in the world
// from its range and bearing from the head: {distance, bearing, text} from the
// placement's `between`, or null while the fan is not placed.
function f_rulerGeodesic(placement, sx, sy, ex, ey, ox, oy, screenActualRatio, mirrorHor, mirrorVec) {
    if (!placement || !placement.placed)
        return null;
    var start = f_fanPolar(sx, sy, ox, oy, screenActualRatio, mirrorHor, mirrorVec);
    var end = f_fanPolar(ex, ey, ox, oy, screenActualRatio, mirrorHor, mirrorVec);
    if (!start || !end)
        return null;
    var a = placement.worldAt(start.range, start.bearing);
    var b = placement.worldAt(end.range, end.bearing);
    // The placement answers {} when the heading or the position went stale meanwhile.
    if (!a || !b || a.latitude === undefined || b.latitude === undefined)
        return null;
    var result = placement.between(a.latitude, a.longitude, b.latitude, b.longitude);
    return result && result.text !== undefined ? result : null;
}

// The two text lines beside the ranging tool's end point.
function f_rulerLines(readout) {
    return [readout.x + "m," + readout.y + "m,",
            readout.distance + "m," + readout.bearing + "°"];
}

function f_clampIndex(value, count) {
    if (!(count > 0) || !isFinite(value))
        return 0;
    return Math.max(0, Math.min(count - 1, Math.trunc(value)));
}

// The channel under x of an image `width` wide showing `channels` channels,
// counted from the right while the picture is mirrored left-right; the
// edges give the first and the last channel.
function f_crosslineChannel(x, width, channels, mirrorHor) {
    if (!(width > 0))
        return 0;
    var perPixel = channels / width;
    return f_clampIndex((mirrorHor ? width - x : x) * perPixel, channels);
}

// The row (sample) under y of an image `height` high showing `rows` rows,
// counted from the bottom unless the picture is mirrored top-bottom.
function f_crosslineRow(y, height, rows, mirrorVec) {
    if (!(height > 0))
        return 0;
    var perPixel = rows / height;
    return f_clampIndex((mirrorVec ? y : height - y) * perPixel, rows);
}

// The targets of the hub's text "x,y,strength;x,y,strength". A target with
// fewer than three values is left out and counted in `malformed`.
function f_parseTargets(text) {
    var result = { targets: [], malformed: 0 };
    var parts = String(text).split(";");
    for (var i = 0; i < parts.length; ++i) {
        if (parts[i].length === 0)
            continue;
        var values = parts[i].split(",");
        if (values.length < 3) {
            ++result.malformed;
            continue;
        }
        result.targets.push({
            x: Number(parseFloat(values[0]).toFixed(2)),
            y: Number(parseFloat(values[1]).toFixed(2)),
            strength: parseInt(values[2], 10)
        });
    }
    return result;
}

// Where a target's mark is centred, relative to the apex, in item pixels.
function f_targetMarkCentre(target, screenActualRatio, mirrorHor) {
    var ratio = Number(screenActualRatio);
    if (!isFinite(ratio))
        ratio = 0;
    return { x: (mirrorHor ? -target.x : target.x) * ratio, y: -target.y * ratio };
}

// The DOA guide line's text at x of an image `width` wide: the frequency
// (kHz) in the left half, the angle in the right half, "" in the margins,
// the gap or when the halves have no width.
function f_doaLineText(x, width, minFre, maxFre, minAngle, maxAngle) {
    var margin = 16, gap = 24;
    var half = (width - 2 * margin - gap) / 2;
    if (!(half > 0))
        return "";
    var step = half / 100;
    if (x >= margin && x <= margin + half) {
        var i = (x - margin) / step;
        return ((minFre + i * (maxFre - minFre) / 100) / 1000).toFixed(1) + "k";
    }
    var angleStart = margin + half + gap;
    if (x >= angleStart && x <= angleStart + half) {
        var j = (x - angleStart) / step;
        return (minAngle + j * (maxAngle - minAngle) / 100).toFixed(1) + "°";
    }
    return "";
}

// Where a label of width w and height h is drawn at (x, y) on a canvas
// `width` wide: moved left to end at the right edge, and down to 16 at the top.
function f_labelPosition(x, y, w, width) {
    return { x: x + w > width ? width - w : x, y: y - 16 < 0 ? 16 : y };
}

// The read-out under the pointer at (px, py) with the apex at (ox, oy): the
// range and bearing from the apex and the x/y position, as the ranging tool
// measures them, and whether the point lies on the fan (within the range and
// the aperture; a full circle has no edges).
function f_pointerReadout(px, py, ox, oy, screenActualRatio, mirrorHor, mirrorVec, maxDist, aperture) {
    var r = f_rulerReadout(ox, oy, px, py, ox, oy, screenActualRatio, mirrorHor, mirrorVec, 0);
    var range = Number(r.distance);
    var bearing = Number(r.bearing);
    var onFan = f_metresPerPixel(screenActualRatio) > 0 && f_onFan(range, bearing, maxDist, aperture);
    return {
        onFan: onFan,
        range: range.toFixed(2),
        bearing: bearing.toFixed(1),
        x: r.x,
        y: r.y
    };
}

// Whether the point `range` metres out at `bearing` degrees from the axis
// lies on the fan: within the range and the aperture (a full circle has no edges).
function f_onFan(range, bearing, maxDist, aperture) {
    var limit = Number(maxDist);
    return isFinite(limit) && limit > 0 && range <= limit
            && (!(aperture < 360) || Math.abs(bearing) <= aperture / 2);
}

// The fan's aperture in degrees from the record's horizontal field: small
// values are degrees per beam.
function f_aperture(horAngleReso, numPerRow) {
    return horAngleReso < 3 ? horAngleReso * numPerRow : horAngleReso;
}

// The canvas font of the overlays at a pixel size: families the install
// brings first, so a missing family never falls back to a tiny default.
function f_canvasFont(pixelSize, bold) {
    return (bold ? "bold " : "") + pixelSize
            + "px 'Liberation Sans', 'DejaVu Sans', 'Noto Sans CJK SC', sans-serif";
}

// Where the point `range` metres from the apex at `bearing` degrees from the
// axis (starboard positive) lies in the item, the apex at (ox, oy): the
// inverse of f_pointerReadout, mirror flags included, and whether it lies on
// the fan as f_pointerReadout judges it. null until the first picture sets
// the ratio, or for a range or bearing that is not a number.
function f_screenPoint(range, bearing, ox, oy, screenActualRatio, mirrorHor, mirrorVec, maxDist, aperture) {
    var ratio = Number(screenActualRatio);
    var r = Number(range);
    var b = Number(bearing);
    if (!(isFinite(ratio) && ratio > 0) || !isFinite(r) || !isFinite(b))
        return null;
    var x = r * Math.sin(b * Math.PI / 180);
    var y = r * Math.cos(b * Math.PI / 180);
    if (mirrorHor)
        x = -x;
    if (mirrorVec)
        y = -y;
    return { x: ox + x * ratio, y: oy - y * ratio, onFan: f_onFan(r, b, maxDist, aperture) };
}
