/*
 * Feeds typed text to SettingRules and checks the verdict, the parsed number and the wording of a
 * refusal. The large table runs against freshly built rules, while two smaller ones first call
 * setMaxRange, as the range limit is the one the head can move. check and limitsText are tied
 * together: the reason for a refusal has to equal the limits text of the same key. A key without a
 * rule is refused as well, with a reason.
 */
#include "device/SettingRules.h"

#include <QTest>

// The validation rule of every typed setting: invalid texts, the boundaries
// and ordinary values, and the limits a refused text is shown with.
class tst_SettingRules : public QObject {
    Q_OBJECT
private slots:
    void check_data();
    void check();
    void rangeFollowsTheHead_data();
    void rangeFollowsTheHead();
    void reasonNamesTheLimits_data();
    void reasonNamesTheLimits();
    void unknownKeyRefusesEverything();
};

// Many rows stand in pairs on both sides of a limit, such as 0.99 and 1, or 150 and 150.01, for
// range. Whoever moves a limit in the rules has to move both rows of its pair, and its text in
// reasonNamesTheLimits_data if it has one there.
void tst_SettingRules::check_data()
{
    // Power takes exact digits: 050, 00, +5, 5.0 and a leading space are refused although their
    // number would fit, while range takes " 40 " as 40. The values above 255 guard against
    // narrowing to a byte: 300 would become 300 - 256 = 44 and 296 would become 40, both of which
    // look valid.
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    // Refused rows carry 0 as a filler that is not compared.
    QTest::addColumn<double>("value"); // when ok

    struct Row {
        const char *key;
        const char *text;
        bool ok;
        double value;
    };
    // For tvg, 1e3 is refused although 1000 is an ordinary number, so it is the exponent notation
    // that is not accepted. The long row of nines is plain digits but lies above the largest
    // float, about 3.4e38. A minimum may be exclusive or not: 0 is refused for angle, distReso,
    // frequency and gamma, yet accepted for cycle and syncDelay.
    const Row rows[] = {
        // Range: 1 m up to the head's maximum (150 m until the head says).
        { "range", "-5", false, 0 },
        { "range", "1e8", false, 0 },
        { "range", "abc", false, 0 },
        { "range", "", false, 0 },
        { "range", "0", false, 0 },
        { "range", "0.99", false, 0 },
        { "range", "1", true, 1 },
        { "range", "150", true, 150 },
        { "range", "150.01", false, 0 },
        { "range", "75.5", true, 75.5 },
        { "range", " 40 ", true, 40 },
        // Transmit power: 0..100 or 255, never a wrapped byte.
        { "power", "300", false, 0 },
        { "power", "abc", false, 0 },
        { "power", "101", false, 0 },
        { "power", "-1", false, 0 },
        { "power", "050", false, 0 },
        { "power", "0", true, 0 },
        { "power", "100", true, 100 },
        { "power", "255", true, 255 },
        { "power", "9", true, 9 },
        { "power", "10", true, 10 },
        { "power", "99", true, 99 },
        { "power", "254", false, 0 },
        { "power", "00", false, 0 },
        { "power", "-0", false, 0 },
        { "power", "+5", false, 0 },
        { "power", "", false, 0 },
        { "power", "5.0", false, 0 },
        { "power", " 5", false, 0 },
        // Sound speed.
        { "soundSpeed", "-1500", false, 0 },
        { "soundSpeed", "1e9", false, 0 },
        { "soundSpeed", "1299.9", false, 0 },
        { "soundSpeed", "1300", true, 1300 },
        { "soundSpeed", "1480", true, 1480 },
        { "soundSpeed", "1700", true, 1700 },
        { "soundSpeed", "1700.1", false, 0 },
        // Synchronisation delay, seconds.
        { "syncDelay", "-3", false, 0 },
        { "syncDelay", "0", true, 0 },
        { "syncDelay", "0.25", true, 0.25 },
        { "syncDelay", "5000", false, 0 },
        // Vertical angle and 2.5D direction of the gauge.
        { "verticalAngle", "99999", false, 0 },
        { "verticalAngle", "180", true, 180 },
        { "verticalAngle", "-0.1", false, 0 },
        { "direction25D", "400", false, 0 },
        { "direction25D", "abc", false, 0 },
        { "direction25D", "-90", true, -90 },
        { "direction25D", "90", true, 90 },
        { "direction25D", "90.5", false, 0 },
        // Whole numbers refuse fractions and signs.
        { "brightness", "37", true, 37 },
        { "brightness", "255", true, 255 },
        { "brightness", "256", false, 0 },
        { "brightness", "296", false, 0 },
        { "brightness", "3.5", false, 0 },
        { "firN", "65535", true, 65535 },
        { "firN", "65536", false, 0 },
        { "firN", "-1", false, 0 },
        // Exclusive minimum.
        { "angle", "0", false, 0 },
        { "angle", "0.5", true, 0.5 },
        { "angle", "360", true, 360 },
        { "distReso", "0", false, 0 },
        { "distReso", "50", true, 50 },
        { "frequency", "720", true, 720 },
        { "frequency", "0", false, 0 },
        { "cycle", "0", true, 0 },
        { "cycle", "-0.1", false, 0 },
        { "gamma", "0", false, 0 },
        { "gamma", "-0.5", false, 0 },
        { "gamma", "0.01", true, 0.01 },
        { "gamma", "1.5", true, 1.5 },
        { "threshold", "300", false, 0 },
        { "threshold", "12.7", true, 12.7 },
        // Any finite number: a float the head can hold.
        { "tvg", "-2.5", true, -2.5 },
        { "tvg", ".5", true, 0.5 },
        { "tvg", "-12", true, -12 },
        { "tvg", "30", true, 30 },
        { "tvg", "1.2.3", false, 0 },
        { "tvg", "30m", false, 0 },
        { "tvg", "abc", false, 0 },
        { "tvg", "", false, 0 },
        { "tvg", "1e3", false, 0 },
        { "tvg", "99999999999999999999999999999999999999999", false, 0 },
        // Addresses: four parts of 0..255, one host (first part 1..223).
        { "sonarIp", "192.168.1.300", false, 0 },
        { "sonarIp", "192.168.1", false, 0 },
        { "sonarIp", "1921.168.1.1", false, 0 },
        { "sonarIp", "192.168.1.1.", false, 0 },
        { "sonarIp", "a.b.c.d", false, 0 },
        { "sonarIp", "192..1.1", false, 0 },
        { "sonarIp", "192.168.1.100", true, 192 },
        { "sonarIp", "0.1.2.3", false, 0 },
        { "sonarIp", "224.0.0.1", false, 0 },
        { "sonarIp", "223.255.255.255", true, 223 },
        { "sonarAddress", "999.1.1.1", false, 0 },
        { "sonarAddress", "10.77.0.2", true, 10 },
        { "receiveIp", "255.255.255.255", false, 0 },
        { "receivePort", "0", false, 0 },
        { "receivePort", "1", true, 1 },
        { "receivePort", "65535", true, 65535 },
        { "receivePort", "65536", false, 0 },
        { "receivePort", "50o8", false, 0 },
        { "transmitMode", "2", true, 2 },
        { "transmitMode", "3", false, 0 },
    };
    // Key and text together form the row name, so a failure shows at once which input caused it.
    for (const Row &r : rows) {
        QTest::addRow("%s %s", r.key, r.text)
            << QString::fromUtf8(r.key) << QString::fromUtf8(r.text) << r.ok << r.value;
    }
}

void tst_SettingRules::check()
{
    QFETCH(QString, key);
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(double, value);
    // No maximum is set, so the range rows meet the default of 150 m.
    const SettingRules rules;
    const SettingRules::Check result = rules.check(key, text);
    // This has to come before the value is read: a failed QCOMPARE leaves the function, so an
    // empty value is not dereferenced below.
    QCOMPARE(result.ok(), ok);
    if (ok) {
        // For doubles QCOMPARE allows a tiny relative difference, so values such as 0.01 need not
        // match bit for bit.
        QCOMPARE(*result.value, value);
        QVERIFY(result.reason.isEmpty());
    } else {
        // A refusal always says why, and says the same as the limits text.
        QVERIFY(!result.reason.isEmpty());
        QCOMPARE(result.reason, rules.limitsText(key));
    }
}

void tst_SettingRules::rangeFollowsTheHead_data()
{
    QTest::addColumn<double>("maxRange");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::newRow("40 m head, 40") << 40.0 << "40" << true;
    // 40.01 would pass under the default of 150 m, so its refusal shows that the head's maximum
    // replaces the default. The 300 m rows show the same upwards: 300 passes although it lies
    // above 150.
    QTest::newRow("40 m head, 40.01") << 40.0 << "40.01" << false;
    QTest::newRow("40 m head, 120") << 40.0 << "120" << false;
    QTest::newRow("300 m head, 300") << 300.0 << "300" << true;
    QTest::newRow("300 m head, 301") << 300.0 << "301" << false;
    // A head that reports no maximum gets the range scale's end.
    QTest::newRow("unknown, 150") << 0.0 << "150" << true;
    QTest::newRow("unknown, 151") << 0.0 << "151" << false;
}

void tst_SettingRules::rangeFollowsTheHead()
{
    QFETCH(double, maxRange);
    QFETCH(QString, text);
    QFETCH(bool, ok);
    SettingRules rules;
    // A maximum of 0 is not taken literally, which would refuse every range. It brings back the
    // 150 m limit, so 150 passes and 151 does not.
    rules.setMaxRange(maxRange);
    QCOMPARE(rules.check(QStringLiteral("range"), text).ok(), ok);
}

void tst_SettingRules::reasonNamesTheLimits_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("limits");
    // The upper number is the 120 that the test body sets; the other rows do not depend on it.
    QTest::newRow("range") << "range"
                           << "1 – 120 m";
    QTest::newRow("sound speed") << "soundSpeed"
                                 << "1300 – 1700 m/s";
    QTest::newRow("direction") << "direction25D"
                               << "-90 – 90 °";
    QTest::newRow("power") << "power"
                           << "整数 0 – 100，或 255（自动）";
    QTest::newRow("port") << "receivePort"
                          << "整数 1 – 65535";
    // The wording tells the two kinds of minimum apart: "大于" excludes the limit and "不小于" includes
    // it. This agrees with check_data, where 0 is refused for distReso and accepted for cycle.
    QTest::newRow("resolution") << "distReso"
                                << "大于 0 mm";
    QTest::newRow("angle") << "angle"
                           << "大于 0，不大于 360 °";
    QTest::newRow("cycle") << "cycle"
                           << "不小于 0 s";
    QTest::newRow("tvg") << "tvg"
                         << "数字";
}

void tst_SettingRules::reasonNamesTheLimits()
{
    QFETCH(QString, key);
    QFETCH(QString, limits);
    SettingRules rules;
    // Differs from the default of 150, so the range text can match only if it follows the maximum
    // that was set.
    rules.setMaxRange(120);
    QCOMPARE(rules.limitsText(key), limits);
}

void tst_SettingRules::unknownKeyRefusesEverything()
{
    const SettingRules rules;
    // The text 10 would be fine for range, so the refusal can come only from the misspelt key.
    // Such a slip in a caller therefore shows as a refusal and does not let values through
    // unchecked.
    const SettingRules::Check result = rules.check(QStringLiteral("rnage"), QStringLiteral("10"));
    QVERIFY(!result.ok());
    QVERIFY(!result.reason.isEmpty());
    // find reports through its truth value whether a rule exists, and needs no SettingRules
    // object.
    QVERIFY(SettingRules::find(QStringLiteral("range")));
    QVERIFY(!SettingRules::find(QStringLiteral("rnage")));
}

QTEST_GUILESS_MAIN(tst_SettingRules)
#include "tst_SettingRules.moc"
