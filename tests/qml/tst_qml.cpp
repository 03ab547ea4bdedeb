#include <QCoreApplication>
#include <QStandardPaths>
#include <QtQuickTest>

// The scene keeps display choices in the native settings store; tests keep
// theirs apart from the user's.
class Setup : public QObject
{
    Q_OBJECT
public slots:
    void applicationAvailable()
    {
        QStandardPaths::setTestModeEnabled(true);
        QCoreApplication::setOrganizationName(QStringLiteral("vantorviewer-tests"));
    }
};

QUICK_TEST_MAIN_WITH_SETUP(qml, Setup)

#include "tst_qml.moc"
