#pragma once
// The process's fonts: the one FreeType library, the font data registered for this process, and
// the search for a face by name (registered fonts first, then fontconfig, then the first
// registered font). Everything here may be called from any thread.

#include <cstddef>
#include <memory>
#include <mutex>

#include <ft2build.h>
#include FT_FREETYPE_H

// Faces keep a reference, so the library outlives the last font whatever order the caches are
// torn down in at unload.
struct FreeTypeLibrary {
  FT_Library library = nullptr;
  std::mutex mutex; // FreeType wants face creation and disposal serialised per library

  FreeTypeLibrary();
  ~FreeTypeLibrary();
  FreeTypeLibrary(const FreeTypeLibrary&) = delete;
  FreeTypeLibrary& operator=(const FreeTypeLibrary&) = delete;
};

// A face opened for one font, with the style it lacks and must be synthesised.
class OpenedFace {
public:
  OpenedFace() = default;
  OpenedFace(std::shared_ptr<FreeTypeLibrary> library, FT_Face face, bool embolden, bool oblique);
  ~OpenedFace();
  OpenedFace(OpenedFace&& other) noexcept;
  OpenedFace& operator=(OpenedFace&& other) noexcept;

  FT_Face Face() const { return mFace; }
  bool Embolden() const { return mEmbolden; }
  bool Oblique() const { return mOblique; }

private:
  void Close();

  std::shared_ptr<FreeTypeLibrary> mLibrary;
  FT_Face mFace = nullptr;
  bool mEmbolden = false;
  bool mOblique = false;
};

// Makes the font in data answer, in this process, to its own family name and to alias (may be
// null). The data is read in place and must stay valid for the life of the process (built-in
// resources). Registering the same data and alias again answers true and changes nothing.
// False when the data is no scalable font FreeType can read.
bool RegisterFontData(const unsigned char* data, size_t size, const char* alias);

// Opens the face that answers to name (case-insensitive), preferring one of the asked weight and
// slant. False when no face can be opened at all.
bool OpenFace(const char* name, bool bold, bool italic, OpenedFace* out);
