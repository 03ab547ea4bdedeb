/*
 * Tells a head its settings again by running a list of steps, most of which call a CmdDialog slot.
 * bring() builds the list and runs the first step at once; a single-shot timer then spaces out the
 * others until runStep() reaches the end and emits finished(). Gamma, brightness and range come
 * from this run's operator settings or else from the settings file, while the remaining settings
 * are replayed only if the operator set them. A disconnect drops whatever is left.
 */
#include "HeadRestore.h"

#include "CmdDialog.h"
#include "core/InformationCenter.h"
#include "core/IniInfo.h"

#include <QHash>

namespace {

using Replay = std::function<void(CmdDialog &, const QStringList &)>;

int intAt(const QStringList &a, int i)
{
    // A missing argument reads as an empty text, so it becomes 0, as does text that is not a
    // number.
    return a.value(i).toInt();
}

// The settings replayed as they were sent; gamma, brightness, range, the
// transmitter and start have steps of their own.
const QHash<QString, Replay> &replays()
{
    // Built once, on first use. The keys must match the slot names stored in the operator
    // settings, since an entry without a match is skipped silently. The hash has no order of its
    // own; the replay order comes from the entries.
    static const QHash<QString, Replay> table {
        { QStringLiteral("switchWorkMode"),
            [](CmdDialog &c, const QStringList &a) { c.switchWorkMode(intAt(a, 0)); } },
        { QStringLiteral("dataSetting"),
            [](CmdDialog &c, const QStringList &a) { c.dataSetting(intAt(a, 0)); } },
        { QStringLiteral("syncSetting"),
            [](CmdDialog &c, const QStringList &a) { c.syncSetting(intAt(a, 0)); } },
        { QStringLiteral("periodSetting"),
            [](CmdDialog &c, const QStringList &a) { c.periodSetting(a.value(0)); } },
        { QStringLiteral("passiveDetection"),
            [](CmdDialog &c, const QStringList &a) { c.passiveDetection(intAt(a, 0)); } },
        { QStringLiteral("sigModeSetting"),
            [](CmdDialog &c, const QStringList &a) { c.sigModeSetting(intAt(a, 0)); } },
        { QStringLiteral("ntvgSetting"),
            [](CmdDialog &c, const QStringList &a) { c.ntvgSetting(a.value(0)); } },
        { QStringLiteral("delaySetting"),
            [](CmdDialog &c, const QStringList &a) { c.delaySetting(a.value(0)); } },
        { QStringLiteral("speedSetting"),
            [](CmdDialog &c, const QStringList &a) { c.speedSetting(a.value(0)); } },
        { QStringLiteral("winSetting"),
            [](CmdDialog &c, const QStringList &a) { c.winSetting(intAt(a, 0)); } },
        { QStringLiteral("adtvgSetting"),
            [](CmdDialog &c, const QStringList &a) {
                c.adtvgSetting(a.value(0), a.value(1), a.value(2));
            } },
        { QStringLiteral("dynImproveSetting"),
            [](CmdDialog &c, const QStringList &a) { c.dynImproveSetting(intAt(a, 0)); } },
        { QStringLiteral("distResSetting"),
            [](CmdDialog &c, const QStringList &a) { c.distResSetting(a.value(0)); } },
        { QStringLiteral("angleResSetting"),
            [](CmdDialog &c, const QStringList &a) { c.angleResSetting(a.value(0)); } },
        { QStringLiteral("faesaModeSetting"),
            [](CmdDialog &c, const QStringList &a) { c.faesaModeSetting(a.value(0)); } },
        { QStringLiteral("setUdpSendFlag"),
            [](CmdDialog &c, const QStringList &a) { c.setUdpSendFlag(intAt(a, 0)); } },
        { QStringLiteral("realFcSetting"),
            [](CmdDialog &c, const QStringList &a) { c.realFcSetting(a.value(0)); } },
        { QStringLiteral("doaFcSetting"),
            [](CmdDialog &c, const QStringList &a) { c.doaFcSetting(a.value(0)); } },
        { QStringLiteral("firNSetting"),
            [](CmdDialog &c, const QStringList &a) { c.firNSetting(a.value(0)); } },
        { QStringLiteral("detectionThreshold"),
            [](CmdDialog &c, const QStringList &a) { c.detectionThreshold(a.value(0)); } },
        { QStringLiteral("medianFilter"),
            [](CmdDialog &c, const QStringList &a) { c.medianFilter(intAt(a, 0)); } },
        { QStringLiteral("verAngle"),
            [](CmdDialog &c, const QStringList &a) { c.verAngle(a.value(0)); } },
        { QStringLiteral("trx25DDirectionAngle"),
            [](CmdDialog &c, const QStringList &a) { c.trx25DDirectionAngle(a.value(0)); } },
    };
    return table;
}

QString decimal(double value)
{
    // Six significant digits hide the noise of a value widened from float: 0.10000000149 becomes
    // "0.1". From a million upwards the text turns to exponent form.
    return QString::number(value, 'g', 6);
}

} // namespace

HeadRestore::HeadRestore(
    InformationCenter &hub, CmdDialog &cmdDialog, IniInfo &iniInfo, QObject *parent)
    : QObject(parent)
    , m_hub(hub)
    , m_cmdDialog(cmdDialog)
    , m_iniInfo(iniInfo)
{
    // Single-shot, so the interval runs from the end of one step to the start of the next, and a
    // step that blocks on its command does not make later ones bunch up.
    m_timer.setSingleShot(true);
    m_timer.setInterval(kSpacingMs);
    connect(&m_timer, &QTimer::timeout, this, &HeadRestore::runStep);
    connect(&cmdDialog, &CmdDialog::sig_disconnect, this, &HeadRestore::cancel);
}

void HeadRestore::cancel()
{
    // Stopping the timer and emptying the list together keeps a pending step from reaching a
    // connection that is closed.
    m_timer.stop();
    m_steps.clear();
    m_next = 0;
}

void HeadRestore::bring()
{
    CmdDialog &cmd = m_cmdDialog;
    IniInfo &ini = m_iniInfo;
    InformationCenter &hub = m_hub;
    // Asked when a step runs, not when the list is built, so a change of user status during the
    // restore takes effect.
    const auto lite = [&hub] { return hub.f_userStatusIsLite(hub.userStatus()); };
    // The value the operator set in this run, else the one the settings file kept.
    const auto set
        = [&cmd](const char *slot) { return cmd.operatorSettings().value(QLatin1String(slot)); };

    // The steps only capture here; nothing is sent before runStep(). There are eight fixed steps
    // plus one per replayed setting, so two replayed settings make ten steps with nine waits
    // between them.
    std::vector<std::function<void()>> steps;
    steps.push_back([&cmd] { cmd.timeService(); });
    // A value set in this run wins, even a small one. The threshold concerns the stored value
    // only: 0.05 sends nothing, yet the step still takes up its interval.
    steps.push_back([&cmd, &ini, set] {
        if (const auto v = set("gammaSetting"))
            cmd.gammaSetting(v->value(0));
        else if (ini.gamma() > 0.1)
            cmd.gammaSetting(decimal(ini.gamma()));
    });
    // A stored brightness of 0 counts as not set and is not sent.
    steps.push_back([&cmd, &ini, set] {
        if (const auto v = set("luminSetting"))
            cmd.luminSetting(v->value(0));
        else if (ini.brightness() != 0)
            cmd.luminSetting(QString::number(ini.brightness()));
    });
    steps.push_back([&cmd, &ini, set] {
        if (const auto v = set("maxSetting"))
            cmd.maxSetting(v->value(0));
        else if (ini.curDist() > 0.1)
            cmd.maxSetting(decimal(ini.curDist()));
    });
    steps.push_back([&cmd, lite] {
        if (lite())
            cmd.startSetting(1);
    });
    replayOtherSettings(steps);
    steps.push_back([&cmd, &hub] { cmd.ipAndPortSetting(hub.hostIp(), hub.hostUdpPort()); });
    // The transmitter and start as the operator left them (a first connect
    // after a disconnect: off, and started only at the standard level).
    const int power = cmd.operatorSettings().transmitPower();
    const bool started = cmd.operatorSettings().started();
    steps.push_back([&cmd, power] { cmd.txSetting(QString::number(power)); });
    steps.push_back([&cmd, lite, started] {
        if (lite() || started)
            cmd.startSetting(1);
    });

    m_steps = std::move(steps);
    m_next = 0;
    // A timer left from an earlier restore would otherwise still be pending while the new first
    // step runs.
    m_timer.stop();
    runStep();
}

void HeadRestore::replayOtherSettings(std::vector<std::function<void()>> &steps)
{
    CmdDialog &cmd = m_cmdDialog;
    for (const OperatorSettings::Entry &entry : cmd.operatorSettings().entries()) {
        const auto replay = replays().constFind(entry.slot);
        if (replay == replays().constEnd())
            continue;
        // The function and its arguments are copied into the step, because the slots it calls may
        // change the stored entries before or while it runs.
        steps.push_back(
            [&cmd, run = *replay, arguments = entry.arguments] { run(cmd, arguments); });
    }
}

void HeadRestore::runStep()
{
    if (m_next >= m_steps.size())
        return;
    // The step may start the restore over; it must find the list intact.
    const std::function<void()> step = m_steps[m_next++];
    step();
    if (m_next < m_steps.size())
        m_timer.start();
    else if (!m_timer.isActive())
        emit finished();
}
