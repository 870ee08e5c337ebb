/*
 * Opens FreeType faces by name and notes which weight or slant must be synthesised because the
 * font lacks it. Registration reads a font's names and style through a temporary face and keeps a
 * record; a search scores those records, then asks fontconfig, then falls back to the first
 * record. The registry's mutex is held for a whole registration or search, and the library's mutex
 * is taken inside it for each face created or disposed of. Closing an opened face takes the
 * library's mutex alone.
 */
#include "platform/linux/FontRegistry.h"

#include <fontconfig/fontconfig.h>
#include FT_DRIVER_H
#include FT_MODULE_H
#include FT_TRUETYPE_TABLES_H

#include <strings.h>

#if defined(__SANITIZE_ADDRESS__)
#define QUILLMOOR_LSAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUILLMOOR_LSAN 1
#endif
#endif
#ifdef QUILLMOOR_LSAN
#include <sanitizer/lsan_interface.h>
#endif

#include <string>
#include <utility>
#include <vector>

FreeTypeLibrary::FreeTypeLibrary() {
  if (FT_Init_FreeType(&library) != 0) {
    // With a null library both face-opening helpers return null, so a failed start shows up as
    // fonts that cannot be opened.
    library = nullptr;
    return;
  }
  // FREETYPE_PROPERTIES may switch darkening on for CFF faces; text must not depend on it.
  FT_Bool noDarkening = 1;
  FT_Property_Set(library, "cff", "no-stem-darkening", &noDarkening);
}

FreeTypeLibrary::~FreeTypeLibrary() {
  if (library)
    FT_Done_FreeType(library);
}

OpenedFace::OpenedFace(std::shared_ptr<FreeTypeLibrary> library, FT_Face face, bool embolden,
                       bool oblique)
    : mLibrary(std::move(library)), mFace(face), mEmbolden(embolden), mOblique(oblique) {}

OpenedFace::~OpenedFace() {
  Close();
}

OpenedFace::OpenedFace(OpenedFace&& other) noexcept {
  *this = std::move(other);
}

OpenedFace& OpenedFace::operator=(OpenedFace&& other) noexcept {
  if (this != &other) {
    // The old face must go while mLibrary is still the library it came from; replacing mLibrary
    // first could destroy that library. Afterwards other holds no face, so its destructor never
    // touches its emptied mLibrary.
    Close();
    mLibrary = std::move(other.mLibrary);
    mFace = std::exchange(other.mFace, nullptr);
    mEmbolden = other.mEmbolden;
    mOblique = other.mOblique;
  }
  return *this;
}

namespace {

void DoneFace(FreeTypeLibrary& library, FT_Face face) {
  std::lock_guard<std::mutex> lock(library.mutex);
  FT_Done_Face(face);
}

struct RegisteredFont {
  const unsigned char* data;
  size_t size;
  std::string family;
  std::string alias;
  bool bold;
  bool italic;

  bool AnswersTo(const char* name) const {
    return strcasecmp(family.c_str(), name) == 0 ||
           (!alias.empty() && strcasecmp(alias.c_str(), name) == 0);
  }
};

struct FontRegistry {
  std::mutex mutex;
  std::shared_ptr<FreeTypeLibrary> library = std::make_shared<FreeTypeLibrary>();
  std::vector<RegisteredFont> fonts;
  bool fontconfigReady = false;
  bool fontconfigTried = false;
};

FontRegistry& Registry() {
  static FontRegistry registry;
  return registry;
}

// Fontconfig 2.14 loses a few bytes parsing Debian's stock configuration (70-no-bitmaps.conf);
// leak checks stay on for everything else.
bool InitFontconfig() {
#ifdef QUILLMOOR_LSAN
  __lsan::ScopedDisabler ignoreFontconfigLeaks;
#endif
  return FcInit() == FcTrue;
}

// Faces mark bold in their style bits or only in their weight class (Bebas Neue Bold).
bool FaceIsBold(FT_Face face) {
  if (face->style_flags & FT_STYLE_FLAG_BOLD)
    return true;
  // Null for a font without an OS/2 table, which then counts as not bold. A weight class of 700
  // passes, 500 does not.
  const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  return os2 && os2->usWeightClass >= 600;
}

// FreeType reads data in place, so the bytes must outlive the face. The size limit keeps the cast
// to FT_Long from going negative where that type has 32 bits.
FT_Face NewMemoryFace(FreeTypeLibrary& library, const unsigned char* data, size_t size) {
  if (!library.library || size == 0 || size > static_cast<size_t>(0x7fffffff))
    return nullptr;
  std::lock_guard<std::mutex> lock(library.mutex);
  FT_Face face = nullptr;
  if (FT_New_Memory_Face(library.library, data, static_cast<FT_Long>(size), 0, &face) != 0)
    return nullptr;
  return face;
}

FT_Face NewFileFace(FreeTypeLibrary& library, const char* path, int index) {
  if (!library.library)
    return nullptr;
  std::lock_guard<std::mutex> lock(library.mutex);
  FT_Face face = nullptr;
  if (FT_New_Face(library.library, path, index, &face) != 0)
    return nullptr;
  return face;
}

// The library's mutex is free again once NewMemoryFace returns. It has to be, because assigning to
// *out may close a face held there and lock the same mutex.
bool OpenRegistered(FontRegistry& registry, const RegisteredFont& font, bool bold, bool italic,
                    OpenedFace* out) {
  FT_Face face = NewMemoryFace(*registry.library, font.data, font.size);
  if (!face)
    return false;
  *out = OpenedFace(registry.library, face, bold && !font.bold, italic && !font.italic);
  return true;
}

// Weight outranks slant: for bold italic, a bold upright font scores 2 and beats a regular italic
// with 1. Starting from -1 lets a font that matches in name only still win, and ties go to the one
// registered first. The result points into the vector, so it is good only while the registry stays
// locked.
const RegisteredFont* BestRegistered(const FontRegistry& registry, const char* name, bool bold,
                                     bool italic) {
  const RegisteredFont* best = nullptr;
  int bestScore = -1;
  for (const RegisteredFont& font : registry.fonts) {
    if (!font.AnswersTo(name))
      continue;
    int score = (font.bold == bold ? 2 : 0) + (font.italic == italic ? 1 : 0);
    if (score > bestScore) {
      best = &font;
      bestScore = score;
    }
  }
  return best;
}

// The family goes into the pattern as a value, never parsed as pattern syntax.
bool OpenFromFontconfig(FontRegistry& registry, const char* name, bool bold, bool italic,
                        OpenedFace* out) {
  // Tried once per process, under the registry's mutex; a failure is remembered and not repeated.
  if (!registry.fontconfigTried) {
    registry.fontconfigTried = true;
    registry.fontconfigReady = InitFontconfig();
  }
  if (!registry.fontconfigReady)
    return false;

  FcPattern* pattern = FcPatternCreate();
  if (!pattern)
    return false;
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name));
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  // Fontconfig answers with its nearest font, so a family that is not installed usually still
  // yields a substitute here.
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (!match)
    return false;

  bool opened = false;
  // The string belongs to match, which is therefore destroyed only after the file has been opened.
  FcChar8* file = nullptr;
  int index = 0;
  int weight = FC_WEIGHT_REGULAR;
  int slant = FC_SLANT_ROMAN;
  if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
    FcPatternGetInteger(match, FC_SLANT, 0, &slant);
    FT_Face face = NewFileFace(*registry.library, reinterpret_cast<const char*>(file), index);
    // Glyphs are drawn from outlines only; a bitmap-only face gives way to the fallback.
    if (face && !FT_IS_SCALABLE(face)) {
      DoneFace(*registry.library, face);
      face = nullptr;
    }
    // A match at demibold or heavier is not emboldened again, and an oblique one counts as slanted
    // already.
    if (face) {
      *out = OpenedFace(registry.library, face, bold && weight < FC_WEIGHT_DEMIBOLD,
                        italic && slant == FC_SLANT_ROMAN);
      opened = true;
    }
  }
  FcPatternDestroy(match);
  return opened;
}

} // namespace

void OpenedFace::Close() {
  if (!mFace)
    return;
  DoneFace(*mLibrary, mFace);
  mFace = nullptr;
}

bool RegisterFontData(const unsigned char* data, size_t size, const char* alias) {
  FontRegistry& registry = Registry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  const std::string aliasText = alias ? alias : "";
  // Compares the address, not the bytes; the same data under another alias adds a second record.
  for (const RegisteredFont& font : registry.fonts)
    if (font.data == data && font.size == size && font.alias == aliasText)
      return true;

  FT_Face face = NewMemoryFace(*registry.library, data, size);
  if (!face)
    return false;
  if (!FT_IS_SCALABLE(face)) {
    DoneFace(*registry.library, face);
    return false;
  }
  RegisteredFont font{data,
                      size,
                      face->family_name ? face->family_name : "",
                      aliasText,
                      FaceIsBold(face),
                      (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0};
  // The family name belongs to the face, so the record had to copy it before this.
  DoneFace(*registry.library, face);
  registry.fonts.push_back(std::move(font));
  return true;
}

bool OpenFace(const char* name, bool bold, bool italic, OpenedFace* out) {
  FontRegistry& registry = Registry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  // A null or empty name goes straight to the first registered font, as does a name that both
  // searches fail to open. On failure *out is left as it was.
  if (name && *name) {
    if (const RegisteredFont* font = BestRegistered(registry, name, bold, italic))
      if (OpenRegistered(registry, *font, bold, italic, out))
        return true;
    if (OpenFromFontconfig(registry, name, bold, italic, out))
      return true;
  }
  return !registry.fonts.empty() &&
         OpenRegistered(registry, registry.fonts.front(), bold, italic, out);
}
