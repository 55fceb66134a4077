#pragma once
// Who draws a window's title bar. The program's windows are frameless and
// draw their own title strip; Qt tells a Wayland compositor nothing of that,
// so one that decorates windows it is not told about may add its own. The
// window says through xdg-decoration that it decorates itself: kwin and
// sway take that (sway only for a floating window: a tiled one keeps the
// border its configuration gives it). On X11, and where the compositor
// offers no such protocol (mutter, which decorates no Wayland window),
// nothing is asked.

class QWidget;

namespace plat {

// Call once, before the window is first shown: the request goes with each
// showing of its surface, before the first frame.
void decorateItself(QWidget* window);

} // namespace plat
