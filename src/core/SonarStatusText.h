#pragma once

#include <QString>

// The head's state as the footer and the status box show it. The scene
// records the last thing done to the head (connection state, start, stop,
// transmitter, passive detection); a head that stopped sending while started
// or whose command link closed overrides that, since the picture no longer
// shows what the head does. Texts are translated when asked for, so a
// language switch shows the same state in the other language.
namespace SonarStatusText {

// The values of the hub's sonarStatus; the first three follow ConnectStatus.
enum Status : int {
    NotConnected = 0,
    Connecting = 1,
    Connected = 2,
    Started = 3,
    Stopped = 4,
    Transmitting = 5,
    TransmitterOff = 6,
    PassiveDetection = 7,
    PassiveDetectionStopped = 8,
};

// The text of one state; an unknown value reads as not connected.
QString statusText(int status);

// "no data" or "head lost" while either holds (lost first), else empty.
QString lossText(bool headLost, bool noData);

// The footer's text: the loss when there is one, else the state.
QString footerText(int status, bool headLost, bool noData);

} // namespace SonarStatusText
