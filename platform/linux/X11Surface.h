#pragma once
// Puts pixels of a raster bitmap into an X window. The bitmap's 0xAARRGGBB words are the ZPixmap
// layout of a 24- or 32-bit TrueColor visual. Through MIT-SHM when the server offers it and can
// attach the segment (a local server), else through the plain protocol. Main thread only.

#include "raster/RasterBitmap.h"

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

class X11Surface {
public:
  // allowShm false always takes the plain protocol. The surface may be used once Ready().
  X11Surface(Display* display, Window window, Visual* visual, int depth, bool allowShm);
  ~X11Surface();
  X11Surface(const X11Surface&) = delete;
  X11Surface& operator=(const X11Surface&) = delete;

  bool Ready() const { return mGC != nullptr; }
  bool UsesShm() const { return mShmImage != nullptr; }

  // Copies the pixel rectangle of bitmap to the same place in the window; clipped to the bitmap.
  // Returns once the server has the pixels (the shared segment may be written again).
  void Put(const RasterBitmap& bitmap, RasterRect rect);
  // Copies the pixel rectangle of bitmap to (x, y) of the window.
  void PutAt(const RasterBitmap& bitmap, RasterRect rect, int x, int y);

private:
  bool AttachShm(int width, int height);
  void DetachShm();

  Display* mDisplay;
  Window mWindow;
  Visual* mVisual;
  int mDepth;
  GC mGC = nullptr;
  bool mAllowShm;
  XShmSegmentInfo mShm{};
  XImage* mShmImage = nullptr;
};
