/*
 * Walks a sidecar from its header to its end, handing out the lines that decode and counting those
 * that do not. open() resets the counts and has to succeed before next() can yield a line. Since
 * next() passes over bad lines by itself, skippedLines() and endedTorn() are final only once it
 * has returned false.
 */
#include "NavSidecarReader.h"

bool NavSidecarReader::open(const QString &path, QString *error)
{
    m_file.close();
    m_skipped = 0;
    m_torn = false;
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = m_file.errorString();
        return false;
    }
    const QByteArray header(NavSidecarLine::kHeader);
    if (m_file.read(header.size()) != header) {
        if (error)
            *error = QStringLiteral("not a navigation sidecar");
        m_file.close();
        return false;
    }
    return true;
}

bool NavSidecarReader::next(NavSidecarLine &out)
{
    while (m_file.isOpen() && !m_file.atEnd()) {
        // At most one line's worth; a longer line is read on in pieces and skipped whole.
        QByteArray line = m_file.readLine(NavSidecarLine::kMaxLineLength + 1);
        bool whole = line.endsWith('\n');
        if (!whole && !m_file.atEnd()) {
            while (!m_file.atEnd() && !whole)
                whole = m_file.readLine(NavSidecarLine::kMaxLineLength + 1).endsWith('\n');
            ++m_skipped;
            continue;
        }
        if (!whole) {
            m_torn = true;
            ++m_skipped;
            return false;
        }
        // Takes off the '\n' alone. A '\r' before it would stay in the last field, and decode()
        // would refuse the line.
        line.chop(1);
        const auto decoded = NavSidecarLine::decode(line);
        if (!decoded) {
            ++m_skipped;
            continue;
        }
        out = *decoded;
        return true;
    }
    return false;
}
