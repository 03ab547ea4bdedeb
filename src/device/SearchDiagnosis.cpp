/*
 * Works out which IPv4 networks this machine is on and words the operator's tips from them.
 * localSubnets takes a fresh snapshot on each call, and the functions that need it receive it as
 * an argument, so one snapshot can serve both a test and a text. The rest is computed from the
 * arguments alone, with no state kept.
 */
#include "SearchDiagnosis.h"

#include "sdk/CommandProtocol.h"
#include "sdk/DeviceInfoRecord.h"
#include "sdk/DiscoveryProtocol.h"

#include <QNetworkInterface>
#include <QStringList>

QList<SearchDiagnosis::LocalSubnet> SearchDiagnosis::localSubnets()
{
    QList<LocalSubnet> subnets;
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &interface : interfaces) {
        if (!interface.flags().testFlag(QNetworkInterface::IsUp))
            continue;
        const QList<QNetworkAddressEntry> entries = interface.addressEntries();
        for (const QNetworkAddressEntry &entry : entries) {
            if (entry.ip().protocol() != QAbstractSocket::IPv4Protocol)
                continue;
            subnets.append(
                { interface.name(), entry.ip(), entry.prefixLength(), entry.broadcast() });
        }
    }
    return subnets;
}

bool SearchDiagnosis::inLocalSubnet(const QList<LocalSubnet> &subnets, const QHostAddress &address)
{
    for (const LocalSubnet &s : subnets) {
        if (address.isInSubnet(s.address, s.prefixLength))
            return true;
    }
    return false;
}

QString SearchDiagnosis::searchedInterfaces(const QList<LocalSubnet> &subnets)
{
    QStringList parts;
    for (const LocalSubnet &s : subnets) {
        QString part = QStringLiteral("%1 %2/%3")
                           .arg(s.interfaceName, s.address.toString())
                           .arg(s.prefixLength);
        if (!s.broadcast.isNull())
            part += QStringLiteral(" → ") + s.broadcast.toString();
        parts << part;
    }
    return parts.join(QStringLiteral(", "));
}

QString SearchDiagnosis::nothingFoundText(const QList<LocalSubnet> &subnets, int searchMs)
{
    const QString searched = subnets.isEmpty() ? tr("无") : searchedInterfaces(subnets);
    // Whole seconds by integer division: 3000 ms reads as 3, 2500 ms would read as 2.
    return tr("%1 秒内没有声纳应答。已搜索（接口 地址 → 广播地址）：%2；请求发往 255.255.255.255 "
              "的 UDP %3 端口")
        .arg(searchMs / 1000)
        .arg(searched)
        .arg(KtForwardSDK::Discovery::kSearchPort);
}

QString SearchDiagnosis::foreignNetwork(const QHostAddress &sonar)
{
    const quint32 network = sonar.toIPv4Address() & 0xFFFFFF00u;
    return QHostAddress(network).toString() + QStringLiteral("/24");
}

QString SearchDiagnosis::suggestedHostAddress(const QHostAddress &sonar)
{
    const quint32 ip = sonar.toIPv4Address();
    const quint32 host = (ip & 0xFFu) == 100 ? 101 : 100;
    return QHostAddress((ip & 0xFFFFFF00u) | host).toString() + QStringLiteral("/24");
}

QString SearchDiagnosis::otherSubnetText(const QHostAddress &sonar)
{
    return tr("声纳 %1 已应答，但本机没有 %2 网段的地址：请给本机加一个，例如 %3")
        .arg(sonar.toString(), foreignNetwork(sonar), suggestedHostAddress(sonar));
}

QString SearchDiagnosis::dataPortSilentText(const QString &dataPort, int silentMs)
{
    // The mark %2 stands twice in the text; a single arg() call fills both places.
    return tr("启动后 %1 秒内 UDP %2 端口没有收到声纳数据：请在防火墙中放行 UDP %2（数据）、TCP "
              "%3（命令）和 UDP %4（搜索）")
        .arg(silentMs / 1000)
        .arg(dataPort)
        .arg(KtForwardSDK::kCommandPort)
        .arg(KtForwardSDK::Discovery::kSearchPort);
}

QString SearchDiagnosis::sonarName(const QByteArray &record)
{
    using namespace KtForwardSDK::DeviceInfoRecord;
    // mid() cuts at the end of the data, so a record that is too short yields a shorter or empty
    // name. A name that fills the whole field has no NUL and is taken in full.
    const QByteArray field = record.mid(qsizetype(kNameOffset), qsizetype(kNameSize));
    const qsizetype nul = field.indexOf('\0');
    return QString::fromUtf8(nul < 0 ? field : field.left(nul));
}
