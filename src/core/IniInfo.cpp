#include "IniInfo.h"

#include "SettingsFileCheck.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>

namespace {

const QString kAdvanceConfigFile = QStringLiteral("advanceConfig.ini");
const QString kPositionConfigFile = QStringLiteral("positionConfig.ini");

const QString kBrightnessKey = QStringLiteral("SonarSetting/brightness");
const QString kGammaKey = QStringLiteral("SonarSetting/gamma");
const QString kCurDistKey = QStringLiteral("SonarSetting/curDist");
const QString kWindowWidthKey = QStringLiteral("Window/width");
const QString kWindowHeightKey = QStringLiteral("Window/height");
const QString kExSectorColorKey = QStringLiteral("Sector/exSectorColor");
const QString kSectorFontColorKey = QStringLiteral("Sector/fontColor");
const QString kSectorLineColorKey = QStringLiteral("Sector/lineColor");
const QString kColorTableKey = QStringLiteral("Color/ColorTable");

QString g_directory;

QString inDirectory(const QString &file)
{
    return g_directory.isEmpty() ? file : QDir(g_directory).filePath(file);
}

// Stores a changed value; doubles compare fuzzily, everything else exactly.
template<typename T>
bool assign(T &member, const T &value)
{
    if (member == value)
        return false;
    member = value;
    return true;
}
bool assign(double &member, double value)
{
    if (qFuzzyCompare(member, value))
        return false;
    member = value;
    return true;
}

} // namespace

IniInfo::IniInfo(QObject *parent)
    : QObject(parent)
    , m_advanceConfig(checked(inDirectory(kAdvanceConfigFile), &m_setAside), QSettings::IniFormat)
    , m_positionConfig(checked(inDirectory(kPositionConfigFile), &m_setAside), QSettings::IniFormat)
{
    load();
}

QString IniInfo::checked(const QString &path, QStringList *setAside)
{
    const QString problem = SettingsFileCheck::problem(path);
    if (problem.isEmpty())
        return path;
    const QFileInfo info(path);
    // A folder of that name reads as nothing and cannot be written, which
    // the first write reports; it is not ours to move.
    if (info.isDir() && !info.isSymLink())
        return path;
    // A pipe or device would block or feed the reader: neither read nor moved.
    if (!info.isSymLink() && !info.isFile()) {
        qWarning().noquote() << "设置文件无法读取（" + problem + "），使用默认值：" << path;
        *setAside << info.fileName();
        return QString();
    }
    const QString keptAs = SettingsFileCheck::setAside(path);
    qWarning().noquote() << "设置文件无法读取（" + problem + "），使用默认值：" << path << keptAs;
    if (keptAs.isEmpty()) {
        // Not moved (a folder that cannot be written): not read either; the
        // values hold for this run only.
        *setAside << info.fileName();
        return QString();
    }
    *setAside << info.fileName() + QStringLiteral(" -> ") + QFileInfo(keptAs).absoluteFilePath();
    return path;
}

void IniInfo::setDirectory(const QString &directory)
{
    g_directory = directory;
}

QString IniInfo::directory()
{
    return g_directory;
}

QStringList IniInfo::fileNames()
{
    return { kAdvanceConfigFile, kPositionConfigFile };
}

// Written through at once, so that a file that cannot be written shows now
// and not silently at exit.
void IniInfo::write(QSettings &file, const QString &key, const QVariant &value)
{
    // The store writes through a link to wherever it points: a link put
    // there after loading is not written.
    const bool linked = QFileInfo(file.fileName()).isSymLink();
    if (!linked) {
        file.setValue(key, value);
        file.sync();
    }
    if ((!linked && file.status() == QSettings::NoError) || m_notSavedReported)
        return;
    m_notSavedReported = true;
    qWarning().noquote() << "设置无法保存：" << file.fileName();
    emit sigNotSaved(file.fileName());
}

// Stored as read: no change check, no write back, no signal. A value that is
// not a number reads as 0.
void IniInfo::load()
{
    if (!m_advanceConfig.allKeys().isEmpty()) {
        m_brightness = m_advanceConfig.value(kBrightnessKey, m_brightness).toInt();
        m_gamma = m_advanceConfig.value(kGammaKey, m_gamma).toDouble();
        m_curDist = m_advanceConfig.value(kCurDistKey, m_curDist).toDouble();
    }
    if (!m_positionConfig.allKeys().isEmpty()) {
        m_windowWidth = m_positionConfig.value(kWindowWidthKey, m_windowWidth).toDouble();
        m_windowHeight = m_positionConfig.value(kWindowHeightKey, m_windowHeight).toDouble();
        m_exSectorColor = m_positionConfig.value(kExSectorColorKey, m_exSectorColor).toString();
        m_sectorFontColor =
            m_positionConfig.value(kSectorFontColorKey, m_sectorFontColor).toString();
        m_sectorLineColor =
            m_positionConfig.value(kSectorLineColorKey, m_sectorLineColor).toString();
        m_colorTable = m_positionConfig.value(kColorTableKey, m_colorTable).toInt();
    }
}

void IniInfo::setSectorFontColor(const QString &value)
{
    if (!assign(m_sectorFontColor, value))
        return;
    write(m_positionConfig, kSectorFontColorKey, value);
    emit sectorFontColorChanged();
}

void IniInfo::setSectorLineColor(const QString &value)
{
    if (!assign(m_sectorLineColor, value))
        return;
    write(m_positionConfig, kSectorLineColorKey, value);
    emit sectorLineColorChanged();
}

void IniInfo::setWindowWidth(double value)
{
    if (!assign(m_windowWidth, value))
        return;
    write(m_positionConfig, kWindowWidthKey, value);
    emit windowWidthChanged();
}

void IniInfo::setWindowHeight(double value)
{
    if (!assign(m_windowHeight, value))
        return;
    write(m_positionConfig, kWindowHeightKey, value);
    emit windowHeightChanged();
}

void IniInfo::setExSectorColor(const QString &value)
{
    if (!assign(m_exSectorColor, value))
        return;
    write(m_positionConfig, kExSectorColorKey, value);
    emit exSectorColorChanged();
}

void IniInfo::setBrightness(int value)
{
    if (!assign(m_brightness, value))
        return;
    write(m_advanceConfig, kBrightnessKey, value);
    emit brightnessChanged();
}

void IniInfo::setGamma(double value)
{
    if (!assign(m_gamma, value))
        return;
    write(m_advanceConfig, kGammaKey, value);
    emit gammaChanged();
}

void IniInfo::setCurDist(double value)
{
    if (!assign(m_curDist, value))
        return;
    write(m_advanceConfig, kCurDistKey, value);
    emit curDistChanged();
}

void IniInfo::setColorTable(int value)
{
    if (!assign(m_colorTable, value))
        return;
    write(m_positionConfig, kColorTableKey, value);
    emit colorTableChanged();
}

void IniInfo::f_reSetting()
{
    // Through zero first, so the width is written and notified even when it
    // already is the default.
    setWindowWidth(0);
    setWindowWidth(kDefaultWindowWidth);
    setWindowHeight(kDefaultWindowHeight);
    setExSectorColor(QLatin1String(kDefaultExSectorColor));
    setSectorFontColor(QLatin1String(kDefaultSectorFontColor));
    setSectorLineColor(QLatin1String(kDefaultSectorLineColor));
}
