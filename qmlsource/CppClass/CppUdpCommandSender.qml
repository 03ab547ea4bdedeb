import QtQuick
import UdpCommandSender.module 1.0

UdpCommandSender {
}
