#include "sdlout/x11_shm_canvas.h"

#include <dlfcn.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <SDL2/SDL_pixels.h>
#include <SDL2/SDL_surface.h>

#include "binding/sdl2_slots.h"
#include "sdlout/x11_error_filter.h"

namespace {

// Room right of the window's width for the scaler's widest stores.
constexpr int kRowSpillPixels = 16;

// The XShm calls of the libXext in the process (SDL's), looked up once.
struct TXShmCalls {
  Bool (*QueryExtension)(Display*) = nullptr;
  XImage* (*CreateImage)(Display*, Visual*, unsigned, int, char*, XShmSegmentInfo*, unsigned,
                         unsigned) = nullptr;
  Bool (*Attach)(Display*, XShmSegmentInfo*) = nullptr;
  Bool (*Detach)(Display*, XShmSegmentInfo*) = nullptr;
  Bool (*PutImage)(Display*, Drawable, GC, XImage*, int, int, int, int, unsigned, unsigned,
                   Bool) = nullptr;
  bool Complete() const { return QueryExtension && CreateImage && Attach && Detach && PutImage; }
};

template <class F>
void Bind(void* library, const char* name, F& function) {
  function = reinterpret_cast<F>(dlsym(library, name));
}

const TXShmCalls& XShmCalls() {
  static const TXShmCalls calls = [] {
    TXShmCalls c;
    // Kept loaded for the process's life, as SDL keeps it.
    void* library = dlopen("libXext.so.6", RTLD_LAZY);
    if (!library) return c;
    Bind(library, "XShmQueryExtension", c.QueryExtension);
    Bind(library, "XShmCreateImage", c.CreateImage);
    Bind(library, "XShmAttach", c.Attach);
    Bind(library, "XShmDetach", c.Detach);
    Bind(library, "XShmPutImage", c.PutImage);
    return c;
  }();
  return calls;
}

// SDL's name of a 32-bit ZPixmap layout of `visual`; 0 for any other.
uint32_t SDLFormatOf(const Visual* visual, const XImage* image) {
  if (image->bits_per_pixel != 32 || image->byte_order != LSBFirst) return 0;
  if (visual->red_mask == 0xff0000 && visual->green_mask == 0xff00 && visual->blue_mask == 0xff)
    return SDL_PIXELFORMAT_RGB888;
  if (visual->red_mask == 0xff && visual->green_mask == 0xff00 && visual->blue_mask == 0xff0000)
    return SDL_PIXELFORMAT_BGR888;
  return 0;
}

}  // namespace

struct TX11ShmCanvas::TState {
  Display* display = nullptr;
  Window window = 0;
  GC gc = nullptr;
  XImage* image = nullptr;
  XShmSegmentInfo shm{};
  bool attached = false;
  int width = 0;
  int height = 0;
};

std::unique_ptr<TX11ShmCanvas> TX11ShmCanvas::Create(const std::string& displayName,
                                                     uintptr_t window, int width, int height,
                                                     std::string& error) {
  const TXShmCalls& xshm = XShmCalls();
  if (!xshm.Complete()) {
    error = "libXext.so.6 with XShm not found";
    return nullptr;
  }
  if (!window || width <= 0 || height <= 0) {
    error = "no window";
    return nullptr;
  }
  std::unique_ptr<TX11ShmCanvas> canvas(new TX11ShmCanvas);
  canvas->state_ = std::make_unique<TState>();
  TState& s = *canvas->state_;
  s.window = static_cast<Window>(window);
  s.width = width;
  s.height = height;
  x11_error_filter::Install();
  s.display = XOpenDisplay(displayName.empty() ? nullptr : displayName.c_str());
  if (!s.display) {
    error = "cannot open X display \"" + displayName + "\"";
    return nullptr;
  }
  x11_error_filter::AddQuietDisplay(s.display);
  const uint64_t errorsBefore = x11_error_filter::SwallowedCount();
  XWindowAttributes attributes{};
  if (!xshm.QueryExtension(s.display)) {
    error = "the X server offers no shared memory";
    return nullptr;
  }
  if (!XGetWindowAttributes(s.display, s.window, &attributes) || !attributes.visual) {
    error = "the window is gone";
    return nullptr;
  }
  s.image = xshm.CreateImage(s.display, attributes.visual, static_cast<unsigned>(attributes.depth),
                             ZPixmap, nullptr, &s.shm,
                             static_cast<unsigned>(width + kRowSpillPixels),
                             static_cast<unsigned>(height));
  const uint32_t format = s.image ? SDLFormatOf(attributes.visual, s.image) : 0;
  if (!format) {
    error = "the window's pixel layout is not 32-bit RGB";
    return nullptr;
  }
  s.shm.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(s.image->bytes_per_line) * height,
                       IPC_CREAT | 0600);
  if (s.shm.shmid < 0) {
    error = "no shared memory segment";
    return nullptr;
  }
  void* memory = shmat(s.shm.shmid, nullptr, 0);
  if (memory == reinterpret_cast<void*>(-1)) {
    shmctl(s.shm.shmid, IPC_RMID, nullptr);
    s.shm.shmid = -1;
    error = "cannot map the shared memory";
    return nullptr;
  }
  s.shm.shmaddr = s.image->data = static_cast<char*>(memory);
  s.shm.readOnly = False;
  s.attached = xshm.Attach(s.display, &s.shm) != 0;
  XGCValues values{};
  values.graphics_exposures = False;
  s.gc = XCreateGC(s.display, s.window, GCGraphicsExposures, &values);
  XSync(s.display, False);
  // The server holds the segment now (or refused it): it goes when both
  // let it go.
  shmctl(s.shm.shmid, IPC_RMID, nullptr);
  if (!s.attached || x11_error_filter::SwallowedCount() != errorsBefore) {
    error = "the X server cannot attach the shared memory";
    return nullptr;
  }
  canvas->surface_ = slot::SDL_CreateRGBSurfaceWithFormatFrom(
      s.image->data, width, height, 32, s.image->bytes_per_line, format);
  if (!canvas->surface_) {
    const char* text = slot::SDL_GetError();
    error = std::string("no SDL surface over the image: ") + (text ? text : "");
    return nullptr;
  }
  return canvas;
}

TX11ShmCanvas::~TX11ShmCanvas() {
  if (surface_) slot::SDL_FreeSurface(surface_);
  if (!state_) return;
  TState& s = *state_;
  if (s.display) {
    if (s.attached) XShmCalls().Detach(s.display, &s.shm);
    if (s.gc) XFreeGC(s.display, s.gc);
    XSync(s.display, False);
  }
  if (s.image) {
    s.image->data = nullptr;  // the shared memory, not Xlib's to free
    XDestroyImage(s.image);
  }
  if (s.shm.shmaddr) shmdt(s.shm.shmaddr);
  if (s.display) {
    XCloseDisplay(s.display);
    x11_error_filter::RemoveQuietDisplay(s.display);
  }
}

bool TX11ShmCanvas::Put() {
  TState& s = *state_;
  const uint64_t errorsBefore = x11_error_filter::SwallowedCount();
  XShmCalls().PutImage(s.display, s.window, s.gc, s.image, 0, 0, 0, 0,
                       static_cast<unsigned>(s.width), static_cast<unsigned>(s.height), False);
  XSync(s.display, False);
  return x11_error_filter::SwallowedCount() == errorsBefore;
}
