/*
 * Runs one blocking sonar search and turns its outcome into terminal text or JSON. The local
 * subnets found at the start supply the addresses the worker binds to and later decide whether a
 * sonar is reachable from this host. Answers arrive in the worker's thread and are queued to the
 * calling thread, so the result is filled there without a lock. Both report methods only read the
 * finished result.
 */
#include "SonarSurvey.h"

#include "UdpSerchDev.h"
#include "core/PrintableText.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <algorithm>

SonarSurvey::Result SonarSurvey::search(int searchMs)
{
    Result result;
    result.searched = SearchDiagnosis::localSubnets();
    QStringList hostIps;
    for (const SearchDiagnosis::LocalSubnet &s : std::as_const(result.searched))
        hostIps << s.address.toString();

    // With no local subnet the address list is empty, and the worker then sends from its unbound
    // main socket instead.
    UdpSerchDev worker;
    QEventLoop loop;
    QObject::connect(
        &worker, &UdpSerchDev::sigDeviceData, &loop,
        [&result](const QByteArray &record, const QString &sonarIp, const QString &hostIp) {
            addAnswer(result, record, sonarIp, hostIp);
        },
        Qt::QueuedConnection);
    // Binding comes before sending, because the request goes out once, from the sockets bound at
    // that moment. The worker is started first so that it is already reading when answers come in.
    worker.f_bindHostIps(hostIps);
    worker.start();
    worker.f_sendSearching(false, QString());
    QTimer::singleShot(searchMs, &loop, &QEventLoop::quit);
    loop.exec();
    worker.stop();
    // Answers queued before the stop still count.
    QCoreApplication::sendPostedEvents(&loop);
    return result;
}

void SonarSurvey::addAnswer(
    Result &result, const QByteArray &record, const QString &sonarIp, const QString &hostIp)
{
    // A sonar that hears the request on several local addresses answers each of them. The first
    // answer wins, and its host address is the one reported.
    const bool known = std::any_of(result.answers.cbegin(), result.answers.cend(),
        [&](const Answer &a) { return a.sonarIp == sonarIp; });
    if (known)
        return;
    result.answers.append({ SearchDiagnosis::sonarName(record), sonarIp, hostIp,
        SearchDiagnosis::inLocalSubnet(result.searched, QHostAddress(sonarIp)) });
}

QString SonarSurvey::text(const Result &result, int searchMs)
{
    QString out = QStringLiteral("searched: %1\n")
                      .arg(SearchDiagnosis::searchedInterfaces(result.searched));
    // The search time is needed only here, for the text about an empty result.
    if (result.answers.isEmpty())
        return out + SearchDiagnosis::nothingFoundText(result.searched, searchMs)
            + QLatin1Char('\n');
    for (const Answer &a : result.answers) {
        // The name is the head's own text: printed, it must not steer the terminal.
        out += QStringLiteral("%1\t%2\tvia %3\n")
                   .arg(PrintableText::escaped(a.name), a.sonarIp, a.hostIp);
        if (!a.inLocalSubnet)
            out += SearchDiagnosis::otherSubnetText(QHostAddress(a.sonarIp)) + QLatin1Char('\n');
    }
    return out;
}

QByteArray SonarSurvey::json(const Result &result)
{
    QJsonArray searched;
    for (const SearchDiagnosis::LocalSubnet &s : result.searched) {
        searched.append(QJsonObject {
            { QStringLiteral("interface"), s.interfaceName },
            { QStringLiteral("address"), s.address.toString() },
            { QStringLiteral("prefixLength"), s.prefixLength },
            { QStringLiteral("broadcast"),
                s.broadcast.isNull() ? QString() : s.broadcast.toString() },
        });
    }
    QJsonArray sonars;
    for (const Answer &a : result.answers) {
        // The name goes in unescaped, unlike in the text report, because the JSON writer escapes
        // control characters itself.
        QJsonObject sonar {
            { QStringLiteral("name"), a.name },
            { QStringLiteral("address"), a.sonarIp },
            { QStringLiteral("hostAddress"), a.hostIp },
            { QStringLiteral("inLocalSubnet"), a.inLocalSubnet },
        };
        if (!a.inLocalSubnet)
            sonar.insert(QStringLiteral("suggestedHostAddress"),
                SearchDiagnosis::suggestedHostAddress(QHostAddress(a.sonarIp)));
        sonars.append(sonar);
    }
    return QJsonDocument(QJsonObject { { QStringLiteral("searched"), searched },
                             { QStringLiteral("sonars"), sonars } })
        .toJson(QJsonDocument::Indented);
}
