#pragma once
// Colour values as the game stores them: 24-bit $00BBGGRR with red in the
// lowest byte. A value with the high byte $FF names a system colour by its
// index in the low byte and stands for the colour the desktop currently uses
// for that role.

#include <QColor>
#include <QGuiApplication>
#include <QPalette>
#include <cstdint>

#include "game/colour.h"

namespace plat {

using TColor = game::Colour;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;
// System colours: $FF000000 plus the role's index.
inline constexpr TColor clSystemColor = 0xFF000000u;
inline constexpr TColor clWindow = clSystemColor | 5;
inline constexpr TColor clWindowText = clSystemColor | 8;
inline constexpr TColor clHighlight = clSystemColor | 13;
inline constexpr TColor clHighlightText = clSystemColor | 14;
inline constexpr TColor clBtnFace = clSystemColor | 15;
inline constexpr TColor clBtnShadow = clSystemColor | 16;
inline constexpr TColor clGrayText = clSystemColor | 17;
inline constexpr TColor clBtnText = clSystemColor | 18;
inline constexpr TColor clBtnHighlight = clSystemColor | 20;
inline constexpr TColor clInfoText = clSystemColor | 23;
inline constexpr TColor clInfoBk = clSystemColor | 24;

// Components of an RGB value.
constexpr int redOf(TColor c) {
    return c & 0xFF;
}
constexpr int greenOf(TColor c) {
    return (c >> 8) & 0xFF;
}
constexpr int blueOf(TColor c) {
    return (c >> 16) & 0xFF;
}
constexpr TColor rgb(int r, int g, int b) {
    return static_cast<TColor>(r | (g << 8) | (b << 16));
}
constexpr bool isSystemColour(TColor c) {
    return (c & clSystemColor) == clSystemColor;
}

// The RGB value of a colour: system colours resolved through the
// application's palette, other values reduced to their 24 colour bits.
inline TColor colorToRGB(TColor c) {
    if (!isSystemColour(c)) {
        return c & 0xFFFFFF;
    }
    struct Role {
        int index;
        QPalette::ColorGroup group;
        QPalette::ColorRole role;
    };
    static constexpr Role roles[] = {
        {5, QPalette::Active, QPalette::Base},
        {8, QPalette::Active, QPalette::Text},
        {13, QPalette::Active, QPalette::Highlight},
        {14, QPalette::Active, QPalette::HighlightedText},
        {15, QPalette::Active, QPalette::Button},
        {16, QPalette::Active, QPalette::Dark},
        {17, QPalette::Disabled, QPalette::Text},
        {18, QPalette::Active, QPalette::ButtonText},
        {20, QPalette::Active, QPalette::Light},
        {23, QPalette::Active, QPalette::ToolTipText},
        {24, QPalette::Active, QPalette::ToolTipBase},
    };
    const QPalette palette = QGuiApplication::palette();
    QColor q = palette.color(QPalette::Active, QPalette::Window);
    for (const Role& r : roles) {
        if (r.index == static_cast<int>(c & 0xFF)) {
            q = palette.color(r.group, r.role);
        }
    }
    return rgb(q.red(), q.green(), q.blue());
}

inline QColor toQColor(TColor c) {
    const TColor v = colorToRGB(c);
    return QColor(redOf(v), greenOf(v), blueOf(v));
}

} // namespace plat
