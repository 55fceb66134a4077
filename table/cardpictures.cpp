#include "table/cardpictures.h"

#include "cardlib/skalo.h"
#include "game/layout.h"
#include "platform/bmp.h"
#include "platform/pictures.h"
#include "platform/tablescale.h"
#include "platform/userfiles.h"
#include "platform/workers.h"

#include <QHashFunctions>

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <malloc.h>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace table {

namespace {

constexpr int minPictureSide = 2;

struct FreeBlock {
    void operator()(unsigned char* block) const { std::free(block); }
};

// Reads the BMP file in a block from holkarte; the block is released here.
// It comes from malloc, so its usable size bounds every read, whatever its
// header claims.
QImage takePicture(unsigned char* raw) {
    const std::unique_ptr<unsigned char, FreeBlock> block(raw);
    if (!block) {
        return {};
    }
    QImage picture = plat::readBmp(block.get(), malloc_usable_size(block.get()));
    if (picture.width() < minPictureSide || picture.height() < minPictureSide) {
        return {};
    }
    return picture;
}

} // namespace

QString cardLibraryPath() {
    return plat::executableFolder() + QString::fromLatin1(cardLibraryFileName);
}

std::vector<QString> allCardCodes() {
    std::vector<QString> codes{QStringLiteral("01")};
    for (int suit = 1; suit <= 4; ++suit) {
        for (int value = 1; value <= 13; ++value) {
            codes.push_back(QString::number(suit) + QString::number(value, 16).toUpper());
        }
    }
    return codes;
}

QSize cardPictureSize(int br, int hh, float faktor) {
    const game::Size face = game::cut(game::Size{br, hh}, faktor);
    return {face.width, face.height};
}

void keyCorners(QImage& picture) {
    const int right = picture.width() - 1;
    const int bottom = picture.height() - 1;
    for (const QPoint corner :
         {QPoint(0, 0), QPoint(right, 0), QPoint(0, bottom), QPoint(right, bottom)}) {
        plat::floodFill(picture, corner, cornerKeyColour);
    }
}

CardLibrary::~CardLibrary() {
    if (HLIB != nullptr) {
        entladen();
    }
}

namespace {

// The card back, which the table shows before any face.
constexpr char16_t backCode[] = u"01";

QImage askLibrary(CardLibrary::THOL holkarte, QStringView code) {
    const std::u16string text(code.utf16(), static_cast<size_t>(code.size()));
    return takePicture(holkarte(text.c_str()));
}

CardLibrary::Opened openLibrary(const QString& w) {
    CardLibrary::Opened found;
    // With a slash in the name dlopen opens exactly that file.
    found.handle = dlopen(QFile::encodeName(w).constData(), RTLD_NOW | RTLD_LOCAL);
    if (found.handle == nullptr) {
        return found;
    }
    found.holkarte = reinterpret_cast<CardLibrary::THOL>(dlsym(found.handle, "holkarte"));
    if (found.holkarte != nullptr) {
        found.back = CardLibrary::StandIn::keep(askLibrary(found.holkarte, backCode));
    }
    return found;
}

// The faces, in the order of allCardCodes after the back; empty unless every
// one was usable. width bounds how many threads draw them at once (0: as many
// as the workers allow).
std::vector<CardLibrary::StandIn> askFaces(CardLibrary::THOL holkarte, std::size_t width) {
    std::vector<QString> codes = allCardCodes();
    codes.erase(codes.begin());
    // The library draws each picture on its own, so they are drawn and read
    // side by side on the worker threads.
    std::vector<CardLibrary::StandIn> pictures(codes.size());
    plat::parallelFor(
        codes.size(),
        [&](std::size_t i) {
            pictures[i] = CardLibrary::StandIn::keep(askLibrary(holkarte, codes[i]));
        },
        width);
    if (!std::all_of(pictures.begin(), pictures.end(),
                     [](const CardLibrary::StandIn& p) { return p.usable(); })) {
        pictures.clear();
    }
    return pictures;
}

// A load under way: the library opened with its back, then its faces asked
// for, each on a worker thread.
struct Loading {
    plat::Background<CardLibrary::Opened> opened;
    plat::Background<std::vector<CardLibrary::StandIn>> faces;
};

Loading startLoading(const QString& w, std::size_t width) {
    Loading l;
    l.opened = plat::Background<CardLibrary::Opened>([w] { return openLibrary(w); });
    l.faces = plat::Background<std::vector<CardLibrary::StandIn>>(
        [opened = l.opened, width]() -> std::vector<CardLibrary::StandIn> {
            const CardLibrary::Opened& o = opened.get();
            if (o.holkarte == nullptr || !o.back.usable()) {
                return {};
            }
            return askFaces(o.holkarte, width);
        });
    return l;
}

// Loads started by loadAhead and not yet taken, by path.
std::mutex aheadMutex;
std::map<QString, Loading>& loadsAhead() {
    static std::map<QString, Loading> loads;
    return loads;
}

Loading takeOrStart(const QString& w) {
    {
        const std::lock_guard lock(aheadMutex);
        if (const auto found = loadsAhead().find(w); found != loadsAhead().end()) {
            Loading ahead = std::move(found->second);
            loadsAhead().erase(found);
            return ahead;
        }
    }
    return startLoading(w, 0);
}

} // namespace

void CardLibrary::loadAhead(const QString& w) {
    if (!QDir::isAbsolutePath(w)) {
        return;
    }
    // One processor is left to the thread that builds the window meanwhile:
    // sharing its processor with the drawing would hold it up by more than
    // the drawing gains.
    const auto width = static_cast<std::size_t>(std::max(1, plat::processorsAvailable() - 1));
    const std::lock_guard lock(aheadMutex);
    if (!loadsAhead().contains(w)) {
        loadsAhead().emplace(w, startLoading(w, width));
    }
}

bool CardLibrary::laden(const QString& w) {
    return open(w) && checkDeck();
}

bool CardLibrary::open(const QString& w) {
    if (HLIB != nullptr) {
        entladen();
    }
    holkarte = nullptr;
    lastGood.clear();
    packing.wait();
    packing = {};
    if (!QDir::isAbsolutePath(w)) {
        return false;
    }
    const Loading loading = takeOrStart(w);
    const Opened& found = loading.opened.get();
    HLIB = found.handle;
    if (found.holkarte == nullptr || !found.back.usable()) {
        loading.faces.wait(); // it asks the library nothing then
        return false;
    }
    holkarte = found.holkarte;
    holkartegross = reinterpret_cast<THOLGROSS>(dlsym(HLIB, "holkartegross"));
    lastGood[QString::fromUtf16(backCode)] = found.back;
    faces = loading.faces;
    return true;
}

bool CardLibrary::checkDeck() {
    if (!faces.valid()) {
        return holkarte != nullptr;
    }
    const std::vector<StandIn> asked = std::exchange(faces, {}).get();
    // Every face was asked for once, so that a later miss has a stand-in and
    // a library that cannot draw the whole deck is refused at the start.
    if (asked.empty()) {
        holkarte = nullptr;
        holkartegross = nullptr;
        lastGood.clear();
        return false;
    }
    const std::vector<QString> codes = allCardCodes();
    for (std::size_t i = 0; i < asked.size(); ++i) {
        lastGood[codes[i + 1]] = asked[i];
    }
    return true;
}

bool CardLibrary::entladen() {
    holkarte = nullptr;
    holkartegross = nullptr;
    lastGood.clear();
    packing.wait();
    packing = {};
    // The faces may still be asked for: the library stays until that is over.
    faces.wait();
    faces = {};
    if (HLIB == nullptr) {
        return false;
    }
    const bool unloaded = dlclose(HLIB) == 0;
    HLIB = nullptr;
    return unloaded;
}

QImage CardLibrary::ask(QStringView code) const {
    return askLibrary(holkarte, code);
}

namespace {

// The pixel bytes of a Format_RGB888 picture, row after row without the
// padding at the ends of the rows.
QByteArray pixelRows(const QImage& picture) {
    const qsizetype rowBytes = qsizetype(picture.width()) * 3;
    QByteArray rows(rowBytes * picture.height(), Qt::Uninitialized);
    for (int y = 0; y < picture.height(); ++y) {
        std::memcpy(rows.data() + rowBytes * y, picture.constScanLine(y), size_t(rowBytes));
    }
    return rows;
}

size_t fingerprintOf(const QByteArray& rows) {
    return qHashBits(rows.constData(), size_t(rows.size()));
}

} // namespace

CardLibrary::StandIn CardLibrary::StandIn::pack(const QImage& picture) {
    if (picture.isNull()) {
        return {};
    }
    const QByteArray rows = pixelRows(picture);
    // The fastest level: the pictures are mostly plain areas.
    QByteArray packed = qCompress(rows, 1);
    packed.squeeze(); // deflating reserved room for the worst case
    return {picture.size(), std::move(packed), QImage(), fingerprintOf(rows)};
}

CardLibrary::StandIn CardLibrary::StandIn::keep(const QImage& picture) {
    if (picture.isNull()) {
        return {};
    }
    return {picture.size(), {}, picture, fingerprintOf(pixelRows(picture))};
}

void CardLibrary::packStandInsAhead() {
    (void)checkDeck();
    if (packing.valid()) {
        return;
    }
    std::vector<std::pair<QString, QImage>> unpacked;
    for (const auto& [code, standIn] : lastGood) {
        if (!standIn.picture.isNull()) {
            unpacked.emplace_back(code, standIn.picture);
        }
    }
    if (unpacked.empty()) {
        return;
    }
    // The pictures are shared with the stand-ins, which only read them.
    packing = plat::Background<std::vector<std::pair<QString, StandIn>>>([unpacked] {
        std::vector<std::pair<QString, StandIn>> packed;
        for (const auto& [code, picture] : unpacked) {
            packed.emplace_back(code, StandIn::pack(picture));
        }
        return packed;
    });
}

void CardLibrary::takePackedStandIns() {
    if (!packing.valid()) {
        return;
    }
    for (const auto& [code, packed] : packing.get()) {
        // Unless a newer picture of that code took its place meanwhile.
        const auto known = lastGood.find(code);
        if (known != lastGood.end() && !known->second.picture.isNull() &&
            known->second.fingerprint == packed.fingerprint) {
            known->second = packed;
        }
    }
    packing = {};
}

QImage CardLibrary::StandIn::unpack() const {
    if (!picture.isNull()) {
        return picture;
    }
    const QByteArray rows = qUncompress(packed);
    QImage picture(size, QImage::Format_RGB888);
    const qsizetype rowBytes = qsizetype(size.width()) * 3;
    if (picture.isNull() || rows.size() != rowBytes * size.height()) {
        return {};
    }
    for (int y = 0; y < size.height(); ++y) {
        std::memcpy(picture.scanLine(y), rows.constData() + rowBytes * y, size_t(rowBytes));
    }
    return picture;
}

QImage CardLibrary::holen(QStringView code) {
    if (code != QStringView(backCode)) {
        (void)checkDeck();
    }
    if (holkarte == nullptr) {
        return {};
    }
    QImage picture = ask(code);
    const auto known = lastGood.find(code.toString());
    if (picture.isNull()) {
        return known != lastGood.end() ? known->second.unpack() : QImage();
    }
    if (known != lastGood.end()) {
        // Packed again only when the library drew something new.
        if (fingerprintOf(pixelRows(picture)) != known->second.fingerprint ||
            picture.size() != known->second.size) {
            known->second = StandIn::pack(picture);
        }
    }
    return picture;
}

QImage CardLibrary::holen(QStringView code, QSize size) const {
    if (holkartegross == nullptr) {
        return {};
    }
    const std::u16string text(code.utf16(), static_cast<size_t>(code.size()));
    return takePicture(holkartegross(text.c_str(), size.width(), size.height()));
}

QImage CardLibrary::askScaled(QStringView code, double s) {
    // At its own size the library's own picture, which has a stand-in.
    const QSize own(cardlib::skaloWidth, cardlib::skaloHeight);
    const QSize size = plat::deviceSize(own, s);
    const QImage picture = size == own ? QImage() : holen(code, size);
    return picture.isNull() ? holen(code) : picture;
}

QImage CardLibrary::bilder(QStringView S, int br, int hh, quint8 r, float faktor, double s) {
    if (holkarte == nullptr) {
        return {};
    }
    QImage bm = askScaled(r == 0 ? QStringView(u"01") : S, s);
    if (bm.isNull()) {
        return {};
    }
    keyCorners(bm);
    QImage picture(plat::deviceSize(cardPictureSize(br, hh, faktor), s), QImage::Format_RGB888);
    plat::ResampleBitmap(bm, picture);
    return picture;
}

QImage CardLibrary::bilder(QStringView S, int br, int hh, quint8 r, float faktor) {
    return bilder(S, br, hh, r, faktor, 1.0);
}

} // namespace table
