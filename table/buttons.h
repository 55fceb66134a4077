#pragma once
// The stored settings the program's push buttons share.

#include "controls/FarbButton.h"

#include <QFont>
#include <QRect>
#include <QString>

namespace table {

// Places the button and gives it its words, colour and font; the hover frame
// colour, the black shadow, centred text, accelerators, gradient, 3D text and
// text move are on, the hover frame and the latch off.
inline void storeButton(controls::TFarbButton* b, QRect place, const QString& words,
                        plat::TColor colour, const QFont& font, plat::TColor fontColour) {
    b->setGeometry(place);
    b->setFrameColour(3257087);
    b->setschatten(plat::clBlack);
    b->setoffsl(10000);
    b->setoffst(10000);
    b->setschrift(QStringList{words});
    b->setAccel(true);
    b->setverlauf(true);
    b->setCaptureFrame(false);
    b->setdoppel(true);
    b->setmove(true);
    b->setfarbe(colour);
    b->setlock(false);
    b->setFont(font);
    b->setFontColour(fontColour);
}

} // namespace table
