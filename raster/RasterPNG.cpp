/*
 * Decodes PNG data from memory into a new bitmap and encodes bitmaps to memory or a file, using
 * libpng. Each direction has a state struct that libpng's callbacks reach through the io pointer.
 * The public functions create and destroy the libpng structs, while DecodeInto and EncodeFrom do
 * the work that may jump out on an error. Buffers live in the state struct, so they are released
 * whichever way the work ends.
 */
#include "raster/RasterPNG.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <memory>

// libpng reports errors by longjmp. Each setjmp sits in a function of its own that keeps no
// C++ object and changes no local after it, so the jump skips no destructor and reads no
// indeterminate value; the caller cleans up from the state it passed in.

namespace {

// libpng requires that an error handler does not return; this one resumes at the setjmp of
// DecodeInto or EncodeFrom, which then returns false.
[[noreturn]] void PngErrorJump(png_structp png, png_const_charp) {
  png_longjmp(png, 1);
}

void PngWarningSilent(png_structp, png_const_charp) {}

struct PngReader {
  const uint8_t* data = nullptr;
  size_t size = 0;
  size_t pos = 0;
  png_structp png = nullptr;
  png_infop info = nullptr;
  std::unique_ptr<RasterMemBitmap> bitmap;
  std::unique_ptr<png_bytep[]> rows;
};

void PngReadData(png_structp png, png_bytep out, png_size_t n) {
  auto* reader = static_cast<PngReader*>(png_get_io_ptr(png));
  // pos never exceeds size, so the subtraction cannot wrap, whereas pos + n might.
  if (n > reader->size - reader->pos)
    png_error(png, "truncated");
  std::memcpy(out, reader->data + reader->pos, n);
  reader->pos += n;
}

// The bitmap's pixel bytes are B, G, R, A on little-endian hosts and A, R, G, B on big-endian
// ones: both are the uint32 0xAARRGGBB.
void RequestPixelLayout(png_structp png) {
  png_set_expand(png);
  png_set_scale_16(png);
  png_set_gray_to_rgb(png);
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  png_set_add_alpha(png, 0xFF, PNG_FILLER_BEFORE);
  png_set_swap_alpha(png);
#else
  png_set_bgr(png);
  png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
#endif
  png_set_interlace_handling(png);
}

bool DecodeInto(PngReader* r) {
  if (setjmp(png_jmpbuf(r->png)))
    return false;
  png_set_read_fn(r->png, r, PngReadData);
  png_set_user_limits(r->png, kRasterMaxSide, kRasterMaxSide);
  // Makes a bad checksum fatal in ancillary chunks as well as critical ones.
  png_set_crc_action(r->png, PNG_CRC_ERROR_QUIT, PNG_CRC_ERROR_QUIT);
  png_read_info(r->png, r->info);
  const png_uint_32 width = png_get_image_width(r->png, r->info);
  const png_uint_32 height = png_get_image_height(r->png, r->info);
  // The side limits alone would admit 16384 by 16384, which is 2^28 pixels, so the area is checked
  // before anything is allocated for it.
  if (int64_t(width) * height > kRasterMaxPixels)
    return false;
  RequestPixelLayout(r->png);
  png_read_update_info(r->png, r->info);
  // Rows are decoded straight into the bitmap, so any layout other than four bytes per pixel would
  // not fit its rows.
  if (png_get_rowbytes(r->png, r->info) != size_t(width) * 4)
    return false;
  r->bitmap.reset(new (std::nothrow) RasterMemBitmap(int(width), int(height)));
  r->rows.reset(new (std::nothrow) png_bytep[height]);
  if (!r->bitmap || !r->bitmap->GetBits() || !r->rows)
    return false;
  // Stepping by width is right because a RasterMemBitmap's row span equals its width.
  for (png_uint_32 y = 0; y < height; ++y)
    r->rows[y] = reinterpret_cast<png_bytep>(r->bitmap->GetBits() + size_t(y) * width);
  png_read_image(r->png, r->rows.get());
  // Reads on to the end chunk, so data cut off after the last pixel row also fails.
  png_read_end(r->png, nullptr);
  return true;
}

struct PngWriter {
  const RasterBitmap* bitmap = nullptr;
  std::vector<uint8_t>* out = nullptr;
  png_structp png = nullptr;
  png_infop info = nullptr;
  std::unique_ptr<png_byte[]> row;
};

void PngWriteData(png_structp png, png_bytep in, png_size_t n) {
  auto* w = static_cast<PngWriter*>(png_get_io_ptr(png));
  w->out->insert(w->out->end(), in, in + n);
}

void PngFlushNothing(png_structp) {}

bool EncodeFrom(PngWriter* w) {
  if (setjmp(png_jmpbuf(w->png)))
    return false;
  const RasterBitmap& bmp = *w->bitmap;
  png_set_write_fn(w->png, w, PngWriteData, PngFlushNothing);
  png_set_IHDR(w->png, w->info, png_uint_32(bmp.GetWidth()), png_uint_32(bmp.GetHeight()), 8,
               PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(w->png, w->info);
  for (int y = 0; y < bmp.GetHeight(); ++y) {
    const uint32_t* src = bmp.GetBits() + size_t(y) * bmp.GetRowSpan();
    for (int x = 0; x < bmp.GetWidth(); ++x) {
      const uint32_t p = src[x];
      png_byte* d = &w->row[size_t(x) * 4];
      // Shifting the value gives R, G, B, A on any host: 0x80112233 is written as 11 22 33 80.
      d[0] = png_byte(p >> 16);
      d[1] = png_byte(p >> 8);
      d[2] = png_byte(p);
      d[3] = png_byte(p >> 24);
    }
    png_write_row(w->png, w->row.get());
  }
  png_write_end(w->png, nullptr);
  return true;
}

} // namespace

RasterMemBitmap* RasterLoadPNG(const void* data, size_t size) {
  if (!data || size < 8 || png_sig_cmp(static_cast<png_const_bytep>(data), 0, 8) != 0)
    return nullptr;
  PngReader reader;
  reader.data = static_cast<const uint8_t*>(data);
  reader.size = size;
  reader.png =
      png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngErrorJump, PngWarningSilent);
  if (!reader.png)
    return nullptr;
  reader.info = png_create_info_struct(reader.png);
  const bool ok = reader.info && DecodeInto(&reader);
  // Runs on success and failure alike. A partly decoded bitmap still belongs to reader and is
  // deleted with it; only success releases it to the caller.
  png_destroy_read_struct(&reader.png, reader.info ? &reader.info : nullptr, nullptr);
  return ok ? reader.bitmap.release() : nullptr;
}

bool RasterEncodePNG(const RasterBitmap& bmp, std::vector<uint8_t>* out) {
  out->clear();
  if (!bmp.GetBits())
    return false;
  PngWriter writer;
  writer.bitmap = &bmp;
  writer.out = out;
  // Allocated before the libpng struct exists, so this early return has nothing to destroy.
  writer.row.reset(new (std::nothrow) png_byte[size_t(bmp.GetWidth()) * 4]);
  if (!writer.row)
    return false;
  writer.png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngErrorJump, PngWarningSilent);
  if (!writer.png)
    return false;
  writer.info = png_create_info_struct(writer.png);
  const bool ok = writer.info && EncodeFrom(&writer);
  png_destroy_write_struct(&writer.png, writer.info ? &writer.info : nullptr);
  // Drops the bytes PngWriteData had appended before the error.
  if (!ok)
    out->clear();
  return ok;
}

bool RasterWritePNG(const RasterBitmap& bmp, const char* path) {
  std::vector<uint8_t> bytes;
  // Encoding finishes in memory before the file is opened, so a failed encode leaves an existing
  // file untouched.
  if (!RasterEncodePNG(bmp, &bytes))
    return false;
  FILE* f = std::fopen(path, "wb");
  if (!f)
    return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose comes first so that the file is closed even after a short write; its result counts
  // because buffered bytes may only fail to be written then.
  return std::fclose(f) == 0 && written;
}
