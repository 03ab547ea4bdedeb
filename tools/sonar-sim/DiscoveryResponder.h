#pragma once

// Answers the UDP search: every "VTSearching" request from a host on the
// head's own links gets one datagram with the device information record,
// sent from the head's address. Listens on the any-address, as only such a
// socket hears broadcasts. Runs in the GUI thread.

#include "DestinationPolicy.h"
#include "DeviceInfo.h"

#include <QHostAddress>
#include <QObject>

class QSocketNotifier;

class DiscoveryResponder : public QObject
{
    Q_OBJECT
public:
    DiscoveryResponder(const DeviceInfoBytes &record, const QHostAddress &bindAddress,
                       uint16_t port, bool answering, QObject *parent = nullptr);
    ~DiscoveryResponder() override;

    bool open();
    int answered() const { return m_answered; }

private:
    void readRequests();

    const DeviceInfoBytes m_record;
    const QHostAddress m_bindAddress;
    const uint16_t m_port;
    const bool m_answering;
    const DestinationPolicy m_policy;
    int m_fd = -1;
    QSocketNotifier *m_notifier = nullptr;
    int m_answered = 0;
};
