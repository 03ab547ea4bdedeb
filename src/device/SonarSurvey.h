#pragma once

#include "SearchDiagnosis.h"

#include <QByteArray>
#include <QList>
#include <QString>

// One search without a window ("vantorviewer --list-sonars"): sends the
// search request on every local address, collects the answers for one search
// cycle and reports each sonar with the local address it answered to, and
// the fix when it answered from outside every local subnet.
class SonarSurvey {
public:
    struct Answer {
        QString name;
        QString sonarIp;
        QString hostIp;
        bool inLocalSubnet = true;
    };
    struct Result {
        QList<SearchDiagnosis::LocalSubnet> searched;
        QList<Answer> answers; // one per sonar address, in order of arrival
    };

    static constexpr int kSearchMs = 3000;

    // Runs an event loop for searchMs; needs an application object.
    static Result search(int searchMs = kSearchMs);
    // Folds the raw answers (sonar address, host address, record) into a result.
    static void addAnswer(
        Result &result, const QByteArray &record, const QString &sonarIp, const QString &hostIp);

    static QString text(const Result &result, int searchMs = kSearchMs);
    static QByteArray json(const Result &result);
};
