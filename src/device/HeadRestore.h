#pragma once

#include <QObject>
#include <QTimer>

#include <functional>
#include <vector>

class CmdDialog;
class InformationCenter;
class IniInfo;

// Brings a freshly connected head to the state the operator set: the time,
// gamma, brightness and range (as set in this run, else as remembered in the
// settings file), every other setting the operator sent in this run, the
// address to send its data to, the transmitter and start as the operator had
// them. A first connect and every reconnect run the same steps, one every
// 200 ms so that the head takes each before the next.
class HeadRestore : public QObject {
    Q_OBJECT
public:
    static constexpr int kSpacingMs = 200;

    HeadRestore(
        InformationCenter &hub, CmdDialog &cmdDialog, IniInfo &iniInfo, QObject *parent = nullptr);

    // Starts the steps; a restore already running starts over.
    void bring();
    bool isRunning() const { return m_next < m_steps.size(); }

signals:
    // The last step went out.
    void finished();

private:
    void runStep();
    // The head is gone: what is left to send would only fail.
    void cancel();
    void replayOtherSettings(std::vector<std::function<void()>> &steps);

    InformationCenter &m_hub;
    CmdDialog &m_cmdDialog;
    IniInfo &m_iniInfo;
    std::vector<std::function<void()>> m_steps;
    std::size_t m_next = 0;
    QTimer m_timer;
};
