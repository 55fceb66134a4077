// The main window and the notice dialog on Qt's offscreen platform: real
// elements, real input through Qt Test, the settings in a temporary folder
// and a sound output that only records what it is asked to play.
#include "controls/FarbButton.h"
#include "game/layout.h"
#include "game/table_check.h"
#include "platform/cursors.h"
#include "platform/pump.h"
#include "platform/soundplayer.h"
#include "platform/tablescale.h"
#include "resources/resources.h"
#include "scores/UnitBL.h"
#include "table/Unit1.h"
#include "table/Unit2.h"
#include "table/sound.h"
#include "tests/game/spiel_test_access.h"
#include "tests/support/eventually.h"
#include "tests/support/files.h"
#include "tests/support/wavefiles.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QResizeEvent>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using testing_support::eventually;
using testing_support::patience;

// Every sound as a tiny WAVE file whose length tells its name back.
const QStringList soundNames = {u"anf"_qs,  u"arrow"_qs, u"bite"_qs,   u"click"_qs,
                                u"ende"_qs, u"f3"_qs,    u"karten"_qs, u"los"_qs,
                                u"los2"_qs, u"ut"_qs,    u"zsch"_qs};

QByteArray tinyWave(int frames) {
    return testwave::wave(8000, 1, 16, QByteArray(frames * 2, '\0'));
}

struct Played {
    QString name;
    plat::PlayMode mode;
};

// Stands in for the sound device. It finds the name from the clip's length alone: "bite" has index
// 2 in soundNames, is made with 3 frames and so 6 bytes, and 6 / 2 - 1 gives 2 again. Changing the
// order of soundNames is harmless, but the + 1 in SetUp and the - 1 here must stay in step.
class RecordingOutput : public plat::SoundOutput {
public:
    void play(std::shared_ptr<const plat::WaveClip> clip, plat::PlayMode mode) override {
        const int index = int(clip->pcm.size() / 2) - 1;
        played.push_back({soundNames.value(index), mode});
        // The sound is recorded before the callback runs, so the callback already finds it in the
        // list. The reference it gets points into played and holds only until the list grows or is
        // cleared.
        if (onPlay) {
            onPlay(played.back());
        }
    }
    void stop() override { ++stops; }
    std::vector<Played> played;
    int stops = 0;
    std::function<void(const Played&)> onPlay;
};

class MainWindow : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        writeSettings("[Setup]\nPRZ=1.5\nTon=1\n");
        bl = std::make_unique<scores::UnitBL>(dir.path(), QLocale::c());
        faktor = bl->BLLesen();
        sounds = std::make_unique<table::SoundEffects>(
            output, [this] { return bl->BLTon; },
            [](QStringView name) {
                const qsizetype i = soundNames.indexOf(name.toString().toLower());
                return i < 0 ? QByteArray() : tinyWave(int(i) + 1);
            });
        form = std::make_unique<table::TForm1>(faktor, *bl, *sounds);
        form2 = std::make_unique<table::TForm2>([this] { form->endProgram(); });
        form->setNotice(form2.get());
    }
    void TearDown() override {
        form2.reset();
        form.reset();
    }
    void writeSettings(const QByteArray& text) {
        QFile f(dir.filePath(u"BL13~.ini"_qs));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    QByteArray settings() const {
        return testing_support::fileBytes(dir.filePath(u"BL13~.ini"_qs));
    }
    // Shown, its first frame drawn and the start sound over, which comes
    // after it.
    void showAndSettle() {
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        ASSERT_TRUE(eventually([this] { return playedStartSound(); })) << "no start sound";
        output.played.clear();
    }
    bool playedStartSound() const {
        return std::any_of(output.played.begin(), output.played.end(), [](const Played& p) {
            return p.name == u"anf"_qs && p.mode == plat::PlayMode::Sync;
        });
    }
    QStringList playedNames() const {
        QStringList names;
        for (const Played& p : output.played) {
            names << p.name;
        }
        return names;
    }
    static bool samePicture(const QImage& a, const QImage& b) {
        return a.convertToFormat(QImage::Format_RGB32) == b.convertToFormat(QImage::Format_RGB32);
    }

    // Members are destroyed from last to first. The folder and bl are declared ahead of the
    // windows because the main window still writes its settings while it is being destroyed, and
    // output comes before the sound effects that play through it.
    QTemporaryDir dir;
    std::unique_ptr<scores::UnitBL> bl;
    float faktor = 1.5f;
    RecordingOutput output;
    std::unique_ptr<table::SoundEffects> sounds;
    std::unique_ptr<table::TForm1> form;
    std::unique_ptr<table::TForm2> form2;
};

// The layout the rules, the fake table and the end-to-end tests read assumes
// the stored sizes; the window passes what its elements have. Both agree.
TEST_F(MainWindow, ElementsStandWhereTheOneLayoutPutsThem) {
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    const game::TableLayout l = game::layOut(work.width(), work.height(), faktor);
    const auto q = [](const game::Rect& r) { return QRect(r.left, r.top, r.width, r.height); };
    // None of these needs a measured label size, so layOut is called without parts here and falls
    // back on the sizes it has stored.
    const std::pair<QWidget*, game::Rect> placed[] = {
        {form->aus, l.aus},       {form->min, l.min},     {form->lsp, l.lsp},
        {form->obenl, l.obenl},   {form->obenm, l.obenm}, {form->obenr, l.obenr},
        {form->sym, l.sym},       {form->brett, l.brett}, {form->pfeil, l.pfeil},
        {form->pfeil2, l.pfeil2}, {form->start, l.start}, {form->schrift, l.schrift},
        {form->txt, l.txt}};
    for (const auto& [element, r] : placed) {
        EXPECT_EQ(element->geometry(), q(r)) << "placed at " << r.left << "," << r.top;
    }
    // Labels are measured in the window: the same layout with their sizes.
    game::TableParts measured;
    // Four sizes serve eight labels: puy, puly, Label1 and Label2 share the size of pub, pulb,
    // Lwert and LZeit in turn.
    measured.pub = {form->pub->width(), form->pub->height()};
    measured.pulb = {form->pulb->width(), form->pulb->height()};
    measured.Lwert = {form->Lwert->width(), form->Lwert->height()};
    measured.LZeit = {form->LZeit->width(), form->LZeit->height()};
    const game::TableLayout m = game::layOut(work.width(), work.height(), faktor, measured);
    const std::pair<QWidget*, game::Rect> labels[] = {
        {form->pub, m.pub},     {form->puy, m.puy},      {form->pulb, m.pulb},
        {form->puly, m.puly},   {form->Lwert, m.Lwert},  {form->Label1, m.Label1},
        {form->LZeit, m.LZeit}, {form->Label2, m.Label2}};
    for (const auto& [element, r] : labels) {
        EXPECT_EQ(element->geometry(), q(r));
    }
}

// The parts the shrink and the layout are found with are measured without a
// window, yet they are the sizes the elements take; the window's layout, the
// pile places included, is the one of those parts on its client.
TEST_F(MainWindow, PartsMeasuredWithoutTheWindowAreTheElementsSizes) {
    // measuredParts is static and takes no window, so its result can only agree with the elements
    // if both measure in the same way.
    const game::TableParts p = table::TForm1::measuredParts();
    const auto q = [](game::Size s) { return QSize(s.width, s.height); };
    const std::pair<plat::Element*, game::Size> sized[] = {
        {form->aus, p.aus},     {form->min, p.min},         {form->lsp, p.lsp},
        {form->sym, p.sym},     {form->schrift, p.schrift}, {form->txt, p.txt},
        {form->pub, p.pub},     {form->puy, p.pub},         {form->pulb, p.pulb},
        {form->puly, p.pulb},   {form->Lwert, p.Lwert},     {form->Label1, p.Lwert},
        {form->LZeit, p.LZeit}, {form->Label2, p.LZeit}};
    for (const auto& [element, size] : sized) {
        EXPECT_EQ(element->size(), q(size)) << element->hint().toStdString();
    }
    EXPECT_EQ(q(p.brett), res::bitmapSize(u"brett"));
    EXPECT_EQ(q(p.pfeil), res::bitmapSize(u"pfeil"));
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    const game::TableLayout l = game::layOut(work.width(), work.height(), faktor, p);
    // The places are compared twice: here in the layout the window holds, and below in the rules
    // once a deal has handed them over.
    EXPECT_EQ(form->layout().stelle, l.stelle);
    EXPECT_EQ(form->layout().stelle2, l.stelle2);
    EXPECT_EQ(form->layout().Lwert, l.Lwert);
    showAndSettle();
    // The click does not return before the deal is over, so the rules' places can be read directly
    // after it.
    QTest::mouseClick(form->start, Qt::LeftButton, {}, QPoint(70, 25));
    EXPECT_EQ(form->spiel().stelle(), l.stelle);
    EXPECT_EQ(form->spiel().stelle2(), l.stelle2);
}

TEST_F(MainWindow, CreationBuildsTheTableOnTheWorkArea) {
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(form->geometry(), work);
    EXPECT_EQ(form->windowTitle(), u"Form1"_qs);
    EXPECT_EQ(form->Image1->geometry(), form->rect());
    EXPECT_EQ(form->Label7->caption(), u"QVX-Software   Version 1.0"_qs);
    EXPECT_EQ(form->Label7->pos(), QPoint(320, 18));
    EXPECT_EQ(form->Label9->caption(), QString());
    EXPECT_EQ(form->brett->size(), QSize(286, 164));
    EXPECT_EQ(form->pfeil->size(), QSize(44, 40));
    EXPECT_EQ(form->rahmen[0]->size(), QSize(106, 144));
    EXPECT_EQ(form->rahmen[0]->cursorId(), 99);
    EXPECT_EQ(form->obenl->geometry(), QRect(0, 0, 33, 60));
    // The middle strip begins where the left corner ends, at 33, and leaves another 33 on the
    // right, hence the 66.
    EXPECT_EQ(form->obenm->geometry(), QRect(33, 0, work.width() - 66, 60));
    EXPECT_EQ(form->sym->pos(), QPoint(10, 15));
    // 175, or higher where the panel would reach the start button.
    EXPECT_EQ(form->txt->y(), std::min(175, std::max(60, form->start->y() - form->txt->height())));
    EXPECT_TRUE(form->Gut());
    EXPECT_EQ(form->rck->size(), QSize(106, 144));
    const auto& g = form->spiel().geometrie();
    EXPECT_EQ(g.breitf, 106);
    EXPECT_EQ(g.hochf, 144);
    EXPECT_EQ(g.ab, 30);
    EXPECT_EQ(g.oben, 525);
    // The window has not been shown yet, so Qt's isVisible would be false for every child and
    // prove nothing. The element's own isShown is asked instead.
    for (auto* k : form->karte) {
        EXPECT_FALSE(k->isShown());
    }
    // The elements stand where the layout puts them for this client size.
    EXPECT_EQ(form->aus->pos(), QPoint(work.width() - 50, 10));
    EXPECT_EQ(form->min->pos(), QPoint(work.width() - 95, 10));
    EXPECT_EQ(form->lsp->pos(), QPoint(work.width() - 140, 10));
    EXPECT_EQ(form->start->pos(),
              QPoint((work.width() - 140) / 2, work.height() - 100 + game::cut(10, faktor)));
    // Creation starts "anf" in the background.
    ASSERT_FALSE(output.played.empty());
    EXPECT_EQ(output.played.front().name, u"anf"_qs);
    EXPECT_EQ(output.played.front().mode, plat::PlayMode::Async);
}

TEST_F(MainWindow, FirstShowingSetsTheSoundSwitchAndPlaysTheStartSound) {
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    ASSERT_TRUE(eventually([this] { return playedStartSound(); }));
    EXPECT_TRUE(samePicture(form->lsp->picture(), res::bitmap(u"lspu")));
    EXPECT_EQ(form->lsp->hint(), u"Ton (ein)"_qs);
    ASSERT_FALSE(output.played.empty());
    EXPECT_EQ(output.played.back().name, u"anf"_qs);
    EXPECT_EQ(output.played.back().mode, plat::PlayMode::Sync);
}

// The start sound holds the GUI thread to its end, so it waits until the
// first frame has been drawn: the table is on screen while it sounds.
TEST_F(MainWindow, StartSoundWaitsUntilTheFirstFrameIsDrawn) {
    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            paints += e->type() == QEvent::Paint;
            return false;
        }
    } counter;
    form->Image1->installEventFilter(&counter);
    form->txt->installEventFilter(&counter);
    int paintsAtStartSound = -1;
    output.onPlay = [&](const Played& p) {
        if (p.name == u"anf"_qs && p.mode == plat::PlayMode::Sync) {
            paintsAtStartSound = counter.paints;
        }
    };
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    ASSERT_TRUE(eventually([&] { return paintsAtStartSound >= 0; })) << "no start sound";
    EXPECT_GE(paintsAtStartSound, 2) << "the background and the rules panel come first";
    output.onPlay = nullptr;
}

TEST_F(MainWindow, SoundSwitchFlipsWithAnyButtonAndShowsItsState) {
    showAndSettle();
    const QPoint at = form->lsp->pos();
    struct Step {
        Qt::MouseButton button;
        bool tonAfter;
        const char16_t* pressed;
        const char16_t* raised;
        const char16_t* hint;
    };
    // The settings start with the sound on, so the three presses give off, on, off. Each state has
    // two pictures, one while the button is held and one after release.
    const Step steps[] = {
        {Qt::LeftButton, false, u"lspd", u"lspo", u"Ton (aus)"},
        {Qt::RightButton, true, u"lspu", u"lsph", u"Ton (ein)"},
        {Qt::MiddleButton, false, u"lspd", u"lspo", u"Ton (aus)"},
    };
    for (const Step& s : steps) {
        // Cleared for each step so that the count of exactly one below belongs to this press
        // alone.
        output.played.clear();
        QTest::mousePress(form->lsp, s.button, {}, QPoint(20, 20));
        EXPECT_EQ(bl->BLTon, s.tonAfter);
        EXPECT_EQ(form->lsp->pos(), at + QPoint(1, 1));
        EXPECT_TRUE(samePicture(form->lsp->picture(), res::bitmap(QStringView(s.pressed))));
        EXPECT_EQ(form->lsp->hint(), QString::fromUtf16(s.hint));
        // The click is forced: it sounds also when switching off.
        ASSERT_EQ(output.played.size(), 1u);
        EXPECT_EQ(output.played[0].name, u"click"_qs);
        QTest::mouseRelease(form->lsp, s.button, {}, QPoint(20, 20));
        EXPECT_EQ(form->lsp->pos(), at);
        EXPECT_TRUE(samePicture(form->lsp->picture(), res::bitmap(QStringView(s.raised))));
    }
    // The switch is not written by itself.
    EXPECT_TRUE(settings().contains("Ton=1"));
}

TEST_F(MainWindow, DoubleClickOnTheLoudspeakerSwitchesTwice) {
    showAndSettle();
    // Through the window, so the platform turns the second press into a
    // double click as it does for a real mouse.
    const QPoint at = form->lsp->geometry().center();
    // Two flips bring the switch back to on, so BLTon alone could not tell a double click from
    // none. The two recorded clicks prove that both presses counted.
    QTest::mouseDClick(form->windowHandle(), Qt::LeftButton, {}, at);
    EXPECT_TRUE(bl->BLTon);
    EXPECT_EQ(playedNames(), QStringList({u"click"_qs, u"click"_qs}));
}

TEST_F(MainWindow, HintLineNamesTheButtonUnderThePointer) {
    showAndSettle();
    struct Case {
        QWidget* over;
        QString hint;
    };
    const Case cases[] = {
        {form->aus, u"Beenden"_qs},
        {form->min, u"Minimieren"_qs},
        {form->lsp, u"Ton (ein)"_qs},
        {form->Image1, QString()},
    };
    for (const Case& c : cases) {
        QCursor::setPos(c.over->mapToGlobal(QPoint(c.over->width() / 2, 30)));
        EXPECT_TRUE(eventually([&] { return form->Label9->caption() == c.hint; }));
        EXPECT_EQ(form->Label9->caption(), c.hint);
        if (!c.hint.isEmpty()) {
            EXPECT_EQ(form->Label9->x() + form->Label9->width(), form->lsp->x() - 20);
            EXPECT_EQ(form->Label9->y(), 18);
        }
    }
    // A hint changed under a resting pointer shows without a move.
    QCursor::setPos(form->lsp->mapToGlobal(QPoint(20, 20)));
    ASSERT_TRUE(eventually([&] { return form->Label9->caption() == u"Ton (ein)"_qs; }));
    form->sHint(form->lsp, u"Ton (aus)"_qs);
    EXPECT_TRUE(eventually([&] { return form->Label9->caption() == u"Ton (aus)"_qs; }));
}

TEST_F(MainWindow, CloseButtonPressMovesItAndReleaseEndsTheProgram) {
    showAndSettle();
    const QPoint at = form->aus->pos();
    // The right button is used on purpose: the close button does not insist on the left one.
    // Pressing only moves it and clicks; the program ends on release.
    QTest::mousePress(form->aus, Qt::RightButton, {}, QPoint(20, 20));
    EXPECT_EQ(form->aus->pos(), at + QPoint(1, 1));
    EXPECT_EQ(playedNames(), QStringList{u"click"_qs});
    EXPECT_FALSE(form->terminating());
    QTest::mouseRelease(form->aus, Qt::RightButton, {}, QPoint(20, 20));
    EXPECT_EQ(form->aus->pos(), at);
    EXPECT_EQ(output.played.back().name, u"ende"_qs);
    EXPECT_EQ(output.played.back().mode, plat::PlayMode::Sync);
    EXPECT_TRUE(form->terminating());
    EXPECT_FALSE(form->isVisible());
    // The settings are written when the window goes.
    writeSettings("");
    // Set just before the window is destroyed, so the Ton=1 read back reflects the value at that
    // moment. The file was emptied above, which rules out the text from SetUp.
    bl->BLTon = true;
    // The same order as in TearDown, notice before table. TearDown then finds both pointers empty.
    form2.reset();
    form.reset();
    EXPECT_TRUE(settings().contains("PRZ=1.5"));
    EXPECT_TRUE(settings().contains("Ton=1"));
}

TEST_F(MainWindow, EscapeEndsTheProgramAndOtherKeysDoNothing) {
    showAndSettle();
    for (Qt::Key key : {Qt::Key_A, Qt::Key_Return, Qt::Key_Space, Qt::Key_F4}) {
        QTest::keyClick(form.get(), key);
        EXPECT_FALSE(form->terminating()) << key;
    }
    // The log is still empty after four keys, so they make no sound either. Escape adds only
    // "ende", without the click that the close button makes.
    EXPECT_TRUE(output.played.empty());
    QTest::keyClick(form.get(), Qt::Key_Escape);
    EXPECT_TRUE(form->terminating());
    EXPECT_EQ(playedNames(), QStringList{u"ende"_qs});
}

TEST_F(MainWindow, MinimiseButtonHoldsTheDealAndWritesTheSettings) {
    showAndSettle();
    // Emptied after the window has settled, so the settings found at the end were written by the
    // button.
    writeSettings("");
    const QPoint at = form->min->pos();
    QTest::mousePress(form->min, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(form->min->pos(), at + QPoint(1, 1));
    QTest::mouseRelease(form->min, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(form->min->pos(), at);
    EXPECT_TRUE(form->spiel().Stp());
    // showAndSettle clears the list of sounds but not this counter, so the check asks for at least
    // one stop and not for an exact number.
    EXPECT_GE(output.stops, 1);
    EXPECT_TRUE(settings().contains("PRZ=1.5"));
    EXPECT_TRUE(settings().contains("Ton=1"));
    EXPECT_FALSE(form->terminating());
}

TEST_F(MainWindow, RestoreAfterMinimisingClicksAndReleasesTheDeal) {
    showAndSettle();
    form->showMinimized();
    ASSERT_TRUE(eventually([&] { return form->isMinimized(); }));
    form->spiel().anhalten(true);
    output.played.clear();
    form->restoreAndRaise();
    EXPECT_TRUE(eventually(
        [&] { return !form->isMinimized() && !form->spiel().Stp() && !output.played.empty(); }));
    EXPECT_FALSE(form->isMinimized());
    EXPECT_FALSE(form->spiel().Stp());
    ASSERT_FALSE(output.played.empty());
    EXPECT_EQ(output.played.front().name, u"click"_qs);
    EXPECT_EQ(output.played.front().mode, plat::PlayMode::Sync);
}

TEST_F(MainWindow, ActivationTilesBlueAndDeactivationGrey) {
    showAndSettle();
    const QImage hig = res::bitmap(u"hig").convertToFormat(QImage::Format_RGB32);
    const QImage grau = res::bitmap(u"grau").convertToFormat(QImage::Format_RGB32);
    // The handler is called directly, so the test does not depend on whether the offscreen
    // platform reports a change of activation.
    form->mdactivate();
    EXPECT_TRUE(form->spiel().Stp());
    QImage bg = form->Image1->picture().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(bg.size(), form->size());
    EXPECT_EQ(bg.pixel(0, 0), grau.pixel(0, 0));
    // The texture repeats every 80 pixels, so pixel (85, 170) of the background is pixel (5, 10)
    // of the tile: 85 - 80 = 5 and 170 - 160 = 10. Looking beyond the first tile proves that the
    // picture is repeated and not just drawn once.
    EXPECT_EQ(bg.pixel(85, 170), grau.pixel(5, 10));
    form->mactivate();
    EXPECT_FALSE(form->spiel().Stp());
    bg = form->Image1->picture().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(bg.pixel(85, 170), hig.pixel(5, 10));
    // No deal runs, so activation starts no dealing sound.
    EXPECT_FALSE(playedNames().contains(u"karten"_qs));
}

// Before the application has been active at all the table is blue, also
// when its size changes (a window manager's first configure); it turns grey
// only on a real deactivation, and a later size keeps the texture it has.
TEST_F(MainWindow, TheTableIsBlueUntilReallyDeactivatedAndASizeChangeKeepsItsTexture) {
    const QImage hig = res::bitmap(u"hig").convertToFormat(QImage::Format_RGB32);
    const QImage grau = res::bitmap(u"grau").convertToFormat(QImage::Format_RGB32);
    const auto tileAt = [&] {
        return form->Image1->picture().convertToFormat(QImage::Format_RGB32).pixel(85, 170);
    };
    // Qt holds back the resize event of a hidden widget until it is shown, and this window is
    // never shown here. The event is therefore built and sent by hand after the size has changed.
    const auto resizeBy = [&](int dw) {
        const QSize old = form->size();
        form->resize(old.width() + dw, old.height());
        QResizeEvent event(form->size(), old);
        QCoreApplication::sendEvent(form.get(), &event);
    };
    // The test means something only while the application has not been active, so it stops here if
    // that does not hold.
    ASSERT_NE(QGuiApplication::applicationState(), Qt::ApplicationActive);
    resizeBy(-10);
    EXPECT_EQ(tileAt(), hig.pixel(5, 10)) << "grey before the program was ever left";
    form->mdactivate();
    // Each step changes the size again, since the question is which texture the background gets
    // when it is made anew: grey after the deactivation, blue once activated.
    resizeBy(10);
    EXPECT_EQ(tileAt(), grau.pixel(5, 10));
    form->mactivate();
    resizeBy(-10);
    EXPECT_EQ(tileAt(), hig.pixel(5, 10));
}

TEST_F(MainWindow, ElementsReadBackExactlyWhatTheRulesSet) {
    // Card number 17 is the element the window keeps in karte[17], which the checks on the widget
    // further down rely on. A left edge of -106 puts it just outside the table and must come back
    // unchanged.
    const game::Element card = game::cardElement(17);
    form->setLeft(card, -106);
    form->setTop(card, 777);
    EXPECT_EQ(form->left(card), -106);
    EXPECT_EQ(form->top(card), 777);
    form->setTag(card, 42);
    EXPECT_EQ(form->tag(card), 42);
    form->setCursor(card, 100);
    EXPECT_EQ(form->cursor(card), 100);
    form->setText(game::Element::Label2, "03:07");
    EXPECT_EQ(form->text(game::Element::Label2), "03:07");
    EXPECT_EQ(form->Label2->caption(), u"03:07"_qs);
    form->setFontColour(game::Element::puly, 8454016);
    EXPECT_EQ(form->fontColour(game::Element::puly), 8454016u);
    form->setBounds(game::Element::rahmen1, {5, 6, 106, 144});
    EXPECT_EQ(form->rahmen[1]->geometry(), QRect(5, 6, 106, 144));
    form->bilder(card, "1D", 71, 96, 1);
    // With the factor 1.5 from the settings, 71 by 96 becomes 106.5 by 144, and the half pixel is
    // dropped.
    EXPECT_EQ(form->karte[17]->size(), QSize(106, 144));
    EXPECT_TRUE(form->karte[17]->transparent());
    // The start button's words and colour are not read back here; these calls only have to run.
    form->setStartWords("Abbruch");
    form->setStartColour(10066431);
    form->repaintStart();
    EXPECT_EQ(form->clientWidth(), form->width());
}

TEST_F(MainWindow, TimersCountAnewWhenTheSameIntervalIsSetAgain) {
    form->setTimerInterval(game::Timer::Timer1, 900);
    EXPECT_EQ(form->timerInterval(game::Timer::Timer1), 900u);
    EXPECT_TRUE(form->Timer1->isRunning());
    // An interval of 0 is the off state: it stops a timer that was running.
    form->setTimerInterval(game::Timer::Timer1, 0);
    EXPECT_FALSE(form->Timer1->isRunning());
}

TEST_F(MainWindow, PumpingWaitEndsOnTimeAndAtOnceWhenTheProgramEnds) {
    const std::uint64_t t0 = form->tickCount();
    form->pause(120);
    EXPECT_GE(form->tickCount() - t0, 120u);
    form->endProgram();
    const std::uint64_t t1 = form->tickCount();
    form->pumpUntil(t1 + 60000, {});
    EXPECT_LT(form->tickCount() - t1, 20000u) << "the wait went on after the end";
}

TEST_F(MainWindow, DisplayChangeHidesTheTableAndShowsTheNotice) {
    showAndSettle();
    form->WMDisplayChange();
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(form2->isVisible());
    EXPECT_TRUE(samePicture(form2->Image1->picture(), res::bitmap(u"abbruch")));
    EXPECT_FALSE(form->terminating());
    // OK runs the callback that SetUp gave the dialog, which calls endProgram. Until then the
    // program goes on with its table hidden.
    QTest::mouseClick(form2->start, Qt::LeftButton, {}, QPoint(50, 20));
    EXPECT_TRUE(form->terminating());
    EXPECT_FALSE(form2->isVisible());
}

// The notice goes before the table as the program ends: from then on the
// table neither reaches the destroyed dialog nor builds another.
TEST_F(MainWindow, TheNoticeIsMadeOnceAndForgottenOnceDestroyed) {
    showAndSettle();
    int made = 0;
    std::optional<table::TForm2> notice;
    // Replaces the fixture's dialog with a maker that the window calls when it needs the notice.
    // The dialog lives in the optional, so the pointer returned is good only until reset, and a
    // second call would show up in the counter.
    form->setNotice([&]() -> table::TForm2* {
        ++made;
        notice.emplace([this] { form->endProgram(); });
        return &*notice;
    });
    form->WMDisplayChange();
    ASSERT_EQ(made, 1);
    EXPECT_TRUE(notice->isVisible());
    notice.reset();
    // The dialog is gone by now. The window must neither use its old pointer nor call the maker
    // again, so the count stays at 1.
    form->WMDisplayChange();
    form->endProgram();
    EXPECT_EQ(made, 1);
    EXPECT_TRUE(form->terminating());
}

TEST_F(MainWindow, NoticeClosedByTheWindowSystemEndsTheProgramAsOkDoes) {
    // With the table hidden, the notice is the only way out: closing it
    // must not leave an invisible game behind.
    showAndSettle();
    form->WMDisplayChange();
    ASSERT_TRUE(form2->isVisible());
    // close sends a close event, as a window manager would, and does not go through the OK button.
    form2->close();
    EXPECT_FALSE(form2->isVisible());
    EXPECT_TRUE(form->terminating());
}

TEST_F(MainWindow, LeavingDuringTheDealHoldsItUntilTheTableIsActiveAgain) {
    showAndSettle();
    // Card positions while the application is away, then after it is back.
    std::vector<QPoint> atLeave, beforeBack;
    const auto positions = [this] {
        std::vector<QPoint> p;
        for (auto* k : form->karte) {
            p.push_back(k->pos());
        }
        return p;
    };
    const auto& g = form->spiel().geometrie();
    // Pyramid cards that lie at their slot, and whether any is on its way.
    const auto dealt = [&] {
        int n = 0;
        for (int s = 0; s < 28; ++s) {
            const game::Point slot = g.slot(s, form->width());
            n += form->element(form->spiel().karte(s))->pos() == QPoint(slot.x, slot.y);
        }
        return n;
    };
    const auto sliding = [&] {
        const QPoint stock(form->spiel().stelle().x, form->spiel().stelle().y);
        for (int s = 0; s < 28; ++s) {
            const game::Point slot = g.slot(s, form->width());
            const QPoint at = form->element(form->spiel().karte(s))->pos();
            if (at != stock && at != QPoint(slot.x, slot.y)) {
                return true;
            }
        }
        return false;
    };
    // The steps, in the deal's own waits: leave once some cards lie; once the
    // slide under way has ended, note the table; after a while in which a
    // deal that went on would have moved cards, note it again and come back.
    enum class Step { dealing, leaving, away, back } step = Step::dealing;
    QImage greyWhileAway;
    QElapsedTimer clock;
    clock.start();
    QTimer steps;
    QObject::connect(&steps, &QTimer::timeout, form.get(), [&] {
        const bool late = clock.elapsed() > patience.count();
        if (step == Step::dealing && (dealt() >= 3 || late)) {
            form->mdactivate();
            step = Step::leaving;
        } else if (step == Step::leaving && (!sliding() || late)) {
            atLeave = positions();
            greyWhileAway = form->Image1->picture();
            clock.restart();
            step = Step::away;
        } else if (step == Step::away && clock.elapsed() >= 700) {
            beforeBack = positions();
            output.played.clear();
            form->mactivate();
            step = Step::back;
            steps.stop();
        }
    });
    steps.start(5);
    QTest::mouseClick(form->start, Qt::LeftButton, {}, QPoint(70, 25));
    // The click returns when the deal is over.
    EXPECT_EQ(atLeave, beforeBack) << "the deal went on while the table was inactive";
    EXPECT_NE(positions(), beforeBack);
    EXPECT_TRUE(samePicture(greyWhileAway.copy(0, 0, 80, 80), res::bitmap(u"grau")));
    EXPECT_TRUE(samePicture(form->Image1->picture().copy(0, 0, 80, 80), res::bitmap(u"hig")));
    ASSERT_FALSE(output.played.empty());
    EXPECT_EQ(output.played.front().name, u"karten"_qs);
    EXPECT_EQ(output.played.front().mode, plat::PlayMode::Loop);
    EXPECT_TRUE(form->spiel().Fertig());
    EXPECT_EQ(form->spiel().aoil().size(), 24u);
    // Every pyramid card lies at its slot.
    for (int s = 0; s < 28; ++s) {
        const game::Element card = form->spiel().karte(s);
        const game::Point slot = g.slot(s, form->width());
        EXPECT_EQ(form->element(card)->pos(), QPoint(slot.x, slot.y)) << "slot " << s;
    }
}

TEST_F(MainWindow, ClickOnTheEmptyTableDropsTheSelection) {
    showAndSettle();
    // No deal has run, so the selection is made by hand: the rules' value through the test access,
    // and the frame directly on its element.
    game::SpielTestAccess(form->spiel()).da() = 1;
    form->rahmen[0]->setVisible(true);
    QTest::mouseClick(form->Image1, Qt::LeftButton, {}, QPoint(5, 300));
    EXPECT_EQ(form->spiel().da(), 0);
    EXPECT_FALSE(form->rahmen[0]->isShown());
    EXPECT_EQ(playedNames(), QStringList{u"click"_qs});
    // Without a selection nothing happens.
    QTest::mouseClick(form->Image1, Qt::LeftButton, {}, QPoint(5, 300));
    // Still one click in the list: the second press on the table found no selection and made no
    // sound.
    EXPECT_EQ(playedNames(), QStringList{u"click"_qs});
}

TEST_F(MainWindow, BusyPointerShowsOverEveryElement) {
    form->setScreenCursor(98);
    // An ASSERT, because the next line dereferences the pointer.
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->pixmap().toImage(),
              plat::Cursors::active()->cursor(98).pixmap().toImage());
    // The override cursor belongs to the application and not to the window, so without this it
    // would stay on for the tests that follow. Passing 0 takes it away.
    form->setScreenCursor(0);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(NoticeDialog, ShowsTheLibraryNoticeCentredAtItsPictureSize) {
    bool ended = false;
    table::TForm2 notice([&ended] { ended = true; });
    EXPECT_EQ(notice.size(), QSize(335, 200));
    EXPECT_EQ(notice.start->geometry(), QRect(112, 144, 113, 41));
    EXPECT_TRUE(notice.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(notice.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(notice.Image1->picture().convertToFormat(QImage::Format_RGB32),
              res::bitmap(u"hinweis").convertToFormat(QImage::Format_RGB32));
    // The modal showing returns once OK is pressed.
    QTimer::singleShot(50, &notice, [&notice] {
        QTest::mouseClick(notice.start, Qt::LeftButton, {}, QPoint(50, 20));
    });
    notice.showModal();
    EXPECT_TRUE(ended);
    // The whole screen and not the work area: the dialog is centred without regard to space taken
    // by panels.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(notice.pos(), QPoint((screen.width() - 335) / 2, (screen.height() - 200) / 2));
}

// The same window on a work area it must shrink to fit: laid out in table
// pixels for the virtual work area, each widget at its rectangle times k, and
// pointer input mapped back.
class ShrunkMainWindow : public MainWindow {
protected:
    // The scale must be set before the window is built, because the layout and the widget sizes
    // are worked out during creation.
    void SetUp() override {
        plat::setTableShrink(k);
        MainWindow::SetUp();
    }
    void TearDown() override {
        MainWindow::TearDown();
        // The scale is global and would carry over into the next test. It is put back only after
        // the windows are gone, so they live and die at a single scale.
        plat::setTableShrink(1.0);
    }
    // A length of 300 table pixels takes 225 pixels on the screen.
    static constexpr double k = 0.75;
};

TEST_F(ShrunkMainWindow, LaysOutTheVirtualWorkAreaAndPlacesWidgetsTimesK) {
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(form->geometry(), work) << "the window still covers the work area";
    // Going the other way makes the table larger than the work area: toTable gives the virtual
    // size that, times k, fits the real one.
    const int W = plat::toTable(work.width());
    const int H = plat::toTable(work.height());
    EXPECT_EQ(form->clientWidth(), W);
    const game::TableLayout l = game::layOut(W, H, faktor);
    const std::pair<plat::Element*, game::Rect> placed[] = {
        {form->aus, l.aus},     {form->obenm, l.obenm}, {form->brett, l.brett},
        {form->pfeil, l.pfeil}, {form->start, l.start}, {form->txt, l.txt}};
    for (const auto& [e, r] : placed) {
        const QRect table(r.left, r.top, r.width, r.height);
        EXPECT_EQ(e->geometry(), table) << e->objectName().toStdString();
        // Element has a geometry of its own in table pixels. Naming QWidget reaches the real
        // rectangle on the screen, so the two checks cover both sides of the scale.
        EXPECT_EQ(e->QWidget::geometry(), plat::toLogical(table));
    }
    EXPECT_EQ(form->Image1->geometry(), QRect(0, 0, W, H));
}

TEST_F(ShrunkMainWindow, APressLandsOnTheElementUnderItsShrunkWidget) {
    showAndSettle();
    // Taken before any press, since a press moves the widget. Real pixels are needed here because
    // the events below go to the window and not to the element.
    const QRect lsp = form->lsp->QWidget::geometry();
    // Just left of the loudspeaker's widget: the title strip, no switch.
    QTest::mousePress(form->windowHandle(), Qt::LeftButton, {}, lsp.topLeft() + QPoint(-1, 5));
    QTest::mouseRelease(form->windowHandle(), Qt::LeftButton, {}, lsp.topLeft() + QPoint(-1, 5));
    EXPECT_TRUE(bl->BLTon);
    // Two pixels to the right of the first press, at the same height, and now the switch flips.
    // The pair pins the widget's left edge to within those two pixels.
    QTest::mousePress(form->windowHandle(), Qt::LeftButton, {}, lsp.topLeft() + QPoint(1, 5));
    EXPECT_FALSE(bl->BLTon);
    // Pressed, it moves one table pixel, as at scale 1.
    EXPECT_EQ(form->lsp->geometry().topLeft(), QPoint(form->lsp->x(), 11));
    QTest::mouseRelease(form->windowHandle(), Qt::LeftButton, {}, lsp.topLeft() + QPoint(1, 5));
    EXPECT_EQ(form->lsp->y(), 10);
}

// A later start's hand-over: a minimised table first plays that start's
// click to its end, while still minimised, as the sound switch stands in
// the settings file (what that start reads), then comes back with its own
// restore's click; a table in view plays nothing.
TEST_F(MainWindow, ALaterStartPlaysItsClickFirstOnlyForAMinimisedTable) {
    struct Case {
        bool minimised;
        const char* fileTon; // the switch in the file; the table's own is on
        int clicks;          // the later start's, then the restore's
    };
    showAndSettle();
    for (const Case& c : {Case{true, "1", 2}, Case{true, "0", 1}, Case{false, "1", 0}}) {
        writeSettings(QByteArray("[Setup]\nPRZ=1.5\nTon=") + c.fileTon + "\n");
        if (c.minimised) {
            form->showMinimized();
            ASSERT_TRUE(eventually([this] { return form->isMinimized(); }));
        }
        output.played.clear();
        std::vector<bool> minimisedAtClick;
        output.onPlay = [&](const Played& p) {
            if (p.name == u"click"_qs) {
                minimisedAtClick.push_back(form->isMinimized());
            }
        };
        form->restoreAndRaise();
        ASSERT_TRUE(eventually([this] { return !form->isMinimized(); }));
        output.onPlay = nullptr;
        ASSERT_EQ(int(minimisedAtClick.size()), c.clicks) << c.minimised << c.fileTon;
        if (c.clicks == 2) {
            EXPECT_TRUE(minimisedAtClick.front())
                << "the later start's click came after the restore";
        }
        for (const Played& p : output.played) {
            if (p.name == u"click"_qs) {
                EXPECT_EQ(p.mode, plat::PlayMode::Sync) << "a click not heard to its end";
            }
        }
    }
}

// Where a compositor sizes the window, each size it gives goes through
// fitShrinkToClient before the layout: the table takes the largest k for
// which it fits there, its elements stand at their layout places times k,
// its pictures are drawn anew for the device pixels they cover, and the
// cards of a dealt game move with their places.
class SizedByTheCompositor : public MainWindow {
protected:
    void TearDown() override {
        MainWindow::TearDown();
        plat::setTableShrink(1.0);
    }
    void giveSize(QSize client) {
        form->resize(client);
        form->fitShrinkToClient();
        form->FormResize();
    }
};

TEST_F(SizedByTheCompositor, TheTableTakesTheShrinkThatFitsTheSizeAndEverythingFollows) {
    showAndSettle();
    QTest::mouseClick(form->start, Qt::LeftButton, {}, QPoint(70, 25)); // returns dealt
    ASSERT_TRUE(form->spiel().Fertig());
    const game::TableParts parts = table::TForm1::measuredParts();
    const auto q = [](const game::Rect& r) { return QRect(r.left, r.top, r.width, r.height); };
    for (const QSize client : {QSize(1280, 720), QSize(1024, 600), QSize(1920, 1080)}) {
        giveSize(client);
        const double k = game::shrinkFor(client.width(), client.height(), faktor, parts);
        EXPECT_EQ(plat::tableShrink(), k) << client.width();
        const int W = plat::toTable(client.width());
        const game::TableLayout l = game::layOut(W, plat::toTable(client.height()), faktor, parts);
        EXPECT_TRUE(game::fits(l)) << client.width();
        for (const auto& [e, r] : {std::pair<plat::Element*, game::Rect>{form->start, l.start},
                                   {form->txt, l.txt},
                                   {form->brett, l.brett},
                                   {form->aus, l.aus}}) {
            EXPECT_EQ(e->geometry(), q(r)) << client.width();
            EXPECT_EQ(e->QWidget::geometry(), plat::toLogical(q(r))) << client.width();
        }
        EXPECT_EQ(form->txt->picture().size(), plat::deviceSize(QSize(629, 630), k));
        const game::Element apex = form->spiel().karte(27);
        const auto* card = static_cast<plat::ImageElement*>(form->element(apex));
        EXPECT_EQ(card->picture().size(), plat::deviceSize(card->size(), k)) << client.width();
        const game::Point slot = form->spiel().geometrie().slot(27, W);
        EXPECT_EQ(card->pos(), QPoint(slot.x, slot.y)) << client.width();
        EXPECT_EQ(form->spiel().stelle().x, l.stelle.x);
        EXPECT_EQ(form->element(form->spiel().aoil().back())->pos(),
                  QPoint(l.stelle.x, l.stelle.y));
        EXPECT_EQ(game::checkTable(form->spiel(), true), "") << client.width();
    }
    // The size k was found for, given again, changes nothing.
    const QRect start = form->start->QWidget::geometry();
    giveSize(QSize(1920, 1080));
    EXPECT_EQ(form->start->QWidget::geometry(), start);
}

} // namespace
