/*
 * Checks what the user is told when a sonar search or a data stream brings nothing usable. Raw
 * answers are folded into a survey result and read back as text and as JSON, and the watch runs
 * against a real hub whose tips are recorded. The first three tests spell out the address rules
 * and the wording. The survey and watch tests then build their expected texts by calling
 * SearchDiagnosis again, so they check that the right text was chosen, not how it reads.
 */
#include "core/InformationCenter.h"
#include "device/DataPortWatch.h"
#include "device/SearchDiagnosis.h"
#include "device/SonarSurvey.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

using Subnet = SearchDiagnosis::LocalSubnet;

// The diagnosis texts and rules against fixed interface lists, the survey's
// folding of answers, and the data-port watch with a counter the test moves.
class tst_SearchDiagnosis : public QObject {
    Q_OBJECT
private slots:
    void localSubnet_data();
    void localSubnet();
    void suggestedAddress_data();
    void suggestedAddress();
    void textsNameWhatWasSearched();
    void surveyKeepsOneEntryPerSonar();
    void surveyJsonNamesTheFix();
    void dataPortWatch_data();
    void dataPortWatch();
    void machineListsItsLoopback();

private:
    // The order counts: searchedInterfaces lists the entries in this order, and the JSON test
    // expects eth0 first. The prefixes differ so that a rule which assumed /24 everywhere would be
    // caught. lo has no broadcast address, which leaves the arrow part out of its text.
    static QList<Subnet> office()
    {
        return { { "eth0", QHostAddress("10.77.0.1"), 24, QHostAddress("10.77.0.255") },
            { "wlan0", QHostAddress("172.16.5.9"), 16, QHostAddress("172.16.255.255") },
            { "lo", QHostAddress("127.0.0.1"), 8, QHostAddress() } };
    }
};

void tst_SearchDiagnosis::localSubnet_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("local");
    QTest::newRow("same /24") << "10.77.0.200" << true;
    QTest::newRow("next /24") << "10.77.1.2" << false;
    QTest::newRow("inside /16") << "172.16.200.1" << true;
    QTest::newRow("outside /16") << "172.17.0.1" << false;
    QTest::newRow("typical sonar default") << "192.168.1.20" << false;
    QTest::newRow("loopback") << "127.0.0.1" << true;
}

void tst_SearchDiagnosis::localSubnet()
{
    QFETCH(QString, address);
    QFETCH(bool, local);
    QCOMPARE(SearchDiagnosis::inLocalSubnet(office(), QHostAddress(address)), local);
}

void tst_SearchDiagnosis::suggestedAddress_data()
{
    QTest::addColumn<QString>("sonar");
    QTest::addColumn<QString>("network");
    QTest::addColumn<QString>("host");
    // The proposal keeps the sonar's first three octets and takes 100 as the host part, written
    // with /24.
    QTest::newRow("usual") << "192.168.1.20"
                           << "192.168.1.0/24"
                           << "192.168.1.100/24";
    // Here .100 belongs to the sonar itself, so the host moves on to .101; the same address on
    // both would be a conflict.
    QTest::newRow("sonar on .100") << "192.168.1.100"
                                   << "192.168.1.0/24"
                                   << "192.168.1.101/24";
    QTest::newRow("other octets") << "10.88.0.2"
                                  << "10.88.0.0/24"
                                  << "10.88.0.100/24";
}

void tst_SearchDiagnosis::suggestedAddress()
{
    QFETCH(QString, sonar);
    QFETCH(QString, network);
    QFETCH(QString, host);
    QCOMPARE(SearchDiagnosis::foreignNetwork(QHostAddress(sonar)), network);
    QCOMPARE(SearchDiagnosis::suggestedHostAddress(QHostAddress(sonar)), host);
    const QString text = SearchDiagnosis::otherSubnetText(QHostAddress(sonar));
    QVERIFY2(
        text.contains(sonar) && text.contains(network) && text.contains(host), qPrintable(text));
}

void tst_SearchDiagnosis::textsNameWhatWasSearched()
{
    QCOMPARE(SearchDiagnosis::searchedInterfaces(office()),
        QStringLiteral("eth0 10.77.0.1/24 → 10.77.0.255, wlan0 172.16.5.9/16 → 172.16.255.255, "
                       "lo 127.0.0.1/8"));
    // The time goes in as milliseconds and is shown in whole seconds: 3000 becomes 3 here, and
    // 5000 becomes 5 in the data-port text below.
    const QString nothing = SearchDiagnosis::nothingFoundText(office(), 3000);
    QVERIFY2(nothing.startsWith(QStringLiteral("3 秒内没有声纳应答")), qPrintable(nothing));
    QVERIFY(nothing.contains(SearchDiagnosis::searchedInterfaces(office())));
    QVERIFY(nothing.contains(QStringLiteral("UDP 9001")));
    const QString silent = SearchDiagnosis::dataPortSilentText(QStringLiteral("5009"), 5000);
    QVERIFY2(silent.contains(QStringLiteral("UDP 5009"))
            && silent.contains(QStringLiteral("TCP 5007"))
            && silent.contains(QStringLiteral("5 秒")),
        qPrintable(silent));
}

void tst_SearchDiagnosis::surveyKeepsOneEntryPerSonar()
{
    // Byte 0 holds the record marker and the name starts at byte 1. The replacement is as long as
    // what it replaces, so the record stays at 896 bytes and the zero after the name ends it.
    QByteArray record(896, '\0');
    record[0] = char(0xA0);
    record.replace(1, 9, "VTSIM-720");
    SonarSurvey::Result result;
    result.searched = office();
    // The first two answers come from one sonar address through two host addresses: they make one
    // entry, and the host of the first answer stays. The third carries the same record from
    // another address and becomes a second entry, so the address tells sonars apart, not the name.
    SonarSurvey::addAnswer(result, record, "10.77.0.2", "10.77.0.1");
    SonarSurvey::addAnswer(result, record, "10.77.0.2", "127.0.0.1");
    SonarSurvey::addAnswer(result, record, "192.168.1.20", "10.77.0.1");
    QCOMPARE(result.answers.size(), 2);
    QCOMPARE(result.answers[0].name, QStringLiteral("VTSIM-720"));
    QCOMPARE(result.answers[0].hostIp, QStringLiteral("10.77.0.1"));
    QVERIFY(result.answers[0].inLocalSubnet);
    QVERIFY(!result.answers[1].inLocalSubnet);
    const QString text = SonarSurvey::text(result);
    QVERIFY(text.contains(QStringLiteral("VTSIM-720\t10.77.0.2\tvia 10.77.0.1\n")));
    // A sonar outside the local subnets brings the advice text with it; one inside must not.
    QVERIFY(text.contains(SearchDiagnosis::otherSubnetText(QHostAddress("192.168.1.20"))));
    QVERIFY(!text.contains(SearchDiagnosis::otherSubnetText(QHostAddress("10.77.0.2"))));

    SonarSurvey::Result none;
    none.searched = office();
    // The result carries no search time of its own here, so 3000 has to match the time the survey
    // puts in its text.
    QVERIFY(SonarSurvey::text(none).contains(SearchDiagnosis::nothingFoundText(office(), 3000)));

    // A name that would clear the terminal and turn it red is printed escaped.
    record.replace(1, 11, "\x1b[2J\x1b[31mX\x07");
    // The eleven bytes written above cover the whole nine-byte name used before, so nothing of it
    // is left behind the new one.
    SonarSurvey::Result hostile;
    hostile.searched = office();
    SonarSurvey::addAnswer(hostile, record, "10.77.0.3", "10.77.0.1");
    const QString printed = SonarSurvey::text(hostile);
    // The doubled backslashes stand for the visible characters \x1b and \x07. The tab after the
    // name is a real one, since it separates the columns.
    QVERIFY2(printed.contains(QStringLiteral("\\x1b[2J\\x1b[31mX\\x07\t10.77.0.3")),
        qPrintable(printed));
    QVERIFY(!printed.contains(QChar(0x1b)) && !printed.contains(QChar(0x07)));
}

void tst_SearchDiagnosis::surveyJsonNamesTheFix()
{
    SonarSurvey::Result result;
    result.searched = office();
    // A record without a name still makes an entry, because the address comes from the sender and
    // not from the record.
    SonarSurvey::addAnswer(result, QByteArray(40, '\0'), "192.168.1.20", "10.77.0.1");
    const QJsonObject doc = QJsonDocument::fromJson(SonarSurvey::json(result)).object();
    QCOMPARE(doc["searched"].toArray().size(), 3);
    QCOMPARE(doc["searched"].toArray()[0].toObject()["broadcast"].toString(),
        QStringLiteral("10.77.0.255"));
    const QJsonObject sonar = doc["sonars"].toArray()[0].toObject();
    QCOMPARE(sonar["address"].toString(), QStringLiteral("192.168.1.20"));
    // The default of true makes a missing key fail the comparison instead of passing as false.
    QCOMPARE(sonar["inLocalSubnet"].toBool(true), false);
    QCOMPARE(sonar["suggestedHostAddress"].toString(), QStringLiteral("192.168.1.100/24"));
}

void tst_SearchDiagnosis::dataPortWatch_data()
{
    QTest::addColumn<int>("arrivals");
    QTest::addColumn<bool>("disconnect");
    QTest::addColumn<bool>("tip");
    QTest::newRow("silent") << 0 << false << true;
    QTest::newRow("data arrived") << 3 << false << false;
    QTest::newRow("disconnected first") << 0 << true << false;
}

void tst_SearchDiagnosis::dataPortWatch()
{
    QFETCH(int, arrivals);
    QFETCH(bool, disconnect);
    QFETCH(bool, tip);
    InformationCenter hub;
    hub.f_setConnectStatusConnected();
    // Declared before the watch, which reads it by reference through the lambda, so it outlives
    // the watch.
    uint64_t datagrams = 100; // what arrived before the start counts for nothing
    DataPortWatch watch(
        hub, [&datagrams] { return datagrams; }, 100);
    QSignalSpy tips(&hub, &InformationCenter::sigTipsCMD);
    watch.arm();
    // With no arrivals the counter still reads 100 and a tip is due; with three it reads 103 and
    // none is. What matters is the change since arm, not the value.
    datagrams += uint64_t(arrivals);
    if (disconnect) {
        hub.f_setConnectStatusNone();
        // Connected again, but without a new start command: nothing is watched.
        hub.f_setConnectStatusConnected();
    }
    // Three times the 100 ms limit, with the event loop running. One tip, not three, shows that
    // the watch speaks once per arm.
    QTest::qWait(300);
    QCOMPARE(tips.size(), tip ? 1 : 0);
    if (tip)
        QCOMPARE(tips[0][0].toString(), SearchDiagnosis::dataPortSilentText("5008", 100));
}

void tst_SearchDiagnosis::machineListsItsLoopback()
{
    const QList<Subnet> here = SearchDiagnosis::localSubnets();
    // Loopback is used because it can be expected on whatever machine runs the test, unlike a
    // particular network card.
    QVERIFY(SearchDiagnosis::inLocalSubnet(here, QHostAddress::LocalHost));
}

QTEST_GUILESS_MAIN(tst_SearchDiagnosis)
#include "tst_SearchDiagnosis.moc"
