// quillmoor-render: runs audio files through Quillmoor.clap as a host would.
#include "product/ProductInfo.h"
#include "tools/render/Batch.h"
#include "tools/render/Messages.h"
#include "tools/render/Render.h"
#include "tools/render/RenderOptions.h"

#include <cstdio>

// Parses, answers --help and --version itself, and otherwise passes on the exit status of the
// batch or the single run.
int main(int argc, char** argv) {
  RenderOptions options;
  std::string error;
  if (!ParseRenderOptions(argc, argv, options, error)) {
    std::fprintf(stderr, "quillmoor-render: error: %s (--help shows the options)\n",
                 Printable(error).c_str());
    return kExitUsage;
  }
  // Checked before version, so --help wins when both are given. Both must come before the runs,
  // because the parser skips its combination checks for them.
  if (options.help) {
    std::fputs(kRenderUsage, stdout);
    return kExitDone;
  }
  if (options.version) {
    std::printf("quillmoor-render %s\n", kProductVersion);
    return kExitDone;
  }
  // Only -o fills the batch.
  if (!options.batch.empty())
    return RunBatch(options, stderr);
  return RunRender(options, stdout, stderr);
}
