// Stand-ins for the file chooser programs, for the tests of the response-file selector.
#pragma once

#include "tests/support/ReadText.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

// A folder that is the whole PATH while the test runs, with the chooser stand-ins it is given.
// Each stand-in records its arguments and process id, then does what its body says.
class ChooserPath {
public:
  ChooserPath() {
    char pattern[] = "/tmp/quillmoor-chooser-XXXXXX";
    mDir = mkdtemp(pattern);
    const char* path = std::getenv("PATH");
    mSavedPath = path ? path : "";
    setenv("PATH", mDir.c_str(), 1);
  }
  ~ChooserPath() {
    setenv("PATH", mSavedPath.c_str(), 1);
    std::filesystem::remove_all(mDir);
  }

  // name ("zenity" or "kdialog") printing answer (when given) and then running body.
  void AddChooser(const std::string& name, const std::string& body, const char* answer = nullptr) {
    if (answer)
      std::ofstream(File("answer"), std::ios::binary) << answer << "\n";
    std::ofstream script(File(name));
    script << "#!/bin/sh\n"
           << "echo $$ > '" << File("pid") << "'\n"
           << "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << File("args") << "'\n"
           << (answer ? "/bin/cat '" + File("answer") + "'\n" : "") << body << "\n";
    script.close();
    chmod(File(name).c_str(), 0755);
  }

  std::string File(const std::string& name) const { return mDir + "/" + name; }
  // The folder, for the PATH of a host started as a child process.
  const std::string& Folder() const { return mDir; }
  // PATH as it was before.
  const std::string& SavedPath() const { return mSavedPath; }
  std::string Read(const std::string& name) const { return ReadText(File(name)); }
  pid_t ChooserPid() const { return pid_t(std::atoi(Read("pid").c_str())); }

private:
  std::string mDir;
  std::string mSavedPath;
};
