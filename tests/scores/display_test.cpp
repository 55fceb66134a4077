// The list display on a plain window: building, colours, entering, clearing
// and releasing, with the file in a temporary folder.
#include "platform/profile.h"
#include "scores/UnitBL.h"
#include "tests/support/case_name.h"
#include "tests/support/files.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using scores::UnitBL;

namespace {

// The colour that marks a new entry's name and points.
constexpr plat::TColor white = 0xFFFFFF;

// Expected names pass through the same shaping as the list's own, so the comparisons do not depend
// on how a name is padded.
QString shaped(const char* name) {
    return UnitBL::anpassen(QString::fromUtf8(name));
}

// The order of the members matters: dir must exist before bl takes its path. On destruction the
// window goes first and takes its child labels along, then bl, and the folder last.
class Display : public testing::Test {
protected:
    // The list as the labels show it: "name points" per row.
    QStringList shown() const {
        // Reads the labels themselves, so call it only while the display exists; before build() or
        // after BLEnde() there are none to read.
        QStringList rows;
        for (int i = 0; i < UnitBL::rows; ++i) {
            rows << bl.lbln[i]->caption() + u' ' + bl.lblp[i]->caption();
        }
        return rows;
    }
    // Places the list at (50, 85), the origin behind the positions expected in the tests, and
    // keeps the returned panel size.
    void build() { panel = bl.BLAnzeige(&window, 50, 85); }
    // Writes straight to the file, past bl: a display already built shows these rows only after
    // the next BLAnzeige. Rows not given have no keys and show the placeholder with 0 points.
    void fill(const std::vector<std::pair<const char*, int>>& rows) {
        for (size_t i = 0; i < rows.size(); ++i) {
            plat::writeString(bl.BLPath, u"Setup", QStringLiteral("N%1").arg(i),
                              shaped(rows[i].first));
            plat::writeString(bl.BLPath, u"Setup", QStringLiteral("P%1").arg(i),
                              QString::number(rows[i].second));
        }
    }

    QTemporaryDir dir;
    UnitBL bl{dir.path()};
    QWidget window;
    QPoint panel;
};

TEST_F(Display, IsBuiltOnceAndLaidOutFromItsLabels) {
    build();
    ASSERT_TRUE(bl.BLDa);
    ASSERT_TRUE(bl.Img);
    EXPECT_EQ(bl.Img->pos(), QPoint(50, 85));
    // The first call returns the panel's width and height, not a position.
    EXPECT_EQ(panel, QPoint(bl.Img->width(), bl.Img->height()));
    for (int i = 0; i < UnitBL::rows; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(bl.lbls[i]->caption(), QString::asprintf("%.2d", i + 1));
        // The first label stands 20 pixels right of and 10 below the panel's corner (50, 85), and
        // rows follow every 30 pixels, so the tenth is at y = 95 + 270 = 365.
        EXPECT_EQ(bl.lbls[i]->pos(), QPoint(70, 95 + 30 * i));
        EXPECT_EQ(bl.lbln[i]->top(), bl.lbls[i]->top());
        EXPECT_EQ(bl.lblp[i]->top(), bl.lbls[i]->top());
        EXPECT_GT(bl.lbln[i]->left(), bl.lbls[i]->left() + bl.lbls[i]->width());
        EXPECT_GT(bl.lblp[i]->left(), bl.lbln[i]->left() + bl.lbln[i]->width());
        // Same columns in every row: the names all have 25 characters.
        EXPECT_EQ(bl.lbln[i]->left(), bl.lbln[0]->left());
        EXPECT_EQ(bl.lblp[i]->left(), bl.lblp[0]->left());
        const QFontInfo font(bl.lbln[i]->font());
        EXPECT_EQ(bl.lbln[i]->font().family(), u"Courier New"_s);
        EXPECT_TRUE(font.fixedPitch());
        EXPECT_TRUE(font.bold());
    }
    // The panel reaches 10 pixels below the tenth row and past the first
    // row's points by at least 20.
    EXPECT_EQ(85 + panel.y(), bl.lblp[9]->top() + bl.lblp[9]->height() + 10);
    EXPECT_GE(50 + panel.x(), bl.lblp[0]->left() + bl.lblp[0]->width() + 20);
    EXPECT_EQ(bl.Img->picture().pixel(panel.x() / 2, panel.y() / 2), qRgb(0, 0, 0));
    // Stacking: the panel lies below all thirty labels.
    EXPECT_LT(window.children().indexOf(bl.Img), window.children().indexOf(bl.lbls[0]));

    // With the display already built, a further call returns (-1, -1) instead of a size and leaves
    // the panel where it is.
    EXPECT_EQ(bl.BLAnzeige(&window, 50, 85), QPoint(-1, -1));
    EXPECT_EQ(bl.Img->pos(), QPoint(50, 85));
}

TEST_F(Display, ARescaledWindowIsToldThatTheListNeedsPixels) {
    window.setProperty("Scaled", true);
    QString message;
    // The message box holds up build() until it is closed, so the timer has to be set beforehand;
    // it fires in the box's own event loop, takes the text and accepts. If no box appears, the
    // message stays empty and the check below fails.
    QTimer::singleShot(0, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            message = box->text();
            box->accept();
        }
    });
    build();
    EXPECT_EQ(message, u"Die Besten-Liste funktioniert nur bei Scaled = False"_s);
    // The message is only a warning: the list is built all the same.
    EXPECT_TRUE(bl.BLDa);
}

TEST_F(Display, EveryShowReloadsTheFile) {
    build();
    EXPECT_EQ(shown(), QStringList(10, UnitBL::placeholderName() + u" 0000"_s));
    fill({{"Anna", 900}, {"Bernd", 42}});
    // Points that are not a number count as 0, and without a name of its own the row keeps the
    // placeholder.
    plat::writeString(bl.BLPath, u"Setup", u"P2", u"12x");
    bl.BLAnzeige(&window, 50, 85);
    EXPECT_EQ(shown()[0], shaped("Anna") + u" 0900"_s);
    EXPECT_EQ(shown()[1], shaped("Bernd") + u" 0042"_s);
    EXPECT_EQ(shown()[2], UnitBL::placeholderName() + u" 0000"_s);
    EXPECT_EQ(bl.BLPu[0], 900);
}

TEST_F(Display, AHandEditedNameKeepsItsLength) {
    plat::writeString(bl.BLPath, u"Setup", u"N0", u"Kurz");
    build();
    EXPECT_EQ(bl.lbln[0]->caption(), u"Kurz"_s);
}

TEST_F(Display, GradientRunsFromTheFirstToTheTenthRowsColour) {
    // A BLFF of 0 selects the gradient; the other tests set a colour here to have every row alike.
    bl.BLFF = 0;
    build();
    // $80FF80 to $8080F0 ($BBGGRR), each step rounded halves to even.
    struct Row {
        int row;
        int r, g, b;
    };
    // Row 4 has red 128 + 112 * 4 / 9 = 177.8, so 178, and green 255 - 127 * 4 / 9 = 198.6, so
    // 199. Blue is 128 at both ends and stays.
    for (const Row& row : {Row{0, 128, 255, 128}, Row{1, 140, 241, 128}, Row{4, 178, 199, 128},
                           Row{8, 228, 142, 128}, Row{9, 240, 128, 128}}) {
        for (const UnitBL::lb* column : {&bl.lbls, &bl.lbln, &bl.lblp}) {
            EXPECT_EQ((*column)[row.row]->colour(), plat::rgb(row.r, row.g, row.b)) << row.row;
        }
    }
}

TEST_F(Display, AFixedColourColoursEveryRow) {
    bl.BLFF = 0xFF9090;
    // Style 0 turns off the bold type that the labels have by default.
    bl.BLStyle = 0;
    build();
    for (int i = 0; i < UnitBL::rows; ++i) {
        EXPECT_EQ(bl.lbln[i]->colour(), 0xFF9090);
        EXPECT_FALSE(bl.lbln[i]->font().bold());
    }
}

// One score entered into a list prepared in the file; place is the row counted from 0 where it
// must appear.
struct EntryCase {
    const char* what;
    std::vector<std::pair<const char*, int>> before;
    int score;
    int place; // -1: not entered
};

class Entry : public Display, public testing::WithParamInterface<EntryCase> {};

TEST_P(Entry, KeepsTheListSortedWithOlderEqualScoresAbove) {
    const EntryCase& c = GetParam();
    bl.BLFF = 0xFF9090;
    fill(c.before);
    build();
    // Taken after the display is built and before the entry, so that a refused score can be shown
    // to leave every byte as it was.
    const QByteArray fileBefore = testing_support::fileBytes(bl.BLPath);
    const QStringList before = shown();

    bl.BLEintragen(u"Neu"_s, c.score);

    QStringList expected = before;
    if (c.place >= 0) {
        // The new row pushes the lower ones down and the last falls out, so there are still ten.
        // In the case "between", 500 goes into row 1 and 200 moves from row 1 to row 2.
        expected.insert(c.place, shaped("Neu") + u' ' + UnitBL::pointsText(c.score));
        expected.removeLast();
    }
    EXPECT_EQ(shown(), expected) << c.what;
    for (int i = 0; i < UnitBL::rows; ++i) {
        // A place of -1 equals no row, so a refused score must leave no white mark. The number
        // column is never marked.
        const plat::TColor colour = i == c.place ? white : 0xFF9090;
        EXPECT_EQ(bl.lbln[i]->colour(), colour) << c.what << " row " << i;
        EXPECT_EQ(bl.lblp[i]->colour(), colour) << c.what << " row " << i;
        EXPECT_EQ(bl.lbls[i]->colour(), 0xFF9090) << c.what << " row " << i;
    }
    // The file holds what the display shows; nothing is written without an entry.
    UnitBL reread(dir.path());
    // A second object on the same folder sees only what reached the file; lesen loads the points
    // without building a display.
    reread.lesen();
    EXPECT_EQ(reread.BLPu, bl.BLPu) << c.what;
    if (c.place < 0) {
        EXPECT_EQ(testing_support::fileBytes(bl.BLPath), fileBefore) << c.what;
    }
}

// Ten real scores, so each entry costs the last one its place: 500 only equals J and stays out,
// 501 takes row 9.
const std::vector<std::pair<const char*, int>> fullList = {
    {"A", 9000}, {"B", 8000}, {"C", 7000}, {"D", 6000}, {"E", 5000},
    {"F", 4000}, {"G", 3000}, {"H", 2000}, {"I", 1000}, {"J", 500}};

// Unused rows count as 0 points. Since an equal score goes below the older ones, a 0 finds no
// place even in an empty list, and neither does a negative score.
INSTANTIATE_TEST_SUITE_P(
    Cases, Entry,
    testing::Values(EntryCase{"empty list", {}, 300, 0},
                    EntryCase{"below the others", {{"A", 900}, {"B", 200}}, 100, 2},
                    EntryCase{"between", {{"A", 900}, {"B", 200}}, 500, 1},
                    EntryCase{"equal goes below", {{"A", 900}, {"B", 500}, {"C", 100}}, 500, 2},
                    EntryCase{"full list, equal to the tenth", fullList, 500, -1},
                    EntryCase{"full list, one more than the tenth", fullList, 501, 9},
                    EntryCase{"full list, new best", fullList, 9001, 0},
                    EntryCase{"zero", {}, 0, -1}, EntryCase{"negative", {{"A", 10}}, -5, -1}),
    CaseName{});

TEST_F(Display, TheWhiteMarkLastsUntilTheNextColouring) {
    bl.BLFF = 0xFF9090;
    build();
    bl.BLEintragen(u"Erst"_s, 100);
    EXPECT_EQ(bl.lbln[0]->colour(), white);
    // The 50 goes below the 100 into row 1. Entering recolours all rows before marking the new
    // one, so row 0 loses its white.
    bl.BLEintragen(u"Zweit"_s, 50);
    EXPECT_EQ(bl.lbln[0]->colour(), 0xFF9090);
    EXPECT_EQ(bl.lbln[1]->colour(), white);
    // Showing the list again colours it too, without a new mark.
    bl.BLAnzeige(&window, 50, 85);
    EXPECT_EQ(bl.lbln[1]->colour(), 0xFF9090);
}

TEST_F(Display, AFirstEntryWritesAllTwentyKeys) {
    build();
    bl.BLEintragen(u"Spieler"_s, 250);
    QFile file(bl.BLPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file holds the points as a plain number, 250, while the label pads them to 0250.
    QByteArray expected = "[Setup]\nN0=" + shaped("Spieler").toUtf8() + "\nP0=250\n";
    // The nine untouched rows are written as well, each with the placeholder name and 0, so one
    // entry completes the file.
    for (int i = 1; i < 10; ++i) {
        expected += "N" + QByteArray::number(i) + "=QVX-Software.............\nP" +
                    QByteArray::number(i) + "=0\n";
    }
    EXPECT_EQ(file.readAll(), expected);
}

TEST_F(Display, ALongNameIsCutToTwentyTwoCharacters) {
    build();
    bl.BLEintragen(u"abcdefghijklmnopqrstuvwxyz1234"_s, 10);
    // 22 characters and three dots make up the 25 that every shaped name has, which keeps the
    // columns aligned.
    EXPECT_EQ(bl.lbln[0]->caption(), u"abcdefghijklmnopqrstuv..."_s);
    EXPECT_EQ(plat::readString(bl.BLPath, u"Setup", u"N0", {}), u"abcdefghijklmnopqrstuv..."_s);
}

TEST_F(Display, ClearingEmptiesTheListAndTheFile) {
    bl.BLFF = 0xFF9090;
    fill(fullList);
    build();
    bl.BLEintragen(u"Neu"_s, 700);
    bl.BLLoesch();
    EXPECT_EQ(shown(), QStringList(10, UnitBL::placeholderName() + u" 0000"_s));
    EXPECT_EQ(bl.lbln[9]->colour(), 0xFF9090) << "the white mark goes with the colouring";
    // Read back through a fresh object, since bl's own points would be zero even if the file had
    // kept the old ones.
    UnitBL reread(dir.path());
    reread.BLAnzeige(&window, 50, 85);
    EXPECT_EQ(reread.BLPu, (std::array<qint32, 10>{}));
    EXPECT_EQ(plat::readString(bl.BLPath, u"Setup", u"N9", {}), UnitBL::placeholderName());
}

// Entering, clearing and ending before the first BLAnzeige are ignored: no file is created and the
// points stay at 0.
TEST_F(Display, NothingHappensBeforeTheDisplayExists) {
    bl.BLEintragen(u"Neu"_s, 100);
    bl.BLLoesch();
    bl.BLEnde();
    EXPECT_FALSE(QFile::exists(bl.BLPath));
    EXPECT_EQ(bl.BLPu[0], 0);
}

TEST_F(Display, EndReleasesEverythingOnceAndTheWindowKeepsNothing) {
    build();
    // A QPointer turns null when its object is deleted, so this tells a label really destroyed
    // from one that bl merely forgot.
    QPointer<plat::LabelElement> name = bl.lbln[3];
    bl.BLEnde();
    EXPECT_TRUE(name.isNull());
    EXPECT_TRUE(bl.Img.isNull());
    EXPECT_TRUE(window.findChildren<plat::LabelElement*>().isEmpty());
    bl.BLEnde();
    bl.BLEintragen(u"Neu"_s, 100); // no labels left to show it: nothing breaks
}

TEST_F(Display, AFailedWriteKeepsTheDisplayAndTheNextWriteCatchesUp) {
    build();
    // A folder of this name next to the list's file makes each write fail with plat::WriteError
    // until it is removed.
    ASSERT_TRUE(QDir(dir.path()).mkdir("BL13~.ini"));
    EXPECT_THROW(bl.BLEintragen(u"Neu"_s, 100), plat::WriteError);
    // The labels and the mark change before the file is written, so after a failed write the
    // display is ahead of the file.
    EXPECT_EQ(bl.lbln[0]->caption(), shaped("Neu"));
    EXPECT_EQ(bl.lbln[0]->colour(), white);

    // Clearing fails too; the colour reset after the write is skipped.
    EXPECT_THROW(bl.BLLoesch(), plat::WriteError);
    // Clearing goes in the order captions, file, colours: the exception from the write comes after
    // the names are reset and before the mark is removed.
    EXPECT_EQ(bl.lbln[0]->caption(), UnitBL::placeholderName());
    EXPECT_EQ(bl.lbln[0]->colour(), white);

    ASSERT_TRUE(QDir(dir.path()).rmdir("BL13~.ini"));
    // The failed clearing still emptied the points in memory, so 30 is enough for row 0. Each
    // write covers the whole list, so this one also brings the file up to date with the changes
    // that were not saved.
    bl.BLEintragen(u"Dritt"_s, 30);
    UnitBL reread(dir.path());
    reread.lesen();
    EXPECT_EQ(reread.BLPu, bl.BLPu);
    EXPECT_EQ(plat::readString(bl.BLPath, u"Setup", u"N0", {}), shaped("Dritt"));
}

} // namespace
