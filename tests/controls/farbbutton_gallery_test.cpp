// Paints the program's four buttons in their raised, pressed, hover and
// disabled looks into one picture in the build folder, for people to look at.
#include "tests/controls/button_fixture.h"

#include <QDir>
#include <QTest>

using namespace button_test;

namespace {

struct ProgramButton {
    const char* words;
    QSize size;
    TColor colour;
    int fontPixels;
    bool bold;
    TColor fontColour;
};

constexpr ProgramButton programButtons[] = {
    {"Start", {140, 50}, 16751001, 21, true, 16777214},
    {"OK", {113, 41}, 8421631, 19, false, 16776701},
    {"Liste leeren", {140, 50}, 16403454, 21, true, 16777214},
    {"Schließen", {140, 50}, 15357000, 21, true, 16777214},
};

TEST(Gallery, ProgramButtonsInEveryLook) {
    constexpr int cell = 170;
    constexpr int rowHeight = 70;
    constexpr int looks = 4;
    // The window is exactly one cell large and each look is a shot of it, so the shots fit side by
    // side without scaling.
    TestWindow window(QSize(cell, rowHeight));
    QPalette p = window.palette();
    p.setColor(QPalette::Window, QColor(40, 52, 92)); // a dark table blue
    window.setPalette(p);
    window.showAndWait();

    constexpr int header = 26;
    // The picture is 4 * 170 = 680 wide and 26 + 4 * 70 = 306 high. The 4 rows must match the
    // entries of programButtons, because a fifth row would fall outside the image.
    QImage gallery(cell * looks, header + rowHeight * 4, QImage::Format_RGB32);
    gallery.fill(QColor(40, 52, 92));
    QPainter out(&gallery);
    out.setPen(QColor(230, 209, 189));
    out.setFont(plat::pixelFont(QStringLiteral("Arial"), 14));
    // Same order as shots[] below, which puts each look under its title.
    const char* titles[looks] = {"raised", "pressed", "hover (CaptureFrame on)", "disabled"};
    for (int look = 0; look < looks; ++look) {
        out.drawText(QRect(look * cell, 0, cell, header), Qt::AlignCenter, titles[look]);
    }

    int row = 0;
    for (const ProgramButton& b : programButtons) {
        auto* button = new controls::TFarbButton(&window);
        button->resize(b.size);
        // Centred in the cell: a 140 x 50 button gets 15 pixels at the sides and 10 above and
        // below.
        button->move((cell - b.size.width()) / 2, (rowHeight - b.size.height()) / 2);
        button->setFont(plat::pixelFont(QStringLiteral("Arial"), b.fontPixels, b.bold));
        button->setFontColour(b.fontColour);
        button->setschrift({QString::fromUtf8(b.words)});
        button->setfarbe(b.colour);
        const QPoint middle = button->geometry().center();
        QWindow* handle = window.windowHandle();

        // (1, 1) lies in the margin beside the button, so the raised look is taken without hover.
        QTest::mouseMove(handle, QPoint(1, 1));
        const QImage raised = window.shot();
        QTest::mousePress(handle, Qt::LeftButton, {}, middle);
        const QImage pressed = window.shot();
        // The shot above needs the button held; it has to be let go before the hover look is
        // taken.
        QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(1, 1));
        // The program's buttons keep CaptureFrame off; the hover look is
        // shown with it on, so that its frame can be seen.
        button->setCaptureFrame(true);
        QTest::mouseMove(handle, middle);
        const QImage hover = window.shot();
        // The pointer leaves and the frame goes off first, so the disabled shot shows nothing but
        // the disabled look.
        QTest::mouseMove(handle, QPoint(1, 1));
        button->setCaptureFrame(false);
        button->SetEnabled(false);
        const QImage disabled = window.shot();

        EXPECT_NE(pressed, raised) << b.words;
        EXPECT_NE(hover, raised) << b.words;
        EXPECT_NE(disabled, raised) << b.words;
        const QImage shots[looks] = {raised, pressed, hover, disabled};
        for (int look = 0; look < looks; ++look) {
            out.drawImage(look * cell, header + row * rowHeight, shots[look]);
        }
        // The next button uses the same window, and this one would otherwise show up in its shots.
        delete button;
        ++row;
    }
    out.end();

    const QString path = QDir(QStringLiteral(VORLO_GALLERY_DIR)).filePath("farbbutton-looks.png");
    ASSERT_TRUE(gallery.save(path)) << path.toStdString();
    // Reading the file back shows that a complete picture was written, not just that save()
    // returned true.
    EXPECT_EQ(QImage(path).size(), gallery.size());
}

} // namespace
