// The program Vorlo: reads its settings, makes sure it runs once per user and
// display, creates its three windows and runs the event loop. The windows are
// destroyed in the reverse order of their creation; the settings object
// outlives them, since the main window writes the settings as it goes.
#include "platform/application.h"
#include "platform/instance.h"
#include "platform/pictures.h"
#include "platform/soundplayer.h"
#include "platform/warmup.h"
#include "resources/resources.h"
#include "scores/Unit3.h"
#include "scores/UnitBL.h"
#include "table/Unit1.h"
#include "table/Unit2.h"
#include "table/cardpictures.h"
#include "table/sound.h"

#include <QByteArray>

#include <optional>

namespace {

const QString UniqueStr = QStringLiteral("7L0132L-BMZ-13608747-0GN6DKN18X");
const QString MyCaption = QStringLiteral("Vorlo (13)");

// The notice dialog and the high-score window are hidden until they are
// needed, and most runs never show the notice; each is built at its first
// use. They still go in the reverse order of their creation, after the
// table that uses them is gone from the screen.
int firstStart(plat::Application& app, plat::SingleInstance& guard, float faktor,
               scores::UnitBL& bl, table::SoundEffects& sounds) {
    table::TForm1 Form1(faktor, bl, sounds);
    std::optional<table::TForm2> Form2;
    std::optional<scores::TForm3> Form3;
    Form1.setNotice([&Form2, &Form1]() -> table::TForm2* {
        if (!Form2) {
            Form2.emplace([&Form1] { Form1.endProgram(); });
        }
        return &*Form2;
    });
    const auto form3 = [&Form3, &Form1, &bl, &sounds]() -> scores::TForm3& {
        if (!Form3) {
            Form3.emplace(
                bl,
                scores::TForm3::Hooks{
                    .click = [&sounds] { sounds.sound(u"click", table::sndmode::sync, false); },
                    .pu = [&Form1] { return Form1.spiel().pu; },
                    .hibild = [](QImage& canvas, QStringView name) { plat::hibild(canvas, name); },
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
    Form1.show();
    const int result = app.exec();
    // Form3 and Form2, as far as they were made, then Form1.
    Form3.reset();
    Form2.reset();
    return result;
}

} // namespace

int main(int argc, char** argv) {
    // One device pixel is one program pixel; the table scales itself. Set
    // before any other thread runs, as those read the environment.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    // What the first frame needs and the window system does not: started
    // now, it is ready by the time the window is built.
    plat::letIdleWorkersEnd();
    table::TForm1::readPicturesAhead();
    plat::loadFontConfigurationAhead();
    plat::Application app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    plat::fillFontDatabaseAhead(table::TForm1::fontFamilies());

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
            guard, [&sounds] { sounds.sound(u"click", table::sndmode::sync, false); });
        return 0;
    }
    table::CardLibrary::loadAhead(table::cardLibraryPath());
    return firstStart(app, guard, faktor, bl, sounds);
}
