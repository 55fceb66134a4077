#include "resources/resources.h"

#include "resources/art/art.h"
#include "resources/catalogue.h"

#include "platform/workers.h"

#include <QFile>
#include <QLatin1String>
#include <QPixmap>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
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

} // namespace

namespace {

QImage readBitmap(const PictureEntry& entry) {
    // Named, the format needs no probing through the image plugins.
    return QImage(pathOf("bitmap", entry.name, "png"), "PNG")
        .convertToFormat(QImage::Format_RGB888);
}

// Pictures read ahead and not yet taken.
std::mutex aheadMutex;
std::map<const PictureEntry*, plat::Background<QImage>>& readingAhead() {
    static std::map<const PictureEntry*, plat::Background<QImage>> pictures;
    return pictures;
}

plat::Background<QImage> takeAhead(const PictureEntry* entry) {
    const std::lock_guard lock(aheadMutex);
    auto& pictures = readingAhead();
    const auto found = pictures.find(entry);
    if (found == pictures.end()) {
        return {};
    }
    plat::Background<QImage> ahead = std::move(found->second);
    pictures.erase(found);
    return ahead;
}

} // namespace

void readAhead(std::initializer_list<QStringView> names) {
    ensureRegistered();
    const std::lock_guard lock(aheadMutex);
    for (const QStringView name : names) {
        if (const PictureEntry* entry = find(pictureTable, name)) {
            // One already on its way stays.
            readingAhead().try_emplace(entry, [entry] { return readBitmap(*entry); });
        }
    }
}

void dropReadAhead() {
    std::map<const PictureEntry*, plat::Background<QImage>> dropped;
    {
        const std::lock_guard lock(aheadMutex);
        dropped.swap(readingAhead());
    }
    // Outside the lock: a read that has begun is waited for.
    for (const auto& [entry, ahead] : dropped) {
        ahead.wait();
    }
}

QImage bitmap(QStringView name) {
    ensureRegistered();
    const PictureEntry* entry = find(pictureTable, name);
    if (entry == nullptr) {
        return {};
    }
    if (const plat::Background<QImage> ahead = takeAhead(entry); ahead.valid()) {
        return ahead.get();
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
    return {
        QImage(pathOf("cursor", entry->name, "png"), "PNG").convertToFormat(QImage::Format_ARGB32),
        QPoint(entry->hotX, entry->hotY)};
}

QImage programIconPicture(int size) {
    ensureRegistered();
    if (std::find(iconSizes.begin(), iconSizes.end(), size) == iconSizes.end()) {
        return {};
    }
    return QImage(QStringLiteral(":/vorlo/icon/vorlo-%1.png").arg(size))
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
