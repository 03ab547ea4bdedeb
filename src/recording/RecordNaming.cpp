/*
 * Builds the file names of a recording by string work on its path, and asks the disk only which of
 * them exist. stem() is the base for the suffix, continuation and series names, so they agree on
 * what counts as the record suffix. The searches for a free name tell what was free at that
 * moment; they create nothing and so reserve nothing.
 */
#include "RecordNaming.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <map>

namespace RecordNaming {

namespace {
const QString kRecordSuffix = QStringLiteral(".DB");
}

QString stem(const QString &recordPath)
{
    if (recordPath.endsWith(kRecordSuffix, Qt::CaseInsensitive))
        return recordPath.left(recordPath.size() - kRecordSuffix.size());
    return recordPath;
}

QString withSuffix(const QString &recordPath, const QString &suffix)
{
    return stem(recordPath) + suffix;
}

QString continuationPath(const QString &firstPath, int n)
{
    // The suffix is written in capitals whatever the first file uses: "run.db" continues in
    // "run_1.DB".
    return stem(firstPath) + QLatin1Char('_') + QString::number(n) + kRecordSuffix;
}

QStringList existingSeries(const QString &firstPath)
{
    // The first path is listed without a check that it exists; only continuations are looked up.
    QStringList paths { firstPath };
    for (int n = 1;; ++n) {
        const QString next = continuationPath(firstPath, n);
        if (!QFileInfo(next).isFile())
            break;
        paths << next;
    }
    return paths;
}

QString numbered(const QString &path, int n)
{
    // The extension is what follows the last dot of the file name, not of the directory.
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString dir = path.left(path.size() - name.size());
    // A dot at position 0 starts a hidden name, not an extension: ".conf" becomes ".conf_1", while
    // "a.tar.gz" becomes "a.tar_1.gz".
    const QString base = dot > 0 ? name.left(dot) : name;
    const QString ext = dot > 0 ? name.mid(dot) : QString();
    return dir + base + QLatin1Char('_') + QString::number(n) + ext;
}

QString firstFreePath(const QString &path)
{
    if (!QFileInfo::exists(path))
        return path;
    for (int n = 1;; ++n) {
        const QString candidate = numbered(path, n);
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
}

bool isSameFile(const QString &a, const QString &b)
{
    const QFileInfo fa(a);
    const QFileInfo fb(b);
    // canonicalFilePath() is empty for a missing file, so two different missing files would
    // compare equal; in that case the absolute paths are compared as text.
    if (fa.exists() && fb.exists())
        return fa.canonicalFilePath() == fb.canonicalFilePath();
    return fa.absoluteFilePath() == fb.absoluteFilePath();
}

QStringList leftoverContinuations(const QString &firstPath)
{
    const QFileInfo info(stem(firstPath));
    // Escaping makes dots or brackets in the name match literally, and the anchors keep longer
    // names that merely contain it from matching.
    const QRegularExpression pattern(QLatin1Char('^') + QRegularExpression::escape(info.fileName())
        + QStringLiteral("_([0-9]+)") + QRegularExpression::escape(kRecordSuffix)
        + QLatin1Char('$'));
    // The map orders by number, so 10 follows 9. A number too large for qint64 is skipped, and of
    // "run_1.DB" and "run_01.DB" only the first met is kept.
    std::map<qint64, QString> found;
    const QDir dir = info.absoluteDir();
    for (const QFileInfo &entry : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QRegularExpressionMatch m = pattern.match(entry.fileName());
        if (!m.hasMatch())
            continue;
        bool ok = false;
        const qint64 n = m.captured(1).toLongLong(&ok);
        if (ok && n >= 1)
            found.emplace(n, dir.filePath(entry.fileName()));
    }
    QStringList paths;
    for (const auto &[n, path] : found)
        paths << path;
    return paths;
}

QString freeSeriesPath(const QString &firstPath)
{
    const QString base = stem(firstPath);
    for (int n = 2;; ++n) {
        const QString candidate = base + QLatin1Char('-') + QString::number(n) + kRecordSuffix;
        // exists() follows links and reports a link to nothing as absent, so isSymLink() is needed
        // to see that the name is taken.
        if (!QFileInfo::exists(candidate) && !QFileInfo(candidate).isSymLink()
            && leftoverContinuations(candidate).isEmpty())
            return candidate;
    }
}

} // namespace RecordNaming
