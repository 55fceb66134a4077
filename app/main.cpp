// The program Vorlo: reads its settings, makes sure it runs once per user and
// display, creates its three windows and runs the event loop. The windows are
// destroyed in the reverse order of their creation; the settings object
// outlives them, since the main window writes the settings as it goes.
#include "platform/application.h"
#include "platform/instance.h"
#include "platform/pictures.h"
#include "platform/soundplayer.h"
#include "resources/resources.h"
#include "scores/unit3.h"
#include "scores/unitbl.h"
#include "table/Unit1.h"
#include "table/Unit2.h"
#include "table/sound.h"

#include <QByteArray>
#include <QWindow>

namespace {

const QString UniqueStr = QStringLiteral("7L0132L-BMZ-13608747-0GN6DKN18X");
const QString MyCaption = QStringLiteral("Vorlo (13)");

int firstStart(platform::Application& app, platform::SingleInstance& guard, float faktor,
               scores::UnitBL& bl, SoundEffects& sounds) {
    TForm1 Form1(faktor, bl, sounds);
    TForm2 Form2([&Form1] { Form1.endProgram(); });
    scores::TForm3 Form3(
        bl, scores::TForm3::Hooks{
                .click = [&sounds] { sounds.sound(u"click", sndmode::sync, false); },
                .pu = [&Form1] { return Form1.spiel().pu; },
                .hibild = [](QImage& canvas, QStringView name) { hibild(canvas, name); },
            });
    Form1.setNotice(&Form2);
    Form1.setHighScores(TForm1::HighScores{
        .show =
            [&Form3, &Form1] {
                // Over the table, also under a window manager.
                Form3.winId();
                Form3.windowHandle()->setTransientParent(Form1.windowHandle());
                if (Form3.isVisible()) {
                    Form3.raise(); // still open from the last game
                } else {
                    Form3.show();
                }
            },
        .close = [&Form3] { Form3.Close(); },
        .enter = [&bl](const QString& usr, int pu) { bl.BLEintragen(usr, pu); },
        .release = [&bl] { bl.BLEnde(); },
    });
    Form1.setWindowTitle(MyCaption);
    guard.listen([&Form1] { return Form1.isMinimized(); }, [&Form1] { Form1.restoreAndRaise(); });
    Form1.show();
    return app.exec();
    // Form3, Form2 and Form1 go here, in that order.
}

} // namespace

int main(int argc, char** argv) {
    // Qt scales by the desktop's own factor d, fractional ones as they are;
    // the table's own shrink k comes on top (platform/tablescale.h).
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    platform::Application app(argc, argv);
    app.setQuitOnLastWindowClosed(false);

    scores::UnitBL bl;
    const float faktor = bl.BLLesen();

    platform::SoundPlayer player;
    SoundEffects sounds(
        player, [&bl] { return bl.BLTon; }, [](QStringView n) { return res::wave(n); });

    platform::SingleInstance guard(UniqueStr, platform::SingleInstance::currentDisplayScope());
    if (!guard.acquire()) {
        // A second start: the running game comes to the front, restored
        // first (with a click) if it is minimised. Nothing shows here.
        platform::bringRunningGameForward(
            guard, [&sounds] { sounds.sound(u"click", sndmode::sync, false); });
        return 0;
    }
    return firstStart(app, guard, faktor, bl, sounds);
}
