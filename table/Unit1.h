#pragma once
// The main window: the game table. It is borderless, covers the work area of
// the primary screen, draws its own title strip, and carries every element the
// rules move. The rules (game::Spiel) reach it only through game::TableOps,
// which this window implements with its real elements.

#include "game/layout.h"
#include "game/spiel.h"
#include "game/table_ops.h"
#include "platform/elements.h"
#include "platform/tiled_image.h"
#include "table/cardpictures.h"
#include "table/checked_rules.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace controls {
class TFarbButton;
} // namespace controls
namespace plat {
class Cursors;
class HintTracker;
} // namespace plat
namespace scores {
class UnitBL;
} // namespace scores

namespace table {

class TForm2;
class SoundEffects;
struct StoredElement;

class TForm1 : public QWidget, public game::TableOps {
    Q_OBJECT
public:
    // What the window reaches outside itself. The high-score window is made
    // after this one, so it comes in through callables set later.
    struct HighScores {
        std::function<void()> show;
        std::function<void()> close;
        std::function<void(const QString& usr, int pu)> enter;
        std::function<void()> release; // BLEnde
        // The table's scale changed: the list follows it where it is open.
        std::function<void()> followScale;
    };

    // The sizes of the parts the table is laid out from: the pictures' and
    // the labels' at their stored captions, measured without a window.
    static game::TableParts measuredParts();
    // Builds the window as FormCreate does: elements, cursors, card library,
    // placement on the work area. faktor is fixed for the whole run; parts
    // are the measured ones the work area's shrink was found with.
    TForm1(float faktor, scores::UnitBL& bl, SoundEffects& sounds,
           game::TableParts parts = measuredParts());
    // Starts reading the pictures of the window's first showing on worker
    // threads (res::readAhead), for a window of scale s; creation then finds
    // them ready. At any other s than 1 the pictures are drawn for their
    // device size instead, and none is read.
    static void readPicturesAhead(double s);
    ~TForm1() override; // FormDestroy

    // The notice dialog, or a maker that builds it on first use: most runs
    // never show it.
    void setNotice(TForm2* form2);
    void setNotice(std::function<TForm2*()> make);
    void setHighScores(HighScores h) { highScores = std::move(h); }

    // Ends the program at once: every wait returns, the event loop ends and
    // the windows are destroyed in the reverse order of their creation.
    void endProgram();
    // A later start: a minimised table plays that start's click to its end
    // (with the sound switch as the settings file holds it, which is what
    // that start would read) and is restored; then it is brought to the
    // front, with that start's launch token when it brought one.
    void restoreAndRaise(const QByteArray& launchToken = {});

    // --- handlers ----------------------------------------------------------
    void FormShow();
    void FormResize();
    // Where the compositor sizes the window (Wayland), each new client size
    // comes here before FormResize: the shrink k is found for it, and every
    // element, and the high-score list, follows a new k.
    void fitShrinkToClient();
    void mactivate();
    void mdactivate();
    void myrestore();
    void WMDisplayChange();
    void DisplayHint(const QString& hint);
    void sHint(plat::Element* ct, const QString& S);
    void ausMouseDown(plat::Element* sender);
    void ausMouseUp();
    void minMouseUp();
    void auf(plat::Element* sender);
    void lspMouseDown();
    void lspMouseUp();
    void FormKeyUp(int key);

    // --- waits ---------------------------------------------------------------
    // Waits c ms, handling events as they arrive.
    void pause(std::uint32_t c);
    void kursor() override;

    // --- the state, for the program and the tests ----------------------------
    game::Spiel& spiel() { return *rules; }
    bool Gut() {
        checkCardLibrary();
        return gut;
    }
    float faktor() const { return faktor_; }
    const QString& usr() const { return usr_; }
    plat::Element* element(game::Element e) const;

    // The window's elements, under the names of its stored form.
    plat::TiledImage* Image1 = nullptr;
    plat::ImageElement* aus = nullptr;
    plat::ImageElement* obenm = nullptr;
    plat::ImageElement* obenl = nullptr;
    plat::ImageElement* obenr = nullptr;
    plat::ImageElement* min = nullptr;
    plat::ImageElement* sym = nullptr;
    plat::ImageElement* brett = nullptr;
    controls::TFarbButton* start = nullptr;
    plat::ImageElement* pfeil = nullptr;
    plat::ImageElement* pfeil2 = nullptr;
    plat::ImageElement* lsp = nullptr;
    plat::LabelElement* puly = nullptr;
    plat::LabelElement* puy = nullptr;
    plat::LabelElement* pulb = nullptr;
    plat::LabelElement* pub = nullptr;
    plat::Timer* Timer1 = nullptr;
    plat::LabelElement* Lwert = nullptr;
    plat::LabelElement* LZeit = nullptr;
    plat::Timer* Timer3 = nullptr;
    plat::LabelElement* Label9 = nullptr;
    plat::LabelElement* Label7 = nullptr;
    plat::ImageElement* schrift = nullptr;
    plat::LabelElement* Label1 = nullptr;
    plat::LabelElement* Label2 = nullptr;
    plat::ImageElement* txt = nullptr;

    plat::ImageElement* rck = nullptr;
    std::array<plat::ImageElement*, game::cardCount> karte{};
    std::array<plat::ImageElement*, 2> rahmen{};

    // --- game::TableOps ----------------------------------------------------
    int left(game::Element e) const override;
    int top(game::Element e) const override;
    void setLeft(game::Element e, int x) override;
    void setTop(game::Element e, int y) override;
    game::Rect bounds(game::Element e) const override;
    void setBounds(game::Element e, game::Rect r) override;
    bool visible(game::Element e) const override;
    void setVisible(game::Element e, bool shown) override;
    void bringToFront(game::Element e) override;
    int stackOrder(game::Element e) const override;
    int cursor(game::Element e) const override;
    void setCursor(game::Element e, int id) override;
    int tag(game::Element e) const override;
    void setTag(game::Element e, int value) override;
    void setText(game::Element label, const std::string& text) override;
    std::string text(game::Element label) const override;
    void setFontColour(game::Element label, game::Colour c) override;
    game::Colour fontColour(game::Element label) const override;
    void setScreenCursor(int id) override;
    int clientWidth() const override;
    const game::TableLayout& layout() const override { return layout_; }
    void setTimerInterval(game::Timer t, unsigned ms) override;
    unsigned timerInterval(game::Timer t) const override;
    void setStartWords(const std::string& words) override;
    void setStartColour(game::Colour c) override;
    void repaintStart() override;
    std::uint64_t tickCount() const override;
    void pumpUntil(std::uint64_t deadline, const std::function<bool()>& stop) override;
    bool terminating() const override;
    void bilder(game::Element card, const std::string& code, int w, int h, int mode) override;
    void sound(const char* name, game::SoundMode mode, bool force) override;
    void showForm3() override;
    void closeForm3() override;
    void BLEintragen(const std::string& usr, int pu) override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // The first frame on screen: the steps that must wait for it run then.
    // A window never exposed (shown minimised, say) counts as shown after
    // firstFrameLimit ms.
    void firstFrameShown();
    void whenFirstFrameIsShown(std::function<void()> step);
    static constexpr int firstFrameLimit = 1000;
    // Form2, made now if it has not been made yet; null once it is gone.
    TForm2* notice();

    void createStoredForm();
    void FormCreate();
    void followActivation();
    void showVersion();
    // The faces of the card library are asked for while the table is built
    // and shown; gut stays true only once the whole deck is found usable.
    void checkCardLibrary();
    void scaleBoard();
    void registerCursors();
    void shareTitlePicture();
    void createCards();
    plat::Element* createStored(const StoredElement& s);
    void connectStoredForm();
    // Tiles Image1 and keeps the texture for later sizes.
    void tileBackground(const char* name);
    // The client area in table pixels: the logical size divided by k.
    QSize tableClientSize() const;
    // The whole-state check of the table; aborts with the table printed when
    // it fails. Strict only at rest outside every pumped wait.
    void checkRules() const;
    plat::LabelElement* labelOf(game::Element e) const;
    plat::Timer* timerOf(game::Timer t) const { return t == game::Timer::Timer1 ? Timer1 : Timer3; }

    const float faktor_;
    const game::TableParts parts_;
    game::TableLayout layout_;
    scores::UnitBL& bl;
    SoundEffects& sounds;
    std::function<TForm2*()> makeNotice;
    // Null until made, and again once destroyed; it is made only once.
    QPointer<TForm2> Form2;
    bool noticeMade = false;
    HighScores highScores;

    QString usr_;
    bool gut = false; // Gut: the card library is usable
    CardLibrary cards;
    std::unique_ptr<plat::Cursors> cursors;
    plat::HintTracker* hints = nullptr;
    table::CheckedRules rules;
    int pumpDepth = 0;                   // pumped waits now on the stack
    std::map<QString, QPixmap> textures; // "hig" and "grau", read at first use
    // "hig" until the application has really been deactivated.
    const char* texture = "hig";
    QElapsedTimer clock;
    // The client size (logical pixels) the shrink k was found for.
    QSize shrinkFoundFor;
    bool shownOnce = false;
    // Steps waiting for the first frame, and whether it is on screen.
    std::vector<std::function<void()>> afterFirstFrame;
    bool firstFrameOnScreen = false;
    bool ending = false;
    bool minimised = false;
};

} // namespace table
