/*
 * Finds the obstacle record behind the image bytes, asks the record reader how many targets are
 * readable there and joins them into one text.
 */
#include "AvoidCollision.h"

#include "sdk/ObstacleTargetRecord.h"

namespace AvoidCollision {

QString fTargetsToText(const uint8_t *frameData, std::size_t frameSize, uint32_t dataHeight)
{
    namespace Record = KtForwardSDK::ObstacleTargetRecord;
    // An offset equal to the frame size leaves no record bytes. Refusing larger ones also keeps
    // the unsigned subtraction below from wrapping to a huge length.
    if (!frameData || dataHeight >= frameSize)
        return QString();
    const uint8_t *record = frameData + dataHeight;
    const uint16_t count = Record::readableCount(record, frameSize - dataHeight);
    QString text;
    // Only an estimate to avoid repeated growth; longer texts still fit.
    text.reserve(int(count) * 20);
    for (uint16_t k = 0; k < count; ++k) {
        const Record::Target target = Record::readTarget(record, k);
        if (k > 0)
            text += QLatin1Char(';');
        text += QString::number(double(target.x), 'f', 2) + QLatin1Char(',')
            + QString::number(double(target.y), 'f', 2) + QLatin1Char(',')
            + QString::number(target.strength);
    }
    return text;
}

} // namespace AvoidCollision
