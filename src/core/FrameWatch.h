#pragma once

#include "FrameSilence.h"
#include "sdk/packageInfo.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class InformationCenter;

// Watches the frames the pipeline shows, in the GUI thread. It tells the hub
// when a frame is shown at all (hasFrame) and, while the head is started
// and connected and no file plays, when frames stop arriving (noData) and
// when they come back. A redraw of the last picture, or the start-up
// picture, is not a frame.
class FrameWatch : public QObject {
    Q_OBJECT
public:
    static constexpr int kCheckIntervalMs = 200;

    explicit FrameWatch(InformationCenter &hub, QObject *parent = nullptr);

    // The start-up picture carries an empty record: no packets, no frame.
    static bool isFrameRecord(const KtForwardSDK::packageInfo &record);

public slots:
    // Every record the pipeline published with a picture.
    void recordShown(const KtForwardSDK::packageInfo &record);
    // The head was told to start (true) or to stop, or the connection closed.
    void setHeadStarted(bool started);

private:
    void follow();
    void check();

    InformationCenter &m_hub;
    QTimer m_timer;
    QElapsedTimer m_clock;
    FrameSilence m_silence;
    bool m_headStarted = false;
    bool m_haveLast = false;
    uint32_t m_lastSerial = 0;
    uint64_t m_lastUtc = 0;
};
