// The raster kit's primitives at the sizes the editor draws: the full background, knob frames,
// graph lines, label boxes and band handles.

#include "raster/RasterDraw.h"
#include "raster/RasterPNG.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kEditorW = 1600, kEditorH = 1054;

// A background-like image with some texture, and a 60-frame knob strip with soft edges.
RasterMemBitmap* Background() {
  // The bitmap is static: callers share it and must not delete it, and every call fills it again.
  static RasterMemBitmap bmp(kEditorW, kEditorH);
  // The grey level runs from 0 to 63 and is copied into all three colour channels: x = 5 and y = 3
  // give 6, hence 0xFF060606.
  for (int y = 0; y < kEditorH; ++y)
    for (int x = 0; x < kEditorW; ++x)
      bmp.GetBits()[y * kEditorW + x] = 0xFF000000u | uint32_t((x ^ y) & 0x3F) * 0x010101u;
  return &bmp;
}

// Frame f takes rows 72f to 72f + 71, with its circle in the middle. The bitmap is shared like the
// background.
RasterMemBitmap* KnobStrip() {
  static RasterMemBitmap bmp(72, 72 * 60);
  for (int f = 0; f < 60; ++f)
    RasterFillCircle(&bmp, 35.5f, f * 72 + 35.5f, 30.0f, 0xFF404850, 1.0f, kRasterBlendCopy, true);
  return &bmp;
}

void BM_BlitBackgroundCopy(benchmark::State& state) {
  // A shift of 1 halves both sides, to 800 by 527, and copies only the top left part of the
  // background, without scaling.
  const int shift = int(state.range(0));
  RasterSysBitmap dst(kEditorW >> shift, kEditorH >> shift);
  RasterMemBitmap* bg = Background();
  for (auto _ : state) {
    RasterBlit(&dst, bg, 0, 0, 0, 0, kEditorW >> shift, kEditorH >> shift, 1.0f, kRasterBlendCopy);
    // Makes the compiler treat the pixels as read, so the drawing can't be dropped.
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * (kEditorW >> shift) * (kEditorH >> shift));
}
BENCHMARK(BM_BlitBackgroundCopy)->Arg(0)->Arg(1);

void BM_BlitKnobFrameAlpha(benchmark::State& state) {
  RasterSysBitmap dst(kEditorW, kEditorH);
  RasterMemBitmap* strip = KnobStrip();
  // Argument 1 draws at full opacity, argument 0 at a quarter.
  const float alpha = state.range(0) ? 1.0f : 0.25f;
  int frame = 0;
  for (auto _ : state) {
    RasterBlit(&dst, strip, 62, 686, 0, frame * 72, 72, 72, alpha, kRasterBlendAlpha);
    // Stepping through the strip makes each pass read other source rows than the one before.
    frame = (frame + 1) % 60;
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 72 * 72);
}
BENCHMARK(BM_BlitKnobFrameAlpha)->Arg(1)->Arg(0);

void BM_Line(benchmark::State& state) {
  RasterSysBitmap dst(kEditorW, 640);
  const bool aa = state.range(0) != 0;
  const int length = int(state.range(1));
  int y = 0;
  for (auto _ : state) {
    // The line falls by 3 + length / 3 rows: 4 for the short one, a true diagonal, and 503 for the
    // long one.
    RasterLine(&dst, 10, 100 + y, 10 + length, 103 + y + length / 3, 0xFF59958E, 0.5f,
               kRasterBlendAlpha, aa);
    y = (y + 1) & 255;
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * length);
}
BENCHMARK(BM_Line)->Args({0, 4})->Args({1, 4})->Args({0, 1500})->Args({1, 1500});

void BM_FillRect(benchmark::State& state) {
  RasterSysBitmap dst(kEditorW, kEditorH);
  const int mode = int(state.range(0));
  // The copy runs at full opacity, the blend at 0.4, so that it has to mix with what is there.
  const float alpha = mode == kRasterBlendCopy ? 1.0f : 0.4f;
  for (auto _ : state) {
    RasterFillRect(&dst, 100, 594, 400, 46, 0xFF000000, alpha, mode);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 400 * 46);
}
BENCHMARK(BM_FillRect)->Arg(kRasterBlendCopy)->Arg(kRasterBlendAlpha);

void BM_FillCircle(benchmark::State& state) {
  RasterSysBitmap dst(kEditorW, 640);
  const bool aa = state.range(0) != 0;
  for (auto _ : state) {
    // The fractional centre puts the edge between pixels, which gives anti-aliasing partly covered
    // pixels to work out.
    RasterFillCircle(&dst, 400.5f, 300.25f, 14.0f, 0xFF646464, 1.0f, kRasterBlendAlpha, aa);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FillCircle)->Arg(0)->Arg(1);

// Encoding happens once, outside the timing. Each pass decodes and frees a new bitmap, and the
// rate counts compressed bytes, not pixels.
void BM_DecodeBackgroundPNG(benchmark::State& state) {
  std::vector<uint8_t> png;
  RasterEncodePNG(*Background(), &png);
  for (auto _ : state)
    delete RasterLoadPNG(png.data(), png.size());
  state.SetBytesProcessed(state.iterations() * int64_t(png.size()));
}
BENCHMARK(BM_DecodeBackgroundPNG);

} // namespace
