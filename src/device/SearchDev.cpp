/*
 * Runs the sonar search on hub signals, two timers and the answers the worker queues. Answers
 * count only while the worker is marked running, so sigCreateSearchThread(true) has to come before
 * sigSearching(true). Each cycle gathers answers in m_devices, publishes them and asks again. An
 * answer leads to a connect when m_autoConnect is set or when its address was requested; both
 * paths go through f_connectToDev, which on success ends the search, fills the hub and starts the
 * restore.
 */
#include "SearchDev.h"

#include "CmdDialog.h"
#include "SearchDiagnosis.h"
#include "UdpSerchDev.h"
#include "core/InformationCenter.h"
#include "core/IniInfo.h"

#include <QCollator>
#include <QDebug>

#include <algorithm>

namespace {
constexpr int kCycleMs = 3000;
constexpr int kConnectTimeoutMs = 2000;
constexpr int kDelayConnectMs = 2000;
} // namespace

SearchDev::SearchDev(InformationCenter &hub, CmdDialog &cmdDialog, IniInfo &iniInfo, QObject *parent)
    : QObject(parent)
    , m_hub(hub)
    , m_cmdDialog(cmdDialog)
    , m_iniInfo(iniInfo)
    , m_worker(std::make_unique<UdpSerchDev>())
    , m_restore(hub, cmdDialog, iniInfo)
{
    // Single shot, because startSearchCycle restarts it: a tick that finds the search ended simply
    // lets the cycles run out.
    m_cycleTimer.setSingleShot(true);
    m_cycleTimer.setInterval(kCycleMs);
    m_connectTimeoutTimer.setSingleShot(true);
    m_connectTimeoutTimer.setInterval(kConnectTimeoutMs);

    connect(&m_hub, &InformationCenter::sigCreateSearchThread, this, &SearchDev::onCreateSearchThread);
    connect(&m_hub, &InformationCenter::sigSearching, this, &SearchDev::onSearching);
    connect(&m_hub, &InformationCenter::sigConnecting, this, &SearchDev::onConnecting);
    connect(&m_cycleTimer, &QTimer::timeout, this, &SearchDev::onCycleTimeout);
    connect(&m_connectTimeoutTimer, &QTimer::timeout, this, &SearchDev::onConnectTimeout);
    // Queued, so an answer is handled from the event loop and not inside the worker's emit; this
    // slot may itself stop the worker through f_connectToDev. Answers already queued can therefore
    // still arrive after a stop.
    connect(m_worker.get(), &UdpSerchDev::sigDeviceData, this, &SearchDev::f_recvDevPack,
            Qt::QueuedConnection);
}

SearchDev::~SearchDev()
{
    m_worker->stop();
}

void SearchDev::clearFlags()
{
    m_searching = m_connecting = m_autoConnect = false;
}

// The pointer leads into m_devices and holds only until that vector is changed; null means the
// address has not answered in this cycle.
const SearchDev::Device *SearchDev::findDevice(const QString &sonarIp) const
{
    const auto it = std::find_if(m_devices.begin(), m_devices.end(),
                                 [&](const Device &d) { return d.sonarIp == sonarIp; });
    return it == m_devices.end() ? nullptr : &*it;
}

void SearchDev::onCreateSearchThread(bool on)
{
    m_workerRunning = on;
    if (on) {
        // Stopping first turns a repeated request into a restart of the worker.
        m_worker->stop();
        m_worker->start();
        const QStringList hostIps = m_hub.f_getHostIpAddrs();
        if (hostIps.size() < 2 && !m_hub.f_userStatusIsLite(m_hub.userStatus()))
            emit m_hub.sigTipsDialog(tr("提示"), tr("无网络"));
        m_worker->f_bindHostIps(hostIps);
        return;
    }
    m_worker->stop();
    // The cycle timer is left alone here: its next tick finds m_searching false and starts no
    // further cycle.
    clearFlags();
    m_tried.clear();
    m_requestedAddress.clear();
    m_devices.clear();
    m_hub.setSearchedNameAndIp({});
}

void SearchDev::onSearching(bool on)
{
    m_searching = on;
    m_devices.clear();
    if (!on) {
        m_cycleTimer.stop();
        return;
    }
    m_hub.setSearchedNameAndIp({});
    m_nothingReported = false;
    m_otherSubnetReported.clear();
    m_worker->f_bindHostIps(m_hub.f_getHostIpAddrs());
    m_worker->f_sendSearching(false, QString());
    m_cycleTimer.start();
    // Setting this after the request is early enough, since the answers arrive queued and are
    // handled once this function has returned.
    m_autoConnect = m_hub.f_userStatusIsLite(m_hub.userStatus());
    if (m_autoConnect)
        m_tried.clear();
}

void SearchDev::onCycleTimeout()
{
    if (!m_searching) {
        m_tried.clear();
        return;
    }
    if (m_devices.empty())
        reportNothingFound();
    // The list of the cycle that ends is published before the next cycle clears it.
    publishDeviceList();
    startSearchCycle();
}

// Once per search: the cycles repeat every 3 s and would flood the messages.
void SearchDev::reportNothingFound()
{
    if (m_nothingReported)
        return;
    m_nothingReported = true;
    const QString text =
        SearchDiagnosis::nothingFoundText(SearchDiagnosis::localSubnets(), m_cycleTimer.interval());
    qDebug().noquote() << text;
    emit m_hub.sigTipsCMD(text);
}

// A sonar outside every local subnet answers a broadcast but cannot be
// reached by the command connection; the operator is told which address helps.
void SearchDev::reportOtherSubnet(const QString &sonarIp)
{
    if (m_otherSubnetReported.contains(sonarIp)
        || SearchDiagnosis::inLocalSubnet(SearchDiagnosis::localSubnets(), QHostAddress(sonarIp)))
        return;
    m_otherSubnetReported << sonarIp;
    const QString text = SearchDiagnosis::otherSubnetText(QHostAddress(sonarIp));
    qDebug().noquote() << text;
    emit m_hub.sigTipsCMD(text);
}

void SearchDev::startSearchCycle()
{
    m_cycleTimer.start();
    // A head whose automatic connect failed is skipped for the rest of its cycle only; from here
    // on it may be tried again.
    m_tried.clear();
    m_devices.clear();
    m_worker->f_bindHostIps(m_hub.f_getHostIpAddrs());
    m_worker->f_sendSearching(false, QString());
}

void SearchDev::publishDeviceList()
{
    // With automatic connect there is nothing to choose from, so no list is shown.
    if (m_autoConnect)
        return;
    QStringList texts;
    for (const Device &d : m_devices)
        texts << SearchDiagnosis::sonarName(d.record) + QLatin1Char('\n') + d.sonarIp;
    // The C locale compares bytes, which knows nothing of numbers in names.
    QLocale locale;
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English, QLocale::UnitedStates);
    QCollator collator(locale);
    // Numeric mode compares runs of digits as numbers: "Sonar 2" comes before "Sonar 10".
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(texts.begin(), texts.end(), collator);
    m_hub.setSearchedNameAndIp(texts);
}

// A request is served at once if the address has already answered in this cycle; otherwise it
// waits in m_connecting until f_recvDevPack sees the answer. The 2 s timeout covers both ways, and
// a successful connect stops it.
void SearchDev::onConnecting(bool on, const QString &address)
{
    if (!on) {
        m_connecting = false;
        m_requestedAddress.clear();
        m_connectTimeoutTimer.stop();
        return;
    }
    m_requestedAddress = address;
    m_connectTimeoutTimer.start();
    if (const Device *device = findDevice(address)) {
        const Device copy = *device; // the connect clears the list
        f_connectToDev(copy.record, copy.sonarIp, copy.hostIp);
        return;
    }
    for (const Device &d : m_devices)
        qDebug() << "设备信息：" << d.sonarIp;
    qDebug() << QStringLiteral("未获得") + address + QStringLiteral("的设备信息");
    m_connecting = true;
    m_worker->f_bindHostIps(m_hub.f_getHostIpAddrs());
    // The sonar's answer to this request triggers the connect.
    m_worker->f_sendSearching(true, address);
}

void SearchDev::onConnectTimeout()
{
    emit m_hub.sigTryConnectFailed(m_requestedAddress);
    emit m_hub.sigTipsCMD(tr("连接超时：") + m_requestedAddress);
    emit m_hub.sigTipsDialog(tr("提示"), tr("连接失败"));
    // With the request withdrawn, an answer that comes later no longer connects. The address is
    // cleared after the signals above, which still carry it.
    m_connecting = false;
    m_requestedAddress.clear();
    m_connectTimeoutTimer.stop();
}

void SearchDev::f_recvDevPack(QByteArray inDevData, QString inDevIp, QString inHostIp)
{
    qDebug().noquote() << "广播接收到的udp 包 声呐ip: " + inDevIp + " 主机ip:" + inHostIp;
    // Drops answers that were queued before the worker was stopped; without this a late one could
    // break the connection just made.
    if (!m_workerRunning) {
        qDebug() << "接收到udp 包，但搜寻线程已关闭，不进行任何操作" << "SearchDev::f_recvDevPack";
        return;
    }
    reportOtherSubnet(inDevIp);
    if (m_autoConnect) {
        // m_tried holds the heads that failed in this cycle, so that repeated answers do not
        // repeat the attempt.
        if (m_tried.contains(inDevIp)) {
            qDebug() << "已尝试连接该ip，不进行自动连接" << inDevIp;
        } else {
            if (!f_connectToDev(inDevData, inDevIp, inHostIp))
                m_tried << inDevIp;
            qDebug() << "尝试自动连接：" << inDevIp;
        }
    }
    // If the automatic connect above succeeded, clearFlags has reset m_connecting and m_searching,
    // so neither of the following steps runs for the same answer.
    if (m_connecting && inDevIp == m_requestedAddress)
        f_connectToDev(inDevData, inDevIp, inHostIp);
    if (m_searching && !findDevice(inDevIp))
        m_devices.push_back({inHostIp, inDevIp, inDevData});
}

// Replaces the current connection by one to the given head. The search state is touched only after
// tryConnect succeeded, so a failed attempt returns false with the search still running.
bool SearchDev::f_connectToDev(const QByteArray &record, const QString &sonarIp, const QString &hostIp)
{
    if (m_cmdDialog.connectOrNot() && !m_cmdDialog.isUpdateApp()) {
        m_cmdDialog.disconnected();
        // A head that was lost is connected again, not broken off.
        if (!m_hub.headLost())
            emit m_hub.sigTipsDialog(tr("提示"), tr("断开并重新建立连接"));
    }
    if (!m_cmdDialog.tryConnect(sonarIp, hostIp)) {
        emit m_hub.sigTryConnectFailed(sonarIp);
        return false;
    }
    m_connectTimeoutTimer.stop();
    m_worker->stop();
    m_workerRunning = false;
    clearFlags();
    m_cycleTimer.stop();
    // References into m_devices would dangle from here on, while record and the addresses are
    // still read below; callers must pass copies.
    m_devices.clear();
    m_hub.f_updateDeviceInfo(record);
    m_hub.setHostIp(hostIp);
    m_hub.setDstIp(sonarIp);
    // Set last, after name and addresses: Reconnection::followConnectStatus reacts to the status
    // and compares the hub's name and address with those of the lost head.
    m_hub.f_setConnectStatusConnected();
    if (m_hub.f_userStatusIsLite(m_hub.userStatus())) {
        qDebug() << "是用户版";
        // The hub is the timer's context object, so the call is dropped if the hub is destroyed
        // within the 2 s.
        QTimer::singleShot(kDelayConnectMs, &m_hub, [hub = &m_hub] { emit hub->sigDelayConnect(); });
    }
    f_sendSonarLastSetting(true);
    return true;
}

void SearchDev::f_sendSonarLastSetting(bool first)
{
    // The restore times its own steps; only its start is asked for here.
    if (first)
        m_restore.bring();
}
