// Draws the editor's images into the folder given as the first argument: for each, the full-scale
// "<name>@2x.png" and the half-scale "<name>.png"; and the desktop program's icon at its two
// sizes, "quillmoor-72.png" and "quillmoor-36.png". The lettering is set in the two font files
// that follow (the plug-in's own text face and a display face for the product's name).

#include "img/artwork/Artwork.h"
#include "img/artwork/Text.h"
#include "raster/RasterPNG.h"

#include <cstdio>
#include <string>

namespace {

// The knob's own size at full scale.
const int kIconSize = 72;

bool Write(const Canvas& canvas, const std::string& path) {
  const auto bitmap = canvas.ToBitmap();
  if (bitmap && RasterWritePNG(*bitmap, path.c_str()))
    return true;
  std::fprintf(stderr, "quillmoor-artwork: cannot write %s\n", path.c_str());
  return false;
}

} // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: quillmoor-artwork <output folder> <text font> <display font>\n");
    return 2;
  }
  if (!LoadTypefaces(argv[2], argv[3]))
    return 1;
  const std::string folder = argv[1];
  for (const ArtworkImage& image : kArtwork) {
    Canvas strip(image.width, image.frameHeight * image.frames);
    for (int f = 0; f < image.frames; ++f) {
      Canvas frame(image.width, image.frameHeight);
      image.paint(frame, f);
      strip.Place(frame, f * image.frameHeight);
    }
    if (!Write(strip, folder + "/" + image.name + "@2x.png") ||
        !Write(strip.Halved(), folder + "/" + image.name + ".png"))
      return 1;
  }
  Canvas icon(kIconSize, kIconSize);
  PaintKnob(icon, kIconKnobFrame);
  if (!Write(icon, folder + "/quillmoor-72.png") ||
      !Write(icon.Halved(), folder + "/quillmoor-36.png"))
    return 1;
  return 0;
}
