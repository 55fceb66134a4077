// The high-score window under the offscreen platform: the real window, its
// buttons and the settings file in a temporary folder, through whole game
// ends as the table drives them.
#include "platform/application.h"
#include "platform/profile.h"
#include "resources/resources.h"
#include "scores/Unit3.h"
#include "tests/support/case_name.h"
#include "tests/support/files.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using scores::TForm3;
using scores::UnitBL;

namespace {

// Matches its name with blue in the high byte: blue 255, with green and red at 144 each.
constexpr plat::TColor listBlue = 0xFF9090;
constexpr plat::TColor white = 0xFFFFFF;

// Global because the reporter set in main() outlives each fixture; it appends here, and tests read
// the texts after a click.
QStringList errorsShown;

// Each test gets its own folder, list object and window. A game end goes through end(), which sets
// the score and calls gameEnded(); the results are then read from the labels in bl, from the
// window's controls, or from the file.
class Form3 : public testing::Test {
protected:
    // The list is global, so texts from an earlier test would otherwise still be in it.
    void SetUp() override { errorsShown.clear(); }

    // The list as the labels show it: "name points" per row.
    QStringList shown() const {
        // Reads the real labels, which do not exist before the window's first show, so call this
        // after an end() or show().
        QStringList rows;
        for (int i = 0; i < UnitBL::rows; ++i) {
            rows << bl.lbln[i]->caption() + u' ' + bl.lblp[i]->caption();
        }
        return rows;
    }
    // Builds the expected text with the same helpers the list uses: row("Neu", 42) is "Neu", 22
    // dots, a space and "0042". The shape itself is checked in the settings tests.
    static QString row(const char* name, int points) {
        return UnitBL::anpassen(QString::fromUtf8(name)) + u' ' + UnitBL::pointsText(points);
    }
    // Writes straight to the file, past bl and the window, so the entries appear at the next show.
    // Points fall by 450 a row: row 0 has 4550, row 8 has 950, and row 9 takes the tenth argument.
    // With a count of 9 the keys N9 and P9 stay missing.
    void fill(int count, int tenth = 500) {
        for (int i = 0; i < count; ++i) {
            const int points = i == 9 ? tenth : 500 + 450 * (9 - i);
            plat::writeString(bl.BLPath, u"Setup", QStringLiteral("N%1").arg(i),
                              UnitBL::anpassen(QStringLiteral("Spieler %1").arg(i)));
            plat::writeString(bl.BLPath, u"Setup", QStringLiteral("P%1").arg(i),
                              QString::number(points));
        }
    }
    void end(const char* name, int score) {
        // Must come first: gameEnded() is given just the name, and the window gets the score
        // through the callback that returns pu.
        pu = score;
        form.gameEnded(QString::fromUtf8(name));
    }
    void close() { form.abbruchClick(); }
    // Whole-number division drops a remainder: a button of 140 in a window of 521 lands at 190.
    int centred(const QWidget* w) const { return (form.width() - w->width()) / 2; }
    // Pass -1 when no row may be white, since no index matches it. The lbls labels stay blue even
    // in the marked row.
    void expectColours(int white_row) const {
        for (int i = 0; i < UnitBL::rows; ++i) {
            const plat::TColor colour = i == white_row ? white : listBlue;
            EXPECT_EQ(bl.lbln[i]->colour(), colour) << "row " << i;
            EXPECT_EQ(bl.lblp[i]->colour(), colour) << "row " << i;
            EXPECT_EQ(bl.lbls[i]->colour(), listBlue) << "row " << i;
        }
    }

    // Declaration order matters: bl takes its path from dir and form refers to bl. Destruction
    // runs backwards, so the window goes first and the folder last.
    QTemporaryDir dir;
    UnitBL bl{dir.path(), QLocale(QLocale::German)};
    int pu = 0;
    int clicks = 0;
    // The lambdas read the fixture's members when called, so a test can change pu between two game
    // ends.
    TForm3 form{bl, {[this] { ++clicks; }, [this] { return pu; }, {}}};
};

TEST_F(Form3, IsCreatedHiddenWithItsControlsInOrder) {
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(form.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_FALSE(form.isModal());
    EXPECT_EQ(form.size(), QSize(521, 270));
    // Qt lists children in creation order and draws later siblings above earlier ones, so the
    // background hig has to come before the controls.
    const QList<QObject*> order = form.children();
    EXPECT_LT(order.indexOf(form.hig), order.indexOf(form.lsch));
    EXPECT_LT(order.indexOf(form.lsch), order.indexOf(form.Label1));
    EXPECT_LT(order.indexOf(form.Label1), order.indexOf(form.Labela));
    EXPECT_LT(order.indexOf(form.Labela), order.indexOf(form.abbruch));
    EXPECT_EQ(form.Label1->top(), 30);
    EXPECT_EQ(bl.BLFF, listBlue);
    EXPECT_EQ(form.lsch->Words(), QStringList{u"Liste leeren"_s});
    EXPECT_EQ(form.abbruch->Words(), QStringList{u"Schließen"_s});
    EXPECT_EQ(form.lsch->Colour(), 16403454);
    EXPECT_EQ(form.abbruch->Colour(), 15357000);
    EXPECT_EQ(form.abbruch->cursorId(), 99);
    EXPECT_FALSE(bl.BLDa) << "the list is built at the first show";
}

// Without a file all ten places hold the placeholder with 0 points, so 250 goes in at the top. The
// tenth place is still empty, which is why clearing is not offered and the closing button stands
// centred.
TEST_F(Form3, FirstEndWithoutAFile) {
    end("Spieler", 250);
    ASSERT_TRUE(form.isVisible());
    QStringList expected(10, row("QVX-Software", 0));
    expected[0] = row("Spieler", 250);
    EXPECT_EQ(shown(), expected);
    expectColours(0);
    EXPECT_FALSE(form.lsch->isShown());
    EXPECT_EQ(form.abbruch->left(), centred(form.abbruch));
    EXPECT_FALSE(form.Labela->isShown());

    // Size from the panel, centred on the work area's size.
    ASSERT_TRUE(bl.Img);
    EXPECT_EQ(bl.Img->pos(), QPoint(50, 85));
    // With the panel at (50, 85), the extra 120 and 180 leave 70 to its right and 95 below it.
    EXPECT_EQ(form.size(), bl.Img->size() + QSize(120, 180));
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(form.pos(),
              QPoint((work.width() - form.width()) / 2, (work.height() - form.height()) / 2));
    EXPECT_EQ(form.abbruch->top(), form.height() - 72);
    EXPECT_EQ(form.Label1->left(), centred(form.Label1));
    EXPECT_EQ(form.Label1->colour(), 0x00FFFF);

    // The background: "higg" tiled from the top-left corner over the window.
    EXPECT_EQ(form.hig->pos(), QPoint(0, 0));
    EXPECT_EQ(form.hig->size(), form.size());
    // Both images go to RGB32 so that pixel() compares colours alone, whatever format or alpha
    // each came with.
    const QImage tile = res::bitmap(u"higg").convertToFormat(QImage::Format_RGB32);
    const QImage background = form.hig->picture().convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(tile.isNull());
    // One point in the corner, one further in and the last pixel. The remainder finds the matching
    // tile pixel: in a tile 60 wide, x = 85 would be column 25.
    for (const QPoint p :
         {QPoint(0, 0), QPoint(85, 3), QPoint(form.width() - 1, form.height() - 1)}) {
        EXPECT_EQ(background.pixel(p), tile.pixel(p.x() % tile.width(), p.y() % tile.height()))
            << p.x() << "," << p.y();
    }
}

// Zero does not beat the placeholder's zero. Nothing is written either, so the file does not come
// into being.
TEST_F(Form3, AScoreOfZeroIsNotEnteredAndNotShown) {
    end("Spieler", 0);
    EXPECT_EQ(shown(), QStringList(10, row("QVX-Software", 0)));
    EXPECT_FALSE(form.Labela->isShown());
    EXPECT_FALSE(QFile::exists(bl.BLPath));
}

struct FullCase {
    int score;
    bool entered;
};

class Form3Full : public Form3, public testing::WithParamInterface<FullCase> {};

// A full list takes a score just when it beats the tenth row. 501 replaces row 9 and is marked
// white; 500 only equals it, so the list stays, no row is white, and the score appears in Labela
// instead.
TEST_P(Form3Full, TheTenthRowDecides) {
    fill(10, 500);
    end("Neu", GetParam().score);
    EXPECT_TRUE(form.lsch->isShown());
    EXPECT_EQ(form.lsch->left(), 50);
    // 140 is the button's width and 50 the margin, the same margin the clear button has on the
    // left.
    EXPECT_EQ(form.abbruch->left(), form.width() - 140 - 50);
    if (GetParam().entered) {
        EXPECT_EQ(shown()[9], row("Neu", GetParam().score));
        EXPECT_EQ(shown()[8], row("Spieler 8", 950));
        EXPECT_FALSE(form.Labela->isShown());
        expectColours(9);
    } else {
        EXPECT_EQ(shown()[9], row("Spieler 9", 500));
        EXPECT_TRUE(form.Labela->isShown());
        // The bare number, not the four-digit form of the list, which would be "0500".
        EXPECT_EQ(form.Labela->caption(), u"500"_s);
        EXPECT_EQ(form.Labela->left(), centred(form.Labela));
        EXPECT_EQ(form.Labela->top(), form.abbruch->top() + 10);
        // The score line has to fit between the two buttons without touching either.
        EXPECT_GT(form.Labela->left(), form.lsch->left() + form.lsch->width());
        EXPECT_LT(form.Labela->left() + form.Labela->width(), form.abbruch->left());
        expectColours(-1);
    }
}

// The two scores on either side of the limit: equal to the tenth row's 500, and one above it.
INSTANTIATE_TEST_SUITE_P(Cases, Form3Full,
                         testing::Values(FullCase{500, false}, FullCase{501, true}), CaseName{});

// Size and place are set at the first show and kept afterwards. An equal score ranks below the
// older one, so the second 300 lands in row 1 and the white mark moves there from row 0.
TEST_F(Form3, ASecondEndKeepsSizeAndPlaceAndMovesTheWhiteMark) {
    end("Erster", 300);
    const QRect first = form.geometry();
    close();
    EXPECT_FALSE(form.isVisible());
    end("Zweiter", 300); // equal: below the older one
    EXPECT_EQ(form.geometry(), first);
    EXPECT_EQ(shown()[0], row("Erster", 300));
    EXPECT_EQ(shown()[1], row("Zweiter", 300));
    expectColours(1);
}

// The file is read when the window is shown, not at each end. Were it read again here, row 0 would
// show 999 instead of 300.
TEST_F(Form3, AnEndWhileStillOpenEntersWithoutReadingAgain) {
    end("Erster", 300);
    plat::writeString(bl.BLPath, u"Setup", u"P0", u"999"); // not read: no new show
    end("Zweiter", 200);
    EXPECT_EQ(shown()[0], row("Erster", 300));
    EXPECT_EQ(shown()[1], row("Zweiter", 200));
    expectColours(1);
}

TEST_F(Form3, StandsOverTheTableItIsGiven) {
    QWidget table;
    // A widget has no window handle until its native window exists. Without this the comparison
    // below could match two null pointers.
    table.show();
    form.setTable(&table);
    end("Erster", 300);
    ASSERT_TRUE(form.isVisible());
    ASSERT_NE(form.windowHandle(), nullptr);
    EXPECT_EQ(form.windowHandle()->transientParent(), table.windowHandle());
    const QSize first = form.size();
    end("Zweiter", 200); // still open: raised, not shown anew
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.size(), first);
    EXPECT_EQ(form.windowHandle()->transientParent(), table.windowHandle());
}

TEST_F(Form3, StandsCentredOverTheTableBelowATopPanel) {
    QWidget table;
    // The odd width brings in the rounding of the division, and the 30 shows that the table's own
    // offset counts in the place.
    table.setGeometry(0, 30, 1001, 700); // the work area under a panel of 30
    form.setTable(&table);
    end("Erster", 300);
    EXPECT_EQ(form.pos(), QPoint((1001 - form.width()) / 2, 30 + (700 - form.height()) / 2));
    table.move(40, 0); // later shows keep the first place
    close();
    const QPoint first = form.pos();
    end("Zweiter", 200);
    EXPECT_EQ(form.pos(), first);
}

TEST_F(Form3, WithoutATableItIsAWindowOfItsOwn) {
    end("Erster", 300);
    ASSERT_TRUE(form.isVisible());
    EXPECT_EQ(form.windowHandle()->transientParent(), nullptr);
}

// The window decides about the clear button as it is shown, before the new score goes in. Nine
// entries leave the tenth place empty at that moment, so the 100 entered there has no effect on
// the button yet.
TEST_F(Form3, NineEntriesOfferClearingOnlyFromTheNextShow) {
    fill(9);
    end("Neu", 100);
    EXPECT_EQ(shown()[9], row("Neu", 100));
    EXPECT_FALSE(form.lsch->isShown()) << "the tenth place was empty when shown";
    EXPECT_EQ(form.abbruch->left(), centred(form.abbruch));
    close();
    // A score of 0 enters nothing; it just causes a new show, which now finds ten entries.
    end("Noch", 0);
    EXPECT_TRUE(form.lsch->isShown());
}

TEST_F(Form3, ALongNameIsCut) {
    // 30 letters: the first 22, up to "v", are kept and three dots make it 25.
    end("abcdefghijklmnopqrstuvwxyz1234", 10);
    EXPECT_EQ(bl.lbln[0]->caption(), u"abcdefghijklmnopqrstuv..."_s);
}

TEST_F(Form3, ClearingEmptiesListAndFileAndCentresSchliessen) {
    fill(10, 500);
    // 500 does not beat the tenth row, which puts the score line on display before the clearing.
    end("Neu", 500);
    ASSERT_TRUE(form.Labela->isShown());
    form.lschClick();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(shown(), QStringList(10, row("QVX-Software", 0)));
    EXPECT_FALSE(form.lsch->isShown());
    EXPECT_EQ(form.abbruch->left(), centred(form.abbruch));
    EXPECT_TRUE(form.Labela->isShown()) << "the score line stays";
    // A second object reads from disk, so this checks the file and not what bl holds in memory.
    UnitBL reread(dir.path());
    reread.lesen();
    EXPECT_EQ(reread.BLPu, (std::array<qint32, 10>{}));
    for (int i = 0; i < 10; ++i) {
        // The default is an empty string, so a missing key would fail here: clearing must write
        // all ten placeholder names, not delete the keys.
        EXPECT_EQ(plat::readString(bl.BLPath, u"Setup", QStringLiteral("N%1").arg(i), {}),
                  UnitBL::placeholderName());
    }
}

TEST_F(Form3, SchliessenHidesTheScoreLineClicksAndCloses) {
    fill(10, 500);
    end("Neu", 100);
    ASSERT_TRUE(form.Labela->isShown());
    // A real click in the middle of the 140-wide button, so the wiring from button to handler is
    // covered too.
    QTest::mouseClick(form.abbruch, Qt::LeftButton, {}, QPoint(70, 25));
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(form.Labela->isShown());
    EXPECT_FALSE(form.isVisible());
}

// First the error reaches the caller of gameEnded(), then it comes from a button handler and ends
// in the reporter. Once the path is free again, a later game end has to bring file and memory back
// together.
TEST_F(Form3, AFailedWriteIsShownAndTheNextWriteCatchesUp) {
    fill(10, 500);
    end("Alt", 0);
    close();
    // The file turns into a folder: reads give defaults, writes fail.
    const QByteArray saved = testing_support::fileBytes(bl.BLPath);
    ASSERT_TRUE(QFile::remove(bl.BLPath));
    ASSERT_TRUE(QDir(dir.path()).mkdir("BL13~.ini"));
    pu = 700;
    EXPECT_THROW(form.gameEnded(u"Neu"_s), plat::WriteError);
    // The folder in the file's place gives ten empty rows, so 700 ranks first, and the failed
    // write does not take it back.
    EXPECT_EQ(shown()[0], row("Neu", 700)) << "the display keeps what it changed";
    // Clearing through the real button: the dispatch shows the error, the
    // button stays and "Schließen" stays where it was.
    form.lsch->setVisible(true);
    // With the defaults read, the tenth place was empty and clearing was not offered. The buttons
    // are put by hand where a full list has them, 190 being 140 plus the margin of 50.
    form.lsch->setLeft(50);
    form.abbruch->setLeft(form.width() - 190);
    QTest::mouseClick(form.lsch, Qt::LeftButton, {}, QPoint(70, 25));
    EXPECT_EQ(errorsShown, QStringList{QStringLiteral("In %1 kann nicht geschrieben werden")
                                           .arg(QDir::toNativeSeparators(bl.BLPath))});
    // Hiding the button and centring the other must come after the write, so that a failure leaves
    // both as they were.
    EXPECT_TRUE(form.lsch->isShown());
    EXPECT_EQ(form.abbruch->left(), form.width() - 190);

    ASSERT_TRUE(QDir(dir.path()).rmdir("BL13~.ini"));
    Q_UNUSED(saved);
    close();
    // No file exists now, so the new show starts from ten zeros and 5 points are enough for the
    // top row.
    end("Danach", 5);
    UnitBL reread(dir.path());
    reread.lesen();
    EXPECT_EQ(reread.BLPu, bl.BLPu);
    EXPECT_EQ(plat::readString(bl.BLPath, u"Setup", u"N0", {}), UnitBL::anpassen(u"Danach"_s));
}

// The labels and the panel hang on bl but belong to the window's lifetime: its destructor has to
// leave these pointers null. The fixture's own window is not shown here, so the list is built by
// the inner one.
TEST_F(Form3, DestroyingTheWindowReleasesTheList) {
    {
        TForm3 other(bl, {});
        other.show();
        ASSERT_TRUE(bl.lbln[0]);
    }
    EXPECT_FALSE(bl.lbln[0]);
    EXPECT_FALSE(bl.Img);
    // Ending a list that is already released must do no harm.
    bl.BLEnde();
}

TEST_F(Form3, Screenshot) {
    fill(10, 500);
    // 2600 falls between 2750 in row 4 and 2300 in row 5, so the picture shows a white row in the
    // middle.
    end("Katharina", 2600);
    const QImage shot = form.grab().toImage();
    ASSERT_FALSE(shot.isNull());
    // The folder comes from the build as a macro and has to exist, since QImage::save() makes
    // none.
    EXPECT_TRUE(shot.save(QStringLiteral(VORLO_SCREENSHOT_DIR "/highscores.png")));
}

} // namespace

// The program's own application object, so that errors escaping a handler
// are caught by its dispatch as in the game.
int main(int argc, char** argv) {
    // Qt reads both variables while the application object is built, so they must be set before
    // it. Without scaling, the pixel sizes in the tests hold on a screen of any density.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    // Widgets need a living application object, so it is made before any test runs.
    plat::Application app(argc, argv);
    // Collects the texts instead of showing them, so a test can compare them and no message waits
    // for a click.
    app.setErrorReporter([](const QString& text) { errorsShown << text; });
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
