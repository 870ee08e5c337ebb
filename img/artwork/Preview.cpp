// A quick look at the artwork in place: the built-in images pasted where the editor puts its
// controls, with sample texts in the editor's fonts and styles, at both scales. A designer's
// proof of alignment, contrast and legibility, not the editor itself (quillmoor-render
// --editor-png draws that).
//
// quillmoor-artwork-preview <output folder>

#include "platform/linux/FontRegistry.h"
#include "platform/linux/RasterCachedFont.h"
#include "platform/linux/Resources.h"
#include "raster/RasterDraw.h"
#include "raster/RasterPNG.h"

#include <cstdio>
#include <memory>
#include <string>

namespace {

// A vertical strip of equally tall frames. The bitmap stays null and frameHeight 0 when the
// artwork cannot be loaded, and Paste then draws nothing.
struct Image {
  std::unique_ptr<RasterMemBitmap> bitmap;
  int frameHeight = 0;
};

// Scale 0 is the full size and reads the "@2x" resource; scale 1 is half size and reads the plain
// name. A missing resource is not reported: it only leaves a gap in the picture.
Image Load(const char* name, int frames, int scale) {
  const std::string file = std::string(name) + (scale == 0 ? "@2x" : "");
  const BuiltInResource* resource = FindBuiltInResource(file.c_str(), "png");
  Image image;
  if (resource)
    image.bitmap.reset(RasterLoadPNG(resource->data, resource->size));
  // Integer division, so the strip's height should be a multiple of the frame count; otherwise
  // later frames drift upwards by the lost fraction.
  if (image.bitmap)
    image.frameHeight = image.bitmap->GetHeight() / frames;
  return image;
}

// Sizes are in full-scale pixels and halved by Text at the small scale. The colour's top byte is
// its opacity.
struct Style {
  const char* face;
  int size;
  uint32_t colour;
  bool bold;
  int align;
};

// 0xB4 is 180 of 255, so the number is about 71% opaque and the artwork behind it shows through;
// 0x69 below is about 41%.
const Style kBandNumber{"Bahnschrift", 36, 0xB4FFFFFF, true, kRasterTextCentre};
const Style kValue{"Bahnschrift", 36, 0xFFFFFFFF, true, kRasterTextCentre};
const Style kOutput{"Consolas", 28, 0xFF0A1F05, true, kRasterTextRight};
const Style kRate{"Bahnschrift", 40, 0x69FFFFFF, false, kRasterTextRight};
const Style kStatus{"Arial", 32, 0x69FFFFFF, false, kRasterTextLeft};
const Style kLegend{"Bahnschrift", 24, 0xFFFFFFFF, false, kRasterTextLeft};
const Style kTargetShadow{"Bahnschrift", 34, 0x32000000, false, kRasterTextCentre};
const Style kTarget{"Bahnschrift", 34, 0xFFDCDCDC, false, kRasterTextCentre};

class Panel {
public:
  // The scale is a right shift of full-scale units: 0 gives 1600 x 1054 pixels, 1 gives 800 x 527.
  // Odd coordinates round down, so 653 becomes 326.
  explicit Panel(int scale) : mScale(scale), mTarget(1600 >> scale, 1054 >> scale) {}

  // Frame of a strip at (x, y) in full-scale units.
  void Paste(const Image& image, int frame, int x, int y) {
    if (!image.bitmap)
      return;
    // Only the target position is shifted. The source offset and size come from the bitmap itself,
    // which Load picked for this scale, so panel and images must share one scale. The frame number
    // is not checked against the strip.
    RasterBlit(&mTarget, image.bitmap.get(), x >> mScale, y >> mScale, 0, frame * image.frameHeight,
               image.bitmap->GetWidth(), image.frameHeight, 1.0f, kRasterBlendAlpha);
  }

  // As the graphics core draws a text control: the rectangle's top one pixel up, never clipped.
  void Text(const Style& style, const char* text, int l, int t, int r, int b) {
    SystemFontRequest request;
    request.height = style.size >> mScale;
    request.weight = style.bold ? 700 : 400;
    request.quality = kFontQualityAntialiased;
    request.face = style.face;
    RasterCachedFont font;
    font.SetFont(CreateSystemFont(request), kRasterFontOwnsFont | kRasterFontSystemText);
    font.SetTextColor(style.colour);
    int format = style.align | kRasterTextNoClip;
    // Below 0xFF000000 means the top byte is less than 0xFF, a translucent colour whose alpha has
    // to be asked for explicitly.
    if (style.colour < 0xFF000000u)
      format |= kRasterTextUseColourAlpha;
    // The pixel is taken off after the shift, so it is one real pixel at both scales: a top of 653
    // gives 652 at full size and 325 at half. The bottom edge stays put.
    font.DrawText(&mTarget, text, -1, {l >> mScale, (t >> mScale) - 1, r >> mScale, b >> mScale},
                  format);
  }

  // Only the ends scale; the line keeps a thickness of 1 at both sizes.
  void Line(uint32_t colour, int x1, int y1, int x2, int y2) {
    RasterLine(&mTarget, x1 >> mScale, y1 >> mScale, x2 >> mScale, y2 >> mScale, colour, 1.0f,
               kRasterBlendAlpha, true);
  }

  RasterMemBitmap& Bitmap() { return mTarget; }

private:
  int mScale;
  RasterMemBitmap mTarget;
};

// Paints back to front, so the order of calls matters: the background covers the whole panel
// first, texts follow the artwork they sit on, and the splash card goes over everything.
// Coordinates are full-scale throughout, and the scale given must be the panel's own.
void Compose(Panel& panel, int scale, bool splash) {
  const Image bg = Load("bg", 1, scale), onOff = Load("on_off", 2, scale),
              view = Load("leyenda_btn", 2, scale), knob = Load("qmoor_knob_60", 60, scale),
              lowShelf = Load("pk_ls", 2, scale), file = Load("FR_btn", 2, scale),
              separator = Load("separator_switch", 2, scale),
              target = Load("target_response", 1, scale), unload = Load("fileX", 2, scale),
              handle = Load("gainHandle", 1, scale), highShelf = Load("pk_hs", 2, scale),
              bypass = Load("bypassEQ", 2, scale), splashImage = Load("splashScreen", 1, scale);
  panel.Paste(bg, 0, 0, 0);
  panel.Paste(file, 0, 1428, 916);
  panel.Paste(unload, 0, 1542, 916);
  panel.Text(kStatus, "FILE NOT FOUND: /home/user/measurements/HD 650.csv", 14, 8, 420, 30);
  panel.Text(kRate, "Fs: 48.0 kHz", 1000, 1012, 1276, 1048);

  const struct {
    const char* name;
    uint32_t colour;
    bool dashed, on;
  } kRows[] = {{"EQ", 0xFF59958E, false, true},
               {"FR+EQ", 0xFFA4A88A, false, false},
               {"FR", 0xFF704455, false, true},
               {"TARGET", 0xFF8C8C8C, true, false}};
  // Rows are 48 apart with tops at 24, 72, 120 and 168; the sample line runs 12 below each top,
  // the middle of the 24-high legend text.
  for (int r = 0; r < 4; ++r) {
    const int t = 24 + 48 * r, yc = t + 12;
    panel.Paste(view, kRows[r].on ? 1 : 0, 1552, t);
    // A solid row steps by 82, the sample's full width, so the loop runs once and draws 1356 to
    // 1438. A dashed row steps by 12 and draws 6, giving seven dashes, the last from 1428 to 1434.
    for (int x = 1356; x < 1438; x += kRows[r].dashed ? 12 : 82)
      panel.Line(kRows[r].colour, x, yc, kRows[r].dashed ? x + 6 : 1438, yc);
    panel.Text(kLegend, kRows[r].name, 1464, t, 1520, t + 24);
  }

  const char* freqs[12] = {"20",  "38",     "72",     "137",    "261",     "497",
                           "947", "1.80 k", "3.43 k", "6.53 k", "12.43 k", "18.81 k"};
  // Twelve columns 114 apart, from x = 54 to x = 1308. The shelf buttons pasted after the loop
  // reuse these two end positions.
  for (int i = 0; i < 12; ++i) {
    const int x = 54 + 114 * i;
    // Bands 4 and 9 are shown switched off, so both states of the button appear.
    const bool on = i != 3 && i != 8;
    // Frames run from 0 to 55 across the columns to show the knob at many angles. The other two
    // knob rows also stay within the strip's 60 frames.
    panel.Paste(knob, (i * 5) % 60, x + 8, 686);
    panel.Paste(knob, i == 5 ? 14 : (i == 2 ? 47 : 29), x + 8, 790);
    panel.Paste(knob, 12 + i, x + 8, 894);
    panel.Paste(onOff, on ? 1 : 0, x, 646);
    const std::string number = std::to_string(i + 1);
    panel.Text(kBandNumber, number.c_str(), x, 653, x + 88, 689);
    panel.Text(kValue, freqs[i], x, 760, x + 88, 786);
    panel.Text(kValue, i == 5 ? "-12.5 dB" : (i == 2 ? "-24.0 dB" : "0.0 dB"), x, 864, x + 88, 890);
    panel.Text(kValue, "0.71", x, 968, x + 88, 994);
  }
  panel.Paste(lowShelf, 1, 54, 998);
  panel.Paste(highShelf, 0, 1308, 998);
  panel.Paste(handle, 0, 1420 + 64, 1014);
  panel.Text(kOutput, "-3.5", 1532, 987, 1588, 1008);
  panel.Paste(bypass, 0, 0, 646);
  panel.Paste(separator, 0, 1428, 724);
  panel.Paste(target, 0, 1428, 804);
  // The shadow goes first so that the number covers it. Its box starts 5 further right but ends at
  // the same edge, which moves the centred text 2.5 to the right at full scale.
  panel.Text(kTargetShadow, "75", 1433, 813, 1582, 836);
  panel.Text(kTarget, "75", 1428, 808, 1582, 836);
  if (splash)
    panel.Paste(splashImage, 0, 340, 202);
}

// Has to succeed before a Panel draws text, because the styles ask for fonts by these face names.
// Stops at the first font that is missing or refused.
bool RegisterFonts() {
  const struct {
    const char* name;
    const char* face;
  } kFonts[] = {{"bahnschrift", "Bahnschrift"}, {"consolab", "Consolas"}, {"AGENCYB", "Agency FB"}};
  for (const auto& font : kFonts) {
    const BuiltInResource* resource = FindBuiltInResource(font.name, "ttf");
    if (!resource || !RegisterFontData(resource->data, resource->size, font.face))
      return false;
  }
  return true;
}

} // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: quillmoor-artwork-preview <output folder>\n");
    return 2;
  }
  if (!RegisterFonts()) {
    std::fprintf(stderr, "quillmoor-artwork-preview: the built-in fonts cannot be read\n");
    return 1;
  }
  // Writes up to four pictures, panel-full.png, panel-full-splash.png and the same pair for half.
  // Each starts from a new Panel, so nothing carries over. A failed write ends the run with 1,
  // keeping the files already written; wrong usage returns 2.
  for (const int scale : {0, 1})
    for (const bool splash : {false, true}) {
      Panel panel(scale);
      Compose(panel, scale, splash);
      const std::string path = std::string(argv[1]) + "/panel-" + (scale == 0 ? "full" : "half") +
                               (splash ? "-splash" : "") + ".png";
      if (!RasterWritePNG(panel.Bitmap(), path.c_str())) {
        std::fprintf(stderr, "quillmoor-artwork-preview: cannot write %s\n", path.c_str());
        return 1;
      }
    }
  return 0;
}
