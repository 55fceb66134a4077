#pragma once
// What lets a person look at and listen to all resources at once.

#include <QByteArray>
#include <QImage>

namespace res::art {

// Every picture and cursor on one sheet, each named, colour-keyed pictures
// shown with their key left out.
QImage contactSheet();

// All eleven sounds one after another at 44100 Hz with short pauses; the
// shuffling loop plays twice in a row, so its seam can be heard.
QByteArray soundReel();

} // namespace res::art
