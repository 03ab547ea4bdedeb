/*
 * Turns link counters into three read-outs: a short line of losses, a multi-line table and a log
 * line. Callers pass counts already taken over a span, and nothing is kept between calls. Loss
 * goes through lossPercent and percentText in all three, so they agree on its value and rounding.
 * The short line and the table are translated at the time of the call, while the log line's
 * wording is fixed.
 */
#include "LinkHealthText.h"

#include <QCoreApplication>
#include <QStringList>

namespace LinkHealthText {

namespace {

// The row names are marked with QT_TRANSLATE_NOOP so that lupdate finds them.
QString tr(const char *text)
{
    // The lookup runs on each call, so a row name follows the translator installed at that moment;
    // without a translation the source text comes back.
    return QCoreApplication::translate("LinkHealthText", text);
}

QString percentText(double percent)
{
    // Small losses keep a decimal so that 0.3 % does not read as 0 %.
    return QString::number(percent, 'f', percent < 10 ? 1 : 0) + QLatin1Char('%');
}

QString rateText(double bytesPerSecond)
{
    // Units are decimal: 1,500,000 bytes per second reads "1.5 MB/s" and 250,000 reads "250.0
    // kB/s".
    if (bytesPerSecond >= 1e6)
        return QString::number(bytesPerSecond / 1e6, 'f', 1) + QStringLiteral(" MB/s");
    return QString::number(bytesPerSecond / 1e3, 'f', 1) + QStringLiteral(" kB/s");
}

} // namespace

double lossPercent(const LinkHealthCounts &counts)
{
    // A span in which no packets were announced would otherwise divide by zero and put nan or inf
    // into the text.
    if (counts.packetsExpected == 0)
        return 0;
    return 100.0 * double(counts.packetsMissing) / double(counts.packetsExpected);
}

QString compactLine(const LinkHealthCounts &recent)
{
    if (!recent.anythingLost())
        return {};
    // Parts are added in a fixed order, each only if its counters are not zero. If kernelDrops is
    // set but no packet is missing, the loss part still appears and reads "0.0%".
    QStringList parts;
    // Datagrams lost before they became packets show in the frames as missing packets.
    if (recent.packetsMissing || recent.kernelDrops || recent.refused())
        parts << QCoreApplication::translate("LinkHealthText", "丢包 %1")
                     .arg(percentText(lossPercent(recent)));
    if (recent.framesSkipped)
        parts << QCoreApplication::translate("LinkHealthText", "跳帧 %1").arg(recent.framesSkipped);
    // The two overrun counters are added here, so 3 and 2 show as 5; the table keeps them apart.
    if (recent.processingOverruns || recent.recorderOverruns)
        parts << QCoreApplication::translate("LinkHealthText", "缓存溢出 %1")
                     .arg(recent.processingOverruns + recent.recorderOverruns);
    if (recent.refusedForeign)
        parts << QCoreApplication::translate("LinkHealthText", "他源拒收 %1")
                     .arg(recent.refusedForeign);
    return parts.join(QStringLiteral("  "));
}

QString table(const LinkHealthCounts &perSecond, const LinkHealthCounts &recent, int recentSeconds,
    const LinkHealthCounts &total)
{
    const QString head
        = QCoreApplication::translate("LinkHealthText", "链路状态（最近 %1 秒 / 累计）")
              .arg(recentSeconds);
    QStringList rows { head };
    // Appends to rows by reference, so the order of the calls below is the order of the lines. The
    // name passed in is the untranslated source text.
    const auto row = [&](const char *name, uint64_t inRecent, uint64_t inTotal) {
        rows << QStringLiteral("%1: %2 / %3").arg(tr(name)).arg(inRecent).arg(inTotal);
    };
    // The counts in perSecond already cover one second, so the bytes go to rateText undivided.
    rows << QStringLiteral("%1: %2 /s, %3")
                .arg(QCoreApplication::translate("LinkHealthText", "数据报"))
                .arg(perSecond.datagrams)
                .arg(rateText(double(perSecond.bytes)));
    // Both values go into one arg call, so the percent sign in the second is not scanned as a
    // place marker.
    rows << QStringLiteral("%1: %2").arg(
        QCoreApplication::translate("LinkHealthText", "丢包率"), percentText(lossPercent(recent)));
    row(QT_TRANSLATE_NOOP("LinkHealthText", "内核丢弃"), recent.kernelDrops, total.kernelDrops);
    row(QT_TRANSLATE_NOOP("LinkHealthText", "超长数据报"), recent.refusedOversize,
        total.refusedOversize);
    row(QT_TRANSLATE_NOOP("LinkHealthText", "过短数据报"), recent.refusedShort, total.refusedShort);
    row(QT_TRANSLATE_NOOP("LinkHealthText", "包头错误"), recent.refusedBadHeader,
        total.refusedBadHeader);
    row(QT_TRANSLATE_NOOP("LinkHealthText", "他源数据报"), recent.refusedForeign,
        total.refusedForeign);
    row(QT_TRANSLATE_NOOP("LinkHealthText", "完整帧"), recent.framesCompleted,
        total.framesCompleted);
    row(QT_TRANSLATE_NOOP("LinkHealthText", "不完整帧"), recent.framesIncomplete,
        total.framesIncomplete);
    row(QT_TRANSLATE_NOOP("LinkHealthText", "缺失包"), recent.packetsMissing, total.packetsMissing);
    row(QT_TRANSLATE_NOOP("LinkHealthText", "追帧跳过"), recent.framesSkipped, total.framesSkipped);
    row(QT_TRANSLATE_NOOP("LinkHealthText", "成像帧"), recent.framesFormed, total.framesFormed);
    row(QT_TRANSLATE_NOOP("LinkHealthText", "绘制帧"), recent.framesDrawn, total.framesDrawn);
    row(QT_TRANSLATE_NOOP("LinkHealthText", "跳过绘制"), recent.framesDrawSkipped,
        total.framesDrawSkipped);
    row(QT_TRANSLATE_NOOP("LinkHealthText", "缓存溢出（处理）"), recent.processingOverruns,
        total.processingOverruns);
    row(QT_TRANSLATE_NOOP("LinkHealthText", "缓存溢出（录制）"), recent.recorderOverruns,
        total.recorderOverruns);
    return rows.join(QLatin1Char('\n'));
}

QString logLine(
    const LinkHealthCounts &span, double seconds, const FrameDrawTracker::Latency &latency)
{
    // A zero or negative span divides by 1 instead, so the rates stay finite, while the text still
    // prints seconds as given. 200 datagrams in 10 seconds give 20/s.
    const double s = seconds > 0 ? seconds : 1;
    // Each arg call fills the lowest-numbered marker left, so the calls must keep the order of %1
    // to %16; a value added in the middle means renumbering the markers after it.
    QString line
        = QStringLiteral("链路：%1 秒 数据报 %2（%3/s，%4）内核丢弃 %5 拒收 %6（超长 %7 过短 %8 "
                         "包头 %9）帧 %10 不完整 %11 缺包 %12（%13）跳帧 %14 溢出 %15/%16")
              .arg(QString::number(seconds, 'f', 0))
              .arg(span.datagrams)
              .arg(QString::number(double(span.datagrams) / s, 'f', 0))
              .arg(rateText(double(span.bytes) / s))
              .arg(span.kernelDrops)
              .arg(span.refused())
              .arg(span.refusedOversize)
              .arg(span.refusedShort)
              .arg(span.refusedBadHeader)
              .arg(span.framesCompleted + span.framesIncomplete)
              .arg(span.framesIncomplete)
              .arg(span.packetsMissing)
              .arg(percentText(lossPercent(span)))
              .arg(span.framesSkipped)
              .arg(span.processingOverruns)
              .arg(span.recorderOverruns);
    line += QStringLiteral(" 成像 %1 绘制 %2 跳过绘制 %3")
                .arg(span.framesFormed)
                .arg(span.framesDrawn)
                .arg(span.framesDrawSkipped);
    // With no latency measured there is no median or p99 to report, and the line ends after the
    // drawing counts.
    if (latency.count > 0)
        line += QStringLiteral(" 延迟 中位 %1 ms p99 %2 ms")
                    .arg(QString::number(latency.medianMs, 'f', 1),
                        QString::number(latency.p99Ms, 'f', 1));
    return line;
}

} // namespace LinkHealthText
