#pragma once
// The stored settings every push button of the program shares.

#include "controls/FarbButton.h"

#include <QFont>
#include <QRect>
#include <QString>

namespace controls {

inline constexpr plat::TColor knopfSchrift = 16777214; // $FFFFFE words on the buttons

// Places the button and gives it its words, colour and font; the hover frame
// colour, the black shadow, centred text, accelerators, gradient, 3D text and
// text move are on, the hover frame and the latch off.
inline void storeButton(TFarbButton* b, QRect place, const QString& words, plat::TColor colour,
                        const QFont& font, plat::TColor fontColour) {
    b->setGeometry(place);
    b->setFrameColour(rahmenFarbe);
    b->setschatten(plat::clBlack);
    b->setoffsl(TFarbButton::centred);
    b->setoffst(TFarbButton::centred);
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

} // namespace controls
