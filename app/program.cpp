// The program Vorlo: reads its settings, makes sure it runs once per user and
// display, creates its three windows and runs the event loop. The windows are
// destroyed in the reverse order of their creation; the settings object
// outlives them, since the main window writes the settings as it goes.
#include "app/program.h"

#include "game/layout.h"
#include "platform/activation.h"
#include "platform/application.h"
#include "platform/endsignals.h"
#include "platform/instance.h"
#include "platform/pictures.h"
#include "platform/soundplayer.h"
#include "platform/tablescale.h"
#include "platform/warmup.h"
#include "platform/windowroles.h"
#include "platform/workers.h"
#include "resources/resources.h"
#include "scores/Unit3.h"
#include "scores/UnitBL.h"
#include "table/Unit1.h"
#include "table/Unit2.h"
#include "table/cardpictures.h"
#include "table/sound.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

namespace {

const QString UniqueStr = QString::fromLatin1(app::uniqueStr);
const QString MyCaption = QStringLiteral("Vorlo (13)");

// The shrink k that makes the table, with its parts as measured, fit the
// primary screen's work area (in logical pixels, d already applied), set
// before any window is built.
void fitTableToScreen(float faktor, const game::TableParts& parts) {
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    plat::setTableShrink(game::shrinkFor(work.width(), work.height(), faktor, parts));
}

// Whether the table is most likely shown at scale 1: a screen of the
// desktop scale 1 whose work area holds the table laid out from parts of
// their usual sizes. Only a guess, as the parts are not measured yet.
bool scaleOneLikely(float faktor) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr || screen->devicePixelRatio() != 1.0) {
        return false;
    }
    const QRect work = screen->availableGeometry();
    return game::shrinkFor(work.width(), work.height(), faktor) == 1.0;
}

// The notice dialog and the high-score window are hidden until they are
// needed, and most runs never show the notice; each is built at its first
// use. They still go in the reverse order of their creation, after the
// table that uses them is gone from the screen.
int firstStart(plat::Application& app, plat::SingleInstance& guard, float faktor,
               scores::UnitBL& bl, table::SoundEffects& sounds, const game::TableParts& parts,
               plat::Background<std::vector<QImage>> iconAhead) {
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
        .followScale =
            [&Form3] {
                if (Form3) {
                    Form3->followScale();
                }
            },
    });
    Form1.setWindowTitle(MyCaption);
    guard.listen([&Form1](const QByteArray& token) { Form1.restoreAndRaise(token); });
    // Every window takes the icon as it is first shown; its pictures are not
    // kept.
    QApplication::setWindowIcon(res::programIcon(std::exchange(iconAhead, {}).get()));
    plat::showOnWorkArea(&Form1);
    const int result = app.exec();
    // Form3 and Form2, as far as they were made, then Form1.
    Form3.reset();
    Form2.reset();
    return result;
}

// A later start hands over (platform/handover.h) and ends: nothing of it
// needs taking apart, and taking the application apart would load the whole
// font configuration only to release it (Qt's font database does so as it
// goes).
[[noreturn]] void handOverAndEnd(const QString& scope, const plat::handover::LaunchTokens& launch) {
    const std::string display = scope.toStdString();
    plat::handover::handOver(app::uniqueStr, display,
                             launch.forDesktop(plat::handover::isWaylandScope(display)));
    std::fflush(nullptr);
    std::_Exit(0);
}

// Where the environment tells the display, a later start is known before
// any window system is reached. The launcher has handed over already where
// a game held the guard; one that took it since is handed over here. Returns
// the display scope foreseen, if any; guard then holds it.
std::optional<QString> guardAhead(std::optional<plat::SingleInstance>& guard,
                                  const plat::handover::LaunchTokens& launch) {
    std::optional<QString> scopeAhead = plat::SingleInstance::displayScopeAhead();
    if (scopeAhead) {
        guard.emplace(UniqueStr, *scopeAhead);
        if (!guard->acquire()) {
            handOverAndEnd(*scopeAhead, launch);
        }
    }
    return scopeAhead;
}

// Otherwise, or where Qt chose another display than foreseen, the guard
// follows the display the game really draws on.
void holdGuardForTheDisplayDrawnOn(std::optional<plat::SingleInstance>& guard,
                                   const std::optional<QString>& scopeAhead,
                                   const plat::handover::LaunchTokens& launch) {
    const QString scope = plat::SingleInstance::currentDisplayScope();
    if (scope != scopeAhead) {
        guard.reset();
        guard.emplace(UniqueStr, scope);
        if (!guard->acquire()) {
            handOverAndEnd(scope, launch);
        }
    }
}

// Measures the table's parts and fits the table to the screen, with its
// pictures read ahead for the scale it is shown at. That scale is known only
// once the parts are measured (which waits for the fonts); where it is most
// likely 1 they are read meanwhile, and dropped should it turn out otherwise.
game::TableParts fitTableAndReadPictures(float faktor) {
    const bool guessedScaleOne = scaleOneLikely(faktor);
    if (guessedScaleOne) {
        table::TForm1::readPicturesAhead(1.0);
    }
    // Qt loads the fonts as the parts are measured; it finds their
    // configuration loaded, rather than loading it a second time meanwhile.
    plat::waitForFontConfiguration();
    const game::TableParts parts = table::TForm1::measuredParts();
    // Loaded once the fonts are in (measuring the parts loads them): its
    // drawing on all processors but one would slow their loading, which the
    // first frame waits for sooner.
    table::CardLibrary::loadAhead(table::cardLibraryPath());
    fitTableToScreen(faktor, parts);
    if (plat::startScale() == 1.0) {
        table::TForm1::readPicturesAhead(1.0);
    } else if (guessedScaleOne) {
        res::dropReadAhead();
    }
    return parts;
}

} // namespace

int vorlo_program_main(int argc, char** argv) {
    // Taken before Qt's X11 platform takes DESKTOP_STARTUP_ID for the first
    // window.
    const plat::handover::LaunchTokens launch = plat::handover::LaunchTokens::fromEnvironment();
    std::optional<plat::SingleInstance> guard;
    const std::optional<QString> scopeAhead = guardAhead(guard, launch);
    // Qt scales by the desktop's own factor d, fractional ones as they are;
    // the table's own shrink k comes on top (platform/tablescale.h).
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    plat::nameWindowClassInstance("vorlo");
    plat::letIdleWorkersEnd();
    if (scopeAhead) {
        // This start holds the guard: the font configuration loads while the
        // application object is made.
        plat::loadFontConfigurationAhead();
    }
    plat::Application app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    plat::nameApplication(QStringLiteral("Vorlo"), QStringLiteral("vorlo"));

    scores::UnitBL bl;
    const float faktor = bl.BLLesen();
    holdGuardForTheDisplayDrawnOn(guard, scopeAhead, launch);
    bl.removeStaleTemporaries(); // the guard is held: no copy here writes the file now
    // What showing the window waits for and the window system does not:
    // started now, it is ready by the time the window is shown.
    plat::connectSessionBusAhead();
    const game::TableParts parts = fitTableAndReadPictures(faktor);
    plat::Background<std::vector<QImage>> iconAhead(res::programIconPictures);

    plat::SoundPlayer player;
    if (bl.BLTon) {
        // Connected while the window is built, so the start sound is not
        // held up by the connection.
        player.prepare();
    }
    table::SoundEffects sounds(
        player, [&bl] { return bl.BLTon; }, [](QStringView n) { return res::wave(n); });
    const int result = firstStart(app, *guard, faktor, bl, sounds, parts, std::move(iconAhead));
    // Made before the application, the guard still goes before it.
    guard.reset();
    return result;
}
