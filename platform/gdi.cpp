/*
 * Paints text and gradients through a QPainter under GDI-style flags, and keys a colour out of an
 * image. Text takes one path: normalise strips prefixes and carriage returns, layoutLines cuts the
 * result into index ranges, and drawText either measures those ranges or hands them to drawLine.
 * Underline marks and line ranges both index the normalised text, so the raw caption must not be
 * mixed in after that step. Gradients are checked as a whole and then painted strip by strip.
 */
#include "platform/gdi.h"

#include <QFontMetrics>
#include <algorithm>
#include <vector>

namespace plat {

namespace {

// 8-bit component k of n steps between a and b (16-bit vertex values),
// rounded; both ends exact.
int interpolate(std::uint16_t a, std::uint16_t b, int k, int n) {
    const int ca = a >> 8;
    const int cb = b >> 8;
    // A run of one pixel has no second end, and n - 1 below would divide by zero.
    if (n <= 1) {
        return ca;
    }
    // Adding half the divisor rounds to nearest. From 0 to 255 over n = 4, k = 1 gives (255 + 1) /
    // 3 = 85, k = 2 gives 511 / 3 = 170 and k = 3 gives 255.
    return (ca * (n - 1 - k) + cb * k + (n - 1) / 2) / (n - 1);
}

QColor colourAt(const TriVertex& a, const TriVertex& b, int k, int n) {
    return QColor(interpolate(a.red, b.red, k, n), interpolate(a.green, b.green, k, n),
                  interpolate(a.blue, b.blue, k, n));
}

void fillOne(QPainter& dc, const TriVertex& v0, const TriVertex& v1, bool vertical) {
    const int left = std::min(v0.x, v1.x);
    const int right = std::max(v0.x, v1.x);
    const int top = std::min(v0.y, v1.y);
    const int bottom = std::max(v0.y, v1.y);
    // Right and bottom are exclusive, so equal coordinates enclose no pixels. Past this check n is
    // at least 1.
    if (right <= left || bottom <= top) {
        return;
    }
    // The colour of the vertex nearer the start of the run comes first.
    const bool forward = vertical ? v0.y <= v1.y : v0.x <= v1.x;
    // The two vertices may come in either order. The rectangle was already sorted by min and max,
    // so the colours have to be swapped to match it.
    const TriVertex& first = forward ? v0 : v1;
    const TriVertex& last = forward ? v1 : v0;
    const int n = vertical ? bottom - top : right - left;
    for (int k = 0; k < n; ++k) {
        const QColor c = colourAt(first, last, k, n);
        if (vertical) {
            dc.fillRect(QRect(left, top + k, right - left, 1), c);
        } else {
            dc.fillRect(QRect(left + k, top, 1, bottom - top), c);
        }
    }
}

// The text with prefix characters taken out, and where underlines go.
struct PlainText {
    QString text;
    // Positions in text, not in the source string, in ascending order; normalise relies on that
    // order.
    std::vector<int> underlined;
};

PlainText stripPrefixes(const QString& text, bool prefixes) {
    PlainText out;
    if (!prefixes) {
        out.text = text;
        return out;
    }
    out.text.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'&') {
            out.text += text[i];
            continue;
        }
        // Steps over the "&" to the character it marks. A doubled "&&" yields one plain "&", and a
        // lone "&" at the end vanishes. "A&&B &C" becomes "A&B C" with index 4 underlined.
        ++i;
        if (i >= text.size()) {
            break;
        }
        if (text[i] != u'&') {
            out.underlined.push_back(static_cast<int>(out.text.size()));
        }
        out.text += text[i];
    }
    return out;
}

// A range of the normalised text, without the line break or the spaces at which wrapping broke it.
struct Line {
    int start = 0;
    int length = 0;
};

int advance(const QFontMetrics& fm, const QString& s, int start, int length) {
    return fm.horizontalAdvance(s.mid(start, length));
}

// Greedy word wrap of one paragraph [start, end): a line takes words while it
// fits; a single word wider than the width stands on its own line.
void wrapParagraph(const QFontMetrics& fm, const QString& s, int start, int end, int width,
                   std::vector<Line>& lines) {
    int lineStart = start;
    int lineEnd = start; // end of the last word that fits, spaces excluded
    int pos = start;
    while (pos < end) {
        int wordEnd = pos;
        while (wordEnd < end && s[wordEnd] != u' ') {
            ++wordEnd;
        }
        // The first test asks whether the line already holds something; without it an overlong
        // first word would leave an empty line before it. With room for 7 equally wide characters,
        // "one two three" gives {0, 7} and then {8, 5}.
        if (lineEnd > lineStart && advance(fm, s, lineStart, wordEnd - lineStart) > width) {
            lines.push_back({lineStart, lineEnd - lineStart});
            lineStart = pos;
        }
        lineEnd = wordEnd;
        pos = wordEnd;
        while (pos < end && s[pos] == u' ') {
            ++pos;
        }
    }
    // Runs for an empty paragraph too, so blank lines between breaks keep their height.
    lines.push_back({lineStart, std::max(0, lineEnd - lineStart)});
}

std::vector<Line> layoutLines(const QFontMetrics& fm, const QString& s, unsigned format,
                              int width) {
    std::vector<Line> lines;
    if (format & DT_SINGLELINE) {
        lines.push_back({0, static_cast<int>(s.size())});
        return lines;
    }
    int start = 0;
    const int size = static_cast<int>(s.size());
    // The "<=" lets empty text through once, which gives it one empty line and so the height of
    // one line.
    while (start <= size) {
        int end = static_cast<int>(s.indexOf(u'\n', start));
        if (end < 0) {
            end = size;
        }
        if (format & DT_WORDBREAK) {
            wrapParagraph(fm, s, start, end, width, lines);
        } else {
            lines.push_back({start, end - start});
        }
        start = end + 1;
        if (end == size) {
            break;
        }
    }
    // A final line break opens no empty line of its own.
    if (lines.size() > 1 && lines.back().length == 0 && s.endsWith(u'\n')) {
        lines.pop_back();
    }
    return lines;
}

// Line breaks are left out of a single line; a "\r" before "\n" goes always.
PlainText normalise(const QString& text, unsigned format) {
    PlainText plain = stripPrefixes(text, !(format & DT_NOPREFIX));
    QString cleaned;
    std::vector<int> underlined;
    cleaned.reserve(plain.text.size());
    // Walks the underline marks in step with the text. Dropped characters shift what follows, so
    // marks are renumbered: "a\r\n&b" has its mark at 3 after stripping and at 2 once the "\r" is
    // gone.
    std::size_t next = 0;
    for (qsizetype i = 0; i < plain.text.size(); ++i) {
        const QChar c = plain.text[i];
        const bool isUnderlined = next < plain.underlined.size() && plain.underlined[next] == i;
        if (isUnderlined) {
            ++next;
        }
        const bool dropped = c == u'\r' || (c == u'\n' && (format & DT_SINGLELINE));
        if (dropped) {
            continue;
        }
        if (isUnderlined) {
            underlined.push_back(static_cast<int>(cleaned.size()));
        }
        cleaned += c;
    }
    return {cleaned, underlined};
}

void drawLine(QPainter& dc, const PlainText& plain, const Line& line, int x, int top) {
    const QFontMetrics fm = dc.fontMetrics();
    const int baseline = top + fm.ascent();
    dc.drawText(QPoint(x, baseline), plain.text.mid(line.start, line.length));
    for (int index : plain.underlined) {
        if (index < line.start || index >= line.start + line.length) {
            continue;
        }
        // Measures the text before the marked character, so the underline starts where that
        // character is drawn. It takes the pen's colour, as the text does.
        const int x0 = x + advance(fm, plain.text, line.start, index - line.start);
        const int w = advance(fm, plain.text, index, 1);
        dc.fillRect(QRect(x0, baseline + fm.underlinePos(), w, std::max(1, fm.lineWidth())),
                    dc.pen().color());
    }
}

} // namespace

bool gdiGradientFill(QPainter& dc, const TriVertex* vertices, std::uint32_t vertexCount,
                     const GradientRect* rects, std::uint32_t rectCount, std::uint32_t mode) {
    if (mode != GRADIENT_FILL_RECT_H && mode != GRADIENT_FILL_RECT_V) {
        return false;
    }
    // Indices are checked before anything is painted, so a bad one in a later rectangle leaves the
    // picture untouched.
    for (std::uint32_t i = 0; i < rectCount; ++i) {
        if (rects[i].upperLeft >= vertexCount || rects[i].lowerRight >= vertexCount) {
            return false;
        }
    }
    for (std::uint32_t i = 0; i < rectCount; ++i) {
        fillOne(dc, vertices[rects[i].upperLeft], vertices[rects[i].lowerRight],
                mode == GRADIENT_FILL_RECT_V);
    }
    return true;
}

QImage withoutColour(const QImage& picture, QRgb key) {
    QImage keyed = picture.convertToFormat(QImage::Format_ARGB32);
    const QRgb opaqueKey = key | 0xFF000000u;
    for (int y = 0; y < keyed.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(keyed.scanLine(y));
        for (int x = 0; x < keyed.width(); ++x) {
            // Alpha is forced to opaque on both sides, so only red, green and blue decide the
            // match. Other pixels keep their own alpha.
            if ((row[x] | 0xFF000000u) == opaqueKey) {
                row[x] = 0;
            }
        }
    }
    return keyed;
}

int drawText(QPainter& dc, const QString& text, QRect& rect, unsigned format) {
    const PlainText plain = normalise(text, format);
    const QFontMetrics fm = dc.fontMetrics();
    const std::vector<Line> lines = layoutLines(fm, plain.text, format, rect.width());
    const int lineHeight = fm.height();
    const int height = lineHeight * static_cast<int>(lines.size());

    // Measuring paints nothing and keeps the left and top of rect. With DT_WORDBREAK the incoming
    // width sets the wrapping, then shrinks or grows to the widest line.
    if (format & DT_CALCRECT) {
        int widest = 0;
        for (const Line& line : lines) {
            widest = std::max(widest, advance(fm, plain.text, line.start, line.length));
        }
        rect.setWidth(widest);
        rect.setHeight(height);
        return height;
    }

    int top = rect.top();
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER) {
            // A line taller than rect gives a negative offset and starts above it: height 10 with
            // line height 15 gives -2.
            top = rect.top() + (rect.height() - lineHeight) / 2;
        } else if (format & DT_BOTTOM) {
            top = rect.top() + rect.height() - lineHeight;
        }
    }

    dc.save();
    dc.setBrush(Qt::NoBrush);
    if (!(format & DT_NOCLIP)) {
        // Narrows the clip the caller has set instead of replacing it; the restore below brings
        // the caller's back.
        dc.setClipRect(rect, Qt::IntersectClip);
    }
    for (const Line& line : lines) {
        // Alignment works on each line's own width, so centred lines of different lengths start at
        // different x.
        const int w = advance(fm, plain.text, line.start, line.length);
        int x = rect.left();
        if (format & DT_CENTER) {
            x = rect.left() + (rect.width() - w) / 2;
        } else if (format & DT_RIGHT) {
            x = rect.left() + rect.width() - w;
        }
        drawLine(dc, plain, line, x, top);
        top += lineHeight;
    }
    dc.restore();
    return height;
}

} // namespace plat
