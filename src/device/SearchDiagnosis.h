#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QHostAddress>
#include <QList>
#include <QString>

// What the search tells an operator when it finds nothing or finds a sonar
// this PC cannot reach: the interfaces searched, and the address to give the
// PC. Sonars are found on the network ports below; the texts name them.
class SearchDiagnosis {
    Q_DECLARE_TR_FUNCTIONS(SearchDiagnosis)
public:
    // One IPv4 address of an interface that is up.
    struct LocalSubnet {
        QString interfaceName;
        QHostAddress address;
        int prefixLength = 32;
        QHostAddress broadcast; // null where the interface has none (loopback)
    };

    // The IPv4 addresses of this machine's interfaces that are up, loopback included.
    static QList<LocalSubnet> localSubnets();
    static bool inLocalSubnet(const QList<LocalSubnet> &subnets, const QHostAddress &address);

    // "d0 10.77.0.1/24 → 10.77.0.255, lo 127.0.0.1/8": what a search went out on.
    static QString searchedInterfaces(const QList<LocalSubnet> &subnets);
    // The tip when a search cycle of searchMs ended without an answer.
    static QString nothingFoundText(const QList<LocalSubnet> &subnets, int searchMs);
    // The /24 network of a sonar that answered from outside every local subnet,
    // and an address in it for this PC (.100, or .101 when the sonar is .100).
    static QString foreignNetwork(const QHostAddress &sonar);
    static QString suggestedHostAddress(const QHostAddress &sonar);
    static QString otherSubnetText(const QHostAddress &sonar);
    // The tip when no data reached the data port within silentMs of the start.
    static QString dataPortSilentText(const QString &dataPort, int silentMs);

    // The sonar's name: record bytes 1 to 15, up to the first NUL.
    static QString sonarName(const QByteArray &record);
};
