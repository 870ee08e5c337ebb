#pragma once
// The command line of quillmoor.

#include <string>

enum class DesktopCommand { kRun, kShow, kQuit, kStatus, kListDevices, kHelp, kVersion };

struct DesktopOptions {
  DesktopCommand command = DesktopCommand::kRun;
  std::string plugin; // the .clap; empty for the installed one
  std::string device; // node.name of the output device; empty to follow the default sink
  std::string state;  // a state file to take as the device's correction
  bool background = false;
};

extern const char kDesktopUsage[];

// False with the reason in error.
bool ParseDesktopOptions(int argc, char** argv, DesktopOptions& options, std::string& error);
