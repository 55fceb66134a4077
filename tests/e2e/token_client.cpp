// Plays a Wayland launcher's part for the end-to-end tests: shows a
// fullscreen surface of one colour and, for each click on it, asks the
// compositor for an xdg-activation token tied to that click, as a launcher
// does before it starts a program. Prints "ready" once its surface shows at
// the size the compositor gave it, then each token on a line of its own;
// stays until its standard input closes, so the tokens' surface lives as long
// as the test needs it.
#include "xdg-activation-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

#include <wayland-client.h>

#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// A surface of the compositor's choice of size may first be told 0 x 0
// (sway waits for a buffer before it sizes a fullscreen window); it is drawn
// at this size until a real one comes.
constexpr int firstWidth = 640;
constexpr int firstHeight = 480;

struct Client {
    wl_display* display = nullptr;
    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    wl_seat* seat = nullptr;
    xdg_wm_base* shell = nullptr;
    xdg_activation_v1* activation = nullptr;
    wl_surface* surface = nullptr;
    xdg_surface* shellSurface = nullptr;
    xdg_toplevel* toplevel = nullptr;
    wl_pointer* pointer = nullptr;
    int width = 0; // as the last configure asked, 0 for our choice
    int height = 0;
    int drawnWidth = 0;
    int drawnHeight = 0;
    bool failed = false;
    bool closed = false;
};

void registryGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface,
                    uint32_t offered) {
    auto* c = static_cast<Client*>(data);
    const auto bind = [&](const wl_interface* i, uint32_t v) {
        return wl_registry_bind(registry, name, i, v < offered ? v : offered);
    };
    if (std::strcmp(interface, wl_compositor_interface.name) == 0) {
        c->compositor = static_cast<wl_compositor*>(bind(&wl_compositor_interface, 4));
    } else if (std::strcmp(interface, wl_shm_interface.name) == 0) {
        c->shm = static_cast<wl_shm*>(bind(&wl_shm_interface, 1));
    } else if (std::strcmp(interface, wl_seat_interface.name) == 0 && c->seat == nullptr) {
        c->seat = static_cast<wl_seat*>(bind(&wl_seat_interface, 5));
    } else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0) {
        c->shell = static_cast<xdg_wm_base*>(bind(&xdg_wm_base_interface, 1));
    } else if (std::strcmp(interface, xdg_activation_v1_interface.name) == 0) {
        c->activation = static_cast<xdg_activation_v1*>(bind(&xdg_activation_v1_interface, 1));
    }
}

void registryRemove(void*, wl_registry*, uint32_t) {}

const wl_registry_listener registryListener{registryGlobal, registryRemove};

void ping(void*, xdg_wm_base* shell, uint32_t serial) {
    xdg_wm_base_pong(shell, serial);
}

const xdg_wm_base_listener shellListener{ping};

void toplevelConfigure(void* data, xdg_toplevel*, int32_t width, int32_t height, wl_array*) {
    auto* c = static_cast<Client*>(data);
    c->width = width;
    c->height = height;
}

void toplevelClose(void* data, xdg_toplevel*) {
    static_cast<Client*>(data)->closed = true;
}

void toplevelBounds(void*, xdg_toplevel*, int32_t, int32_t) {}
void toplevelCapabilities(void*, xdg_toplevel*, wl_array*) {}

const xdg_toplevel_listener toplevelListener{toplevelConfigure, toplevelClose, toplevelBounds,
                                             toplevelCapabilities};

void bufferRelease(void*, wl_buffer* buffer) {
    wl_buffer_destroy(buffer);
}

const wl_buffer_listener bufferListener{bufferRelease};

// One buffer of one colour (magenta) in shared memory, attached and
// committed.
bool draw(Client& c, int width, int height) {
    const int stride = width * 4;
    const size_t size = size_t(stride) * size_t(height);
    const int fd = memfd_create("token-client", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, off_t(size)) != 0) {
        return false;
    }
    void* pixels = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (pixels == MAP_FAILED) {
        close(fd);
        return false;
    }
    auto* p = static_cast<uint32_t*>(pixels);
    for (size_t i = 0; i < size / 4; ++i) {
        p[i] = 0xFFFF00FFu;
    }
    munmap(pixels, size);
    wl_shm_pool* pool = wl_shm_create_pool(c.shm, fd, int32_t(size));
    wl_buffer* buffer =
        wl_shm_pool_create_buffer(pool, 0, width, height, stride, WL_SHM_FORMAT_XRGB8888);
    wl_shm_pool_destroy(pool);
    close(fd);
    wl_buffer_add_listener(buffer, &bufferListener, &c);
    wl_surface_attach(c.surface, buffer, 0, 0);
    wl_surface_damage(c.surface, 0, 0, width, height);
    wl_surface_commit(c.surface);
    c.drawnWidth = width;
    c.drawnHeight = height;
    return true;
}

// Each configure is answered with a buffer of the size it asks for.
void surfaceConfigure(void* data, xdg_surface* surface, uint32_t serial) {
    auto* c = static_cast<Client*>(data);
    xdg_surface_ack_configure(surface, serial);
    const int width = c->width > 0 ? c->width : firstWidth;
    const int height = c->height > 0 ? c->height : firstHeight;
    if (width != c->drawnWidth || height != c->drawnHeight) {
        c->failed = c->failed || !draw(*c, width, height);
    } else {
        wl_surface_commit(c->surface);
    }
}

const xdg_surface_listener surfaceListener{surfaceConfigure};

void tokenDone(void*, xdg_activation_token_v1* token, const char* text) {
    std::printf("%s\n", text);
    std::fflush(stdout);
    xdg_activation_token_v1_destroy(token);
}

const xdg_activation_token_v1_listener tokenListener{tokenDone};

// A token for the press with this serial, for our surface, as a launcher
// asks for one for the click that starts a program.
void askToken(Client& c, uint32_t serial) {
    xdg_activation_token_v1* token = xdg_activation_v1_get_activation_token(c.activation);
    xdg_activation_token_v1_add_listener(token, &tokenListener, &c);
    xdg_activation_token_v1_set_serial(token, serial, c.seat);
    xdg_activation_token_v1_set_surface(token, c.surface);
    xdg_activation_token_v1_set_app_id(token, "vorlo");
    xdg_activation_token_v1_commit(token);
}

void pointerEnter(void*, wl_pointer*, uint32_t, wl_surface*, wl_fixed_t, wl_fixed_t) {}
void pointerLeave(void*, wl_pointer*, uint32_t, wl_surface*) {}
void pointerMotion(void*, wl_pointer*, uint32_t, wl_fixed_t, wl_fixed_t) {}
void pointerButton(void* data, wl_pointer*, uint32_t serial, uint32_t, uint32_t, uint32_t state) {
    if (state == WL_POINTER_BUTTON_STATE_PRESSED) {
        askToken(*static_cast<Client*>(data), serial);
    }
}
void pointerAxis(void*, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) {}
void pointerFrame(void*, wl_pointer*) {}
void pointerAxisSource(void*, wl_pointer*, uint32_t) {}
void pointerAxisStop(void*, wl_pointer*, uint32_t, uint32_t) {}
void pointerAxisDiscrete(void*, wl_pointer*, uint32_t, int32_t) {}
void pointerAxisValue120(void*, wl_pointer*, uint32_t, int32_t) {}

const wl_pointer_listener pointerListener{
    pointerEnter, pointerLeave,      pointerMotion,   pointerButton,       pointerAxis,
    pointerFrame, pointerAxisSource, pointerAxisStop, pointerAxisDiscrete, pointerAxisValue120};

// Handles the compositor's events until done() holds; false when the
// connection or a drawing fails.
template <class Done>
bool dispatchUntil(Client& c, Done done) {
    while (!done()) {
        if (wl_display_dispatch(c.display) < 0 || c.failed) {
            return false;
        }
    }
    return true;
}

} // namespace

int main() {
    Client c;
    c.display = wl_display_connect(nullptr);
    if (c.display == nullptr) {
        std::fputs("no Wayland display\n", stderr);
        return 1;
    }
    wl_registry* registry = wl_display_get_registry(c.display);
    wl_registry_add_listener(registry, &registryListener, &c);
    wl_display_roundtrip(c.display);
    if (c.compositor == nullptr || c.shm == nullptr || c.seat == nullptr || c.shell == nullptr ||
        c.activation == nullptr) {
        std::fputs("the compositor lacks a global this client needs\n", stderr);
        return 1;
    }
    xdg_wm_base_add_listener(c.shell, &shellListener, &c);
    c.pointer = wl_seat_get_pointer(c.seat);
    wl_pointer_add_listener(c.pointer, &pointerListener, &c);

    c.surface = wl_compositor_create_surface(c.compositor);
    c.shellSurface = xdg_wm_base_get_xdg_surface(c.shell, c.surface);
    xdg_surface_add_listener(c.shellSurface, &surfaceListener, &c);
    c.toplevel = xdg_surface_get_toplevel(c.shellSurface);
    xdg_toplevel_add_listener(c.toplevel, &toplevelListener, &c);
    xdg_toplevel_set_title(c.toplevel, "token-client");
    xdg_toplevel_set_app_id(c.toplevel, "vorlo-token-client");
    xdg_toplevel_set_fullscreen(c.toplevel, nullptr);
    wl_surface_commit(c.surface);
    // Shown once drawn at a size the compositor chose.
    if (!dispatchUntil(c,
                       [&] {
                           return c.closed || (c.width > 0 && c.drawnWidth == c.width &&
                                               c.drawnHeight == c.height);
                       }) ||
        c.closed) {
        return 1;
    }
    wl_display_roundtrip(c.display);
    std::puts("ready");
    std::fflush(stdout);

    // Until the test closes our standard input, events are answered and
    // clicks turned into tokens.
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {wl_display_get_fd(c.display), POLLIN, 0}};
    while (!c.closed && !c.failed) {
        wl_display_flush(c.display);
        if (poll(fds, 2, -1) < 0) {
            break;
        }
        if (fds[0].revents != 0) {
            char buf[64];
            if (read(STDIN_FILENO, buf, sizeof buf) <= 0) {
                break;
            }
        }
        if (fds[1].revents != 0 && wl_display_dispatch(c.display) < 0) {
            break;
        }
    }
    wl_display_disconnect(c.display);
    return 0;
}
