#!/usr/bin/python3
# Starts a menu entry as GNOME's shell does: GLib's GDesktopAppInfo launched
# with the display's launch context, which mints the launch's startup id
# (X11) or asks the compositor for an activation token (Wayland).
#
#   menu_launcher.py ENTRY           one launch for each line on stdin
#   menu_launcher.py --window ENTRY  a fullscreen magenta window that
#                                    launches on each click, as the shell's
#                                    own surface does on Wayland
#
# Prints "ready" once it takes requests, then "launched ID" for each
# launch (ID as GLib handed it out, "-" for none) or "failed".
import sys

import gi

gi.require_version("Gdk", "3.0")
gi.require_version("Gtk", "3.0")
from gi.repository import Gdk, Gio, GLib, Gtk  # noqa: E402


def say(line):
    print(line, flush=True)


def launch(entry, timestamp):
    context = Gdk.Display.get_default().get_app_launch_context()
    if timestamp is not None:
        context.set_timestamp(timestamp)
    handed = []

    def launched(_context, _info, platform_data):
        handed.append(platform_data.lookup_value("startup-notification-id", None))

    context.connect("launched", launched)
    try:
        entry.launch([], context)
    except GLib.Error as error:
        say("failed " + error.message)
        return
    handed_id = handed[0].get_string() if handed and handed[0] is not None else "-"
    say("launched " + handed_id)


def main():
    args = sys.argv[1:]
    with_window = args[:1] == ["--window"]
    if with_window:
        args = args[1:]
    if len(args) != 1:
        sys.stderr.write("usage: menu_launcher.py [--window] ENTRY\n")
        return 2
    Gtk.init([])
    entry = Gio.DesktopAppInfo.new_from_filename(args[0])
    if entry is None:
        say("failed no such entry")
        return 1
    loop = GLib.MainLoop()

    def on_input(stream):
        line = stream.readline()
        if not line:
            loop.quit()
            return False
        if not with_window:
            launch(entry, None)
        return True

    GLib.io_add_watch(GLib.IOChannel.unix_new(sys.stdin.fileno()), GLib.IO_IN | GLib.IO_HUP,
                      lambda _channel, _condition: on_input(sys.stdin))
    if with_window:
        window = Gtk.Window(title="menu-launcher")
        style = Gtk.CssProvider()
        style.load_from_data(b"window { background: #ff00ff; }")
        Gtk.StyleContext.add_provider_for_screen(Gdk.Screen.get_default(), style,
                                                 Gtk.STYLE_PROVIDER_PRIORITY_APPLICATION)
        window.add_events(Gdk.EventMask.BUTTON_PRESS_MASK)
        pressed = set()

        # One launch for a press: a double click's extra events, and the
        # press GTK hands on once more, start nothing.
        def on_press(_window, event):
            if event.type == Gdk.EventType.BUTTON_PRESS and event.time not in pressed:
                pressed.add(event.time)
                launch(entry, event.time)
            return True

        window.connect("button-press-event", on_press)
        window.connect("map-event", lambda *_: say("ready"))
        window.fullscreen()
        window.show_all()
    else:
        say("ready")
    loop.run()
    return 0


if __name__ == "__main__":
    sys.exit(main())
