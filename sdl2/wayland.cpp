// The window's picture on Wayland: a buffer of the game's own SDL in shared
// memory, attached to SDL 2's own surface of the window, of which an update
// commits just its rectangle.  Left to itself, SDL 2 keeps a Wayland
// window's picture in a texture and draws all of it for every update, at
// the screen's size.  SDL 2 still makes the window and reads input.
// Built where Wayland's client library is (wayland_none.cpp elsewhere).
#include <errno.h>
#include <poll.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include "sdl2_calls.h"
#include "wayland.h"

static struct {
    int tried;                  // for this window: whether it is on Wayland
    struct wl_display *display;
    struct wl_surface *surface; // SDL 2's, of the window
    struct wl_event_queue *queue;
    struct wl_shm *shm;
    struct wl_buffer *buffer;
    void *memory;
    size_t size;
    SDL_Surface *picture;       // the buffer, as SDL 2 draws into it
} wl;

static void found(void *, struct wl_registry *registry, uint32_t name, const char *interface, uint32_t)
{
    if (strcmp(interface, wl_shm_interface.name) == 0) {
        wl.shm = (struct wl_shm *)wl_registry_bind(registry, name, &wl_shm_interface, 1);
    }
}

static void lost(void *, struct wl_registry *, uint32_t)
{
}

static const struct wl_registry_listener registry_listener = { found, lost };

static void wayland_free_picture(void)
{
    if (wl.picture != NULL) {
        sdl.FreeSurface(wl.picture);
        wl.picture = NULL;
    }
    if (wl.buffer != NULL) {
        wl_buffer_destroy(wl.buffer);
        wl.buffer = NULL;
    }
    if (wl.memory != NULL) {
        munmap(wl.memory, wl.size);
        wl.memory = NULL;
    }
}

// Objects of this file's own live on a queue of its own, which SDL 2's
// dispatching of its own never touches.
int wayland(SDL_Window *window)
{
    if (wl.tried) {
        return wl.shm != NULL;
    }
    wl.tried = 1;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!sdl.GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_WAYLAND) {
        return 0;
    }
    wl.display = info.info.wl.display;
    wl.surface = info.info.wl.surface;
    wl.queue = wl_display_create_queue(wl.display);
    struct wl_display *ours = (struct wl_display *)wl_proxy_create_wrapper(wl.display);
    wl_proxy_set_queue((struct wl_proxy *)ours, wl.queue);
    struct wl_registry *registry = wl_display_get_registry(ours);
    wl_proxy_wrapper_destroy(ours);
    wl_registry_add_listener(registry, &registry_listener, NULL);
    wl_display_roundtrip_queue(wl.display, wl.queue);
    wl_registry_destroy(registry);
    return wl.shm != NULL;
}

SDL_Surface *wayland_picture(SDL_Window *window)
{
    int w, h;
    sdl.GetWindowSize(window, &w, &h);
    if (wl.picture != NULL && wl.picture->w == w && wl.picture->h == h) {
        return wl.picture;
    }
    wayland_free_picture();
    int pitch = w * 4;
    wl.size = (size_t)pitch * (size_t)h;
    int fd = memfd_create("snarvel", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, (off_t)wl.size) != 0) {
        if (fd >= 0) {
            close(fd);
        }
        return NULL;
    }
    wl.memory = mmap(NULL, wl.size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (wl.memory == MAP_FAILED) {
        wl.memory = NULL;
        close(fd);
        return NULL;
    }
    struct wl_shm_pool *pool = wl_shm_create_pool(wl.shm, fd, (int32_t)wl.size);
    wl.buffer = wl_shm_pool_create_buffer(pool, 0, w, h, pitch, WL_SHM_FORMAT_XRGB8888);
    wl_shm_pool_destroy(pool);
    close(fd);
    // XRGB8888, little-endian, is what SDL 2 calls RGB888.
    wl.picture = sdl.CreateRGBSurfaceWithFormatFrom(wl.memory, w, h, 32, pitch, SDL_PIXELFORMAT_RGB888);
    return wl.picture;
}

// Sends what is waiting to the compositor, waiting while it is behind:
// what does not fit in the connection's buffer would break the connection.
static void wayland_flush(void)
{
    struct pollfd writable = { wl_display_get_fd(wl.display), POLLOUT, 0 };
    while (wl_display_flush(wl.display) < 0 && errno == EAGAIN) {
        poll(&writable, 1, -1);
    }
}

// The compositor's word that it has read a buffer is of no use here, and
// is let go of.
void wayland_send(const SDL_Rect *r)
{
    wl_surface_attach(wl.surface, wl.buffer, 0, 0);
    if (wl_proxy_get_version((struct wl_proxy *)wl.surface) >= WL_SURFACE_DAMAGE_BUFFER_SINCE_VERSION) {
        wl_surface_damage_buffer(wl.surface, r->x, r->y, r->w, r->h);
    } else {
        wl_surface_damage(wl.surface, r->x, r->y, r->w, r->h);
    }
    wl_surface_commit(wl.surface);
    wayland_flush();
    wl_display_dispatch_queue_pending(wl.display, wl.queue);
}

void wayland_stop(void)
{
    wayland_free_picture();
    if (wl.shm != NULL) {
        wl_shm_destroy(wl.shm);
    }
    if (wl.queue != NULL) {
        wl_event_queue_destroy(wl.queue);
    }
    memset(&wl, 0, sizeof wl);
}
