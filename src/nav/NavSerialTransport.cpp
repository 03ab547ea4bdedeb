#include "NavSerialTransport.h"

#include <QEventLoop>
#include <QSerialPort>

NavSerialTransport::NavSerialTransport(const QString &device, int baud)
    : m_device(device)
    , m_baud(baud)
{
}

NavSerialTransport::~NavSerialTransport()
{
    close();
}

bool NavSerialTransport::open(const std::atomic<bool> &, QString &error)
{
    close();
    // The port's notifiers need an event dispatcher on this thread, a
    // receiver's worker that Qt did not start: making an event loop gives
    // the thread one (it is never run; reads wait on the port itself).
    {
        QEventLoop giveThreadADispatcher;
    }
    m_port = std::make_unique<QSerialPort>();
    m_port->setPortName(m_device);
    if (!m_port->open(QIODevice::ReadOnly)) {
        error = QStringLiteral("%1: %2").arg(m_device, m_port->errorString());
        m_port.reset();
        return false;
    }
    if (!m_port->setBaudRate(m_baud) || !m_port->setDataBits(QSerialPort::Data8)
        || !m_port->setParity(QSerialPort::NoParity) || !m_port->setStopBits(QSerialPort::OneStop)
        || !m_port->setFlowControl(QSerialPort::NoFlowControl)) {
        error = QStringLiteral("%1: %2").arg(m_device, m_port->errorString());
        close();
        return false;
    }
    return true;
}

long NavSerialTransport::read(uint8_t *buffer, std::size_t capacity, int timeoutMs)
{
    if (!m_port)
        return -1;
    if (m_port->bytesAvailable() == 0 && !m_port->waitForReadyRead(timeoutMs)) {
        const QSerialPort::SerialPortError e = m_port->error();
        if (e == QSerialPort::TimeoutError || e == QSerialPort::NoError) {
            m_port->clearError();
            return 0;
        }
        return -1; // unplugged, or the device failed
    }
    const qint64 n = m_port->read(reinterpret_cast<char *>(buffer), qint64(capacity));
    return n < 0 ? -1 : long(n);
}

void NavSerialTransport::close()
{
    if (m_port)
        m_port->close();
    m_port.reset();
}
