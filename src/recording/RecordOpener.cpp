/*
 * Hands a record file to the hub for playback once its header has passed the check, and otherwise
 * shows a tip naming the path.
 */
#include "RecordOpener.h"

#include "RecordHeaderCheck.h"
#include "core/FileUrl.h"
#include "core/InformationCenter.h"

#include <QDebug>
#include <QUrl>

#include <utility>

RecordOpener::RecordOpener(QObject *parent)
    : QObject(parent)
{
}

void RecordOpener::setHub(InformationCenter *hub)
{
    m_hub = hub;
    if (m_hub && !m_waiting.isEmpty())
        open(std::exchange(m_waiting, QString()));
}

bool RecordOpener::open(const QString &fileUrlOrPath)
{
    const QString path = localPathFromFileUrl(fileUrlOrPath);
    if (!m_hub) {
        // One path is kept at a time: a later call without a hub replaces it, and setHub takes it
        // out before reopening.
        m_waiting = path;
        return false;
    }
    const QString problem = RecordHeaderCheck::problem(path);
    if (!problem.isEmpty()) {
        const QString text = tr("%1 不是声纳记录文件（.DB），无法回放").arg(path);
        qDebug().noquote() << text << "(" + problem + ")";
        emit m_hub->sigTipsDialog(tr("提示"), text);
        return false;
    }
    emit m_hub->sigReadFile(QUrl::fromLocalFile(path).toString());
    return true;
}
