#include "table/cardpictures.h"

#include "cardlib/skalo.h"
#include "platform/pictures.h"
#include "platform/tablescale.h"
#include "platform/workers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cstdlib>
#include <dlfcn.h>
#include <memory>
#include <string>

namespace table {

namespace {

// A picture block larger than this is taken for a broken one.
constexpr quint32 maxPictureBytes = 64u << 20;
constexpr int minPictureSide = 2;

struct FreeBlock {
    void operator()(unsigned char* block) const { std::free(block); }
};

// Reads the BMP file in a block from holkarte; the block is released here.
QImage takePicture(unsigned char* raw) {
    const std::unique_ptr<unsigned char, FreeBlock> block(raw);
    if (!block || block.get()[0] != 'B' || block.get()[1] != 'M') {
        return {};
    }
    const unsigned char* size = block.get() + 2;
    const quint32 bytes =
        quint32(size[0]) | quint32(size[1]) << 8 | quint32(size[2]) << 16 | quint32(size[3]) << 24;
    if (bytes > maxPictureBytes) {
        return {};
    }
    QImage picture;
    if (!picture.loadFromData(block.get(), static_cast<int>(bytes), "BMP") ||
        picture.width() < minPictureSide || picture.height() < minPictureSide) {
        return {};
    }
    picture.convertTo(QImage::Format_RGB888);
    return picture;
}

} // namespace

QString cardLibraryPath() {
    return QDir(QCoreApplication::applicationDirPath())
        .filePath(QString::fromLatin1(cardLibraryFileName));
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
    // Both products are exact in double precision; the cast truncates.
    return {static_cast<int>(br * static_cast<double>(faktor)),
            static_cast<int>(hh * static_cast<double>(faktor))};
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

bool CardLibrary::laden(const QString& w) {
    if (HLIB != nullptr) {
        entladen();
    }
    holkarte = nullptr;
    lastGood.clear();
    if (!QDir::isAbsolutePath(w)) {
        return false;
    }
    // With a slash in the name dlopen opens exactly that file.
    HLIB = dlopen(QFile::encodeName(w).constData(), RTLD_NOW | RTLD_LOCAL);
    if (HLIB == nullptr) {
        return false;
    }
    void* const Zeiger = dlsym(HLIB, "holkarte");
    if (Zeiger == nullptr) {
        return false;
    }
    holkarte = reinterpret_cast<THOL>(Zeiger);
    holkartegross = reinterpret_cast<THOLGROSS>(dlsym(HLIB, "holkartegross"));
    // Every face is asked for once now, so that a later miss has a stand-in
    // and a library that cannot draw the whole deck is refused at the start.
    // The library draws each picture on its own, so they are drawn and read
    // side by side on the worker threads.
    const std::vector<QString> codes = allCardCodes();
    std::vector<QImage> pictures(codes.size());
    plat::parallelFor(codes.size(), [&](std::size_t i) { pictures[i] = ask(codes[i]); });
    for (std::size_t i = 0; i < codes.size(); ++i) {
        if (pictures[i].isNull()) {
            holkarte = nullptr;
            lastGood.clear();
            return false;
        }
        lastGood[codes[i]] = std::move(pictures[i]);
    }
    return true;
}

bool CardLibrary::entladen() {
    holkarte = nullptr;
    holkartegross = nullptr;
    lastGood.clear();
    if (HLIB == nullptr) {
        return false;
    }
    const bool unloaded = dlclose(HLIB) == 0;
    HLIB = nullptr;
    return unloaded;
}

QImage CardLibrary::ask(QStringView code) const {
    const std::u16string text(code.utf16(), static_cast<size_t>(code.size()));
    return takePicture(holkarte(text.c_str()));
}

QImage CardLibrary::holen(QStringView code) {
    if (holkarte == nullptr) {
        return {};
    }
    QImage picture = ask(code);
    const auto known = lastGood.find(code.toString());
    if (picture.isNull()) {
        return known != lastGood.end() ? known->second : QImage();
    }
    if (known != lastGood.end()) {
        known->second = picture;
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
    QImage picture =
        holen(code, plat::deviceSize(QSize(cardlib::skaloWidth, cardlib::skaloHeight), s));
    return picture.isNull() ? holen(code) : picture;
}

QImage CardLibrary::bilder(QStringView S, int br, int hh, quint8 r, float faktor, double s) {
    if (s == 1.0) {
        return bilder(S, br, hh, r, faktor);
    }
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
    QImage bm = holen(r == 0 ? QStringView(u"01") : S);
    if (bm.isNull()) {
        return {};
    }
    keyCorners(bm);
    QImage picture(cardPictureSize(br, hh, faktor), QImage::Format_RGB888);
    plat::ResampleBitmap(bm, picture);
    return picture;
}

} // namespace table
