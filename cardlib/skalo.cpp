#include "cardlib/skalo.h"

#include "cardlib/cardart.h"

#include <QBuffer>
#include <QGuiApplication>
#include <cstdlib>
#include <cstring>

namespace {

unsigned char* toMallocBmp(const QImage& picture) {
    QByteArray file;
    QBuffer buffer(&file);
    if (picture.isNull() || !buffer.open(QIODevice::WriteOnly) || !picture.save(&buffer, "BMP")) {
        return nullptr;
    }
    auto* block = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(file.size())));
    if (block != nullptr) {
        std::memcpy(block, file.constData(), static_cast<size_t>(file.size()));
    }
    return block;
}

} // namespace

extern "C" unsigned char* holkarte(const char16_t* code) {
    // Fonts and the painting engine need a running GUI application.
    if (code == nullptr ||
        qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
        return nullptr;
    }
    const QSize size(cardlib::skaloWidth, cardlib::skaloHeight);
    if (cardlib::isBackCode(code)) {
        return toMallocBmp(cardlib::drawBack(size));
    }
    const std::optional<cardlib::Face> face = cardlib::faceOf(code);
    return face ? toMallocBmp(cardlib::drawFace(*face, size)) : nullptr;
}
