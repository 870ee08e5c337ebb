// quillmoor-render: runs an audio file through Quillmoor.clap as a host would.
#include "product/ProductInfo.h"
#include "tools/render/Render.h"
#include "tools/render/RenderOptions.h"

#include <cstdio>

int main(int argc, char** argv) {
  RenderOptions options;
  std::string error;
  if (!ParseRenderOptions(argc, argv, options, error)) {
    std::fprintf(stderr, "quillmoor-render: error: %s (--help shows the options)\n", error.c_str());
    return 2;
  }
  if (options.help) {
    std::fputs(kRenderUsage, stdout);
    return 0;
  }
  if (options.version) {
    std::printf("quillmoor-render %s\n", kProductVersion);
    return 0;
  }
  return RunRender(options, stdout, stderr);
}
