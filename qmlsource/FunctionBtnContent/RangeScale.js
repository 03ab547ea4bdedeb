.pragma library

// The range slider moves over a fixed scale of distances; beyond its last
// step each further index adds 50 m.
var kScale = [1, 2, 5, 7.5, 10, 15, 20, 30, 40, 50, 75, 100, 120, 150]
var kLastIndex = kScale.length - 1
var kStepBeyond = 50

// The first index whose distance is at least d.
function f_indexOfDistance(d) {
    var distance = Number(d)
    if (distance > kScale[kLastIndex])
        return kLastIndex + Math.ceil((distance - kScale[kLastIndex]) / kStepBeyond)
    if (!(distance >= kScale[0])) {
        console.log("距离小于最小刻度：", distance)
        return 0
    }
    for (var i = 0; i <= kLastIndex; ++i) {
        if (kScale[i] >= distance)
            return i
    }
    return kLastIndex
}

// The top of the slider always stands for the sonar's own maximum range.
function f_distanceOfIndex(i, upperBound, maxRange) {
    if (i < 0) {
        console.log("距离刻度下标为负：", i)
        return 0
    }
    if (i === upperBound)
        return maxRange
    if (i > kLastIndex)
        return kScale[kLastIndex] + kStepBeyond * (i - kLastIndex)
    return kScale[i]
}
