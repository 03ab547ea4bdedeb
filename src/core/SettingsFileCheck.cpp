#include "SettingsFileCheck.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <cstdio>

namespace SettingsFileCheck {

namespace {

// Each line empty, a comment, a [section] or key=value.
bool isIniText(const QByteArray &bytes)
{
    if (bytes.contains('\0'))
        return false;
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    if (utf8.hasError())
        return false;
    const auto lines = QStringView(text).split(QLatin1Char('\n'));
    for (QStringView line : lines) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';'))
            || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']')))
            continue;
        if (line.indexOf(QLatin1Char('=')) > 0)
            continue;
        return false;
    }
    return true;
}

} // namespace

QString problem(const QString &path)
{
    const QFileInfo info(path);
    if (info.isSymLink())
        return QStringLiteral("symbolic link");
    if (!info.exists())
        return QString();
    if (!info.isFile())
        return QStringLiteral("not a plain file");
    if (info.size() > kMaxBytes)
        return QStringLiteral("larger than %1 bytes").arg(kMaxBytes);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString(); // unreadable: the store reads nothing either
    // Bounded even if the file grew since it was measured.
    const QByteArray bytes = file.read(kMaxBytes + 1);
    if (bytes.size() > kMaxBytes)
        return QStringLiteral("larger than %1 bytes").arg(kMaxBytes);
    if (!isIniText(bytes))
        return QStringLiteral("not INI text");
    return QString();
}

QString setAside(const QString &path)
{
    const QString base = path + QStringLiteral(".damaged");
    QString target = base;
    for (int n = 1; QFileInfo(target).exists() || QFileInfo(target).isSymLink(); ++n) {
        if (n > 999)
            return QString();
        target = base + QLatin1Char('.') + QString::number(n);
    }
    // rename() moves a link itself (also one that leads nowhere), never
    // what it points to.
    return std::rename(QFile::encodeName(path).constData(), QFile::encodeName(target).constData())
            == 0
        ? target
        : QString();
}

} // namespace SettingsFileCheck
