#pragma once

#include "DoaWaterfall.h"
#include "sdk/packageInfo.h"

#include <QColor>
#include <QImage>
#include <QString>
#include <QVector>

// Draws the DOA waterfall as two panels, frequency on the left and angle on
// the right, each with a ruler of 100 steps labelled from the frame's
// extremes; in video export also the frame's DOA read-out. Takes the place
// of the sector mask and scales for kind 5 frames.
namespace DoaScaleOverlay {

struct Options {
    double width = 0; // target size in logical pixels
    double height = 0;
    double pixelRatio = 1;
    QColor background;
    bool videoExport = false;
    // The display's mirror flags, applied again to undo the picture's mirroring.
    bool mirrorHorizontal = false;
    bool mirrorVertical = false;
    DoaWaterfall::Limits limits;
};

// Replaces `image` (the coloured waterfall) by the canvas; false, and
// nothing drawn, for a null image or a canvas of no pixels.
bool fDrawDoaScale(QImage &image, const KtForwardSDK::packageInfo &record, const Options &options);

// The label of ruler step `step` (0..100): whole kHz for the frequency
// panel, whole degrees for the angle panel.
QString frequencyLabel(int step, double minFrequency, double maxFrequency);
QString angleLabel(int step, double minAngle, double maxAngle);

// Where the labels of a ruler start: each centred on its tick, kept between
// `left` and `right` (the panel), and left out (NaN) when it would come
// closer than `gap` to the label before it. The panels' end labels thus never
// run into each other across the gap between the panels.
QVector<double> labelLefts(const QVector<double> &centres, const QVector<double> &widths,
    double left, double right, double gap);

} // namespace DoaScaleOverlay
