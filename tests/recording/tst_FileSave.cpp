#include "LogCapture.h"
#include "QueuedSignalSpy.h"
#include "RecordFixtures.h"
#include "core/InformationCenter.h"
#include "datapath/PacketRing.h"
#include "nav/NavSidecarReader.h"
#include "recording/FileSave.h"
#include "recording/RecordNaming.h"
#include "recording/RecordSeriesLookup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace RecordFixtures;

namespace {
using Origin = NavSourceChoice::Origin;

// An input as a receiver hands it on: its sidecar line (what is checked here).
NavInput navInput(qint64 utcMs, const QString &source, const QByteArray &payload,
    NavSidecarLine::Kind kind = NavSidecarLine::Kind::Nmea)
{
    NavInput input;
    input.line.utcMs = utcMs;
    input.line.source = source;
    input.line.kind = kind;
    input.line.payload = payload;
    return input;
}

// Every line of a sidecar, read back by the viewer's reader: "time source kind payload-hex".
QStringList sidecarLines(const QString &path)
{
    NavSidecarReader reader;
    if (!reader.open(path))
        return { QStringLiteral("(unreadable)") };
    QStringList out;
    NavSidecarLine line;
    while (reader.next(line))
        out << QStringLiteral("%1 %2 %3 %4")
                   .arg(line.utcMs)
                   .arg(line.source)
                   .arg(QChar(char(line.kind)))
                   .arg(QString::fromLatin1(line.payload.toHex()));
    if (reader.skippedLines() != 0)
        out << QStringLiteral("(skipped %1)").arg(reader.skippedLines());
    return out;
}

QStringList linesOf(const QVector<NavInput> &inputs)
{
    QStringList out;
    for (const NavInput &i : inputs)
        out << QStringLiteral("%1 %2 %3 %4")
                   .arg(i.line.utcMs)
                   .arg(i.line.source)
                   .arg(QChar(char(i.line.kind)))
                   .arg(QString::fromLatin1(i.line.payload.toHex()));
    return out;
}

const QByteArray kGga = "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47";
const QByteArray kHdt = "$GPHDT,274.07,T*03";
const QByteArray kFrame = QByteArray::fromHex("fd1c0000010101210000");

// A recorder whose medium stalls until released.
class StalledFileSave : public FileSave {
public:
    using FileSave::FileSave;
    std::atomic<bool> stalled { true };
    std::atomic<int> writes { 0 };

protected:
    qint64 writeToFile(const char *data, qint64 bytes) override
    {
        ++writes;
        while (stalled.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return FileSave::writeToFile(data, bytes);
    }
};
} // namespace

// A 64 KiB tmpfs mounted at `dir` in a mount namespace of the test's own,
// unmounted when it goes; `problem` says why there is none.
struct SmallDisk {
    explicit SmallDisk(const QString &dir)
    {
        if (::geteuid() != 0)
            problem = QStringLiteral("needs root to mount a small tmpfs");
        else if (::unshare(CLONE_NEWNS) != 0)
            problem = QStringLiteral("no private mount namespace: %1")
                          .arg(QString::fromLocal8Bit(std::strerror(errno)));
        else if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            problem = QStringLiteral("cannot make the mounts private");
        else if (::mount("tmpfs", QFile::encodeName(dir).constData(), "tmpfs", 0, "size=64k") != 0)
            problem = QStringLiteral("cannot mount a tmpfs");
        else
            at = QFile::encodeName(dir);
    }
    ~SmallDisk()
    {
        if (!at.isEmpty())
            ::umount2(at.constData(), MNT_DETACH);
    }
    QByteArray at;
    QString problem;
};

class tst_FileSave : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<PacketRing> m_ring;
    std::unique_ptr<InformationCenter> m_hub;
    std::unique_ptr<QTemporaryDir> m_dir;

    static QString url(const QString &path) { return QUrl::fromLocalFile(path).toString(); }
    QString path(const QString &name) const { return m_dir->filePath(name); }
    void push(const std::vector<QByteArray> &datagrams)
    {
        for (const QByteArray &d : datagrams)
            m_ring->push(reinterpret_cast<const uint8_t *>(d.constData()), std::size_t(d.size()));
    }
    // Waits until the recorder has taken everything pushed so far.
    void drain()
    {
        QVERIFY(QTest::qWaitFor([&] { return !m_ring->hasRecorderPacket(); }, 5000));
    }
    // The stop handler only asks; the recording has ended when the recorder says so.
    static void stopAndWait(InformationCenter &hub, FileSave &save)
    {
        QSignalSpy ended(&save, &FileSave::sigRecordingEnded);
        emit hub.sigStopSaveFile();
        QVERIFY(ended.wait(5000));
        QVERIFY(!hub.isSavingFile());
    }
    void stopAndWait(FileSave &save) { stopAndWait(*m_hub, save); }
    // The inspector's count of frames that miss packets in a recording.
    static int inspectedFramesMissingPackets(const QString &file)
    {
        QProcess inspect;
        inspect.start(QStringLiteral(VV_INSPECT_PATH), { QStringLiteral("--json"), file });
        if (!inspect.waitForFinished(20000) || inspect.exitCode() != 0)
            return -1;
        return QJsonDocument::fromJson(inspect.readAllStandardOutput())
            .object()[QStringLiteral("recordings")]
            .toArray()[0]
            .toObject()[QStringLiteral("total")]
            .toObject()[QStringLiteral("framesMissingPackets")]
            .toInt(-1);
    }

private slots:
    void init()
    {
        m_ring = std::make_unique<PacketRing>(uint16_t(kRecord), uint16_t(12000));
        m_hub = std::make_unique<InformationCenter>();
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }
    void cleanup()
    {
        m_hub.reset();
        m_ring.reset();
        m_dir.reset();
    }

    void recordsExactlyTheDatagrams_data()
    {
        QTest::addColumn<int>("frameCount");
        QTest::addColumn<int>("packetsPerFrame");
        QTest::addColumn<int>("datagramLength");
        QTest::newRow("frames 1-50, 3 packets") << 50 << 3 << kRecord;
        QTest::newRow("one frame only") << 1 << 4 << kRecord;
        QTest::newRow("one-packet frames") << 200 << 1 << kRecord;
        QTest::newRow("short datagrams padded") << 20 << 2 << 1000;
        QTest::newRow("header only") << 10 << 1 << 256;
    }
    void recordsExactlyTheDatagrams()
    {
        QFETCH(int, frameCount);
        QFETCH(int, packetsPerFrame);
        QFETCH(int, datagramLength);
        FileSave save(*m_ring, *m_hub);
        QSignalSpy tips(m_hub.get(), &InformationCenter::sigTipsCMD);
        // Packets before the start are not part of the recording.
        push(frames({ { 99, 2 } }));
        emit m_hub->sigSaveFile(url(path("run.DB")));
        QVERIFY(m_hub->isSavingFile());
        std::vector<QByteArray> sent;
        for (int f = 1; f <= frameCount; ++f)
            for (int k = 0; k < packetsPerFrame; ++k)
                sent.push_back(datagram(uint32_t(f), k, packetsPerFrame, datagramLength));
        push(sent);
        stopAndWait(save);
        // The last frame, still being collected at the stop, is in the file.
        QCOMPARE(readFile(path("run.DB")), join(sent));
        QVERIFY(!QFile::exists(path("run_1.DB")));
        QCOMPARE(tips.count(), 2);
        QCOMPARE(tips.at(0).at(0).toString(), QStringLiteral("保存数据：") + path("run.DB"));
        QCOMPARE(tips.at(1).at(0).toString(), QStringLiteral("保存数据完成"));
    }

    // The badge names the file being written (a continuation file once the
    // recording rolled over), its size and the time since the start, and
    // goes with the stop.
    void badgeFollowsTheRecording()
    {
        FileSave save(*m_ring, *m_hub, nullptr, qint64(4 * kRecord));
        QSignalSpy badges(m_hub.get(), &InformationCenter::recordingBadgeChanged);
        emit m_hub->sigSaveFile(url(path("run.DB")));
        QVERIFY2(m_hub->recordingBadge().startsWith(QStringLiteral("● 00:00  0 B  run.DB  剩余 ")),
            qPrintable(m_hub->recordingBadge()));
        push(frames({ { 1, 2 }, { 2, 1 } }));
        drain();
        // The first frame is written when the second begins.
        QTRY_VERIFY_WITH_TIMEOUT(
            m_hub->recordingBadge().contains(QStringLiteral("  11.3 KiB  run.DB  ")), 2000);
        push(frames({ { 3, 2 }, { 4, 1 } }));
        drain();
        // The size is that of the whole recording, every file of it.
        QTRY_VERIFY_WITH_TIMEOUT(
            m_hub->recordingBadge().contains(QStringLiteral("  28.3 KiB  run_1.DB  ")), 2000);
        // The clock runs on.
        QTRY_VERIFY_WITH_TIMEOUT(
            !m_hub->recordingBadge().startsWith(QStringLiteral("● 00:00")), 3000);
        QVERIFY(m_hub->recordingBadge().startsWith(QStringLiteral("● 00:0")));
        // A few updates a second at most (the first at the start).
        QVERIFY2(badges.count() <= 2 + 3 * 2, qPrintable(QString::number(badges.count())));
        stopAndWait(save);
        QCOMPARE(m_hub->recordingBadge(), QString());
    }

    void rollsOverAtFrameChange_data()
    {
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<QList<int>>("packets"); // per frame, frames numbered from 1
        QTest::addColumn<QList<int>>("framesPerFile"); // expected
        // A file that reaches the limit exactly rolls over.
        QTest::newRow("exact") << qint64(4 * kRecord) << QList<int> { 2, 2, 2, 2, 2 }
                               << QList<int> { 2, 2, 1 };
        // A file may exceed the limit by up to one frame.
        QTest::newRow("over by a frame")
            << qint64(3 * kRecord) << QList<int> { 2, 2, 2, 2 } << QList<int> { 2, 2 };
        QTest::newRow("ten continuations")
            << qint64(kRecord) << QList<int>(12, 1) << QList<int>(12, 1);
        // A frame longer than the frame buffer stays in one file.
        QTest::newRow("long frame")
            << qint64(kRecord) << QList<int> { 2, 6100, 3 } << QList<int> { 1, 1, 1 };
    }
    void rollsOverAtFrameChange()
    {
        QFETCH(qint64, limit);
        QFETCH(QList<int>, packets);
        QFETCH(QList<int>, framesPerFile);
        FileSave save(*m_ring, *m_hub, nullptr, limit);
        const QString first = path("my_run.DB");
        emit m_hub->sigSaveFile(url(first));
        std::vector<FrameSpec> specs;
        for (int i = 0; i < packets.size(); ++i)
            specs.push_back({ uint32_t(i + 1), packets[i] });
        // In slices: the ring holds 12,000 packets and the long frame is 6100.
        const std::vector<QByteArray> sent = frames(specs);
        for (std::size_t i = 0; i < sent.size(); i += 3000) {
            push(std::vector<QByteArray>(sent.begin() + qsizetype(i),
                sent.begin() + qsizetype(std::min(sent.size(), i + 3000))));
            drain();
        }
        stopAndWait(save);
        QCOMPARE(m_ring->recorderLost(), uint64_t(0));

        QByteArray all;
        std::size_t packet = 0;
        for (int file = 0; file < framesPerFile.size(); ++file) {
            const QString name = file == 0 ? first : path(QStringLiteral("my_run_%1.DB").arg(file));
            QCOMPARE(name, file == 0 ? first : RecordNaming::continuationPath(first, file));
            const QByteArray bytes = readFile(name);
            QVERIFY2(!bytes.isEmpty(), qPrintable(name));
            QCOMPARE(bytes.size() % kRecord, 0);
            // Whole frames only: the file starts and ends at a frame change.
            int framesHere = 0;
            uint32_t last = 0;
            for (qsizetype at = 0; at < bytes.size(); at += kRecord) {
                const uint32_t serial = serialOf(bytes.constData() + at);
                if (at == 0 || serial != last)
                    ++framesHere;
                last = serial;
                ++packet;
            }
            QCOMPARE(framesHere, framesPerFile[file]);
            if (file + 1 < framesPerFile.size())
                QVERIFY(bytes.size() >= limit);
            all += bytes;
        }
        QVERIFY(!QFile::exists(path(QStringLiteral("my_run_%1.DB").arg(framesPerFile.size()))));
        QCOMPARE(packet, sent.size());
        QCOMPARE(all, join(sent));
    }

    void continuationThatCannotBeOpenedEndsTheRecording()
    {
        LogCapture log;
        FileSave save(*m_ring, *m_hub, nullptr, kRecord);
        QSignalSpy tips(m_hub.get(), &InformationCenter::sigTipsCMD);
        QSignalSpy warnings(m_hub.get(), &InformationCenter::sigTipsWarning);
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("a_1.DB")));
        emit m_hub->sigSaveFile(url(path("a.DB")));
        push(frames({ { 1, 2 }, { 2, 2 }, { 3, 2 } }));
        // The worker ends the recording by itself; the hub hears it in its own thread.
        QVERIFY(QTest::qWaitFor([&] { return !m_hub->isSavingFile(); }, 5000));
        QVERIFY(!save.isRecording());
        QCOMPARE(warnings.count(), 1);
        QCOMPARE(
            warnings.last().at(0).toString(), QStringLiteral("保存数据失败：") + path("a_1.DB"));
        QVERIFY(log.countStartingWith(QStringLiteral("保存文件失败")) >= 1);
        emit m_hub->sigStopSaveFile();
        for (const QVariantList &tip : tips)
            QVERIFY(tip.at(0).toString() != QStringLiteral("保存数据完成"));
        // What was written before the failure stays.
        QCOMPARE(readFile(path("a.DB")), join(frames({ { 1, 2 } })));
    }

    // A recording that cannot start says so in a warning that stays, and
    // shows no badge: nobody is to believe the dive is being recorded.
    void startThatCannotOpenWarns()
    {
        LogCapture log;
        FileSave save(*m_ring, *m_hub);
        QSignalSpy tips(m_hub.get(), &InformationCenter::sigTipsCMD);
        QSignalSpy warnings(m_hub.get(), &InformationCenter::sigTipsWarning);
        QSignalSpy saving(m_hub.get(), &InformationCenter::isSavingFileChanged);
        QSignalSpy badges(m_hub.get(), &InformationCenter::recordingBadgeChanged);
        const QString missing = path("no/such/dir/x.DB");
        emit m_hub->sigSaveFile(url(missing));
        QCOMPARE(saving.count(), 0);
        QCOMPARE(badges.count(), 0);
        QCOMPARE(tips.count(), 0);
        QCOMPARE(warnings.count(), 1);
        QCOMPARE(warnings.at(0).at(0).toString(),
            QStringLiteral("无法开始录制：%1（No such file or directory）").arg(missing));
        QCOMPARE(log.countStartingWith(QStringLiteral("保存文件失败")), 2);
        QVERIFY(!save.isRunning());
        // A stop without a recording claims nothing.
        emit m_hub->sigStopSaveFile();
        QCOMPARE(tips.count(), 0);
    }

    void secondStartIsRefused()
    {
        FileSave save(*m_ring, *m_hub);
        emit m_hub->sigSaveFile(url(path("one.DB")));
        push(frames({ { 1, 2 } }));
        emit m_hub->sigSaveFile(url(path("two.DB")));
        push(frames({ { 2, 2 } }));
        stopAndWait(save);
        QVERIFY(!QFile::exists(path("two.DB")));
        QCOMPARE(readFile(path("one.DB")), join(frames({ { 1, 2 }, { 2, 2 } })));
        // A new recording after the stop starts afresh.
        emit m_hub->sigSaveFile(url(path("two.DB")));
        push(frames({ { 3, 1 } }));
        stopAndWait(save);
        QCOMPARE(readFile(path("two.DB")), join(frames({ { 3, 1 } })));
    }

    void destructionWritesTheLastFrame()
    {
        const std::vector<QByteArray> sent = frames({ { 7, 2 }, { 8, 1 }, { 7, 1 } });
        {
            FileSave save(*m_ring, *m_hub);
            emit m_hub->sigSaveFile(url(path("d.DB")));
            push(sent);
        }
        // A late packet of frame 7 after frame 8 forms its own run.
        QCOMPARE(readFile(path("d.DB")), join(sent));
        QVERIFY(!m_hub->isSavingFile());
    }

    void chinesePath()
    {
        FileSave save(*m_ring, *m_hub);
        const QString name = path(QStringLiteral("声纳记录.DB"));
        emit m_hub->sigSaveFile(url(name));
        push(frames({ { 1, 1 } }));
        stopAndWait(save);
        QCOMPARE(readFile(name), join(frames({ { 1, 1 } })));
    }

    // A name the recording did not create is never written: files left under
    // its continuation names (at the start) or a name taken meanwhile (at a
    // roll-over), a plain file or a dangling link alike, move the recording
    // to a free series name, and readers follow the new series.
    void takenNamesAreLeftAlone_data()
    {
        QTest::addColumn<bool>("atStart");
        QTest::addColumn<bool>("asLink");
        QTest::newRow("leftover at start") << true << false;
        QTest::newRow("leftover link at start") << true << true;
        QTest::newRow("taken at roll-over") << false << false;
        QTest::newRow("link at roll-over") << false << true;
    }
    void takenNamesAreLeftAlone()
    {
        QFETCH(bool, atStart);
        QFETCH(bool, asLink);
        const QByteArray old("an earlier survey");
        const auto take = [&] {
            if (asLink)
                return QFile::link(path("victim"), path("r_1.DB"));
            return writeFile(path("r_1.DB"), old);
        };
        if (atStart)
            QVERIFY(take() && writeFile(path("r_3.DB"), old));
        // Two records a file: every frame change rolls over.
        FileSave save(*m_ring, *m_hub, nullptr, 2 * kRecord);
        QSignalSpy tips(m_hub.get(), &InformationCenter::sigTipsCMD);
        QSignalSpy ended(&save, &FileSave::sigRecordingEnded);
        emit m_hub->sigSaveFile(url(path("r.DB")));
        QVERIFY(m_hub->isSavingFile());
        push(frames({ { 1, 2 } }));
        drain();
        if (!atStart)
            QVERIFY(take());
        push(frames({ { 2, 2 }, { 3, 2 } }));
        drain();
        emit m_hub->sigStopSaveFile();
        QVERIFY(ended.wait(5000));

        QCOMPARE(ended.count(), 1);
        QCOMPARE(ended.at(0).at(0).toBool(), true);
        // Nothing under the taken name was written or followed.
        if (asLink)
            QVERIFY(!QFile::exists(path("victim")));
        else
            QCOMPARE(readFile(path("r_1.DB")), old);
        const QString moved = path("r-2.DB");
        QVERIFY(std::any_of(tips.begin(), tips.end(), [&](const QVariantList &tip) {
            const QString text = tip.at(0).toString();
            return text.contains(QStringLiteral("r_1.DB")) && text.contains(moved);
        }));
        const RecordSeriesLookup::Result series = RecordSeriesLookup::follow(moved);
        QByteArray recorded;
        for (const QString &file : series.paths)
            recorded += readFile(file);
        if (atStart) {
            QVERIFY(!QFile::exists(path("r.DB")));
            QCOMPARE(recorded, join(frames({ { 1, 2 }, { 2, 2 }, { 3, 2 } })));
        } else {
            QCOMPARE(readFile(path("r.DB")), join(frames({ { 1, 2 } })));
            QCOMPARE(recorded, join(frames({ { 2, 2 }, { 3, 2 } })));
        }
        QVERIFY(series.notes.empty());
    }

    // The ring laps a recorder that cannot write for a while (a medium that
    // stalls): the packets lost are counted and the end says so, not "saved".
    void lappedRecorderReportsTheLoss()
    {
        PacketRing ring(uint16_t(kRecord), uint16_t(64));
        StalledFileSave save(ring, *m_hub);
        QSignalSpy tips(m_hub.get(), &InformationCenter::sigTipsCMD);
        QSignalSpy ended(&save, &FileSave::sigRecordingEnded);
        emit m_hub->sigSaveFile(url(path("stalled.DB")));
        QVERIFY(m_hub->isSavingFile());
        const auto pushTo = [&ring](const std::vector<QByteArray> &datagrams) {
            for (const QByteArray &d : datagrams)
                ring.push(reinterpret_cast<const uint8_t *>(d.constData()), std::size_t(d.size()));
        };
        // Frame 2's first packet makes the recorder write frame 1, which stalls.
        pushTo(frames({ { 1, 20 }, { 2, 1 } }));
        QVERIFY(QTest::qWaitFor([&] { return save.writes.load() > 0; }, 5000));
        pushTo(frames({ { 3, 100 }, { 4, 100 } }));
        QVERIFY(ring.recorderLost() >= 100);
        save.stalled.store(false);
        emit m_hub->sigStopSaveFile();
        QVERIFY(ended.wait(5000));
        const quint64 lost = ring.recorderLost();
        QVERIFY(lost >= 100);
        QCOMPARE(ended.count(), 1);
        QCOMPARE(ended.at(0).at(0).toBool(), false);
        QCOMPARE(ended.at(0).at(1).value<quint64>(), lost);
        const QString last = tips.last().at(0).toString();
        QVERIFY2(last.contains(QString::number(lost)) && last != QStringLiteral("保存数据完成"),
            qPrintable(last));
    }

    // The chosen name is taken (a file, a dangling link, a pipe): the save
    // dialog's "replace" does not destroy it; the recording goes to a free
    // series name and the tip names both.
    void chosenNameTakenIsLeftAlone_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("file") << QStringLiteral("file");
        QTest::newRow("dangling link") << QStringLiteral("link");
        QTest::newRow("pipe") << QStringLiteral("pipe");
    }
    void chosenNameTakenIsLeftAlone()
    {
        QFETCH(QString, kind);
        const QString chosen = path("c.DB");
        const QByteArray old("an earlier survey");
        if (kind == QLatin1String("file"))
            QVERIFY(writeFile(chosen, old));
        else if (kind == QLatin1String("link"))
            QVERIFY(QFile::link(path("victim"), chosen));
        else
            QCOMPARE(::mkfifo(QFile::encodeName(chosen).constData(), 0600), 0);
        FileSave save(*m_ring, *m_hub);
        QSignalSpy tips(m_hub.get(), &InformationCenter::sigTipsCMD);
        emit m_hub->sigSaveFile(url(chosen));
        QVERIFY(m_hub->isSavingFile());
        push(frames({ { 1, 2 }, { 2, 1 } }));
        stopAndWait(save);

        const QString moved = path("c-2.DB");
        QCOMPARE(readFile(moved), join(frames({ { 1, 2 }, { 2, 1 } })));
        if (kind == QLatin1String("file"))
            QCOMPARE(readFile(chosen), old);
        else if (kind == QLatin1String("link"))
            QVERIFY(!QFile::exists(path("victim")));
        else
            QCOMPARE(QFileInfo(chosen).size(), 0);
        QVERIFY(std::any_of(tips.begin(), tips.end(), [&](const QVariantList &tip) {
            const QString text = tip.at(0).toString();
            return text.contains(chosen) && text.contains(moved);
        }));
    }

    // Navigation inputs go beside the record file written when they come,
    // in order with their times and sources; none before the start, none
    // after the stop, and none of the head's own (they are in the record).
    void navInputsGoBesideTheFileBeingWritten()
    {
        // Every frame change rolls over.
        FileSave save(*m_ring, *m_hub, nullptr, kRecord);
        const QString first = path("nav.DB");
        save.takeNavInputs(Origin::Nmea, { navInput(1, "nmea-udp:10110", kGga) });
        emit m_hub->sigSaveFile(url(first));
        push(frames({ { 1, 1 } }));
        drain();
        const QVector<NavInput> firstPiece { navInput(1000, "nmea-udp:10110", kGga),
            navInput(1001, "mavlink-udp:14550", kFrame, NavSidecarLine::Kind::Mavlink),
            navInput(1002, "nmea-tcp:10.0.0.2:2000", kHdt) };
        save.takeNavInputs(Origin::Head, { navInput(999, "head", kGga) });
        save.takeNavInputs(Origin::Nmea, firstPiece.mid(0, 1));
        save.takeNavInputs(Origin::Mavlink, firstPiece.mid(1, 1));
        save.takeNavInputs(Origin::Nmea, firstPiece.mid(2, 1));
        QVERIFY(QTest::qWaitFor([&] { return save.navInputsWritten() == 3; }, 5000));
        // Frame 2 rolls the record over to nav_1.DB.
        push(frames({ { 2, 1 } }));
        const QString second = RecordNaming::continuationPath(first, 1);
        QVERIFY(QTest::qWaitFor([&] { return QFile::exists(second); }, 5000));
        const QVector<NavInput> secondPiece { navInput(2000, "nmea-udp:10110", kHdt),
            navInput(2001, "nmea-udp:10110", kGga) };
        save.takeNavInputs(Origin::Nmea, secondPiece);
        stopAndWait(save);
        save.takeNavInputs(Origin::Nmea, { navInput(3000, "nmea-udp:10110", kGga) });
        QCOMPARE(save.navInputsWritten(), qint64(5));
        QCOMPARE(save.navWritesFailed(), qint64(0));

        QCOMPARE(sidecarLines(first + ".nav"), linesOf(firstPiece));
        QCOMPARE(sidecarLines(second + ".nav"), linesOf(secondPiece));
        QCOMPARE(QDir(m_dir->path()).entryList({ "*.nav" }, QDir::Files | QDir::System).size(), 2);
        QCOMPARE(readFile(first), join(frames({ { 1, 1 } })));
        QCOMPARE(readFile(second), join(frames({ { 2, 1 } })));

        // A recording without navigation leaves no sidecar.
        emit m_hub->sigSaveFile(url(path("plain.DB")));
        push(frames({ { 3, 1 }, { 4, 1 } }));
        drain();
        stopAndWait(save);
        QVERIFY(QFile::exists(path("plain.DB")));
        QCOMPARE(QDir(m_dir->path()).entryList({ "plain*" }, QDir::Files | QDir::System).size(), 2);
        QVERIFY(!QFile::exists(path("plain.DB.nav")));
    }

    // A sidecar name that is taken is left as it is: that piece keeps no
    // navigation, one red tip says so, and the record goes on as always.
    void takenSidecarNameIsLeftAlone_data()
    {
        QTest::addColumn<QString>("taken");
        QTest::addColumn<bool>("asLink");
        QTest::newRow("file beside the first") << "t.DB.nav" << false;
        QTest::newRow("link beside the first") << "t.DB.nav" << true;
        QTest::newRow("file beside the continuation") << "t_1.DB.nav" << false;
    }
    void takenSidecarNameIsLeftAlone()
    {
        QFETCH(QString, taken);
        QFETCH(bool, asLink);
        const QByteArray old("# vantorviewer navigation 1\nsomebody else's\n");
        if (asLink)
            QVERIFY(QFile::link(path("victim"), path(taken)));
        else
            QVERIFY(writeFile(path(taken), old));
        FileSave save(*m_ring, *m_hub, nullptr, kRecord);
        QSignalSpy warnings(m_hub.get(), &InformationCenter::sigTipsWarning);
        QSignalSpy ended(&save, &FileSave::sigRecordingEnded);
        emit m_hub->sigSaveFile(url(path("t.DB")));
        QVERIFY(m_hub->isSavingFile());
        push(frames({ { 1, 1 } }));
        drain();
        const QVector<NavInput> one { navInput(1000, "nmea-udp:10110", kGga) };
        const QVector<NavInput> two { navInput(2000, "nmea-udp:10110", kHdt) };
        save.takeNavInputs(Origin::Nmea, one);
        save.takeNavInputs(Origin::Nmea, one);
        // Written or refused before frame 2 rolls the record over.
        QVERIFY(QTest::qWaitFor(
            [&] { return save.navInputsWritten() == 2 || warnings.count() == 1; }, 5000));
        push(frames({ { 2, 1 } }));
        QVERIFY(QTest::qWaitFor([&] { return QFile::exists(path("t_1.DB")); }, 5000));
        save.takeNavInputs(Origin::Nmea, two);
        save.takeNavInputs(Origin::Nmea, two);
        stopAndWait(save);

        QCOMPARE(ended.count(), 1);
        QCOMPARE(ended.at(0).at(0).toBool(), true);
        if (asLink)
            QVERIFY(!QFile::exists(path("victim")));
        else
            QCOMPARE(readFile(path(taken)), old);
        QCOMPARE(warnings.count(), 1);
        const QString tip = warnings.at(0).at(0).toString();
        QVERIFY2(tip.contains(path(taken)), qPrintable(tip));
        const QString other = taken == "t.DB.nav" ? "t_1.DB.nav" : "t.DB.nav";
        QCOMPARE(sidecarLines(path(other)), linesOf(taken == "t.DB.nav" ? two + two : one + one));
        QByteArray recorded;
        for (const QString &file : RecordSeriesLookup::follow(path("t.DB")).paths)
            recorded += readFile(file);
        QCOMPARE(recorded, join(frames({ { 1, 1 }, { 2, 1 } })));
    }

    // A disk that fills while navigation is written: the sidecar keeps whole
    // lines, the failure is told once, and the record is not stopped by it.
    void failedSidecarWritesLeaveTheRecordAlone()
    {
        const QString disk = path("navdisk");
        QVERIFY(QDir().mkdir(disk));
        const SmallDisk small(disk);
        if (!small.problem.isEmpty())
            QSKIP(qPrintable(small.problem));

        FileSave save(*m_ring, *m_hub);
        QSignalSpy warnings(m_hub.get(), &InformationCenter::sigTipsWarning);
        QSignalSpy ended(&save, &FileSave::sigRecordingEnded);
        const QString file = disk + QStringLiteral("/n.DB");
        emit m_hub->sigSaveFile(url(file));
        push(frames({ { 1, 1 } }));
        drain();
        save.takeNavInputs(Origin::Nmea, { navInput(1000, "nmea-udp:10110", kGga) });
        QVERIFY(QTest::qWaitFor([&] { return save.navInputsWritten() == 1; }, 5000));
        // The rest of the disk goes to a file of the test's.
        {
            QFile filler(disk + QStringLiteral("/filler"));
            QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
            const QByteArray chunk(4096, 'x');
            while (filler.write(chunk) == chunk.size()) { }
        }
        QVector<NavInput> many;
        for (int i = 0; i < 100; ++i)
            many << navInput(2000 + i, "nmea-udp:10110", kGga);
        save.takeNavInputs(Origin::Nmea, many.mid(0, 50));
        save.takeNavInputs(Origin::Nmea, many.mid(50));
        QVERIFY(QTest::qWaitFor(
            [&] { return save.navInputsWritten() + save.navWritesFailed() == 101; }, 5000));
        QVERIFY(save.navWritesFailed() > 0);
        QVERIFY(QFile::remove(disk + QStringLiteral("/filler")));
        push(frames({ { 2, 1 } }));
        drain();
        stopAndWait(save);

        QCOMPARE(ended.count(), 1);
        QCOMPARE(ended.at(0).at(0).toBool(), true);
        QCOMPARE(readFile(file), join(frames({ { 1, 1 }, { 2, 1 } })));
        QTRY_COMPARE(warnings.count(), 1);
        const QString tip = warnings.at(0).at(0).toString();
        QVERIFY2(tip.contains(file + ".nav") && tip.contains("No space left on device"),
            qPrintable(tip));
        const QStringList kept = sidecarLines(file + ".nav");
        QCOMPARE(qint64(kept.size()), save.navInputsWritten());
        QCOMPARE(kept,
            linesOf(QVector<NavInput> { navInput(1000, "nmea-udp:10110", kGga) }
                + many.mid(0, kept.size() - 1)));
    }

    // A disk that fills (a 64 KiB tmpfs in a mount namespace of the test's
    // own): the file is cut back to its last whole record, the recording ends
    // with the reason, and what was written reads as whole frames.
    void writeFailureCutsBackToTheLastWholeRecord()
    {
        const QString disk = path("disk");
        QVERIFY(QDir().mkdir(disk));
        const SmallDisk small(disk);
        if (!small.problem.isEmpty())
            QSKIP(qPrintable(small.problem));

        FileSave save(*m_ring, *m_hub);
        QSignalSpy tips(m_hub.get(), &InformationCenter::sigTipsWarning);
        QSignalSpy ended(&save, &FileSave::sigRecordingEnded);
        const QString file = disk + QStringLiteral("/full.DB");
        emit m_hub->sigSaveFile(url(file));
        // Frames of 17,400 bytes: the fourth no longer fits in 65,536.
        const std::vector<QByteArray> sent
            = frames({ { 1, 3 }, { 2, 3 }, { 3, 3 }, { 4, 3 }, { 5, 3 }, { 6, 3 } });
        push(sent);
        QVERIFY(QTest::qWaitFor([&] { return !m_hub->isSavingFile(); }, 5000));
        QCOMPARE(ended.count(), 1);
        QCOMPARE(ended.at(0).at(0).toBool(), false);
        const QString tip = tips.last().at(0).toString();
        QVERIFY2(tip.contains(file) && tip.contains(QStringLiteral("No space left on device")),
            qPrintable(tip));
        QCOMPARE(readFile(file), join(frames({ { 1, 3 }, { 2, 3 }, { 3, 3 } })));
        QVERIFY(RecordSeriesLookup::follow(file).notes.empty());
    }

    // The stop handler returns at once, even while the medium holds the
    // recorder: the last frame is written and the file closed on the
    // recorder's thread, and the end is reported afterwards.
    void stopDoesNotHoldTheGuiThread()
    {
        StalledFileSave save(*m_ring, *m_hub);
        QSignalSpy ended(&save, &FileSave::sigRecordingEnded);
        emit m_hub->sigSaveFile(url(path("slow.DB")));
        push(frames({ { 1, 2 }, { 2, 1 } }));
        QVERIFY(QTest::qWaitFor([&] { return save.writes.load() > 0; }, 5000));
        // Should the stop wait for the recorder after all, it is let go after
        // a while, and the checks below fail instead of the test hanging.
        std::thread watchdog([&save] {
            for (int i = 0; i < 300 && save.stalled.load(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            save.stalled.store(false);
        });
        emit m_hub->sigStopSaveFile();
        const bool stalledAtReturn = save.stalled.load();
        const bool recordingAtReturn = save.isRecording() && m_hub->isSavingFile();
        save.stalled.store(false);
        watchdog.join();
        QVERIFY(stalledAtReturn);
        QVERIFY(recordingAtReturn);
        QVERIFY(ended.wait(5000));
        QCOMPARE(ended.at(0).at(0).toBool(), true);
        QVERIFY(!m_hub->isSavingFile());
        QCOMPARE(readFile(path("slow.DB")), join(frames({ { 1, 2 }, { 2, 1 } })));
    }

    // A recording holds whole frames: the frame in progress at the start is
    // left out, and at the stop the recorder waits for the rest of the frame
    // in progress (within its work cycle) or leaves it out; the inspector
    // then finds no frame missing packets.
    void wholeFramesOnly_data()
    {
        // Packets as "frame:first-last" of a frame of three packets.
        QTest::addColumn<QString>("beforeStop");
        QTest::addColumn<QString>("afterStop");
        QTest::addColumn<float>("workCycle");
        QTest::addColumn<QString>("recorded");
        QTest::addColumn<int>("framesMissingPackets");
        QTest::newRow("rest arrives after the stop") << "1:0-2 2:0-2 3:0-1"
                                                     << "3:2-2" << 1.0f << "1:0-2 2:0-2 3:0-2" << 0;
        QTest::newRow("rest never arrives") << "1:0-2 2:0-2 3:0-1"
                                            << "" << 0.05f << "1:0-2 2:0-2" << 0;
        QTest::newRow("started inside a frame") << "7:1-2 8:0-2 9:0-2"
                                                << "" << 0.05f << "8:0-2 9:0-2" << 0;
        // The head lost frame 3's last packet: it is kept as it came, and the
        // next frame, begun after the stop, is not recorded.
        QTest::newRow("next frame begins") << "1:0-2 2:0-2 3:0-1"
                                           << "4:0-2" << 1.0f << "1:0-2 2:0-2 3:0-1" << 1;
    }
    void wholeFramesOnly()
    {
        QFETCH(QString, beforeStop);
        QFETCH(QString, afterStop);
        QFETCH(float, workCycle);
        QFETCH(QString, recorded);
        QFETCH(int, framesMissingPackets);
        const auto packets = [workCycle](const QString &spec) {
            std::vector<QByteArray> out;
            for (const QString &run : spec.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                const QStringList frameAndRange = run.split(QLatin1Char(':'));
                const QStringList range = frameAndRange[1].split(QLatin1Char('-'));
                const uint32_t frame = frameAndRange[0].toUInt();
                for (int k = range[0].toInt(); k <= range[1].toInt(); ++k)
                    out.push_back(datagram(frame, k, 3, kRecord, workCycle, frame * 100));
            }
            return out;
        };
        FileSave save(*m_ring, *m_hub);
        QSignalSpy ended(&save, &FileSave::sigRecordingEnded);
        emit m_hub->sigSaveFile(url(path("w.DB")));
        push(packets(beforeStop));
        drain();
        emit m_hub->sigStopSaveFile();
        if (!afterStop.isEmpty()) {
            QTRY_VERIFY_WITH_TIMEOUT(save.isWaitingForFrameEnd(), 5000);
            push(packets(afterStop));
        }
        QVERIFY(ended.wait(5000));
        QCOMPARE(readFile(path("w.DB")), join(packets(recorded)));
        QCOMPARE(inspectedFramesMissingPackets(path("w.DB")), framesMissingPackets);
    }

    // 20,000 datagrams a second, the rate of a fast head, for two seconds
    // (VV_FAST_HEAD_SECONDS sets a longer run): nothing is lost between the
    // ring and the file.
    void keepsUpWithAFastHead()
    {
#if defined(__SANITIZE_THREAD__)
        QSKIP("the head's pace is real time, and ThreadSanitizer slows the recorder many times");
#endif
        FileSave save(*m_ring, *m_hub);
        emit m_hub->sigSaveFile(url(path("fast.DB")));
        const int perSecond = 20000;
        const int seconds = qEnvironmentVariableIntValue("VV_FAST_HEAD_SECONDS");
        const int total = (seconds > 0 ? seconds : 2) * perSecond;
        std::thread writer([&] {
            using clock = std::chrono::steady_clock;
            const auto t0 = clock::now();
            QByteArray d = datagram(1, 0, 10);
            for (int i = 0; i < total; ++i) {
                const uint32_t frame = uint32_t(i / 10 + 1);
                const uint16_t packet = uint16_t(i % 10);
                std::memcpy(
                    d.data() + offsetof(KtForwardSDK::packageInfo, frameSerialNum), &frame, 4);
                std::memcpy(
                    d.data() + offsetof(KtForwardSDK::packageInfo, packSerialNum), &packet, 2);
                m_ring->push(
                    reinterpret_cast<const uint8_t *>(d.constData()), std::size_t(d.size()));
                if (i % 100 == 99)
                    std::this_thread::sleep_until(
                        t0 + std::chrono::microseconds(qint64(i + 1) * 1000000 / perSecond));
            }
        });
        writer.join();
        stopAndWait(save);
        QCOMPARE(m_ring->recorderLost(), uint64_t(0));
        // Past 500 MiB the recording goes on in continuation files.
        qint64 bytes = 0;
        for (const QString &file : RecordNaming::existingSeries(path("fast.DB")))
            bytes += QFileInfo(file).size();
        QCOMPARE(bytes, qint64(total) * kRecord);
    }
};

QTEST_MAIN(tst_FileSave)
#include "tst_FileSave.moc"
