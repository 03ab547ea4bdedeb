/*
 * Judges the start options together and yields a full set, or nothing and the reason. The endpoint
 * comes before the token, so when both are wrong the endpoint's error is the one reported.
 */
#include "ServeViewOptions.h"

std::optional<ServeViewOptions> ServeViewOptions::judge(
    const QString &serveView, const QString &token, bool tokenGiven, QString *error)
{
    const auto fail = [error](const QString &why) -> std::optional<ServeViewOptions> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    ServeViewOptions options;
    if (!serveView.isEmpty()) {
        // A local text takes the parser's reason, so fail alone deals with a null error.
        QString why;
        const auto endpoint = ServeViewEndpoint::parse(serveView, &why);
        if (!endpoint)
            return fail(why);
        options.endpoint = *endpoint;
        options.startNow = true;
    }
    // The flag tells an option left out from one given empty, which is refused.
    if (tokenGiven) {
        if (token.isEmpty())
            return fail(QStringLiteral("--serve-view-token must not be empty"));
        if (token.size() > kMaxTokenLength)
            return fail(QStringLiteral("--serve-view-token is longer than %1 characters")
                            .arg(kMaxTokenLength));
        // It travels in a URL as typed: visible ASCII without blanks.
        for (const QChar c : token) {
            if (c.unicode() <= 0x20 || c.unicode() >= 0x7f)
                return fail(QStringLiteral(
                    "--serve-view-token may hold only visible ASCII characters, no blanks"));
        }
        // Loses nothing: the loop let only 0x21 to 0x7e through.
        options.token = token.toLatin1();
    }
    return options;
}
