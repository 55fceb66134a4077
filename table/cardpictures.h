#pragma once
// The card faces from the card library, and how the table turns each picture
// the library gives into the picture of a card element: the background in
// the four corners keyed to one colour, then resampled to the scaled card
// size. The library's calling convention is described in cardlib/skalo.h.

#include <QByteArray>
#include <QImage>
#include <QRgb>
#include <QSize>
#include <QString>
#include <QStringView>
#include <map>
#include <utility>
#include <vector>

#include "platform/workers.h"

namespace table {

// The card library's file name; it lies in the program's own folder.
inline constexpr char cardLibraryFileName[] = "libSkalo.so";

// The full path of the card library beside the running executable.
QString cardLibraryPath();

// The colour of everything outside a card's rounded outline after keying:
// 10485760, $A00000 as $BBGGRR, blue 160. The card element's transparent
// colour is its picture's bottom-left pixel, which is this colour.
inline constexpr QRgb cornerKeyColour = qRgb(0, 0, 160);

// "01" (the back) and the 52 face codes "11" .. "4D", suit by suit.
std::vector<QString> allCardCodes();

// cut(br x faktor) x cut(hh x faktor): both products truncated toward zero.
QSize cardPictureSize(int br, int hh, float faktor);

// The four corner flood fills with the key colour, in the order top left, top
// right, bottom left, bottom right. The picture becomes Format_RGB888.
void keyCorners(QImage& picture);

class CardLibrary {
public:
    CardLibrary() = default;
    CardLibrary(const CardLibrary&) = delete;
    CardLibrary& operator=(const CardLibrary&) = delete;
    ~CardLibrary();

    // Loads the library from the absolute path w; a relative name is refused,
    // so no search path is ever consulted. True when the library is loaded,
    // exports "holkarte" and gives a usable picture for each of the 53 codes.
    // A library without "holkarte" stays loaded until entladen.
    bool laden(const QString& w);
    // laden in two steps, for a table that shows only the back at first:
    // open loads the library and asks it for the back ("01"), true when both
    // are usable; the faces are asked for meanwhile on worker threads.
    // checkDeck waits for them and refuses the library, as laden does, when
    // one is unusable; true when the library is usable. Asking for a face or
    // packing the stand-ins checks the deck first.
    bool open(const QString& w);
    bool checkDeck();
    // Starts what laden(w) does on worker threads: loading the library and
    // asking it for the 53 pictures. The next laden(w) or open(w) with the
    // same path takes that work, waiting for its end if need be, instead of
    // repeating it. Started early, the work overlaps the building of the
    // window.
    static void loadAhead(const QString& w);
    // Unloads the library; true when that succeeded. Harmless when nothing is
    // loaded (then false).
    bool entladen();
    // Loading keeps the pictures it got as they are, as packing them all
    // costs as much processor time as drawing them: packStandInsAhead starts
    // packing them on a worker thread, takePackedStandIns puts what it packed
    // in their place (waiting for it if need be). Both harmless at any time.
    void packStandInsAhead();
    void takePackedStandIns();
    bool isUsable() const { return holkarte != nullptr; }

    // The library's picture for a code, in Format_RGB888. When the library
    // gives none, or one smaller than 2 x 2 or unreadable, the last usable
    // picture it gave for that code (at the latest while loading) stands in,
    // so no card is ever shown without its face. Null only while no usable
    // library is loaded.
    QImage holen(QStringView code);
    // The library's picture for a code drawn at the given size, in
    // Format_RGB888; null when the library draws one size only or gives none.
    QImage holen(QStringView code, QSize size) const;

    // The finished picture of a card element: the library's picture for "01"
    // (r = 0) or for S (r = 1), its corners keyed, resampled to
    // cardPictureSize(br, hh, faktor). Null only while no library is usable.
    QImage bilder(QStringView S, int br, int hh, quint8 r, float faktor);
    // The same for a screen of scale s: the library draws the card at s times
    // its own size, and the same resampling reduces it to the device pixels
    // the card covers, cardPictureSize(...) x s. At s = 1 it is bilder above.
    QImage bilder(QStringView S, int br, int hh, quint8 r, float faktor, double s);

    using THOL = unsigned char* (*)(const char16_t* code);
    // What opening found: the handle (null when dlopen failed), holkarte
    // (null when missing) and the back's picture.
    struct Opened;
    using THOLGROSS = unsigned char* (*)(const char16_t* code, int width, int height);

    // A picture kept only in case the library later fails for its code,
    // packed (its rows deflated) as it is seldom unpacked, or as it is until
    // it is packed; fingerprint tells a new picture of that code from the one
    // kept.
    struct StandIn {
        QSize size;
        QByteArray packed;
        QImage picture; // not yet packed
        size_t fingerprint = 0;

        static StandIn pack(const QImage& picture);
        static StandIn keep(const QImage& picture);
        bool usable() const { return !packed.isEmpty() || !picture.isNull(); }
        QImage unpack() const;
    };

private:
    QImage ask(QStringView code) const;
    // The library's picture drawn at s times its own size; the picture at
    // its own size where the library cannot draw other sizes.
    QImage askScaled(QStringView code, double s);

    void* HLIB = nullptr; // the library's handle from dlopen
    THOL holkarte = nullptr;
    THOLGROSS holkartegross = nullptr;   // optional: a library may draw one size only
    std::map<QString, StandIn> lastGood; // per code, the last usable picture
    // Packing ahead: the codes and the stand-ins packed for them.
    plat::Background<std::vector<std::pair<QString, StandIn>>> packing;
    // The faces being asked for since open, in the order of allCardCodes
    // after the back.
    plat::Background<std::vector<StandIn>> faces;
};

struct CardLibrary::Opened {
    void* handle = nullptr;
    THOL holkarte = nullptr;
    StandIn back;
};

} // namespace table
