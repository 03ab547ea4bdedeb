/*
 * Compiles QML scenes from inline source and checks that values cross correctly between their
 * bindings and the C++ objects they create. The hub case sets values through C++ setters and reads
 * QML properties derived from them, then calls a QML function and looks at the C++ getters. The
 * settings case reads starting values with an empty working directory. Type registration has to
 * run first, because the scenes' imports resolve against it.
 */
#include "core/InformationCenter.h"
#include "core/IniInfo.h"
#include "core/TimeFormat.h"

#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// The scene reads and writes the hub and the settings object through QML:
// the 8-, 16- and 64-bit properties, the colour-table enumeration and the
// two scoped enumerations must arrive there as numbers.
class tst_InformationCenterScene : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void sceneReadsAndWritesHub();
    void sceneCreatesSettingsObject();
};

void tst_InformationCenterScene::initTestCase()
{
    qmlRegisterType<IniInfo>("IniInfo.module", 1, 0, "IniInfo");
    qmlRegisterType<InformationCenter>("InformationCenter.module", 1, 0, "InformationCenter");
}

void tst_InformationCenterScene::sceneReadsAndWritesHub()
{
    // Pins the zone so the expected text does not depend on the machine: 1715000000 s is
    // 2024-05-06 12:53:20 in UTC.
    TimeFormat::setDisplayZone(TimeFormat::Zone::Utc);
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(R"(
import QtQuick
import InformationCenter.module 1.0

InformationCenter {
    objectName: "c_cppInformationCenter"
    property int byteSum: packType + workModeNum + brightness
    property real timeSeconds: utcTime / 1000
    property int table: colorTable + 1
    property bool lite: m_userStatus === InformationCenter.Lite
    property bool notConnected: f_connectStatusIsNone(InformationCenter.Connected)
    property bool liteCheck: f_userStatusIsLite(InformationCenter.Lite)
    property string beijing: fGetBeiJingTimeFromUTC(utcTime)
    property string fixed: fToFixedRemoveInvalidZeroAndDot(maxRange, 2)
    function change() {
        colorTable = 5
        isMirrorHor = true
        sonarInScreenOriginX = 480.5
    }
}
)",
                      QUrl());
    std::unique_ptr<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
    auto *hub = qobject_cast<InformationCenter *>(object.get());
    QVERIFY(hub);

    hub->setPackType(2);
    hub->setBrightness(200);
    hub->setUtcTime(1715000000123ull);
    // workModeNum is not set here, so the 1 is its starting value. 200 exceeds a signed byte; read
    // as one it would be -56 and the sum -53 instead of 203.
    QCOMPARE(object->property("byteSum").toInt(), 2 + 1 + 200);
    QCOMPARE(object->property("timeSeconds").toDouble(), 1715000000.123);
    QCOMPARE(object->property("table").toInt(), 2);
    QVERIFY(object->property("lite").toBool());
    QVERIFY(object->property("notConnected").toBool());
    QVERIFY(object->property("liteCheck").toBool());
    QCOMPARE(object->property("beijing").toString(), QStringLiteral("2024-05-06 12:53:20 UTC"));
    QCOMPARE(object->property("fixed").toString(), QStringLiteral("150"));

    // QML assigns the plain number 5, which has to arrive as the enumerator BlueYellow. The table
    // binding then gives 5 + 1 = 6, which also shows that the change notification reached QML.
    QVERIFY(QMetaObject::invokeMethod(object.get(), "change"));
    QCOMPARE(hub->colorTable(), ColorTable::BlueYellow);
    QVERIFY(hub->isMirrorHor());
    QCOMPARE(hub->sonarInScreenOriginX(), 480.5);
    QCOMPARE(object->property("table").toInt(), 6);
}

void tst_InformationCenterScene::sceneCreatesSettingsObject()
{
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(R"(
import QtQuick
import IniInfo.module 1.0

IniInfo {
    property string outside: exSectorColor
    property real width: windowWidth
}
)",
                      QUrl());
    QTemporaryDir dir;
    const QString previous = QDir::currentPath();
    // The working directory is put back right after create(), before a failing check can return
    // and before dir deletes the folder.
    QVERIFY(QDir::setCurrent(dir.path()));
    std::unique_ptr<QObject> object(component.create());
    QDir::setCurrent(previous);
    QVERIFY2(object, qPrintable(component.errorString()));
    QCOMPARE(object->property("outside").toString(), QStringLiteral("#001d41"));
    QCOMPARE(object->property("width").toDouble(), 1024.0);
}

QTEST_MAIN(tst_InformationCenterScene)
#include "tst_InformationCenterScene.moc"
