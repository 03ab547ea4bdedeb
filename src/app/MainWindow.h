#pragma once

#include <QObject>
#include <QString>

#include <memory>

class CmdDialog;
class PacketRing;
class UdpReceiver;

// The composition root: creates the packet ring and the workers, finds the
// application objects that the scene made, and wires them together. Not a
// window; it owns every worker it creates and stops them in order on exit.
class MainWindow : public QObject
{
    Q_OBJECT
public:
    explicit MainWindow(QObject *rootObject, QObject *parent = nullptr);
    ~MainWindow() override;

private:
    void startUdpReceiver(const QString &localAddress);
    void connectCommandLayer();

    QObject *m_rootObject;
    std::unique_ptr<PacketRing> m_packetRing;
    CmdDialog *m_cmdDialog = nullptr; // the scene's

    std::unique_ptr<UdpReceiver> m_udpReceiver;
};
