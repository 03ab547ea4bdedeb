#pragma once

#include "ServeViewEndpoint.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The live-view start options, judged: "--serve-view [ADDR:]PORT" starts the
// service at once; without it the developer's display switch starts it at
// the default endpoint. "--serve-view-token TEXT" holds for either way.
struct ServeViewOptions {
    static constexpr int kMaxTokenLength = 256;

    bool startNow = false;
    ServeViewEndpoint endpoint;
    QByteArray token;

    // The option texts as given (empty when absent). Empty with the reason
    // in *error when they are refused.
    static std::optional<ServeViewOptions> judge(
        const QString &serveView, const QString &token, bool tokenGiven, QString *error = nullptr);
};
