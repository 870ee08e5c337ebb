// OpenURL's way out: xdg-open started from an argument vector, never through a shell, with a
// stand-in xdg-open first on PATH that writes down what it was given.

#include "platform/linux/DesktopOpen.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

class DesktopOpen : public ::testing::Test {
protected:
  void SetUp() override {
    char folder[] = "/tmp/quillmoor-xdg-open-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    dir = folder;
    // Each argument on a line of its own, so that a split or a shell's expansion would show.
    std::ofstream(dir + "/xdg-open")
        << "#!/bin/sh\n"
        << "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << dir << "/args.tmp'\n"
        << "mv '" << dir << "/args.tmp' '" << dir << "/args'\n";
    chmod((dir + "/xdg-open").c_str(), 0755);
    const char* path = std::getenv("PATH");
    savedPath = path ? path : "";
    setenv("PATH", (dir + ":" + savedPath).c_str(), 1);
  }
  void TearDown() override { setenv("PATH", savedPath.c_str(), 1); }

  // What the stand-in was given, once it has run.
  std::string Arguments() {
    for (int i = 0; i < 200; ++i) {
      std::ifstream in(dir + "/args");
      if (in) {
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return "(not run)";
  }

  std::string dir;
  std::string savedPath;
};

TEST_F(DesktopOpen, HandsTheTextOverAsOneArgumentWithoutAShell) {
  const std::string text = "https://example.org/a b?c='d'&e=\"$(touch pwned)\";f`g`";
  EXPECT_TRUE(OpenWithDesktop(text.c_str()));
  EXPECT_EQ(Arguments(), text + "\n");
  EXPECT_NE(access("pwned", F_OK), 0) << "a shell saw the text";
}

TEST_F(DesktopOpen, RefusesWhatCouldPassForAnOptionOrIsMissing) {
  for (const char* text : {"", "-h", "--manual"})
    EXPECT_FALSE(OpenWithDesktop(text)) << text;
  EXPECT_FALSE(OpenWithDesktop(nullptr));
  setenv("PATH", "/nonexistent", 1);
  EXPECT_FALSE(OpenWithDesktop("https://example.org")) << "no xdg-open to start";
}

} // namespace
