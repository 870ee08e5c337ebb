// PNG decoding of every colour type and bit depth, encoding round trips, and damaged files.

#include "raster/RasterPNG.h"
#include "tests/raster/RasterTestSupport.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// A width of 9 also leaves packed rows ending in a partly used byte: at depth 1 a row is 9 bits,
// stored in two bytes.
constexpr int kW = 9, kH = 7; // every Adam7 pass holds pixels

uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
  return a << 24 | r << 16 | g << 8 | b;
}

// A PNG fixture: samples per pixel as libpng's unpacked rows hold them (16-bit values whole).
struct Fixture {
  const char* name;
  int colourType;
  int depth;
  bool interlaced;
  int paletteSize = 0; // palette of paletteSize entries (i × 37, 255 - i × 11, i × 5)
  // The first entries get alpha 255 - 40 * i, so at most seven keep the value within a byte: entry
  // 6 gives 15, entry 7 would be negative.
  int transparentEntries = 0;
  bool transparentColour = false; // grey or RGB tRNS: the sample value 1 (or (1, 1, 1))
};

int Channels(int colourType) {
  switch (colourType) {
  case PNG_COLOR_TYPE_GRAY_ALPHA:
    return 2;
  case PNG_COLOR_TYPE_RGB:
    return 3;
  case PNG_COLOR_TYPE_RGB_ALPHA:
    return 4;
  default:
    return 1;
  }
}

// The single source of pixel values, used both to write the file and to compute what the decoder
// should return. Channel 0 of pixel (0, 0) is 1 at every depth, so a grey fixture with a
// transparent colour has at least one matching pixel.
int Sample(const Fixture& f, int x, int y, int channel) {
  if (f.colourType == PNG_COLOR_TYPE_PALETTE)
    return (x + 2 * y) % f.paletteSize;
  const int maxValue = (1 << f.depth) - 1;
  // The remainder keeps the value within the depth: at depth 8, pixel (1, 0) gives 4100 % 256 = 4.
  // For palettes the line above limits it to existing entries instead.
  return (x * 4099 + y * 257 * 9 + channel * 20000 + 1) % (maxValue + 1);
}

int PaletteChannel(int i, int channel) {
  const int v[3] = {i * 37, 255 - i * 11, i * 5};
  // Wraps products that pass 255: entry 7 is (259 & 255, 178, 35), which is (3, 178, 35).
  return v[channel] & 255;
}

// Scales the full range onto 0 to 255 with rounding, so a depth 2 sample of 1 becomes 85. At 16
// bits this is not the same as keeping the high byte: sample 255 rounds to 1 while its high byte
// is 0.
uint32_t To8(int sample, int depth) {
  const double maxValue = (1 << depth) - 1;
  return uint32_t(std::lround(sample * 255.0 / maxValue));
}

// Works from the fixture's formulas and never looks at the encoded file, so an error in decoding
// cannot cancel itself out.
uint32_t ExpectedPixel(const Fixture& f, int x, int y) {
  if (f.colourType == PNG_COLOR_TYPE_PALETTE) {
    const int i = Sample(f, x, y, 0);
    // A tRNS chunk may be shorter than the palette, and the entries it omits are opaque: with five
    // entries, index 4 has alpha 95 and index 5 has 255.
    const uint32_t a = i < f.transparentEntries ? uint32_t(255 - 40 * i) : 255;
    return Argb(a, PaletteChannel(i, 0), PaletteChannel(i, 1), PaletteChannel(i, 2));
  }
  uint32_t c[4];
  for (int k = 0; k < Channels(f.colourType); ++k)
    c[k] = To8(Sample(f, x, y, k), f.depth);
  switch (f.colourType) {
  case PNG_COLOR_TYPE_GRAY: {
    // The key is compared at full depth, before scaling: 16-bit samples 1 and 2 both scale to 0,
    // but only 1 is transparent.
    const bool clear = f.transparentColour && Sample(f, x, y, 0) == 1;
    return Argb(clear ? 0 : 255, c[0], c[0], c[0]);
  }
  case PNG_COLOR_TYPE_GRAY_ALPHA:
    return Argb(c[1], c[0], c[0], c[0]);
  case PNG_COLOR_TYPE_RGB: {
    const bool clear = f.transparentColour && Sample(f, x, y, 0) == 1 && Sample(f, x, y, 1) == 1 &&
                       Sample(f, x, y, 2) == 1;
    return Argb(clear ? 0 : 255, c[0], c[1], c[2]);
  }
  default:
    return Argb(c[3], c[0], c[1], c[2]);
  }
}

// libpng's write callback; the pointer it fetches is the vector that WriteFixture passed to
// png_set_write_fn, and the bytes are appended in the order they arrive.
void AppendBytes(png_structp png, png_bytep data, png_size_t n) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + n);
}

std::vector<uint8_t> WriteFixture(const Fixture& f, bool withText = false) {
  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports an error by jumping back to this point. The empty vector returned then cannot
  // decode, so the calling test fails as well.
  if (setjmp(png_jmpbuf(png))) {
    ADD_FAILURE() << "libpng refused to write fixture " << f.name;
    return {};
  }
  png_set_write_fn(png, &out, AppendBytes, nullptr);
  png_set_IHDR(png, info, kW, kH, f.depth, f.colourType,
               f.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color palette[256];
  png_byte alphas[256];
  if (f.colourType == PNG_COLOR_TYPE_PALETTE) {
    for (int i = 0; i < f.paletteSize; ++i)
      palette[i] = {png_byte(PaletteChannel(i, 0)), png_byte(PaletteChannel(i, 1)),
                    png_byte(PaletteChannel(i, 2))};
    png_set_PLTE(png, info, palette, f.paletteSize);
    for (int i = 0; i < f.transparentEntries; ++i)
      alphas[i] = png_byte(255 - 40 * i);
    if (f.transparentEntries > 0)
      png_set_tRNS(png, info, alphas, f.transparentEntries, nullptr);
  }
  if (f.transparentColour) {
    // The fields are palette index, red, green, blue and grey; with 1 in all but the index, the
    // same key serves grey and RGB files.
    png_color_16 key = {0, 1, 1, 1, 1};
    png_set_tRNS(png, info, nullptr, 0, &key);
  }
  // Adds a tEXt chunk, so that the damage test has an ancillary chunk to corrupt as well as the
  // critical ones.
  if (withText) {
    png_text text = {};
    text.compression = PNG_TEXT_COMPRESSION_NONE;
    text.key = const_cast<char*>("Comment");
    text.text = const_cast<char*>("fixture");
    png_set_text(png, info, &text, 1);
  }
  png_write_info(png, info);
  // Lets the rows below hold one sample per byte at depths 1, 2 and 4, with libpng packing them.
  // As a row transformation it is set after the header has been written.
  if (f.depth < 8)
    png_set_packing(png);
  const int bytesPerSample = f.depth == 16 ? 2 : 1;
  const int channels = Channels(f.colourType);
  std::vector<png_byte> image(size_t(kW) * kH * channels * bytesPerSample);
  std::vector<png_bytep> rows(kH);
  for (int y = 0; y < kH; ++y) {
    rows[y] = &image[size_t(y) * kW * channels * bytesPerSample];
    for (int x = 0; x < kW; ++x)
      for (int k = 0; k < channels; ++k) {
        const int v = Sample(f, x, y, k);
        png_bytep p = rows[y] + (size_t(x) * channels + k) * bytesPerSample;
        // PNG stores 16-bit samples with the high byte first, and libpng takes rows in that order
        // unless told to swap.
        if (bytesPerSample == 2) {
          p[0] = png_byte(v >> 8);
          p[1] = png_byte(v);
        } else {
          p[0] = png_byte(v);
        }
      }
  }
  // Runs all Adam7 passes itself when the file is interlaced, so the rows are prepared the same
  // way for both layouts.
  png_write_image(png, rows.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

// Decodes from an exact-size heap copy, so that any read past the data is a sanitizer error.
std::unique_ptr<RasterMemBitmap> Load(const std::vector<uint8_t>& bytes, size_t n) {
  std::unique_ptr<uint8_t[]> copy(new uint8_t[n ? n : 1]);
  // An empty vector may have a null data pointer, which memcpy does not accept even for zero
  // bytes.
  if (n)
    std::memcpy(copy.get(), bytes.data(), n);
  // The loader hands over ownership of its bitmap, and null means the data was refused. An n below
  // the vector's size is how a truncated file is made.
  return std::unique_ptr<RasterMemBitmap>(RasterLoadPNG(copy.get(), n));
}

std::unique_ptr<RasterMemBitmap> Load(const std::vector<uint8_t>& bytes) {
  return Load(bytes, bytes.size());
}

uint32_t ReadBE32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

void WriteBE32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i)
    p[i] = uint8_t(v >> (24 - 8 * i));
}

// Offset of the first chunk of that type (its length field), or 0.
size_t FindChunk(const std::vector<uint8_t>& png, const char* type) {
  // Starts after the 8-byte signature. A chunk is a 4-byte length, a 4-byte type, the data and a
  // 4-byte CRC, so the next one lies 12 plus the length further on. No chunk can start at 0, which
  // leaves that value free to mean not found.
  for (size_t pos = 8; pos + 12 <= png.size(); pos += 12 + ReadBE32(&png[pos]))
    if (std::memcmp(&png[pos + 4], type, 4) == 0)
      return pos;
  return 0;
}

// The CRC covers the type and the data but not the length field, hence length + 4 bytes from chunk
// + 4. For an IHDR at offset 8 with 13 data bytes it is stored at 29. Call it after the last
// change to the chunk.
void FixCrc(std::vector<uint8_t>* png, size_t chunk) {
  const uint32_t length = ReadBE32(&(*png)[chunk]);
  WriteBE32(&(*png)[chunk + 8 + length], uint32_t(crc32(0, &(*png)[chunk + 4], length + 4)));
}

const Fixture kSmallRgba = {"RGBA 8, interlaced", PNG_COLOR_TYPE_RGB_ALPHA, 8, true};

} // namespace

TEST(RasterPNG, DecodesEveryColourTypeAndBitDepth) {
  // Palette sizes must fit the depth, since indices run up to paletteSize - 1: 2 entries at depth
  // 1, 4 at depth 2. The 13 entries at depth 4 and 23 at depth 8 leave the index range partly
  // unused.
  const Fixture fixtures[] = {
      {"grey 1", PNG_COLOR_TYPE_GRAY, 1, false},
      {"grey 2", PNG_COLOR_TYPE_GRAY, 2, false},
      {"grey 4", PNG_COLOR_TYPE_GRAY, 4, false},
      {"grey 8", PNG_COLOR_TYPE_GRAY, 8, false},
      {"grey 16", PNG_COLOR_TYPE_GRAY, 16, false},
      {"grey 2 with tRNS", PNG_COLOR_TYPE_GRAY, 2, false, 0, 0, true},
      {"grey 16 with tRNS", PNG_COLOR_TYPE_GRAY, 16, false, 0, 0, true},
      {"grey+alpha 8", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false},
      {"grey+alpha 16", PNG_COLOR_TYPE_GRAY_ALPHA, 16, false},
      {"palette 1", PNG_COLOR_TYPE_PALETTE, 1, false, 2},
      {"palette 2", PNG_COLOR_TYPE_PALETTE, 2, false, 4},
      {"palette 4 with partial tRNS", PNG_COLOR_TYPE_PALETTE, 4, false, 13, 5},
      {"palette 8", PNG_COLOR_TYPE_PALETTE, 8, false, 23},
      {"palette 8 with tRNS", PNG_COLOR_TYPE_PALETTE, 8, false, 23, 6},
      {"RGB 8", PNG_COLOR_TYPE_RGB, 8, false},
      {"RGB 16", PNG_COLOR_TYPE_RGB, 16, false},
      {"RGB 8 with tRNS", PNG_COLOR_TYPE_RGB, 8, false, 0, 0, true},
      {"RGBA 8", PNG_COLOR_TYPE_RGB_ALPHA, 8, false},
      {"RGBA 16", PNG_COLOR_TYPE_RGB_ALPHA, 16, false},
      {"grey 1, interlaced", PNG_COLOR_TYPE_GRAY, 1, true},
      {"palette 4, interlaced", PNG_COLOR_TYPE_PALETTE, 4, true, 16, 3},
      {"RGB 16, interlaced", PNG_COLOR_TYPE_RGB, 16, true},
      kSmallRgba,
  };
  for (const Fixture& f : fixtures) {
    const auto bmp = Load(WriteFixture(f));
    ASSERT_NE(bmp, nullptr) << f.name << " was refused";
    ASSERT_EQ(bmp->GetWidth(), kW) << f.name;
    ASSERT_EQ(bmp->GetHeight(), kH) << f.name;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        ASSERT_EQ(PixelAt(*bmp, x, y), ExpectedPixel(f, x, y))
            << f.name << ", pixel " << x << "," << y << std::hex << ": got 0x"
            << PixelAt(*bmp, x, y) << ", want 0x" << ExpectedPixel(f, x, y);
  }
}

TEST(RasterPNG, EncodingRoundTripsEveryPixelAndTheFileMatchesTheBytes) {
  RasterSysBitmap bmp(13, 6);
  bmp.Resize(11, 5); // rows wider than the bitmap must not leak into the file
  // Alpha differs between pixels while the colours do not depend on it, so an encoder that
  // multiplied by alpha would be caught: pixel (1, 1) has alpha 73 with colour (20, 60, 7).
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 11; ++x)
      bmp.GetBits()[y * bmp.GetRowSpan() + x] =
          Argb((x * 23 + y * 50) & 255, x * 20, y * 60, (x * y * 7) & 255);
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(RasterEncodePNG(bmp, &bytes));
  const auto back = Load(bytes);
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(back->GetWidth(), 11);
  ASSERT_EQ(back->GetHeight(), 5);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 11; ++x)
      ASSERT_EQ(PixelAt(*back, x, y), PixelAt(bmp, x, y)) << "pixel " << x << "," << y;

  const std::string path = TestOutputPath("raster_roundtrip.png");
  // A file left by an earlier run could otherwise pass for the output of this one.
  std::remove(path.c_str());
  ASSERT_TRUE(RasterWritePNG(bmp, path.c_str()));
  EXPECT_EQ(ReadFileBytes(path), bytes) << "the file differs from the encoded bytes";

  RasterWrapperBitmap empty;
  // The vector still holds the previous encoding, so a refused bitmap must also empty it, not
  // merely return false.
  EXPECT_FALSE(RasterEncodePNG(empty, &bytes));
  EXPECT_TRUE(bytes.empty());
  EXPECT_FALSE(RasterWritePNG(bmp, "/nonexistent-dir/x.png"));
}

TEST(RasterPNG, RefusesEveryTruncation) {
  const std::vector<uint8_t> png = WriteFixture(kSmallRgba);
  ASSERT_NE(Load(png), nullptr) << "the whole file must decode";
  // Includes cuts inside the final IEND chunk, where all the pixel data is already present, so the
  // decoder has to read through to the end before it accepts a file.
  for (size_t n = 0; n < png.size(); ++n)
    ASSERT_EQ(Load(png, n), nullptr) << "truncated to " << n << " of " << png.size() << " bytes";
}

TEST(RasterPNG, RefusesDamagedChunks) {
  const std::vector<uint8_t> png = WriteFixture(kSmallRgba, true);
  ASSERT_NE(Load(png), nullptr);
  // By default libpng only warns about a bad CRC in an ancillary chunk such as tEXt, so refusing
  // that one takes a stricter setting.
  for (const char* type : {"IHDR", "tEXt", "IDAT", "IEND"}) {
    const size_t chunk = FindChunk(png, type);
    ASSERT_NE(chunk, 0u) << type << " missing from the fixture";
    const uint32_t length = ReadBE32(&png[chunk]);
    std::vector<uint8_t> badCrc = png;
    // Flips one bit in the first CRC byte, which follows the 8 bytes of length and type and the
    // data; the contents themselves stay intact.
    badCrc[chunk + 8 + length] ^= 0x01;
    EXPECT_EQ(Load(badCrc), nullptr) << "bad CRC of " << type << " accepted";
  }
  // Compressed data damaged under a valid CRC: zlib's own check must catch it.
  std::vector<uint8_t> badData = png;
  const size_t idat = FindChunk(badData, "IDAT");
  // The second byte from the end of the data belongs to the Adler-32 checksum that closes a zlib
  // stream. The CRC is recomputed afterwards, otherwise it would be the CRC that refuses the file.
  badData[idat + 8 + ReadBE32(&badData[idat]) - 2] ^= 0x40;
  FixCrc(&badData, idat);
  EXPECT_EQ(Load(badData), nullptr) << "damaged compressed data accepted";
}

TEST(RasterPNG, RefusesHugeDeclaredDimensions) {
  const std::vector<uint8_t> png = WriteFixture(kSmallRgba);
  // 100000 squared is 10^10 pixels, more than 32 bits can count, and 0x80000000 is just above the
  // largest dimension PNG allows.
  const struct {
    uint32_t w, h;
  } sizes[] = {
      {100000, 100000}, {uint32_t(kRasterMaxSide) + 1, 1}, {8192, 8192}, {0, 7}, {0x80000000u, 1}};
  for (const auto& s : sizes) {
    std::vector<uint8_t> bytes = png;
    const size_t ihdr = FindChunk(bytes, "IHDR");
    // Width and height are the first two fields of the IHDR data, at 8 and 12 bytes from the
    // chunk's start. FixCrc then keeps the checksum from being the reason for refusal.
    WriteBE32(&bytes[ihdr + 8], s.w);
    WriteBE32(&bytes[ihdr + 12], s.h);
    FixCrc(&bytes, ihdr);
    EXPECT_EQ(Load(bytes), nullptr) << s.w << " x " << s.h << " accepted";
  }
}

TEST(RasterPNG, RefusesWhatIsNotPng) {
  // The length claims 100 bytes, so the null pointer has to be checked on its own.
  EXPECT_EQ(RasterLoadPNG(nullptr, 100), nullptr);
  const std::vector<uint8_t> text = {'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g', '!'};
  EXPECT_EQ(Load(text), nullptr);
  std::vector<uint8_t> signatureOnly = WriteFixture(kSmallRgba);
  // The 8 bytes left are a correct signature, so a check of the signature alone is not enough to
  // accept the data.
  signatureOnly.resize(8);
  EXPECT_EQ(Load(signatureOnly), nullptr);
}
