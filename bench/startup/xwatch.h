#pragma once
// Watches an X server for the first top-level window a program maps and for
// what is drawn into it (through the DAMAGE extension): when the window is
// mapped, when its whole area has been drawn at least once, and when
// something is first drawn inside a given strip after that.

#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QString>

#include <chrono>
#include <map>
#include <optional>

struct xcb_connection_t;

class XWatch {
public:
    using Clock = std::chrono::steady_clock;

    explicit XWatch(const QString& display);
    ~XWatch();
    XWatch(const XWatch&) = delete;
    XWatch& operator=(const XWatch&) = delete;

    bool ok() const { return connection_ != nullptr && damageEvent_ >= 0; }
    void warpPointer(QPoint to);

    // Forgets the last window; times are counted from start. Once the first
    // whole frame is drawn the pointer moves to pointTo, if given, and the
    // first drawing that lies inside strip (window coordinates) after that
    // marks the strip.
    void reset(Clock::time_point start, QRect strip = {},
               std::optional<QPoint> pointTo = std::nullopt);
    // Handles whatever has arrived, waiting at most wait for the first event.
    void poll(std::chrono::milliseconds wait);

    // Milliseconds after start, once seen.
    std::optional<double> mapped() const { return mapped_; }
    std::optional<double> firstFrame() const { return firstFrame_; }
    std::optional<double> stripDrawn() const { return stripDrawn_; }
    // The watched window has been unmapped or destroyed.
    bool gone() const { return gone_; }

private:
    void handle(const void* event);
    void created(unsigned window, QRect geometry);
    void damaged(unsigned window, QRect area);
    double since() const;

    xcb_connection_t* connection_ = nullptr;
    unsigned root_ = 0;
    int damageEvent_ = -1;
    Clock::time_point start_;
    std::map<unsigned, QRect> windows_; // top-level windows and their geometry
    unsigned watched_ = 0;
    QRegion drawn_;
    QRect strip_;
    std::optional<QPoint> pointTo_;
    std::optional<double> mapped_, firstFrame_, stripDrawn_;
    bool gone_ = false;
};
