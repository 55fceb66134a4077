// The program Vorlo: reads its settings, makes sure it runs once per user and
// display, creates its three windows and runs the event loop. The windows are
// destroyed in the reverse order of their creation; the settings object
// outlives them, since the main window writes the settings as it goes.
#include "game/layout.h"
#include "platform/application.h"
#include "platform/endsignals.h"
#include "platform/instance.h"
#include "platform/pictures.h"
#include "platform/soundplayer.h"
#include "platform/tablescale.h"
#include "platform/warmup.h"
#include "platform/windowroles.h"
#include "resources/resources.h"
#include "scores/Unit3.h"
#include "scores/UnitBL.h"
#include "table/Unit1.h"
#include "table/Unit2.h"
#include "table/cardpictures.h"
#include "table/sound.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QScreen>

#include <optional>

namespace {

const QString UniqueStr = QStringLiteral("7L0132L-BMZ-13608747-0GN6DKN18X");
const QString MyCaption = QStringLiteral("Vorlo (13)");

// The shrink k that makes the table, with its parts as measured, fit the
// primary screen's work area (in logical pixels, d already applied), set
// before any window is built.
void fitTableToScreen(float faktor, const game::TableParts& parts) {
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    plat::setTableShrink(game::shrinkFor(work.width(), work.height(), faktor, parts));
}

// The notice dialog and the high-score window are hidden until they are
// needed, and most runs never show the notice; each is built at its first
// use. They still go in the reverse order of their creation, after the
// table that uses them is gone from the screen.
int firstStart(plat::Application& app, plat::SingleInstance& guard, float faktor,
               scores::UnitBL& bl, table::SoundEffects& sounds) {
    const game::TableParts parts = table::TForm1::measuredParts();
    fitTableToScreen(faktor, parts);
    // Logging out, closing the terminal or Ctrl+C end the game as a close
    // asked by the window system does; the handlers are in place before any
    // window exists, and the table is there once the event loop runs them.
    table::TForm1* running = nullptr;
    plat::EndSignals endSignals([&running](int) {
        if (running != nullptr) {
            running->endProgram();
        }
    });
    table::TForm1 Form1(faktor, bl, sounds, parts);
    running = &Form1;
    std::optional<table::TForm2> Form2;
    std::optional<scores::TForm3> Form3;
    Form1.setNotice([&Form2, &Form1]() -> table::TForm2* {
        if (!Form2) {
            Form2.emplace([&Form1] { Form1.endProgram(); });
            Form2->setTable(&Form1);
        }
        return &*Form2;
    });
    const auto form3 = [&Form3, &Form1, &bl]() -> scores::TForm3& {
        if (!Form3) {
            Form3.emplace(
                bl, scores::TForm3::Hooks{
                        .click = [&Form1] { Form1.sound("click", game::SoundMode::toEnd, false); },
                        .pu = [&Form1] { return Form1.spiel().pu(); },
                        .hibild = [](QImage& canvas, QStringView name,
                                     double s) { plat::hibild(canvas, name, s); },
                    });
            Form3->setTable(&Form1);
        }
        return *Form3;
    };
    Form1.setHighScores(table::TForm1::HighScores{
        .show = [form3] { form3().Show(); },
        .close =
            [&Form3] {
                if (Form3) {
                    Form3->Close();
                }
            },
        .enter = [&bl](const QString& usr, int pu) { bl.BLEintragen(usr, pu); },
        .release = [&bl] { bl.BLEnde(); },
    });
    Form1.setWindowTitle(MyCaption);
    guard.listen([&Form1] { return Form1.isMinimized(); }, [&Form1] { Form1.restoreAndRaise(); });
    plat::showOnWorkArea(&Form1);
    const int result = app.exec();
    // Form3 and Form2, as far as they were made, then Form1.
    Form3.reset();
    Form2.reset();
    return result;
}

} // namespace

int main(int argc, char** argv) {
    // Qt scales by the desktop's own factor d, fractional ones as they are;
    // the table's own shrink k comes on top (platform/tablescale.h).
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    plat::nameWindowClassInstance("vorlo");
    // What the first frame needs and the window system does not: started
    // now, it is ready by the time the window is built. The environment is
    // complete by now, as the workers read it. Reading pictures waits for the
    // application object, as Qt's image readers look up its plugin paths.
    plat::letIdleWorkersEnd();
    plat::loadFontConfigurationAhead();
    plat::Application app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    table::TForm1::readPicturesAhead();
    res::readProgramIconAhead();
    plat::fillFontDatabaseAhead(table::TForm1::fontFamilies());
    plat::nameApplication(QStringLiteral("Vorlo"), QStringLiteral("vorlo"));
    QApplication::setWindowIcon(res::programIcon());

    scores::UnitBL bl;
    const float faktor = bl.BLLesen();

    plat::SoundPlayer player;
    if (bl.BLTon) {
        // Connected while the window is built, so the start sound is not
        // held up by the connection.
        player.prepare();
    }
    table::SoundEffects sounds(
        player, [&bl] { return bl.BLTon; }, [](QStringView n) { return res::wave(n); });

    plat::SingleInstance guard(UniqueStr, plat::SingleInstance::currentDisplayScope());
    if (!guard.acquire()) {
        // A second start: the running game comes to the front, restored
        // first (with a click) if it is minimised. Nothing shows here.
        plat::bringRunningGameForward(
            guard, [&sounds] { sounds.sound(u"click", game::SoundMode::toEnd, false); });
        return 0;
    }
    table::CardLibrary::loadAhead(table::cardLibraryPath());
    return firstStart(app, guard, faktor, bl, sounds);
}
