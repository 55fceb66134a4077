#pragma once
// Pointer shapes by number, as the windows use them: every widget may carry a
// pointer id, and a screen-wide id overrides them all.
//
// Which shape shows: if the screen-wide id is not 0, its shape shows over all
// of the program's windows; otherwise the id of the topmost widget under the
// pointer, and where that is 0, the id of the nearest parent that has one
// (the window's). An id without a registered shape shows the standard arrow.
// A changed id shows at once over the widget under the pointer; no pointer
// move is needed.

#include <QCursor>
#include <QImage>
#include <QObject>
#include <QPoint>
#include <map>

class QWidget;

namespace plat {

class Cursors : public QObject {
    Q_OBJECT
public:
    // The registry that setCursorId and the elements use is the one created
    // last that is still alive; the program owns one for its whole run.
    explicit Cursors(QObject* parent = nullptr);
    ~Cursors() override;
    static Cursors* active();

    // --- Shapes ---
    // Registers (or replaces) a shape from a 32x32 picture with its hot
    // spot; widgets that already carry the id change their pointer at once.
    // For a denser screen the picture is d x 32 pixels with its device pixel
    // ratio set to d, and the hot spot is given in its pixels.
    void add(int id, const QImage& picture, QPoint hotSpot);
    bool contains(int id) const { return shapes_.count(id) != 0; }
    // The shape of an id; the standard arrow for an unknown id.
    QCursor cursor(int id) const;

    // --- Screen-wide pointer ---
    // 0 gives the widgets their own pointers back.
    void setScreenCursor(int id);
    int screenCursor() const { return screenCursor_; }

private:
    void refreshWidgets(int id) const;

    std::map<int, QCursor> shapes_;
    int screenCursor_ = 0;
    bool overrideActive_ = false;
};

// A widget's pointer id; 0 means: the parent's pointer shows.
void setCursorId(QWidget* widget, int id);
int cursorId(const QWidget* widget);

} // namespace plat
