// quillmoor: Quillmoor's headphone correction on everything the desktop plays, through PipeWire.
#include "product/ProductInfo.h"
#include "tools/desktop/ControlSocket.h"
#include "tools/desktop/DesktopApp.h"
#include "tools/desktop/DesktopOptions.h"

#include <pipewire/pipewire.h>

#include <cstdio>
#include <cstdlib>

namespace {

// A command fails in two ways: the exchange over the socket does not work, with the reason on
// stderr, or the reply starts with "error:", which still goes to stdout and only turns the exit
// status into 1.
int SendCommand(const std::string& command) {
  std::string reply, error;
  if (!SendControlCommand(command, reply, error)) {
    std::fprintf(stderr, "quillmoor: %s\n", error.c_str());
    return 1;
  }
  std::fputs(reply.c_str(), stdout);
  return reply.compare(0, 6, "error:") == 0 ? 1 : 0;
}

} // namespace

int main(int argc, char** argv) {
  DesktopOptions options;
  std::string error;
  if (!ParseDesktopOptions(argc, argv, options, error)) {
    std::fprintf(stderr, "quillmoor: %s (--help shows the options)\n", error.c_str());
    return 2;
  }
  const char* display = std::getenv("DISPLAY");
  switch (options.command) {
  case DesktopCommand::kHelp:
    std::fputs(kDesktopUsage, stdout);
    return 0;
  case DesktopCommand::kVersion:
    std::printf("quillmoor %s\n", kProductVersion);
    return 0;
  case DesktopCommand::kShow:
    // Without DISPLAY the message is "show " with nothing after the space; a std::string must not
    // be built from the null pointer getenv returns then.
    return SendCommand(std::string("show ") + (display ? display : ""));
  case DesktopCommand::kQuit:
    return SendCommand("quit");
  case DesktopCommand::kStatus:
    return SendCommand("status");
  case DesktopCommand::kListDevices:
  case DesktopCommand::kRun:
    break;
  }
  pw_init(&argc, &argv);
  int status;
  if (options.command == DesktopCommand::kListDevices) {
    status = ListDevices();
  } else {
    // The block ends app's life before pw_deinit, so that its destructor still finds PipeWire
    // initialised.
    DesktopApp app(options);
    status = app.Run();
  }
  pw_deinit();
  return status;
}
