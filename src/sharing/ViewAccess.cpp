#include "ViewAccess.h"

#include <QHostAddress>
#include <QUrlQuery>

bool ViewAccess::allows(const QUrl &url) const
{
    if (m_token.isEmpty())
        return true;
    const QUrlQuery query(url);
    if (!query.hasQueryItem(QStringLiteral("token")))
        return false;
    return equalInConstantTime(
        query.queryItemValue(QStringLiteral("token"), QUrl::FullyDecoded).toUtf8(), m_token);
}

bool ViewAccess::allowsHost(const QByteArray &hostHeader) const
{
    if (!m_loopbackOnly)
        return true;
    // A client that names no host (HTTP/1.0, a script) is no browser page.
    if (hostHeader.isEmpty())
        return true;
    QByteArray host = hostHeader.trimmed().toLower();
    if (host.startsWith('[')) {
        const qsizetype close = host.indexOf(']');
        if (close < 0)
            return false;
        host = host.mid(1, close - 1);
    } else if (const qsizetype colon = host.lastIndexOf(':'); colon >= 0) {
        host = host.left(colon);
    }
    if (host == "localhost")
        return true;
    QHostAddress address;
    return address.setAddress(QString::fromLatin1(host)) && address.isLoopback();
}

bool ViewAccess::equalInConstantTime(const QByteArray &a, const QByteArray &b)
{
    // Every byte of the longer text is visited; the length difference is
    // folded into the result instead of returning early.
    const qsizetype n = std::max(a.size(), b.size());
    unsigned difference = unsigned(a.size() ^ b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned char x = i < a.size() ? uchar(a[i]) : 0;
        const unsigned char y = i < b.size() ? uchar(b[i]) : 0;
        difference |= unsigned(x ^ y);
    }
    return difference == 0;
}
