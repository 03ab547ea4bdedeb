#include "NavReplay.h"

#include "NavControl.h"

#include <QDebug>
#include <QMetaObject>
#include <QThread>

#include <algorithm>

namespace {

using Origin = NavSourceChoice::Origin;

NavReading readingOf(const NavTrack::Sample &s)
{
    NavReading r;
    r.position = s.position;
    r.altitude = s.altitude;
    r.heading = s.heading;
    r.attitude = s.attitude;
    r.speed = s.speed;
    r.course = s.course;
    return r;
}

} // namespace

NavReplay::NavReplay(NavControl &control, QObject *parent)
    : QObject(parent)
    , m_control(control)
{
    m_state.setClock([this] { return m_frameMs; });
}

NavReplay::~NavReplay()
{
    if (m_open)
        m_control.showReplay(nullptr);
    for (auto &reader : m_readers)
        reader->wait();
}

void NavReplay::open(const QStringList &recordPaths)
{
    joinFinishedReaders();
    ++m_generation;
    m_tracks.reset();
    m_hasFrame = false;
    m_state.forgetReadings();
    m_open = true;
    m_control.showReplay(&m_state);
    const quint64 generation = m_generation;
    std::unique_ptr<QThread> reader(QThread::create([this, recordPaths, generation] {
        auto tracks = std::make_shared<NavSidecarTracks>(NavSidecarTracks::read(recordPaths));
        // The first look puts inputs that came out of order in order: here,
        // not in a frame's time on the GUI thread.
        tracks->nmea.at(0);
        tracks->mavlink.at(0);
        // Handed over under the mutex, so that the GUI thread's first look
        // at the tracks is ordered after their making.
        {
            const std::lock_guard lock(m_arrivedMutex);
            m_arrived.emplace_back(generation, std::move(tracks));
        }
        QMetaObject::invokeMethod(
            this, [this] { takeArrivedTracks(); }, Qt::QueuedConnection);
    }));
    reader->setObjectName(QStringLiteral("vv-nav-replay"));
    reader->start(QThread::LowPriority);
    m_readers.push_back(std::move(reader));
}

void NavReplay::close()
{
    if (!m_open)
        return;
    // Tracks still being read belong to nothing now.
    ++m_generation;
    m_open = false;
    m_tracks.reset();
    m_control.showReplay(nullptr);
    joinFinishedReaders();
}

void NavReplay::takeArrivedTracks()
{
    std::vector<std::pair<quint64, std::shared_ptr<const NavSidecarTracks>>> arrived;
    {
        const std::lock_guard lock(m_arrivedMutex);
        arrived.swap(m_arrived);
    }
    for (auto &[generation, tracks] : arrived)
        takeTracks(generation, std::move(tracks));
}

void NavReplay::takeTracks(quint64 generation, std::shared_ptr<const NavSidecarTracks> tracks)
{
    if (generation != m_generation)
        return;
    for (const QString &warning : tracks->warnings)
        qDebug().noquote() << "回放导航：" << warning;
    m_tracks = std::move(tracks);
    emit tracksRead();
}

void NavReplay::joinFinishedReaders()
{
    m_readers.erase(std::remove_if(m_readers.begin(), m_readers.end(),
                        [](const std::unique_ptr<QThread> &r) { return r->isFinished(); }),
        m_readers.end());
}

void NavReplay::showFrame(const KtForwardSDK::packageInfo &header)
{
    if (!m_open)
        return;
    // A copy: the record is packed.
    const uint64_t utcTime = header.utcTime;
    const auto frameMs = int64_t(utcTime);
    // Back in time, or further ahead than a value stays live: what is kept
    // belongs elsewhere in the record.
    // The window redraws once per frame, not once per source.
    const NavState::Batch oneChange(m_state);
    if (m_hasFrame && (frameMs < m_frameMs || frameMs - m_frameMs > NavSourceChoice::kStaleAfterMs))
        m_state.forgetReadings();
    m_frameMs = frameMs;
    m_hasFrame = true;
    m_state.takeHeader(header);
    if (!m_tracks)
        return;
    m_state.replaceReading(Origin::Nmea, readingOf(m_tracks->nmea.at(frameMs)));
    m_state.replaceReading(Origin::Mavlink, readingOf(m_tracks->mavlink.at(frameMs)));
}
