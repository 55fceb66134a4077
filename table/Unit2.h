#pragma once
// The notice dialog: a borderless picture with an OK button, above all other
// windows and centred on the screen. It tells that the card library is
// missing (its stored picture) or that the display mode has changed; its OK
// ends the program.

#include <QWidget>

#include <functional>

namespace controls {
class TFarbButton;
} // namespace controls
namespace plat {
class ImageElement;
} // namespace plat

namespace table {

class TForm2 : public QWidget {
    Q_OBJECT
public:
    // endProgram: what OK does.
    explicit TForm2(std::function<void()> endProgram);

    // Shows the card library notice and returns when OK has been pressed
    // or the program is ending.
    void showModal();
    // Shows the display-change notice and returns at once.
    void showDisplayChange();

    void startClick();

    // The dialog belongs to the table: above it, without a taskbar entry of
    // its own; where the compositor places windows, drawn inside it,
    // centred. Before the first showing.
    void setTable(QWidget* table);

    plat::ImageElement* Image1 = nullptr;
    controls::TFarbButton* start = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void centre();

    std::function<void()> endProgram_;
    bool closedByOk_ = false;
};

} // namespace table
