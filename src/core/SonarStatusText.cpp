/*
 * Picks the text for a status number or for a lost link. A loss takes precedence over the status,
 * and a lost head over missing data, so footerText returns one text at a time. Each text is
 * translated when it is asked for.
 */
#include "SonarStatusText.h"

#include <QCoreApplication>

#include <iterator>

namespace SonarStatusText {

namespace {

// A translation is found by context and source text together, so changing either one loses the
// existing translation. The status number is the index into the table below, so its entries must
// keep their order.
struct Source {
    const char *context;
    const char *text;
};

// The texts keep the contexts under which the scene has always shown them.
constexpr Source kStatusTexts[] = {
    { "CppInformationCenter", QT_TRANSLATE_NOOP("CppInformationCenter", "未连接") },
    { "CppInformationCenter", QT_TRANSLATE_NOOP("CppInformationCenter", "连接中") },
    { "CppInformationCenter", QT_TRANSLATE_NOOP("CppInformationCenter", "已连接") },
    { "FunctionBtn", QT_TRANSLATE_NOOP("FunctionBtn", "已启动") },
    { "FunctionBtn", QT_TRANSLATE_NOOP("FunctionBtn", "未启动") },
    { "FunctionBtn", QT_TRANSLATE_NOOP("FunctionBtn", "已发射") },
    { "FunctionBtn", QT_TRANSLATE_NOOP("FunctionBtn", "未发射") },
    { "FunctionBtn", QT_TRANSLATE_NOOP("FunctionBtn", "被动检测") },
    { "FunctionBtn", QT_TRANSLATE_NOOP("FunctionBtn", "停止被动检测") },
};

} // namespace

QString statusText(int status)
{
    // Numbers outside the table, such as -1 or 9, fall back to NotConnected instead of reading
    // past its ends.
    if (status < 0 || status >= int(std::size(kStatusTexts)))
        status = NotConnected;
    const Source &source = kStatusTexts[status];
    return QCoreApplication::translate(source.context, source.text);
}

QString lossText(bool headLost, bool noData)
{
    if (headLost)
        return QCoreApplication::translate("SonarStatusText", "声纳已断开");
    if (noData)
        return QCoreApplication::translate("SonarStatusText", "无数据");
    return QString();
}

QString footerText(int status, bool headLost, bool noData)
{
    const QString loss = lossText(headLost, noData);
    return loss.isEmpty() ? statusText(status) : loss;
}

} // namespace SonarStatusText
