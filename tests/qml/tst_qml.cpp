#include "core/InformationCenter.h"
#include "device/CmdDialog.h"

#include <QCoreApplication>
#include <QQmlEngine>
#include <QStandardPaths>
#include <QtQml/qqml.h>
#include <QtQuickTest>

// The scene keeps display choices in the native settings store; tests keep
// theirs apart from the user's. The glue documents need the two registered
// types they wrap.
class Setup : public QObject
{
    Q_OBJECT
public slots:
    void applicationAvailable()
    {
        QStandardPaths::setTestModeEnabled(true);
        QCoreApplication::setOrganizationName(QStringLiteral("vantorviewer-tests"));
        qmlRegisterType<CmdDialog>("CmdDialog.module", 1, 0, "CmdDialog");
        qmlRegisterType<InformationCenter>("InformationCenter.module", 1, 0, "InformationCenter");
    }
};

QUICK_TEST_MAIN_WITH_SETUP(qml, Setup)

#include "tst_qml.moc"
