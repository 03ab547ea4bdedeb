/*
 * Draws what goes over a sonar picture: a mask that cuts out the fan, its outline with range rings
 * and bearing lines, a channel ruler and a few lines of frame details. fitSector() works out where
 * the picture sits on the target. From such a fit, fDrawSectorScale() scales the picture and draws
 * the lines onto it, while sectorLayer() makes a separate layer with a window for the picture.
 * Both use drawSectorScaleOn(), which chooses between circle and fan by the aperture. The fitted
 * geometry is in device pixels.
 */
#include "ImageOverlay.h"

#include "core/TextFormat.h"
#include "core/TimeFormat.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QPainter>

#include <cmath>
#include <cstring>

using KtForwardSDK::packageInfo;

namespace {

const QColor kLineGrey(127, 127, 127);

QFont labelFont(double pixelSize, double letterSpacing)
{
    QFont font(QStringLiteral("Times New Roman"));
    // QFont accepts only pixel sizes above zero, hence the lower bound.
    font.setPixelSize(std::max(1, int(pixelSize)));
    font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return font;
}

void beginPainter(QPainter &painter, bool antialiasing)
{
    painter.setRenderHint(QPainter::Antialiasing, antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
}

// Draws text in a box whose top-left corner is at (x, y).
void drawTextAt(QPainter &painter, double x, double y, const QString &text)
{
    const QFontMetricsF fm(painter.font());
    // The box is one pixel wider than the text, leaving slack for rounding of the advance.
    painter.drawText(QRectF(x, y, fm.horizontalAdvance(text) + 1, fm.height()), text);
}

double textWidth(const QPainter &painter, const QString &text)
{
    return QFontMetricsF(painter.font()).horizontalAdvance(text);
}

double textHeight(const QPainter &painter)
{
    return QFontMetricsF(painter.font()).height();
}

QString metres(double value, int decimals)
{
    return TextFormat::toFixedRemoveInvalidZeroAndDot(value, decimals) + QStringLiteral("m");
}

QRectF circle(double radius)
{
    return QRectF(-radius, -radius, 2 * radius, 2 * radius);
}

// The fan with its apex at the origin: outline, labels, and with the scale on
// the rings and bearing lines. Angles of the painter are clockwise on screen;
// edge0 is the direction of the first edge, the fan spans `aperture` from it.
void drawFan(QPainter &painter, double radius, double range, double aperture, bool apexAtTop,
             bool scaleOn)
{
    // rotate() turns clockwise but drawPie() counts counter-clockwise, so each needs its own
    // start. For 120 degrees with the apex at the bottom, edge0 is 210 (upper left) and pieStart
    // 30; with the apex at the top they are 30 (lower right) and 210.
    const double edge0 = apexAtTop ? (180 - aperture) / 2 : 180 + (180 - aperture) / 2;
    const double pieStart = apexAtTop ? 180 + (180 - aperture) / 2 : (180 - aperture) / 2;
    const QPen grey(kLineGrey);
    const QPen white(Qt::white);

    painter.setPen(grey);
    painter.setBrush(Qt::NoBrush);
    // Qt takes pie and arc angles in sixteenths of a degree.
    painter.drawPie(circle(radius), int(pieStart * 16), int(aperture * 16));

    painter.setPen(white);
    const QString apex = QStringLiteral("0.0m");
    const double th = textHeight(painter);
    drawTextAt(painter, -textWidth(painter, apex) / 2, apexAtTop ? -th - 3 : 3, apex);

    const QString rangeText = metres(range, 1);
    const QString angleText = TextFormat::toFixedRemoveInvalidZeroAndDot(aperture, 1) + QStringLiteral("°");
    const double rw = textWidth(painter, rangeText);
    const double aw = textWidth(painter, angleText);
    for (int edge = 0; edge < 2; ++edge) {
        painter.save();
        painter.rotate(edge0 + edge * aperture);
        // Moves the origin to the outer corner of the fan, with x pointing outwards along the
        // edge.
        painter.translate(radius, 0);
        if (!apexAtTop) {
            // After this turn x runs along the arc towards growing angles, so negative x lies
            // outside the fan at the first edge and positive x at the second. The range goes on
            // the outer side, the aperture on the inner side just beyond the arc.
            painter.rotate(90);
            drawTextAt(painter, edge == 0 ? -rw - 3 : 3, -th / 2, rangeText);
            drawTextAt(painter, edge == 0 ? 3 : -aw - 3, -th - 3, angleText);
        } else if (edge == 0) {
            drawTextAt(painter, -rw / 2, -th, rangeText);
            drawTextAt(painter, 3, 3, angleText);
        } else {
            // The second edge points to the lower left, where text along it would stand on its
            // head. The half turn makes it readable but reverses both axes, hence the different
            // offsets from the first edge.
            painter.rotate(180);
            drawTextAt(painter, -rw / 2, -th - 3, rangeText);
            drawTextAt(painter, -aw - 3, 3, angleText);
        }
        painter.restore();
    }
    if (!scaleOn)
        return;

    const QVector<double> rings = ImageOverlay::ringDistances(range, radius);
    painter.setPen(grey);
    for (double d : rings) {
        // Scales metres to pixels: at range 30 and radius 600, the 10 m ring gets radius 200.
        const double r = d / range * radius;
        painter.drawArc(circle(r), int(pieStart * 16), int(aperture * 16));
    }
    // Only the inner quarter lines are drawn, as the pie already has both edges; for 120 degrees
    // they lie 30, 60 and 90 degrees from the first.
    for (int i = 1; i <= 3; ++i) {
        painter.save();
        painter.rotate(edge0 + aperture * i / 4);
        painter.drawLine(QPointF(0, 0), QPointF(radius, 0));
        painter.restore();
    }
    painter.setPen(white);
    // ringLabels() works out the same rings again, so labels[i] belongs to rings[i] only while
    // both calls get the same range and radius.
    const QStringList labels = ImageOverlay::ringLabels(range, radius);
    for (int i = 0; i < rings.size(); ++i) {
        const QString &label = labels[i];
        const double lw = textWidth(painter, label);
        for (int edge = 0; edge < 2; ++edge) {
            painter.save();
            painter.rotate(edge0 + edge * aperture);
            painter.translate(rings[i] / range * radius, 0);
            if (!apexAtTop) {
                painter.rotate(90);
                drawTextAt(painter, edge == 0 ? -lw - 3 : 3, -th / 2, label);
            } else {
                if (edge == 1)
                    painter.rotate(180);
                drawTextAt(painter, -lw / 2, -th, label);
            }
            painter.restore();
        }
    }
}

void drawFullCircle(QPainter &painter, double radius, double range, bool scaleOn)
{
    painter.setPen(QPen(kLineGrey));
    painter.setBrush(Qt::NoBrush);
    // The inner circles at round distances, the outer one at the range.
    const QVector<double> rings
        = scaleOn ? ImageOverlay::ringDistances(range, radius) : QVector<double>();
    const QStringList labels = scaleOn ? ImageOverlay::ringLabels(range, radius) : QStringList();
    if (scaleOn) {
        painter.drawLine(QPointF(-radius, 0), QPointF(radius, 0));
        painter.drawLine(QPointF(0, -radius), QPointF(0, radius));
        for (double d : rings)
            painter.drawEllipse(circle(d / range * radius));
    }
    painter.drawEllipse(circle(radius));
    painter.setPen(QPen(Qt::white));
    if (scaleOn) {
        const QString centre = QStringLiteral("0.0m");
        drawTextAt(painter, -textWidth(painter, centre) / 2, 3, centre);
    }
    // Puts the label just below the horizontal axis, centred on both points where the circle of
    // radius r crosses it.
    auto labelBoth = [&](double r, const QString &label) {
        const double lw = textWidth(painter, label);
        drawTextAt(painter, -r - lw / 2, 3, label);
        drawTextAt(painter, r - lw / 2, 3, label);
    };
    for (int i = 0; i < rings.size(); ++i)
        labelBoth(rings[i] / range * radius, labels[i]);
    // The range is labelled even with the scale off.
    labelBoth(radius, metres(range, 1));
}

// The outline, labels and (scale on) rings of a fitted sector picture, drawn
// in device pixels on a canvas that carries the pixel ratio.
void drawSectorScaleOn(QPainter &painter, const ImageOverlay::Fit &fit, const packageInfo &record,
                       double pixelRatio, const ImageOverlay::View &view)
{
    // The height of the fitted picture is the radius of a fan but the diameter of a full circle.
    const double K = fit.scaled.height();
    const double range = record.maxDist;
    const double aperture = KtForwardSDK::horizontalAperture(record);
    const double centreX = fit.hpad + fit.scaled.width() / 2.0;
    painter.setPen(QPen(kLineGrey));
    painter.setFont(labelFont(pixelRatio * 18, pixelRatio));
    // Draw in device pixels: the canvas carries the ratio, the painter undoes it.
    painter.scale(1 / pixelRatio, 1 / pixelRatio);
    beginPainter(painter, true);

    if (aperture == 360) {
        painter.translate(centreX, K / 2 + fit.vpad);
        drawFullCircle(painter, K / 2, range, view.scaleOn);
    } else if (aperture > 180) {
        // Such apertures get no outline here, only a log entry; sectorLayer() turns them away
        // before drawing.
        qDebug() << "未处理大于180 度且不等于360 度的情况" << "Processing::fDrawSectorScale";
    } else if (view.mirrorVertical) {
        // With vertical mirroring the apex lies on the picture's top edge instead of its bottom
        // edge.
        painter.translate(centreX, fit.vpad);
        drawFan(painter, K, range, aperture, true, view.scaleOn);
    } else {
        painter.translate(centreX, K + fit.vpad);
        drawFan(painter, K, range, aperture, false, view.scaleOn);
    }
}

} // namespace

// Doubles the stride until a label and its gap fit. With ticks 10 pixels apart, a label of 30 and
// a gap of 4, strides 1 and 2 give 10 and 20, and 4 gives 40, which covers 34. A pitch of zero or
// less returns 1, and the cap ends the loop for tiny pitches.
int ImageOverlay::channelLabelStride(double tickPitch, double labelWidth, double gap)
{
    int stride = 1;
    // Powers of two keep the labelled channels multiples of each other.
    while (tickPitch > 0 && stride < (1 << 20) && stride * tickPitch < labelWidth + gap)
        stride *= 2;
    return stride;
}

// Finds the smallest 1, 2 or 5 times a power of ten that is not below the minimum. For 3.4 the
// decade is 1, the factors 1 and 2 fall short and 5 is returned; for 0.07 the decade is 0.01 and
// the factor 10 gives 0.1.
double ImageOverlay::roundStep(double minimum)
{
    // The negated comparison also catches NaN; callers take 0 as "no step".
    if (!(minimum > 0) || !std::isfinite(minimum))
        return 0;
    const double decade = std::pow(10.0, std::floor(std::log10(minimum)));
    for (double factor : { 1.0, 2.0, 5.0, 10.0 }) {
        // A hair of tolerance: 0.1 * 3 must not miss 0.3's step of 0.1.
        if (factor * decade >= minimum * (1 - 1e-9))
            return factor * decade;
    }
    return 10 * decade;
}

QVector<double> ImageOverlay::ringDistances(double range, double radiusPixels)
{
    QVector<double> rings;
    if (!(range > 0) || !std::isfinite(range))
        return rings;
    // A step of at least a sixth of the range limits the result to five rings. Range 50 gives
    // 8.33, rounded to 10, and rings at 10, 20, 30 and 40, provided the radius is large enough.
    double minimum = range / 6;
    // On a small picture the step grows to the distance that kMinRingPixels cover, so that rings
    // do not crowd together.
    if (radiusPixels > 0)
        minimum = std::max(minimum, range * kMinRingPixels / radiusPixels);
    const double step = roundStep(minimum);
    if (!(step > 0))
        return rings;
    // A ring close to the edge would crowd the range label there.
    for (int k = 1; k * step < range - step / 4; ++k)
        rings << k * step;
    return rings;
}

QStringList ImageOverlay::ringLabels(double range, double radiusPixels)
{
    const QVector<double> rings = ringDistances(range, radiusPixels);
    QStringList labels;
    if (rings.isEmpty())
        return labels;
    // The first ring equals the step and sets the decimals for all labels: 0.5 has a logarithm of
    // about -0.3, floored to -1, hence one decimal, while 10 needs none. The small addend keeps
    // 0.1 from gaining a second decimal through rounding.
    const int decimals = std::max(0, int(-std::floor(std::log10(rings.first()) + 1e-9)));
    for (double d : rings)
        labels << metres(d, decimals);
    return labels;
}

bool ImageOverlay::fCutSectorFromMask(QImage &image, double range, double aperture,
                                      const QColor &background, bool mirrorVertical)
{
    Q_UNUSED(range)
    if (image.isNull()) {
        qDebug() << "需要创建扇形遮罩的图片为空,不进行任何操作" << "Processing::fCutSectorFromMask";
        return false;
    }
    if (aperture != 360 && aperture > 180) {
        qDebug() << "未处理开角大于180 且不等于360 的情况" << "Processing::fCutSectorFromMask";
        return false;
    }
    QImage mask(image.size(), QImage::Format_ARGB32_Premultiplied);
    mask.fill(background);
    QPainter painter(&mask);
    beginPainter(painter, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(background);
    painter.drawRect(mask.rect());
    // Xor of two opaque colours is transparent: the pie becomes a window.
    painter.setCompositionMode(QPainter::CompositionMode_Xor);
    const double h = image.height();
    if (aperture == 360) {
        painter.drawPie(QRectF(image.width() / 2.0 - h / 2, 0, h, h), 0, 360 * 16);
    } else {
        const QPointF centre(image.width() / 2.0, mirrorVertical ? 0 : h);
        // The same start angle as pieStart in drawFan(), so the cut runs along the outline's
        // edges.
        const double start = (180 - aperture) / 2 + (mirrorVertical ? 180 : 0);
        painter.drawPie(QRectF(centre.x() - h, centre.y() - h, 2 * h, 2 * h), int(start * 16),
                        int(aperture * 16));
    }
    // This mode paints beneath what is already there, so the image shows only through the window
    // and blends with the background along its soft edge.
    painter.setCompositionMode(QPainter::CompositionMode_DestinationOver);
    painter.drawImage(0, 0, image);
    painter.end();
    image = mask;
    return true;
}

bool ImageOverlay::fDrawSectorScale(QImage &image, const packageInfo &record, double width,
                                    double height, double pixelRatio, const QColor &background,
                                    const View &view)
{
    if (image.isNull()) {
        qDebug() << "绘制网格刻度失败，图片为空";
        return false;
    }
    const double x = width * pixelRatio;
    const double y = height * pixelRatio;
    // Before the item is laid out the target has no size: nothing to fit into.
    if (!(x >= 1 && y >= 1) || !(pixelRatio > 0))
        return false;
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);

    Fit fit;
    if (!fitSector(image.size(), width, height, pixelRatio, view.margin, fit))
        return false;
    // fitSector() already kept the proportions; scaled() ignores them by default and hits the
    // given size exactly.
    const QImage scaled = image.scaled(fit.scaled);
    if (scaled.isNull())
        return false;
    QImage canvas(fit.canvas, QImage::Format_ARGB32_Premultiplied);
    if (canvas.isNull())
        return false;
    canvas.fill(background);
    {
        // Painted before the pixel ratio is set, so the paddings count in device pixels. The block
        // ends this painter before another one opens on the same canvas.
        QPainter p(&canvas);
        p.drawImage(QPointF(fit.hpad, fit.vpad), scaled);
    }
    // Must be set before the painter opens: drawSectorScaleOn() scales by the inverse ratio and
    // would otherwise draw everything too small on a high-density screen.
    canvas.setDevicePixelRatio(pixelRatio);
    QPainter painter(&canvas);
    drawSectorScaleOn(painter, fit, record, pixelRatio, view);
    painter.end();
    image = canvas;
    return true;
}

bool ImageOverlay::fitSector(QSize imageSize, double width, double height, double pixelRatio,
                             double margin, Fit &fit)
{
    const double x = width * pixelRatio;
    const double y = height * pixelRatio;
    // Before the item is laid out the target has no size: nothing to fit into.
    if (!(x >= 1 && y >= 1) || !(pixelRatio > 0) || imageSize.isEmpty())
        return false;
    const double w = imageSize.width();
    const double h = imageSize.height();
    // The tighter direction decides. A 200 x 100 picture on a 400 x 400 target with margin 0.05
    // takes the other branch: width 400 - 40 = 360, height 180, paddings 20 at the sides and 110
    // above and below.
    if (x / y > w / h) {
        const int sh = int(y - 2 * margin * y);
        fit.scaled = QSize(std::max(1, int(std::lround(w * sh / h))), sh);
        fit.vpad = margin * y;
        fit.hpad = (x - fit.scaled.width()) / 2;
    } else {
        const int sw = int(x - 2 * margin * x);
        fit.scaled = QSize(sw, std::max(1, int(std::lround(h * sw / w))));
        fit.hpad = margin * x;
        fit.vpad = (y - fit.scaled.height()) / 2;
    }
    // The canvas is the whole target: truncating the paddings would leave a
    // row or column of the item uncovered.
    fit.canvas = QSize(int(std::lround(x)), int(std::lround(y)));
    // A margin of one half or more leaves no room for the picture and ends here as a failure.
    return !fit.scaled.isEmpty();
}

// Returns a null image for apertures between 180 and 360. Otherwise the layer covers the whole
// target, and the picture placed beneath it must follow the same fit to line up with the window.
QImage ImageOverlay::sectorLayer(const Fit &fit, const packageInfo &record, double pixelRatio,
                                 const QColor &background, const View &view)
{
    const double aperture = KtForwardSDK::horizontalAperture(record);
    if (aperture != 360 && aperture > 180)
        return QImage();
    QImage layer(fit.canvas, QImage::Format_ARGB32_Premultiplied);
    if (layer.isNull())
        return QImage();
    layer.fill(background);
    const QRectF image(fit.hpad, fit.vpad, fit.scaled.width(), fit.scaled.height());
    {
        QPainter p(&layer);
        beginPainter(p, true);
        p.setPen(Qt::NoPen);
        // Only the alpha of the brush counts in the mode set below; the colour itself never shows.
        p.setBrush(Qt::black);
        // Keeps the window within the picture, so the background stays intact around it.
        p.setClipRect(image);
        // Clearing with an antialiased pie leaves a soft edge, as the mask has.
        p.setCompositionMode(QPainter::CompositionMode_DestinationOut);
        const double K = image.height();
        if (aperture == 360) {
            p.drawEllipse(QRectF(image.center().x() - K / 2, image.top(), K, K));
        } else {
            const QPointF apex(image.center().x(), view.mirrorVertical ? image.top() : image.bottom());
            const double start = (180 - aperture) / 2 + (view.mirrorVertical ? 180 : 0);
            p.drawPie(QRectF(apex.x() - K, apex.y() - K, 2 * K, 2 * K), int(start * 16),
                      int(aperture * 16));
        }
    }
    layer.setDevicePixelRatio(pixelRatio);
    QPainter painter(&layer);
    drawSectorScaleOn(painter, fit, record, pixelRatio, view);
    painter.end();
    // The ratio served only the drawing above; the layer is handed out measured in device pixels.
    layer.setDevicePixelRatio(1);
    return layer;
}

bool ImageOverlay::fDrawHorScale(QImage &image, const packageInfo &record, double width,
                                 double height, double pixelRatio, const View &view)
{
    if (image.isNull()) {
        qDebug() << "在图像中间绘制刻度失败，图片为空" << "Processing::fDrawHorScale";
        return false;
    }
    // In video mode the text keeps its plain 18 pixels and the image carries no ratio, though its
    // size below still follows pixelRatio.
    const double d = view.videoMode ? 1 : pixelRatio;
    const int x = int(width * pixelRatio);
    const int y = int(height * pixelRatio);
    if (x < 1 || y < 1 || !(d > 0))
        return false;
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied).scaled(x, y);

    const int channels = record.numPerRow;
    // Up to 32 channels each one has a tick; beyond that about 32 ticks remain. 256 channels give
    // a step of 8 and 32 ticks, 100 give 3 and 34 ticks. The step never falls below 1, which the
    // loop needs to advance.
    const int step = channels < 33 ? 1 : int(std::floor(channels * 0.03125));
    image.setDevicePixelRatio(d);
    QPainter painter(&image);
    painter.setPen(QPen(Qt::white));
    painter.setFont(labelFont(d * 18, d));
    painter.scale(1 / d, 1 / d);
    beginPainter(painter, false);

    const double fontHeight = textHeight(painter);
    painter.translate(0, y / 2.0 - fontHeight / 2);
    // Every tick, but only as many numbers as fit side by side.
    const int widest = channels - 1 - (channels - 1) % step;
    // The highest tick number stands for the widest label: 256 channels in steps of 8 end at 255 -
    // 7 = 248.
    const int stride = channelLabelStride(
        double(x) / channels * step, textWidth(painter, QString::number(widest)), 4 * d);
    for (int k = 0, tick = 0; k < channels; k += step, ++tick) {
        // The half centres the tick on its channel: with 256 channels on 512 pixels, channel 0
        // sits at 1, or at 511 when mirrored.
        double pos = double(x) / channels * (k + 0.5);
        if (view.mirrorHorizontal)
            pos = x - pos;
        painter.drawLine(QPointF(pos, 0), QPointF(pos, 6));
        if (tick % stride != 0)
            continue;
        const QString label = QString::number(k);
        painter.drawText(QPointF(pos - textWidth(painter, label) / 2, fontHeight + 3), label);
    }
    return true;
}

QStringList ImageOverlay::frameInfoLines(const packageInfo &record)
{
    // The name may fill its array without a terminating zero, so the search stops at the array's
    // end.
    const auto nameLength = strnlen(record.deviceName, sizeof record.deviceName);
    return {
        TimeFormat::dateTime(record.utcTime),
        QString::fromLocal8Bit(record.deviceName, qsizetype(nameLength)),
        QCoreApplication::translate("ImageOverlay", "帧号：")
            + QString::number(record.frameSerialNum),
        QCoreApplication::translate("ImageOverlay", "模式：") + QString::number(record.workMode),
    };
}

bool ImageOverlay::fDrawFrameInfoText(QImage &image, const packageInfo &record)
{
    if (image.isNull())
        return false;
    QFont font(QStringLiteral("Times New Roman"));
    // Without an exact match Qt would substitute a font of its own choosing; this names the
    // replacement instead.
    if (!QFontInfo(font).exactMatch())
        font.setFamily(QStringLiteral("Liberation Serif"));
    font.setPixelSize(18);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1);

    const QStringList lines = frameInfoLines(record);
    QPainter painter(&image);
    painter.setPen(QPen(Qt::white));
    painter.setFont(font);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QFontMetricsF fm(font);
    // drawText() with a point places the baseline there, so the ascent is added to keep the first
    // line inside the picture.
    for (int k = 0; k < lines.size(); ++k)
        painter.drawText(QPointF(3, 3 + fm.ascent() + k * (fm.height() + 4)), lines[k]);

    // The factor 3 is the number of lines after the first and must follow frameInfoLines(), which
    // returns four. Text that does not fit is still drawn and only logged.
    const double needed = 3 + fm.ascent() + 3 * (fm.height() + 4) + fm.descent();
    if (needed > image.height()) {
        qWarning() << "Text exceeds image bounds! Required height:" << needed
                   << "Actual height:" << image.height();
    }
    return true;
}
