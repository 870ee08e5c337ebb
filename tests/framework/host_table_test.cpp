/*
 * Checks how a host name becomes a host number and how an instance keeps it. LookUpHost is tried
 * directly, with names and with lengths around its limit; SetHost is then called on a TestPlug and
 * the result read back through the getters.
 */
#include "framework/HostTable.h"

#include "tests/framework/TestPlug.h"

#include <gtest/gtest.h>

#include <string>

TEST(HostTable, NamesFindTheirHostBySubstringInTableOrder) {
  struct Case {
    const char* name;
    int host;
  } cases[] = {
      {"REAPER", 1},
      {"Bitwig Studio", 28},
      {"Pro Tools", 2},
      {"WaveLab", 32},
      {"Ableton Live 11", 9},
      {"reaper for cubase users", 3},
      {"Qtractor", 0},
      {"Carla", 0},
      {"Ardour 8.4", 27},
      {"Digital Performer", 22},
      {"Delivery truck", 9},
      {"", 0},
      // The Cyrillic "а" is no ASCII letter: nothing may fold it into "a".
      {"\xd0\xb0rdour", 0},
      {"ARDOUR\xc3\x84", 27},
  };
  // "Delivery truck" gives 9 because "live" sits inside it, and "reaper for cubase users" gives 3
  // although REAPER alone gives 1.
  for (const Case& c : cases)
    EXPECT_EQ(LookUpHost(c.name), c.host) << "host name \"" << c.name << "\"";
}

TEST(HostTable, NamesOf256CharactersOrMoreAreUnknown) {
  std::string name(251, 'x');
  name += "Bitwig";
  ASSERT_EQ(name.size(), 257u);
  // The cut leaves only "Bitw", so "bitwig" is written over characters 249 to 254, the very end of
  // the name.
  name.resize(255);
  name.replace(249, 6, "bitwig");
  EXPECT_EQ(LookUpHost(name.c_str()), 28) << "a 255-character name must be searched";
  name += "x";
  EXPECT_EQ(LookUpHost(name.c_str()), 0) << "a 256-character name must give 0";
}

TEST(HostTable, SetHostStoresNumberAndVersion) {
  TestPlug plug;
  EXPECT_EQ(plug.GetHostId(), kHostUnset) << "no host before SetHost";
  struct Case {
    const char* name;
    int host;
  } cases[] = {{"Bitwig Studio", 28}, {nullptr, 0}, {"", 0}, {"Unheard-of DAW", 0}};
  for (const Case& c : cases) {
    // One instance serves all cases, so the null name must replace the 28 stored before it.
    plug.SetHost(c.name, 0);
    EXPECT_EQ(plug.GetHostId(), c.host) << (c.name ? c.name : "(null)");
    EXPECT_EQ(plug.GetHostVersion(), 0);
  }
  plug.SetHost("REAPER", 7);
  EXPECT_EQ(plug.GetHostVersion(), 7);
}
