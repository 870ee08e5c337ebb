/*
 * Holds the usage text and turns the command line into DesktopOptions in one pass over the
 * arguments, followed by one check across the result. An option with a value consumes the argument
 * after it; the commands are looked up in a table, and without one the command stays as the caller
 * set it, kRun by default. Parsing stops at the first error with options perhaps half filled, so
 * they are usable only after true.
 */
#include "tools/desktop/DesktopOptions.h"

const char kDesktopUsage[] =
    "usage: quillmoor [--background] [--device NAME] [--state FILE] [--plugin PATH]\n"
    "       quillmoor --show | --quit | --status | --list-devices\n"
    "\n"
    "Runs Quillmoor's headphone correction on everything the desktop plays: a PipeWire sink,\n"
    "\"Quillmoor headphone correction\" (node.name quillmoor), whose audio goes through the\n"
    "plug-in to the output device. Each device keeps its own correction, saved as you change it\n"
    "in $XDG_CONFIG_HOME/quillmoor/.\n"
    "\n"
    "  --background     start without the window\n"
    "  --device NAME    feed this output device (a node.name from --list-devices); without it,\n"
    "                   the default sink\n"
    "  --state FILE     take a state saved by a host or by quillmoor-render --save-state as the\n"
    "                   device's correction (the running instance's, when one runs)\n"
    "  --plugin PATH    the Quillmoor.clap to run (default: the installed one)\n"
    "  --show           show the running instance's window\n"
    "  --quit           stop the running instance (its corrections are saved)\n"
    "  --status         what the running instance is doing\n"
    "  --list-devices   the output devices PipeWire offers\n"
    "  --help, --version\n";

namespace {

struct Flag {
  const char* name;
  DesktopCommand command;
};
// Several names may share a command: --help and -h together are one command given twice, not a
// conflict.
const Flag kCommands[] = {
    {"--show", DesktopCommand::kShow},      {"--quit", DesktopCommand::kQuit},
    {"--status", DesktopCommand::kStatus},  {"--list-devices", DesktopCommand::kListDevices},
    {"--help", DesktopCommand::kHelp},      {"-h", DesktopCommand::kHelp},
    {"--version", DesktopCommand::kVersion}};

} // namespace

bool ParseDesktopOptions(int argc, char** argv, DesktopOptions& options, std::string& error) {
  bool commandGiven = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Points at the field the next argument fills; a repeated option overwrites it, so the last
    // one wins.
    std::string* value = nullptr;
    if (arg == "--plugin")
      value = &options.plugin;
    else if (arg == "--device")
      value = &options.device;
    else if (arg == "--state")
      value = &options.state;
    if (value) {
      // An empty value is refused because an empty field means "not given", both to the check
      // below and to the program.
      if (i + 1 >= argc || argv[i + 1][0] == '\0') {
        error = arg + " needs a value";
        return false;
      }
      *value = argv[++i];
      continue;
    }
    if (arg == "--background") {
      options.background = true;
      continue;
    }
    bool known = false;
    for (const Flag& flag : kCommands)
      if (arg == flag.name) {
        // --quit --quit passes, --show --quit does not.
        if (commandGiven && options.command != flag.command) {
          error = "one of --show, --quit, --status, --list-devices at a time";
          return false;
        }
        options.command = flag.command;
        commandGiven = known = true;
      }
    if (!known) {
      error = "unknown option " + arg;
      return false;
    }
  }
  // Whether any option for starting the program was given; this needs the whole line, since a
  // command may come before or after them.
  const bool runOptions = options.background || !options.device.empty() || !options.state.empty() ||
                          !options.plugin.empty();
  // --status --device X is refused, while --list-devices --device X passes and still only lists.
  if (runOptions && options.command != DesktopCommand::kRun &&
      options.command != DesktopCommand::kHelp && options.command != DesktopCommand::kVersion &&
      options.command != DesktopCommand::kListDevices) {
    error = "--background, --device, --state and --plugin start the program; they do not go "
            "with --show, --quit or --status";
    return false;
  }
  return true;
}
