/*
 * Checks the lookups that turn a setting's number into the name shown to the user. Each row
 * carries the lookup function itself beside the value and both expected names, so one test body
 * serves all of them. Known values are mixed with values outside a lookup's table, where a
 * fallback name is expected and must be translated too.
 */
#include "device/SettingNames.h"

#include <QCoreApplication>
#include <QTest>
#include <QTranslator>

#include <functional>

// The value names that follow a setting's report: Chinese as they stand, and
// in English once the English catalogue is in force; the device's own English
// names stay as they are in both.
class tst_SettingNames : public QObject {
    Q_OBJECT
private slots:
    void namesInBothLanguages_data();
    void namesInBothLanguages();
};

using NameOf = std::function<QString(int)>;
// Lets Qt's meta-type system hold a std::function, which addColumn and QFETCH need in order to
// store and return it.
Q_DECLARE_METATYPE(NameOf)

void tst_SettingNames::namesInBothLanguages_data()
{
    QTest::addColumn<NameOf>("nameOf");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("chinese");
    QTest::addColumn<QString>("english");
    const NameOf tvg = SettingNames::tvgPreset;
    QTest::newRow("tvg 0") << tvg << 0 << "淡-浅"
                           << "Fresh water shallow";
    QTest::newRow("tvg 3") << tvg << 3 << "海-中等深"
                           << "Sea medium depth";
    QTest::newRow("tvg 7") << tvg << 7 << "固定C=30"
                           << "Fixed coefficient 30";
    // 7 is the last named preset, so 8 and -1 try the table just past its end and before its
    // start.
    QTest::newRow("tvg 8") << tvg << 8 << "未知"
                           << "Unknown";
    QTest::newRow("tvg -1") << tvg << -1 << "未知"
                            << "Unknown";
    const NameOf sync = SettingNames::syncMode;
    QTest::newRow("sync 0") << sync << 0 << "Inter-Sync"
                            << "Inter-Sync";
    // syncMode and dataSource have fallback names of their own; the other three lookups share the
    // plain "unknown".
    QTest::newRow("sync 4") << sync << 4 << "未定义的同步模式"
                            << "Undefined synchronization mode";
    const NameOf signal = SettingNames::signalMode;
    QTest::newRow("signal 8") << signal << 8 << "CW 5us"
                              << "CW 5us";
    QTest::newRow("signal 9") << signal << 9 << "未知"
                              << "Unknown";
    const NameOf source = SettingNames::dataSource;
    QTest::newRow("source 4") << source << 4 << "JPG"
                              << "JPG";
    QTest::newRow("source 5") << source << 5 << "未定义的图像类型"
                              << "Undefined image type";
    const NameOf window = SettingNames::windowFunction;
    QTest::newRow("window 4") << window << 4 << "Hamming"
                              << "Hamming";
    QTest::newRow("window 255") << window << 255 << "未知"
                                << "Unknown";
}

void tst_SettingNames::namesInBothLanguages()
{
    QFETCH(NameOf, nameOf);
    QFETCH(int, value);
    QFETCH(QString, chinese);
    QFETCH(QString, english);
    QCOMPARE(nameOf(value), chinese);
    {
        // The translator lives just for this block, and its destructor takes it out of the
        // application again. The last comparison therefore shows that a name is looked up at each
        // call: a name kept from an earlier call would still be English.
        QTranslator translator;
        QVERIFY(translator.load(QStringLiteral(":/languages/vela_en_US.qm")));
        QVERIFY(QCoreApplication::installTranslator(&translator));
        QCOMPARE(nameOf(value), english);
    }
    QCOMPARE(nameOf(value), chinese);
}

QTEST_GUILESS_MAIN(tst_SettingNames)
#include "tst_SettingNames.moc"
