/*
 * Rewrites control and direction-changing characters as visible hex escapes, one UTF-16 unit at a
 * time.
 */
#include "PrintableText.h"

#include <QStringView>

bool PrintableText::needsEscape(char32_t c)
{
    // C0 controls and DEL, C1 controls, the embeddings and overrides
    // (U+202A..U+202E) and the isolates (U+2066..U+2069).
    return c < 0x20 || (c >= 0x7f && c <= 0x9f) || (c >= 0x202a && c <= 0x202e)
        || (c >= 0x2066 && c <= 0x2069);
}

QString PrintableText::escaped(const QString &text)
{
    QString out;
    out.reserve(text.size());
    const QStringView view(text);
    for (qsizetype i = 0; i < view.size(); ++i) {
        const QChar c = view.at(i);
        if (needsEscape(c.unicode())) {
            // Zero padding keeps the width fixed: a newline becomes \x0a. Backslashes pass through
            // unchanged, so the result is for reading and cannot be reliably turned back.
            out += c.unicode() < 0x100
                ? QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'))
                : QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        } else {
            out += c;
        }
    }
    return out;
}
