/*
 * Keeps the bookmarks and pins of a recording in a JSON file beside it. load applies limits and
 * hands the bytes to fromJson; its result tells a missing file from one that cannot be used. add
 * and setPins both go through rewrite, which loads the file, applies the change and commits only
 * if the file is still in the state it was read in, else starts again. save replaces the file
 * without looking at what is there. Both ways of writing use QSaveFile, so a failed write leaves
 * the earlier file in place.
 */
#include "BookmarkFile.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QSaveFile>

#include <cmath>
#include <optional>
#include <set>
#include <sys/stat.h>

namespace {

const QLatin1String kFormat("vantorviewer-marks");
constexpr int kVersion = 1;
// Integers above 2^53 do not survive a JSON number.
constexpr double kMaxExactInteger = 9007199254740992.0;

// A fraction such as 1.5 or a number written as text fails, while 7.0 passes. `out` is set only on
// success.
bool integerIn(const QJsonValue &value, double low, double high, double *out)
{
    if (!value.isDouble())
        return false;
    const double d = value.toDouble();
    if (!std::isfinite(d) || d != std::floor(d) || d < low || d > high)
        return false;
    *out = d;
    return true;
}

// What tells one state of a file from another: a file replaced by a rename
// has another inode, one written in place another size or modification time.
struct FileStamp {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    struct timespec modified { };

    static FileStamp of(const QString &path)
    {
        FileStamp s;
        struct stat st { };
        // stat follows links, so the stamp is that of the file behind a link. Any failure gives
        // the stamp of a missing file.
        if (::stat(QFile::encodeName(path).constData(), &st) != 0)
            return s;
        s.exists = true;
        s.device = st.st_dev;
        s.inode = st.st_ino;
        s.size = st.st_size;
        s.modified = st.st_mtim;
        return s;
    }

    // Two stamps of a missing file are equal, since their other members keep their zeros; rewrite
    // needs this to create a new file.
    bool operator==(const FileStamp &o) const
    {
        return exists == o.exists && device == o.device && inode == o.inode && size == o.size
            && modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec;
    }
};

// A pin of the file, or nothing when the entry is not a place on the earth.
std::optional<TargetPin> pinFrom(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject o = value.toObject();
    double number = 0, time = 0;
    const QJsonValue latitude = o.value(QLatin1String("latitude"));
    const QJsonValue longitude = o.value(QLatin1String("longitude"));
    const QJsonValue text = o.value(QLatin1String("text"));
    // The upper bound of "number" is the largest 32-bit int, so the cast below cannot overflow.
    // "text" may be missing, but not be of another type.
    if (!integerIn(o.value(QLatin1String("number")), 1, 2147483647.0, &number)
        || !integerIn(o.value(QLatin1String("timeMs")), 0, kMaxExactInteger, &time)
        || !latitude.isDouble() || !longitude.isDouble()
        || !(text.isUndefined() || text.isString()))
        return std::nullopt;
    TargetPin pin;
    pin.number = int(number);
    pin.latitude = latitude.toDouble();
    pin.longitude = longitude.toDouble();
    if (!TargetPin::isPlace(pin.latitude, pin.longitude))
        return std::nullopt;
    pin.timeMs = uint64_t(time);
    pin.text = BookmarkFile::cleanText(text.toString());
    return pin;
}

// Enough for two viewers adding marks at the same moment; a file that keeps
// changing under every attempt is left alone.
constexpr int kAddAttempts = 8;

} // namespace

// The suffix follows the full name, so "a.rec" and "a.dat" get separate files.
QString BookmarkFile::pathFor(const QString &recordPath)
{
    return recordPath + QStringLiteral(".marks.json");
}

// Replaces one character by one space, which keeps the text on a single line. Trimming comes
// before the cut, so leading spaces do not use up the length. It runs on both reading and writing,
// so an edited file is held to the same rules.
QString BookmarkFile::cleanText(const QString &text)
{
    QString t = text;
    for (QChar &c : t) {
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator
            || c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    }
    return t.trimmed().left(kMaxTextLength);
}

// The integers are written as doubles, exact up to 2^53, which is also the bound fromJson sets for
// frame and time.
QByteArray BookmarkFile::toJson(
    const std::vector<Bookmark> &marks, const std::vector<TargetPin> &pins)
{
    QJsonArray list;
    for (const Bookmark &m : marks)
        list.append(
            QJsonObject { { "frame", double(m.frameIndex) }, { "number", double(m.frameNumber) },
                { "timeMs", double(m.timeMs) }, { "text", cleanText(m.text) } });
    QJsonObject root { { "format", kFormat }, { "version", kVersion }, { "marks", list } };
    // A file without pins stays as files were before pins.
    if (!pins.empty()) {
        QJsonArray pinList;
        for (const TargetPin &p : pins)
            pinList.append(QJsonObject { { "number", p.number }, { "latitude", p.latitude },
                { "longitude", p.longitude }, { "timeMs", double(p.timeMs) },
                { "text", cleanText(p.text) } });
        root.insert(QLatin1String("pins"), pinList);
    }
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

// Marks are all or nothing: the first damaged one empties the list and sets the error. Pins are
// judged singly, and the lost ones are counted in pinsDropped.
BookmarkFile::Loaded BookmarkFile::fromJson(const QByteArray &bytes)
{
    Loaded loaded;
    loaded.exists = true;
    QJsonParseError parseError {};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        loaded.error = QStringLiteral("not JSON (%1 at byte %2)")
                           .arg(parseError.errorString())
                           .arg(parseError.offset);
        return loaded;
    }
    const QJsonObject root = doc.object();
    if (!doc.isObject() || root.value(QLatin1String("format")).toString() != kFormat) {
        loaded.error = QStringLiteral("not a bookmark file (no \"format\": \"%1\")").arg(kFormat);
        return loaded;
    }
    // A missing version, or one that is no integer, becomes -1 and is refused like an unknown one.
    if (root.value(QLatin1String("version")).toInt(-1) != kVersion) {
        loaded.error
            = QStringLiteral("unknown version (this program reads version %1)").arg(kVersion);
        return loaded;
    }
    const QJsonValue marks = root.value(QLatin1String("marks"));
    if (!marks.isArray()) {
        loaded.error = QStringLiteral("no \"marks\" list");
        return loaded;
    }
    const QJsonArray list = marks.toArray();
    if (list.size() > kMaxMarks) {
        loaded.error
            = QStringLiteral("%1 marks, more than the %2 allowed").arg(list.size()).arg(kMaxMarks);
        return loaded;
    }
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QJsonObject o = list.at(i).toObject();
        Bookmark b;
        double frame = 0, number = 0, time = 0;
        const QJsonValue text = o.value(QLatin1String("text"));
        // A frame of -1 is allowed and stands for an unknown index. The upper bound of "number" is
        // the largest uint32_t, so the cast below keeps the value.
        if (!list.at(i).isObject()
            || !integerIn(o.value(QLatin1String("frame")), -1, kMaxExactInteger, &frame)
            || !integerIn(o.value(QLatin1String("number")), 0, 4294967295.0, &number)
            || !integerIn(o.value(QLatin1String("timeMs")), 0, kMaxExactInteger, &time)
            || !(text.isUndefined() || text.isString())) {
            loaded.error = QStringLiteral("mark %1 is damaged (it needs whole numbers \"frame\", "
                                          "\"number\" and \"timeMs\", and a \"text\")")
                               .arg(i + 1);
            // The marks before the damaged one go too, so that part of a list is not taken for the
            // whole.
            loaded.marks.clear();
            return loaded;
        }
        b.frameIndex = int64_t(frame);
        b.frameNumber = uint32_t(number);
        b.timeMs = uint64_t(time);
        b.text = cleanText(text.toString());
        loaded.marks.push_back(b);
    }
    // Pins are read one by one: a damaged pin costs that pin only, never the bookmarks.
    const QJsonValue pins = root.value(QLatin1String("pins"));
    std::set<int> numbers;
    for (const QJsonValue &value : pins.toArray()) {
        const auto pin = pinFrom(value);
        // The order matters: the number is claimed last, so a damaged pin or one over the limit
        // does not block it. Of two pins with the same number the first is kept.
        if (!pin || int(loaded.pins.size()) >= kMaxPins || !numbers.insert(pin->number).second) {
            ++loaded.pinsDropped;
            continue;
        }
        loaded.pins.push_back(*pin);
    }
    // toArray gives an empty list for anything that is not one, so the loop above saw nothing;
    // this counts as one loss. A missing "pins" is no loss.
    if (!pins.isUndefined() && !pins.isArray())
        ++loaded.pinsDropped;
    return loaded;
}

BookmarkFile::Loaded BookmarkFile::load(const QString &path)
{
    const QFileInfo info(path);
    // A link to nothing is no bookmark file, and writing through it would
    // create a file somewhere else.
    if (!info.exists() && info.isSymLink()) {
        Loaded loaded;
        loaded.exists = true;
        loaded.error
            = QStringLiteral("a link to %1, which does not exist").arg(info.symLinkTarget());
        return loaded;
    }
    // The default result, without an error, is the answer for a missing file. The other failures
    // set exists and an error, so that they are not mistaken for an empty start.
    if (!info.exists())
        return {};
    // A FIFO would block the reader, a directory cannot be read.
    if (!info.isFile()) {
        Loaded loaded;
        loaded.exists = true;
        loaded.error = QStringLiteral("not a regular file");
        return loaded;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        Loaded loaded;
        loaded.exists = true;
        loaded.error = QStringLiteral("cannot be read (%1)").arg(file.errorString());
        return loaded;
    }
    // Reading one byte more than allowed tells a file that is too large.
    const QByteArray bytes = file.read(kMaxFileBytes + 1);
    if (bytes.size() > kMaxFileBytes) {
        Loaded loaded;
        loaded.exists = true;
        loaded.error = QStringLiteral("larger than %1 bytes").arg(kMaxFileBytes);
        return loaded;
    }
    return fromJson(bytes);
}

bool BookmarkFile::save(const QString &path, const std::vector<Bookmark> &marks, QString *error,
    const std::vector<TargetPin> &pins)
{
    QSaveFile file(path);
    const QByteArray bytes = toJson(marks, pins);
    // The conditions run in order and stop at the first failure. Only commit puts the new content
    // in place; without it QSaveFile discards its temporary file.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

BookmarkFile::Added BookmarkFile::add(const QString &path, const Bookmark &mark,
    const std::function<void(std::vector<Bookmark> &)> &settle)
{
    // This runs once per attempt, each time on freshly read marks, so settle may be called several
    // times and must not count on being called once. A returned text refuses the change; an empty
    // one lets the write go on.
    return rewrite(path, [&](std::vector<Bookmark> &marks, std::vector<TargetPin> &) {
        if (int(marks.size()) >= kMaxMarks)
            return QStringLiteral("it holds the %1 marks allowed").arg(kMaxMarks);
        if (settle)
            settle(marks);
        marks.push_back(mark);
        marks.back().text = cleanText(mark.text);
        return QString();
    });
}

// Replaces the pins as a whole, while the marks are written back as they were just read.
BookmarkFile::Added BookmarkFile::setPins(const QString &path, const std::vector<TargetPin> &pins)
{
    return rewrite(path, [&](std::vector<Bookmark> &, std::vector<TargetPin> &kept) {
        if (int(pins.size()) > kMaxPins)
            return QStringLiteral("more than the %1 pins allowed").arg(kMaxPins);
        kept = pins;
        for (TargetPin &p : kept)
            p.text = cleanText(p.text);
        return QString();
    });
}

// Optimistic update without a lock: `change` works on copies of what was loaded, and the result
// counts only if the file has stayed the same meanwhile.
BookmarkFile::Added BookmarkFile::rewrite(const QString &path,
    const std::function<QString(std::vector<Bookmark> &, std::vector<TargetPin> &)> &change)
{
    Added added;
    for (int attempt = 0; attempt < kAddAttempts; ++attempt) {
        // Taken before the load, so a change made during the reading shows up in the later
        // comparison too.
        const FileStamp before = FileStamp::of(path);
        const Loaded loaded = load(path);
        // Returns before anything is written, so a file that could not be read keeps its content
        // for the user to repair.
        if (!loaded.ok()) {
            added.damaged = true;
            added.error = loaded.error;
            return added;
        }
        std::vector<Bookmark> marks = loaded.marks;
        std::vector<TargetPin> pins = loaded.pins;
        const QString refused = change(marks, pins);
        if (!refused.isEmpty()) {
            added.error = refused;
            return added;
        }
        // The bytes go to a temporary file, so this write does not alter the stamp of `path`, and
        // a difference below comes from someone else.
        QSaveFile file(path);
        const QByteArray bytes = toJson(marks, pins);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            added.error = file.errorString();
            return added;
        }
        // Changed since it was read (or read while it changed): read it again.
        if (!(FileStamp::of(path) == before) || !(loaded.exists == before.exists)) {
            // The existence test catches a file that came or went between the first stamp and the
            // load. The prepared content rests on old marks, so it is thrown away.
            file.cancelWriting();
            continue;
        }
        if (!file.commit()) {
            added.error = file.errorString();
            return added;
        }
        // The caller gets the lists as written, including marks that another program had added
        // before.
        added.ok = true;
        added.marks = std::move(marks);
        added.pins = std::move(pins);
        return added;
    }
    added.error = QStringLiteral("it kept changing while it was written");
    return added;
}
