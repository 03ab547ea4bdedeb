import QtQuick

// After a slider sends a value, the sonar's packets carry the old value for a
// while: hub updates are held off the slider until the new one can be back.
Timer {
    property real m_workCycle: 0
    interval: Math.max(0, m_workCycle) * 5000 + 6000
    repeat: false
}
