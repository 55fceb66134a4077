#include "resources/resources.h"

#include "resources/art/art.h"
#include "resources/catalogue.h"

#include "threads/workers.h"

#include <QFile>
#include <QImageReader>
#include <QLatin1String>
#include <QPixmap>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

// Defined by the resource compiler in the compiled vorlo_res.qrc. Calling it
// also makes the linker keep that object when this library is linked
// statically, so the data is there in every program and test.
static void registerCompiledResources() {
    Q_INIT_RESOURCE(vorlo_res);
}

namespace res {

namespace {

void ensureRegistered() {
    static const bool registered = [] {
        registerCompiledResources();
        return true;
    }();
    (void)registered;
}

bool sameName(QStringView name, std::string_view entry) {
    return name.compare(QLatin1String(entry.data(), static_cast<qsizetype>(entry.size())),
                        Qt::CaseInsensitive) == 0;
}

// The stored name for `name` from `table`, or nothing: only names of the
// catalogue reach the resource system.
template <typename Table>
const typename Table::value_type* find(const Table& table, QStringView name) {
    const auto it = std::find_if(table.begin(), table.end(),
                                 [name](const auto& entry) { return sameName(name, entry.name); });
    return it == table.end() ? nullptr : &*it;
}

QString pathOf(const char* folder, std::string_view name, const char* suffix) {
    return QStringLiteral(":/vorlo/%1/%2.%3")
        .arg(QLatin1String(folder), QLatin1String(name.data(), static_cast<qsizetype>(name.size())),
             QLatin1String(suffix));
}

// Every resource picture is a PNG file: named, and not guessed from the
// contents, the format is read by Qt's own reader without loading any image
// plugin.
QImage readPng(const QString& path) {
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

} // namespace

namespace {

QImage readBitmap(const PictureEntry& entry) {
    return readPng(pathOf("bitmap", entry.name, "png")).convertToFormat(QImage::Format_RGB888);
}

// Pictures read ahead and not yet taken, each by the job that reads it and
// its place among that job's pictures.
struct Ahead {
    threads::Background<std::vector<QImage>> job;
    size_t index = 0;
};
std::mutex aheadMutex;
std::map<const PictureEntry*, Ahead>& readingAhead() {
    static std::map<const PictureEntry*, Ahead> pictures;
    return pictures;
}

std::optional<Ahead> takeAhead(const PictureEntry* entry) {
    const std::lock_guard lock(aheadMutex);
    auto& pictures = readingAhead();
    const auto found = pictures.find(entry);
    if (found == pictures.end()) {
        return std::nullopt;
    }
    Ahead ahead = std::move(found->second);
    pictures.erase(found);
    return ahead;
}

// Starting a worker costs the calling thread more than reading a small
// picture, and the largest picture takes about as long as all the others
// together: so the pictures are shared out, largest first, between this many
// jobs, each to the one with the fewest pixels so far.
constexpr size_t aheadJobs = 2;

std::vector<std::vector<const PictureEntry*>> shareOut(std::vector<const PictureEntry*> entries) {
    const auto pixels = [](const PictureEntry* e) { return qint64(e->width) * e->height; };
    std::stable_sort(
        entries.begin(), entries.end(),
        [&](const PictureEntry* a, const PictureEntry* b) { return pixels(a) > pixels(b); });
    std::vector<std::vector<const PictureEntry*>> jobs(std::min(aheadJobs, entries.size()));
    std::vector<qint64> load(jobs.size(), 0);
    for (const PictureEntry* e : entries) {
        const size_t lightest = size_t(std::min_element(load.begin(), load.end()) - load.begin());
        jobs[lightest].push_back(e);
        load[lightest] += pixels(e);
    }
    return jobs;
}

} // namespace

void readAhead(std::initializer_list<QStringView> names) {
    ensureRegistered();
    const std::lock_guard lock(aheadMutex);
    std::vector<const PictureEntry*> entries;
    for (const QStringView name : names) {
        const PictureEntry* entry = find(pictureTable, name);
        // One already on its way stays.
        if (entry != nullptr && !readingAhead().contains(entry) &&
            std::find(entries.begin(), entries.end(), entry) == entries.end()) {
            entries.push_back(entry);
        }
    }
    for (const std::vector<const PictureEntry*>& pictures : shareOut(std::move(entries))) {
        const threads::Background<std::vector<QImage>> job([pictures] {
            std::vector<QImage> read;
            for (const PictureEntry* entry : pictures) {
                read.push_back(readBitmap(*entry));
            }
            return read;
        });
        for (size_t i = 0; i < pictures.size(); ++i) {
            readingAhead().emplace(pictures[i], Ahead{job, i});
        }
    }
}

void dropReadAhead() {
    std::map<const PictureEntry*, Ahead> dropped;
    {
        const std::lock_guard lock(aheadMutex);
        dropped.swap(readingAhead());
    }
    // Outside the lock: a read that has begun is waited for.
    for (const auto& [entry, ahead] : dropped) {
        ahead.job.wait();
    }
}

QImage bitmap(QStringView name) {
    ensureRegistered();
    const PictureEntry* entry = find(pictureTable, name);
    if (entry == nullptr) {
        return {};
    }
    if (const std::optional<Ahead> ahead = takeAhead(entry)) {
        return ahead->job.get()[ahead->index];
    }
    return readBitmap(*entry);
}

QImage bitmap(QStringView name, QSize size) {
    const PictureEntry* entry = find(pictureTable, name);
    if (entry == nullptr || size.isEmpty()) {
        return {};
    }
    if (size == QSize(entry->width, entry->height)) {
        return bitmap(name);
    }
    return art::drawPicture(entry->name, size).convertToFormat(QImage::Format_RGB888);
}

QSize bitmapSize(QStringView name) {
    const PictureEntry* entry = find(pictureTable, name);
    return entry == nullptr ? QSize() : QSize(entry->width, entry->height);
}

CursorPicture cursor(QStringView name, int side) {
    const CursorEntry* entry = find(cursorTable, name);
    if (entry == nullptr || side <= 0) {
        return {};
    }
    if (side == cursorSize) {
        return cursor(name);
    }
    const auto scaled = [side](int v) {
        return static_cast<int>(std::lround(static_cast<double>(v) * side / cursorSize));
    };
    return {art::drawCursor(entry->name, side).convertToFormat(QImage::Format_ARGB32),
            QPoint(scaled(entry->hotX), scaled(entry->hotY))};
}

CursorPicture cursor(QStringView name) {
    ensureRegistered();
    const CursorEntry* entry = find(cursorTable, name);
    if (entry == nullptr) {
        return {};
    }
    return {readPng(pathOf("cursor", entry->name, "png")).convertToFormat(QImage::Format_ARGB32),
            QPoint(entry->hotX, entry->hotY)};
}

QImage programIconPicture(int size) {
    ensureRegistered();
    if (std::find(iconSizes.begin(), iconSizes.end(), size) == iconSizes.end()) {
        return {};
    }
    return readPng(QStringLiteral(":/vorlo/icon/vorlo-%1.png").arg(size))
        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

std::vector<QImage> programIconPictures() {
    std::vector<QImage> pictures;
    for (const int size : iconSizes) {
        pictures.push_back(programIconPicture(size));
    }
    return pictures;
}

QIcon programIcon(const std::vector<QImage>& pictures) {
    QIcon icon;
    for (const QImage& picture : pictures) {
        icon.addPixmap(QPixmap::fromImage(picture));
    }
    return icon;
}

QIcon programIcon() {
    return programIcon(programIconPictures());
}

QByteArray wave(QStringView name) {
    ensureRegistered();
    const SoundEntry* entry = find(soundTable, name);
    if (entry == nullptr) {
        return {};
    }
    QFile file(pathOf("wave", entry->name, "wav"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace res
