#pragma once
// The executable's own resources: pictures, cursors and sounds, compiled in
// through Qt's resource system. Names match regardless of case, as resource
// names do on the platform the game comes from.
//
// Picture names: "obenm", "aus", "min", "sym", "brett", "pfeil", "pfeil2",
// "schrift", "txt", "hinweis" (the card library notice), "abbruch" (the
// display-change notice), "rahmen", "hig", "grau", "higg", "lsph", "lspo",
// "lspu", "lspd".
// Cursor names: "blau", "gelb", "glass".
// Sound names: "anf", "arrow", "bite", "click", "ende", "f3", "karten", "los",
// "los2", "ut", "zsch".

#include <QByteArray>
#include <QIcon>
#include <QImage>
#include <QPoint>
#include <QSize>
#include <QStringView>

#include <initializer_list>
#include <vector>

namespace res {

// A picture as stored, in 24-bit colour (QImage::Format_RGB888); a
// colour-keyed picture has its key in the bottom-left pixel. A null image
// when there is no such picture.
QImage bitmap(QStringView name);
// The picture drawn at another size, for the device pixels it covers on a
// screen of another scale: drawn anew, not resampled. At its natural size
// it is bitmap(name). Null for an unknown name or an empty size.
QImage bitmap(QStringView name, QSize size);
// The natural size of a picture; empty for an unknown name.
QSize bitmapSize(QStringView name);

// Starts reading the named pictures on worker threads, so that they are ready
// when the program first asks for them. The first bitmap() of such a name
// takes the picture read ahead (waiting for it if need be) instead of reading
// it again; later calls read it anew. It needs the application object (Qt's
// image readers look up its plugin paths).
void readAhead(std::initializer_list<QStringView> names);
// Drops every picture read ahead and not yet taken, once its read has ended:
// for pictures read ahead on a guess that did not come true.
void dropReadAhead();

// A pointer shape: its 32x32 picture with alpha (QImage::Format_ARGB32) and
// its hot spot.
struct CursorPicture {
    QImage image;
    QPoint hotSpot;
};
// An empty picture when there is no such cursor.
CursorPicture cursor(QStringView name);
// The shape drawn on a square of `side` pixels, its hot spot scaled with it.
CursorPicture cursor(QStringView name, int side);

// The complete RIFF WAVE file; empty when there is no such sound.
QByteArray wave(QStringView name);

// The program's icon in every size of iconSizes, for the windows and the
// taskbar; it needs the application object and the GUI thread.
QIcon programIcon();
// The same made of its pictures, read before (programIconPictures, on any
// thread).
QIcon programIcon(const std::vector<QImage>& pictures);
std::vector<QImage> programIconPictures();
// One size of it with alpha (QImage::Format_ARGB32_Premultiplied); a null
// image for a size that is not drawn.
QImage programIconPicture(int size);

} // namespace res
