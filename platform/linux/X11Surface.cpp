#include "platform/linux/X11Surface.h"

#include "platform/linux/X11ErrorTrap.h"

#include <X11/Xutil.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstring>

namespace {

// Large enough for the full-scale editor, so that the segment is made once.
constexpr int kShmWidth = 1600;
constexpr int kShmHeight = 1054;

} // namespace

X11Surface::X11Surface(Display* display, Window window, Visual* visual, int depth, bool allowShm)
    : mDisplay(display), mWindow(window), mVisual(visual), mDepth(depth), mAllowShm(allowShm) {
  mGC = XCreateGC(mDisplay, mWindow, 0, nullptr);
  if (mAllowShm && XShmQueryExtension(mDisplay))
    AttachShm(kShmWidth, kShmHeight);
}

X11Surface::~X11Surface() {
  DetachShm();
  if (mGC)
    XFreeGC(mDisplay, mGC);
}

bool X11Surface::AttachShm(int width, int height) {
  mShmImage = XShmCreateImage(mDisplay, mVisual, unsigned(mDepth), ZPixmap, nullptr, &mShm,
                              unsigned(width), unsigned(height));
  if (!mShmImage)
    return false;
  const size_t bytes = size_t(mShmImage->bytes_per_line) * size_t(height);
  mShm.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  if (mShm.shmid < 0) {
    XDestroyImage(mShmImage);
    mShmImage = nullptr;
    return false;
  }
  mShm.shmaddr = mShmImage->data = static_cast<char*>(shmat(mShm.shmid, nullptr, 0));
  // Marked for removal at once: it goes away when both sides detach, even after a crash.
  shmctl(mShm.shmid, IPC_RMID, nullptr);
  if (mShm.shmaddr == reinterpret_cast<char*>(-1)) {
    mShmImage->data = nullptr;
    XDestroyImage(mShmImage);
    mShmImage = nullptr;
    return false;
  }
  mShm.readOnly = True;
  // A remote server cannot attach a local segment: it answers with an error, not a failure.
  X11ErrorTrap trap(mDisplay);
  const bool attached = XShmAttach(mDisplay, &mShm) && trap.Sync() == 0;
  if (!attached) {
    shmdt(mShm.shmaddr);
    mShmImage->data = nullptr;
    XDestroyImage(mShmImage);
    mShmImage = nullptr;
    return false;
  }
  return true;
}

void X11Surface::DetachShm() {
  if (!mShmImage)
    return;
  XShmDetach(mDisplay, &mShm);
  XSync(mDisplay, False);
  shmdt(mShm.shmaddr);
  mShmImage->data = nullptr;
  XDestroyImage(mShmImage);
  mShmImage = nullptr;
}

void X11Surface::Put(const RasterBitmap& bitmap, RasterRect rect) {
  PutAt(bitmap, rect, rect.left, rect.top);
}

void X11Surface::PutAt(const RasterBitmap& bitmap, RasterRect rect, int x, int y) {
  if (!mGC || !bitmap.GetBits())
    return;
  // Clip to the bitmap, moving the destination with the source.
  const int left = std::max(rect.left, 0), top = std::max(rect.top, 0);
  x += left - rect.left;
  y += top - rect.top;
  const int right = std::min(rect.right, bitmap.GetWidth());
  const int bottom = std::min(rect.bottom, bitmap.GetHeight());
  if (left >= right || top >= bottom)
    return;
  const int width = right - left, height = bottom - top;

  if (mShmImage && width <= mShmImage->width && height <= mShmImage->height) {
    const int span = mShmImage->bytes_per_line / 4;
    uint32_t* out = reinterpret_cast<uint32_t*>(mShmImage->data);
    for (int row = 0; row < height; ++row)
      std::memcpy(out + size_t(row) * size_t(span),
                  bitmap.GetBits() + size_t(top + row) * size_t(bitmap.GetRowSpan()) + left,
                  size_t(width) * 4);
    XShmPutImage(mDisplay, mWindow, mGC, mShmImage, 0, 0, x, y, unsigned(width), unsigned(height),
                 False);
    // The segment is written again by the next put: the server must have read it by then.
    XSync(mDisplay, False);
    return;
  }

  // The plain protocol copies the pixels into the request, so the image may point at the bitmap.
  XImage* image = XCreateImage(mDisplay, mVisual, unsigned(mDepth), ZPixmap, 0,
                               const_cast<char*>(reinterpret_cast<const char*>(bitmap.GetBits())),
                               unsigned(bitmap.GetWidth()), unsigned(bitmap.GetHeight()), 32,
                               bitmap.GetRowSpan() * 4);
  if (!image)
    return;
  // The words are in this machine's byte order; Xlib swaps them when the server's differs.
  const uint32_t probe = 1;
  image->byte_order = *reinterpret_cast<const uint8_t*>(&probe) ? LSBFirst : MSBFirst;
  XPutImage(mDisplay, mWindow, mGC, image, left, top, x, y, unsigned(width), unsigned(height));
  image->data = nullptr;
  XDestroyImage(image);
  XFlush(mDisplay);
}
