/*
 * Lays the waterfall out on a new canvas and replaces the caller's image with it. fDrawDoaScale
 * scales the picture, splits it down the middle into two panels and has drawRuler put a ruler
 * under each; drawRuler collects the label texts and widths first, because labelLefts needs them
 * in order to decide which fit. All drawing is in device pixels, and the pixel ratio is set on the
 * canvas only at the end.
 */
#include "DoaScaleOverlay.h"

#include "core/TextFormat.h"

#include <QDebug>
#include <QFontMetricsF>
#include <QPainter>
#include <QStringList>

#include <cmath>
#include <functional>
#include <limits>

using KtForwardSDK::packageInfo;

namespace DoaScaleOverlay {

namespace {

constexpr double kImageMargin = 0.08;
constexpr int kSteps = 100;

QFont overlayFont(double pixelSize, double letterSpacing)
{
    QFont font(QStringLiteral("Times New Roman"));
    font.setPixelSize(std::max(1, int(pixelSize)));
    font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return font;
}

void drawRuler(QPainter &painter, QPointF origin, double panelWidth, double d,
    const std::function<QString(int)> &label)
{
    const double step = panelWidth / kSteps;
    const QFontMetricsF metrics(painter.font());
    const double fontHeight = metrics.height();
    QVector<double> centres;
    QVector<double> widths;
    QStringList texts;
    for (int i = 0; i <= kSteps; ++i) {
        const double x = origin.x() + i * step;
        // Ticks are 10 units long at every tenth step, 8 at the fives between and 5 elsewhere;
        // only the tenth steps get a label, which makes 11 per ruler.
        const double length = (i % 10 == 0 ? 10 : i % 5 == 0 ? 8 : 5) * d;
        painter.drawLine(QPointF(x, origin.y()), QPointF(x, origin.y() + length));
        if (i % 10 != 0)
            continue;
        texts << label(i);
        centres << x;
        widths << metrics.horizontalAdvance(texts.last());
    }
    const QVector<double> lefts
        = labelLefts(centres, widths, origin.x(), origin.x() + panelWidth, 6 * d);
    for (int k = 0; k < texts.size(); ++k) {
        if (!std::isnan(lefts[k]))
            painter.drawText(QPointF(lefts[k], origin.y() + fontHeight + 13 * d), texts[k]);
    }
}

} // namespace

QVector<double> labelLefts(const QVector<double> &centres, const QVector<double> &widths,
    double left, double right, double gap)
{
    QVector<double> lefts(centres.size(), std::nan(""));
    double previousEnd = -std::numeric_limits<double>::infinity();
    for (int k = 0; k < centres.size() && k < widths.size(); ++k) {
        // The right limit is applied before the left one, so a label wider than the panel starts
        // at its left edge. With a panel from 0 to 100, a label 30 wide centred on 100 moves from
        // 85 to 70.
        const double at = std::max(left, std::min(centres[k] - widths[k] / 2, right - widths[k]));
        // previousEnd moves only for labels that are kept, so a label left out takes no room from
        // the next one.
        if (at < previousEnd + gap)
            continue;
        lefts[k] = at;
        previousEnd = at + widths[k];
    }
    return lefts;
}

QString frequencyLabel(int step, double minFrequency, double maxFrequency)
{
    // Rounded down, not to the nearest: from 20000 to 25000 Hz, step 30 is 21500 Hz and reads 21k.
    const double value
        = std::floor(((maxFrequency - minFrequency) / kSteps * step + minFrequency) / 1000);
    return QString::number(value, 'g', 6) + QStringLiteral("k");
}

QString angleLabel(int step, double minAngle, double maxAngle)
{
    // The floor goes towards minus infinity, so -22.5 degrees reads -23°.
    const double value = std::floor((maxAngle - minAngle) / kSteps * step + minAngle);
    return QString::number(value, 'g', 6) + QStringLiteral("°");
}

bool fDrawDoaScale(QImage &image, const packageInfo &record, const Options &options)
{
    if (image.isNull()) {
        qDebug() << "图片为空，不绘制doa 的网格";
        return false;
    }
    const double ratio
        = options.pixelRatio > 0 && std::isfinite(options.pixelRatio) ? options.pixelRatio : 1.0;
    // In video export, fonts, ticks and margins keep their plain pixel size, while the canvas
    // itself still grows with the ratio.
    const double d = options.videoExport ? 1.0 : ratio;
    const double x = options.width * ratio;
    const double y = options.height * ratio;
    const double l = 16 * d;
    const double g = 24 * d;
    // A band of 0.136 of the height stays free above and below the panels, for the rulers and the
    // read-out: 136 pixels each at a height of 1000, leaving 728 for the picture.
    const double v = 1.7 * kImageMargin * y;
    const int panelsWidth = int(x - 2 * l - g);
    const int panelsHeight = int(y - 2 * v);
    // Two columns are the least that give each panel one.
    if (!(x >= 1 && y >= 1) || x > 32767 || y > 32767 || panelsWidth < 2 || panelsHeight < 1)
        return false;

    QImage canvas(int(x), int(y), QImage::Format_ARGB32_Premultiplied);
    canvas.fill(options.background);
    QPainter painter(&canvas);
    painter.setPen(QPen(Qt::white, 1));
    painter.setFont(overlayFont(12 * d, d));
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);

    // The mirroring is undone on the whole picture, before the split: in a horizontally mirrored
    // one the angle half lies on the left.
    const QImage scaled
        = image.scaled(panelsWidth, panelsHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
              .mirrored(options.mirrorHorizontal, options.mirrorVertical);
    const int half = scaled.width() / 2;
    const double angleLeft = l + half + g;
    painter.drawImage(QPointF(l, v), scaled, QRectF(0, 0, half, scaled.height()));
    painter.drawImage(
        QPointF(angleLeft, v), scaled, QRectF(half, 0, scaled.width() - half, scaled.height()));

    const double bottom = v + scaled.height();
    const DoaWaterfall::Limits &limits = options.limits;
    drawRuler(painter, QPointF(l, bottom), half, d,
        [&](int i) { return frequencyLabel(i, limits.minFrequency, limits.maxFrequency); });
    drawRuler(painter, QPointF(angleLeft, bottom), half, d,
        [&](int i) { return angleLabel(i, limits.minAngle, limits.maxAngle); });

    if (options.videoExport) {
        painter.setFont(overlayFont(18, 0));
        const double lineStep = QFontMetricsF(painter.font()).height() + 2;
        const QString lines[] = {
            QStringLiteral("doa最大频率：")
                + TextFormat::toFixedRemoveInvalidZeroAndDot(record.doaFreq / 1000.0, 1)
                + QStringLiteral("k"),
            QStringLiteral("doa频率峰均比：")
                + TextFormat::toFixedRemoveInvalidZeroAndDot(record.doaFregValue, 1),
            QStringLiteral("doa角度：") + TextFormat::toFixedRemoveInvalidZeroAndDot(record.doa, 1)
                + QStringLiteral("°"),
            QStringLiteral("doa角度峰均比：")
                + TextFormat::toFixedRemoveInvalidZeroAndDot(record.doaValue * 10.0, 1),
        };
        double top = lineStep;
        for (const QString &line : lines) {
            painter.drawText(QPointF(x - 224, top), line);
            top += lineStep;
        }
    }
    // While a painter is active on it, assigning a QImage copies its pixels instead of sharing
    // them.
    painter.end();
    // Set after the drawing, as it would otherwise scale the painter's coordinates, which are
    // device pixels already.
    canvas.setDevicePixelRatio(ratio);
    image = canvas;
    return true;
}

} // namespace DoaScaleOverlay
