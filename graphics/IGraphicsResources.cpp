// The process-wide bitmap and font caches, scale switching and font making. Everything here runs
// on the editor thread; the caches are shared by every instance in the process, each guarded by
// its own mutex, held only while its table is searched or changed (and, for fonts, while a font
// resource is registered).

#include "framework/IAudioPlugin.h"
#include "graphics/IControl.h"
#include "graphics/IGraphics.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace {

// Owns the rasters it holds. Entries are only ever added, so a pointer handed out stays valid
// after the mutex is released, until the cache itself is destroyed.
class BitmapCache {
public:
  ~BitmapCache() {
    for (auto& entry : mEntries)
      delete entry.second;
  }

  RasterBitmap* Find(int id) {
    std::lock_guard<std::mutex> lock(mMutex);
    auto it = LowerBound(id);
    return it != mEntries.end() && it->first == id ? it->second : nullptr;
  }

  // Keeps a bitmap that another thread inserted meanwhile, deleting the new one.
  RasterBitmap* Insert(int id, RasterBitmap* raster) {
    std::lock_guard<std::mutex> lock(mMutex);
    auto it = LowerBound(id);
    // Looked up again because the mutex was free since the caller's Find. The caller must go on
    // with the returned pointer; the one passed in may be gone.
    if (it != mEntries.end() && it->first == id) {
      delete raster;
      return it->second;
    }
    mEntries.insert(it, std::make_pair(id, raster));
    return raster;
  }

private:
  std::vector<std::pair<int, RasterBitmap*>>::iterator LowerBound(int id) {
    return std::lower_bound(
        mEntries.begin(), mEntries.end(), id,
        [](const std::pair<int, RasterBitmap*>& e, int key) { return e.first < key; });
  }

  std::mutex mMutex;
  std::vector<std::pair<int, RasterBitmap*>> mEntries; // sorted by id
};

struct FontEntry {
  uint64_t key;
  std::string face;
  // Held by pointer so that the font keeps its address when mEntries grows; IText::mCached points
  // at it.
  std::unique_ptr<RasterFont> font;
};

class FontCache {
public:
  std::mutex mMutex;
  std::vector<FontEntry> mEntries;
  std::vector<int> mRegisteredIds;

  // Caller holds mMutex.
  RasterFont* Find(uint64_t key, const char* face) const {
    for (const FontEntry& entry : mEntries)
      if (entry.key == key && entry.face == face)
        return entry.font.get();
    return nullptr;
  }
};

BitmapCache& Bitmaps() {
  static BitmapCache cache;
  return cache;
}

FontCache& Fonts() {
  static FontCache cache;
  return cache;
}

RasterBitmap* Placeholder() {
  static RasterWrapperBitmap placeholder;
  return &placeholder;
}

// The font cache key: height at the scale in the low word, style and angle in the high word.
uint64_t PackStyle(const IText& text, int scale) {
  const int style = text.mStyle;
  const int orientation = text.mOrientation;
  QM_ASSERT(style >= 0 && style < 8, "style >= 0 && style < 8");
  // Times 8, this range just fills an int: -268435456 * 8 is -2^31, and 268435455 * 8 + 7 is 2^31
  // - 1. The style takes the low three bits, so no two pairs collide; style 1 at 90 degrees gives
  // 721.
  QM_ASSERT(orientation >= -268435456 && orientation < 268435456,
            "orientation >= -268435456 && orientation < 268435456");
  const uint32_t low = uint32_t(text.mSize >> scale);
  const uint32_t high = uint32_t(style + orientation * 8);
  return (uint64_t(high) << 32) | low;
}

// Heights below 3 pixels become 2.
int AtLeastTwo(int height) {
  return height < 3 ? 2 : height;
}

SystemFontRequest FontRequest(const IText& text, int height) {
  static const int kQualityCodes[4] = {kFontQualityDefault, kFontQualityNonAntialiased,
                                       kFontQualityAntialiased, kFontQualityAntialiased};
  SystemFontRequest request;
  request.height = height;
  request.escapement = request.orientation = text.mOrientation * 10;
  request.weight = (text.mStyle & kTextBold) ? 700 : 400;
  request.italic = (text.mStyle & kTextItalic) != 0;
  request.quality = kQualityCodes[text.mQuality];
  request.face = text.mFont;
  return request;
}

} // namespace

IBitmap IGraphics::LoadIBitmap(int id, const char* name, int nStates) {
  RasterBitmap* raster = Bitmaps().Find(id);
  if (!raster) {
    raster = PlatformLoadBitmap(id, name);
    QM_ASSERT(raster, "imgResourceNotFound");
    raster = Bitmaps().Insert(id, raster);
  }
  IBitmap bitmap;
  bitmap.raster = raster;
  bitmap.W = raster->GetWidth();
  bitmap.N = nStates;
  // A raster 120 pixels high with 4 states gives frames of 30; a count of 0 is taken as 1.
  bitmap.H = raster->GetHeight() / std::max(nStates, 1);
  return bitmap;
}

// The entry with id 0 ends the table. UpdateIBitmap only searches the cache, so its bitmaps must
// be loaded beforehand.
void IGraphics::PreloadBitmaps(const IBitmapResource* table) {
  for (; table->id != 0; ++table)
    LoadIBitmap(table->id, table->name, 1);
}

bool IGraphics::UpdateIBitmap(IBitmap* bitmap) {
  // Bit 0 is cleared first so that the switch works both ways: 102 at scale 1 gives 103, and 103
  // at scale 0 gives 102.
  const int key = (bitmap->ID & ~1) | GetScale();
  if (bitmap->ID == key && bitmap->raster)
    return bitmap->raster != Placeholder();
  RasterBitmap* raster = Bitmaps().Find(key);
  if (!raster)
    raster = Placeholder();
  bitmap->raster = raster;
  bitmap->W = raster->GetWidth();
  bitmap->H = raster->GetHeight() / std::max(bitmap->N, 1);
  bitmap->ID = key;
  return raster != Placeholder();
}

void IGraphics::Rescale(int scale) {
  QM_ASSERT(scale == kScaleFull || scale == kScaleHalf,
            "scale == kScaleFull || scale == kScaleHalf");
  mScale = scale;
  // Computed from the full size, so switching back and forth loses nothing: a width of 501 gives
  // 250 at scale 1 and 501 again at 0.
  mDrawBitmap.Resize(mWidth >> scale, mHeight >> scale);
}

bool IGraphics::ApplyScale(int scale) {
  // Controls are told only if the plug-in's call returns true, so that they can drop what belongs
  // to the old scale, as ITextControl does with its cached font.
  if (scale != mScale && mPlug->OnEditorRescale(scale))
    for (IControl* control : mControls)
      control->Rescale(this);
  return mDrawBitmap.GetBits() != nullptr;
}

bool IGraphics::LoadFont(int id, const char* name) {
  FontCache& cache = Fonts();
  std::lock_guard<std::mutex> lock(cache.mMutex);
  auto& ids = cache.mRegisteredIds;
  if (std::find(ids.begin(), ids.end(), id) != ids.end())
    return true;
  if (!PlatformLoadFont(id, name))
    return false;
  // Recorded only on success, so a failed registration is tried again at the next call.
  ids.push_back(id);
  return true;
}

RasterFont* IGraphics::CacheFont(IText* text, int scale) {
  // The key holds the asked height, not the corrected one, so the next request for the same size
  // finds the font.
  const uint64_t key = PackStyle(*text, scale);
  const char* face = text->mFont ? text->mFont : "";
  FontCache& cache = Fonts();
  {
    std::lock_guard<std::mutex> lock(cache.mMutex);
    if (RasterFont* font = cache.Find(key, face)) {
      text->mCached = font;
      return font;
    }
  }

  const int height = AtLeastTwo(text->mSize >> scale);
  // FontRequest uses the quality as an index into a table of four.
  QM_ASSERT(text->mQuality >= 0 && text->mQuality < 4, "pTxt->mQuality >= 0 && pTxt->mQuality < 4");
  std::unique_ptr<RasterFont> font(PlatformCreateFont(FontRequest(*text, height)));
  if (!font)
    return nullptr;
  // One correction pass, so that the line height comes close to the asked size.
  const int lineHeight = font->GetLineHeight();
  // The height is scaled by asked over measured: asked 28, measured 32 gives 28 * 28 / 32 + 0.5 =
  // 25. A line height of 0 would divide by zero. The second font is not measured again.
  if (lineHeight != height && lineHeight > 0) {
    const int corrected = AtLeastTwo(int(double(height) * height / lineHeight + 0.5));
    font.reset(PlatformCreateFont(FontRequest(*text, corrected)));
    if (!font)
      return nullptr;
  }

  std::lock_guard<std::mutex> lock(cache.mMutex);
  // Another thread may have added the same font while this one was being made outside the lock.
  // Then the cached one is used and the new one is deleted on return.
  RasterFont* cached = cache.Find(key, face);
  if (!cached) {
    cached = font.get();
    cache.mEntries.push_back(FontEntry{key, face, std::move(font)});
  }
  text->mCached = cached;
  return cached;
}
