#pragma once
// The high-score window: the ten-place list on a dark textured background,
// the title, the score line of a game that did not enter the list, and the
// buttons "Liste leeren" and "Schließen". It is shown over the table at the
// end of every game, without blocking it.
//
// What it needs of the table comes in through Hooks, so the window also works
// on its own (in tests, or before the table window exists). The list lives in
// the UnitBL it is given, which must outlive the window.

#include "controls/FarbButton.h"
#include "platform/elements.h"
#include "scores/Unit3_layout.h"
#include "scores/UnitBL.h"

#include <QImage>
#include <QPointer>
#include <QStringView>
#include <QWidget>
#include <functional>

namespace scores {

class TForm3 : public QWidget {
    Q_OBJECT
public:
    struct Hooks {
        // Plays "click" to its end; silent while the sound switch is off.
        std::function<void()> click;
        // The score of the game just ended.
        std::function<int()> pu;
        // Tiles the canvas with the picture resource of that name.
        // Tiles canvas, made for a screen of scale s, with a texture.
        std::function<void(QImage& canvas, QStringView name, double s)> hibild;
    };

    TForm3(UnitBL& bl, Hooks hooks, QWidget* parent = nullptr);
    ~TForm3() override;

    // The table window the list stands over, centred, and belongs to: a
    // window manager keeps the list above it, gives it no taskbar entry of
    // its own and it goes and comes back with the table; where the
    // compositor places windows, the list is drawn inside the table. Unset,
    // the list is a window of its own. Before the first showing.
    void setTable(QWidget* table);
    // Shows the window over the table, or only raises it when it is still
    // open from the last game.
    void Show();
    // The end of a game: shows the window, then enters pu under `usr`. A
    // failed write of the list throws plat::WriteError after the display
    // has changed.
    void gameEnded(const QString& usr);
    // Hides the window (a new game starts, or "Schließen").
    void Close() { hide(); }

    // --- Handlers ---
    void FormCreate();
    void FormShow();
    void lschClick();
    void abbruchClick();
    void FormDestroy();

    // --- Controls, in creation order (bottom first) ---
    plat::ImageElement* hig = nullptr;
    controls::TFarbButton* lsch = nullptr;
    plat::LabelElement* Label1 = nullptr;
    plat::LabelElement* Labela = nullptr;
    controls::TFarbButton* abbruch = nullptr;

    // The table's scale changed: the window takes its size anew, its
    // elements follow, and it stays centred over the table.
    void followScale();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void createControls();
    controls::TFarbButton* createButton(const QString& word, plat::TColor colour, QRect place);
    // The buttons and the score line as the window stands now.
    void placeRow(bool clearShown);
    void sizeAndPlace(QSize panel);
    // The window's size in table pixels; its widget takes that size x k.
    void setTableSize(QSize size);
    int tableWidth() const { return tableSize_.width(); }
    int tableHeight() const { return tableSize_.height(); }

    UnitBL& bl_;
    Hooks hooks_;
    QSize tableSize_;
    int buttonTop_ = 0;
    QPointer<QWidget> table_; // the window the list is centred over
};

} // namespace scores
