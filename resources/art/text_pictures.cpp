/*
 * Renders the pictures that carry text: the title lettering, the rules panel and the four-line
 * notices. Titles become painter paths with a gold fill, the rules are laid out as an HTML
 * document, and notice lines are drawn as plain text. Lettering and panel end in keyOut with the
 * colour behind them, while the notice fills its whole rectangle and needs no key. Measuring and
 * laying out text need a running QGuiApplication, so nothing here may be drawn before one exists.
 */
#include "resources/art/drawing.h"
#include "resources/art/paint_tools.h"
#include "resources/catalogue.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainterPath>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace res::art {

namespace {

const QString title = QStringLiteral("Vorlo (13)");

// Gold lettering with a dark rim and a soft shadow, centred in `box`.
void paintLettering(QPainter& p, const QString& text, const QFont& font, const QRectF& box) {
    // The text becomes a path so that it can take both a gradient fill and an outline. Centring
    // goes by capital height: in a box 32 high with capitals of 20, the baseline lies at 26,
    // leaving 6 above and below. Parts reaching under the baseline don't count. The shadow is
    // painted first so that the letters cover it.
    QPainterPath path;
    const QFontMetricsF metrics(font);
    const double width = metrics.horizontalAdvance(text);
    const double baseline = box.top() + (box.height() + metrics.capHeight()) / 2;
    path.addText(box.left() + (box.width() - width) / 2, baseline, font, text);
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 110));
    p.drawPath(path.translated(1.5, 2));
    QLinearGradient gold(0, baseline - metrics.capHeight(), 0, baseline);
    gold.setColorAt(0, QColor(255, 244, 170));
    gold.setColorAt(0.5, QColor(252, 210, 84));
    gold.setColorAt(1, QColor(214, 150, 30));
    p.setPen(QPen(QColor(60, 30, 10), 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(gold);
    p.drawPath(path);
    p.restore();
}

// The largest bold size at which `text` fits into `width` pixels.
QFont fittingFont(const QString& text, int largest, double width) {
    // Steps down one size at a time, keeping 4 pixels spare for the rim and shadow, which the
    // advance doesn't include: a width of 166 accepts an advance of up to 162. Size 8 is the floor
    // and is returned without being measured.
    for (int size = largest; size > 8; --size) {
        const QFont font = sansFont(size, true);
        if (QFontMetricsF(font).horizontalAdvance(text) + 4 <= width) {
            return font;
        }
    }
    return sansFont(8, true);
}

// The classes lead and go get their look from rulesCss, so names must change in both. Soft hyphens
// mark where long words may break, which keeps gaps small in justified lines, and the non-breaking
// spaces hold numbers to their neighbours. Points and times are plain text, so a change to the
// game's rules must be made here by hand.
const char* const rulesHtml = R"(
<p><span class="lead">Ziel des Spiels</span> ist es, das obere Feld abzu&shy;räumen. Sie nehmen
jeweils zwei Karten weg, deren Werte zusammen&nbsp;13 ergeben, oder einen König allein. Es zählen nur Karten, die frei liegen: Eine Karte,
auf der noch eine Karte der Reihe darunter liegt, ist verdeckt und zählt nicht.</p>
<p><span class="lead">Die Kartenwerte:</span> Das Ass zählt&nbsp;1, die Zahlen&shy;karten zählen ihre
Zahl, der Bube&nbsp;11 und die Dame&nbsp;12. Der König zählt&nbsp;13 und wird allein abgelegt. Die Farben
spielen keine Rolle.</p>
<p><span class="lead">Der Stapel:</span> Passt nichts mehr zusammen, decken Sie unten vom
Stapel eine neue Karte auf. Die oberste Karte des Stapels und die oberste Karte der Ablage
dürfen mit den freien Karten des oberen Feldes und mitein&shy;ander ein Paar bilden. Die Ablage
lässt sich wieder auf den Stapel legen, solange in jedem Durch&shy;gang mindestens eine Karte
wegge&shy;nommen wurde.</p>
<p><span class="lead">Das Spielende:</span> Das Spiel ist zu Ende, wenn der Stapel aufge&shy;braucht
ist, wenn sich kein Paar mehr findet oder wenn das obere Feld leer ist, spätestens aber nach
fünf&nbsp;Minuten. Danach erscheint die Besten&shy;liste.</p>
<p><span class="lead">Die Punkte:</span> Jedes Paar und jeder König bringt zu Beginn
100&nbsp;Punkte; dieser Wert sinkt mit der Zeit schritt&shy;weise auf&nbsp;50. Ein falsches Paar kostet
50&nbsp;Punkte, solange Sie Punkte haben. Für ein leeres oberes Feld gibt es 75&nbsp;Punkte dazu.</p>
<p class="go">Viel Glück! Ein Klick auf »Start« beginnt das Spiel.</p>
)";

const char* const rulesCss = R"(
p { margin-top: 0px; margin-bottom: 10px; line-height: 116%; }
.lead { color: #fcd454; font-weight: bold; }
.go { color: #c8c0ff; font-style: italic; }
)";

void paintRules(QPainter& p, const QRectF& box) {
    QTextDocument document;
    document.setDocumentMargin(0);
    document.setDefaultFont(sansFont(16, false));
    // The style sheet has to be set before setHtml, since it applies only to HTML set afterwards.
    document.setDefaultStyleSheet(QString::fromUtf8(rulesCss));
    document.setHtml(QString::fromUtf8(rulesHtml));
    // Lays the text out with the metrics of the device it will be painted on, so line breaks and
    // height fit the actual drawing.
    document.documentLayout()->setPaintDevice(p.device());
    QTextOption option = document.defaultTextOption();
    option.setAlignment(Qt::AlignJustify);
    option.setWrapMode(QTextOption::WordWrap);
    document.setDefaultTextOption(option);
    document.setTextWidth(box.width());
    // The height means something only once the width is set and the lines have wrapped. Text too
    // long for the panel stops the program here instead of being cut off by the clip below.
    if (document.size().height() > box.height()) {
        qFatal("The rules need %.0f pixels of height, the panel has %.0f", document.size().height(),
               box.height());
    }
    // Justify every paragraph (the default option covers only new blocks).
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        QTextCursor cursor(block);
        // Starts from the block's own format, because setBlockFormat replaces all of it and the
        // margins and line height from the style sheet would be lost. The last block, the closing
        // wish, is centred instead.
        QTextBlockFormat format = block.blockFormat();
        format.setAlignment(block.next().isValid() ? Qt::AlignJustify : Qt::AlignHCenter);
        cursor.setBlockFormat(format);
    }
    QAbstractTextDocumentLayout::PaintContext context;
    // Colours only the text to which the style sheet gives no colour of its own.
    context.palette.setColor(QPalette::Text, QColor(236, 234, 252));
    context.clip = QRectF(0, 0, box.width(), box.height());
    p.save();
    // The layout draws from the origin, so the painter moves to the box; the clip is therefore
    // given in the document's own coordinates.
    p.translate(box.topLeft());
    document.documentLayout()->draw(&p, context);
    p.restore();
}

} // namespace

QImage drawTitleLettering(QSize size) {
    QImage shape = shapeCanvas(size);
    QPainter p(&shape);
    prepare(p, natural(game::picture::schrift));
    paintLettering(p, title, fittingFont(title, 32, 166), QRectF(0, 0, 166, 32));
    p.end();
    // Shown on the title strip, game::letteringTop pixels from its top.
    return keyOut(
        shape, [](int, int y) { return stripColour(game::letteringTop + y); }, magentaKey,
        natural(game::picture::schrift));
}

QImage drawRulesPanel(QSize size) {
    constexpr int width = game::picture::txt.width;
    constexpr int height = game::picture::txt.height;
    QImage shape = shapeCanvas(size);
    QPainter p(&shape);
    prepare(p, {width, height});
    const QRectF panel(1.5, 1.5, width - 3, height - 3);
    QLinearGradient fill(0, 0, 0, height);
    fill.setColorAt(0, QColor(34, 30, 100, 236));
    fill.setColorAt(1, QColor(16, 14, 60, 242));
    p.setPen(QPen(QColor(196, 186, 255), 3));
    p.setBrush(fill);
    p.drawRoundedRect(panel, 26, 26);
    p.setPen(QPen(QColor(255, 255, 255, 46), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(panel.adjusted(5, 5, -5, -5), 21, 21);

    paintLettering(p, title, sansFont(50, true), QRectF(0, 22, width, 60));
    QLinearGradient rule(60, 0, width - 60, 0);
    // Only the alpha changes, from 0 to 220 and back, so the line fades out at both ends without
    // changing its hue.
    rule.setColorAt(0, QColor(252, 212, 84, 0));
    rule.setColorAt(0.5, QColor(252, 212, 84, 220));
    rule.setColorAt(1, QColor(252, 212, 84, 0));
    p.setPen(QPen(QBrush(rule), 1.5));
    p.drawLine(QPointF(60, 98.5), QPointF(width - 60, 98.5));

    // The text starts at 116, below the line at 98.5, and ends 22 above the panel's lower edge,
    // since 116 + height - 138 is height - 22.
    paintRules(p, QRectF(44, 116, width - 88, height - 138));
    p.end();
    const QColor table = tableColour();
    return keyOut(shape, [table](int, int) { return table; }, magentaKey, {width, height});
}

// The array reference makes the compiler insist on exactly four entries, matching the loop below.
// They are read as UTF-8, and an empty one leaves its row blank.
QImage drawNotice(const char* const (&lines)[4], QSize size) {
    constexpr int width = noticeWidth;
    constexpr int height = noticeHeight;
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    prepare(p, {width, height});
    QLinearGradient ground(0, 0, 0, height);
    ground.setColorAt(0, QColor(206, 38, 40));
    ground.setColorAt(1, QColor(132, 14, 20));
    // A new QImage holds undefined pixels; this opaque fill covers them all, so it must come
    // before any other drawing.
    p.fillRect(QRect(0, 0, width, height), ground);
    p.setPen(QPen(QColor(255, 150, 140), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(0.5, 0.5, width - 1, height - 1));
    p.setPen(QPen(QColor(90, 0, 6), 1));
    p.drawRect(QRectF(2.5, 2.5, width - 5, height - 5));

    paintLettering(p, title, sansFont(30, true), QRectF(0, 10, width, 38));
    // Four lines between the title and the OK button below them.
    const QFont font = sansFont(19, false);
    p.setFont(font);
    const double lineHeight = 22;
    for (int i = 0; i < 4; ++i) {
        // The rows start at 52, 74, 96 and 118 and end at 140. Nothing wraps, so each text has to
        // fit into width - 16.
        const QRectF line(8, 52 + i * lineHeight, width - 16, lineHeight);
        const QString text = QString::fromUtf8(lines[i]);
        p.setPen(QColor(60, 0, 0, 160));
        p.drawText(line.translated(1, 1), Qt::AlignCenter, text);
        p.setPen(QColor(255, 250, 240));
        p.drawText(line, Qt::AlignCenter, text);
    }
    p.end();
    // Every pixel is opaque by now, so dropping the alpha channel loses nothing.
    return image.convertToFormat(QImage::Format_RGB888);
}

} // namespace res::art
