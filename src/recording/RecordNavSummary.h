#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <vector>

struct NavSidecarLine;

// The navigation found with a recording: the frames whose header carries a
// plausible fix of the head's own, and the inputs kept in the sidecars beside
// its record files (NAME.DB.nav, NAME_1.DB.nav, ...), read again by the
// viewer's parsers as untrusted input. It tells per source how many inputs
// were read, how many gave a position and how many were refused and why,
// what share of the frames lies within kFixReachMs of a fix, and the spans
// longer than that without a fix while frames ran.
class RecordNavSummary {
public:
    // A frame further than this from every fix has none.
    static constexpr uint64_t kFixReachMs = 3000;
    // The source name of the head's own header fields.
    static constexpr char kHeadSource[] = "head";

    struct Gap {
        uint64_t fromMs = 0;
        uint64_t untilMs = 0;
    };
    struct Source {
        QString name;
        qint64 inputs = 0;
        qint64 fixes = 0;
        std::map<QString, qint64> refused; // reason -> inputs
        qint64 framesCovered = 0;
        qint64 refusedTotal() const;
    };
    struct Summary {
        qint64 frames = 0;
        qint64 headFixFrames = 0;
        QStringList sidecars;
        // The head first when it gave fixes, then the sidecars' sources by name.
        std::vector<Source> sources;
        qint64 inputs = 0;
        qint64 fixes = 0;
        std::map<QString, qint64> refused;
        qint64 skippedLines = 0;
        qint64 framesCovered = 0;
        std::vector<Gap> gaps;

        // Whether there is any navigation at all.
        bool found() const { return headFixFrames > 0 || !sidecars.isEmpty(); }
        qint64 refusedTotal() const;
        // Of all frames, 0 without frames.
        double coverage() const;
        double coverage(const Source &source) const;
    };

    // The first record of each frame of the recording, in order.
    void addFrame(const uint8_t *record);
    // Reads the sidecar beside the record file `recordPath` where there is
    // one; false (and the reason in `error`) when one is there but cannot be
    // read as a sidecar.
    bool addSidecarOf(const QString &recordPath, QString *error = nullptr);
    Summary summary() const;

private:
    struct SourceData {
        Source counts;
        std::vector<uint64_t> fixTimes;
    };
    void readLine(const NavSidecarLine &line);

    // Per frame: its time (0 when the head sends none) and whether it carries a fix.
    std::vector<uint64_t> m_frameTimes;
    std::vector<bool> m_frameHasFix;
    std::map<QString, SourceData> m_sources;
    QStringList m_sidecars;
    qint64 m_skippedLines = 0;
};
