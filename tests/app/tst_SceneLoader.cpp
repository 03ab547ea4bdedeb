/*
 * Runs SceneLoader::createRoot on small QML documents written to a temporary directory, then
 * checks the returned object and the captured log. Each row gives the document's text, whether it
 * should load, and a fragment its errors must contain.
 */
#include "app/SceneLoader.h"
#include "common/LogCapture.h"

#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QTest>

// A main document that cannot be created yields no root object and a
// logged failure naming the document and each error, so that start-up can
// end the process.
class tst_SceneLoader : public QObject
{
    Q_OBJECT
private slots:
    void createRoot_data();
    void createRoot();
};

void tst_SceneLoader::createRoot_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<bool>("created");
    QTest::addColumn<QString>("error");
    QTest::newRow("loads") << QByteArray("import QtQuick\nItem { objectName: \"root\" }\n") << true
                           << QString();
    // The faulty binding is on the second line, so the log has to carry both the file name and the
    // line number.
    QTest::newRow("syntax error") << QByteArray("import QtQuick\nItem { objectName: }\n") << false
                                  << QStringLiteral("main.qml:2");
    QTest::newRow("unknown type") << QByteArray("import QtQuick\nNoSuchType {}\n") << false
                                  << QStringLiteral("NoSuchType");
    QTest::newRow("missing module")
        << QByteArray("import NoSuch.module 1.0\nimport QtQuick\nItem {}\n") << false
        << QStringLiteral("NoSuch.module");
}

void tst_SceneLoader::createRoot()
{
    QFETCH(QByteArray, document);
    QFETCH(bool, created);
    QFETCH(QString, error);
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("main.qml")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(document);
    // Closing flushes the text to disk before the component reads the file.
    file.close();

    QQmlEngine engine;
    QQmlComponent component(&engine, QUrl::fromLocalFile(file.fileName()));
    LogCapture log;
    QObject *root = SceneLoader::createRoot(component, engine.rootContext());
    QCOMPARE(root != nullptr, created);
    QCOMPARE(log.countStartingWith(QStringLiteral("主界面加载失败，程序退出：")), created ? 0 : 1);
    // The headline counted above is a single line, so asking for two makes at least one further
    // line carry the error.
    if (!created)
        QVERIFY2(log.countContaining(error) >= 2, qPrintable(log.lines().join('\n')));
    // Deleted before the component and engine, which go at the end of the scope; for a failed load
    // this deletes null, which does nothing.
    delete root;
}

QTEST_MAIN(tst_SceneLoader)
#include "tst_SceneLoader.moc"
