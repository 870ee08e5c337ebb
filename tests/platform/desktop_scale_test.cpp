// The desktop's density as the X resources and the toolkits' variables give it, for hosts that
// never call gui.set_scale.
#include "platform/linux/DesktopScale.h"

#include "framework/IEditor.h"

#include <gtest/gtest.h>

namespace {

TEST(DesktopScale, XftDpiIsReadFromTheResourcesAsXrdbWritesThem) {
  const struct {
    const char* resources;
    double dpi; // 0: none
  } cases[] = {
      {"Xft.dpi:\t192\n", 192.0},
      {"Xcursor.theme:\tAdwaita\nXft.dpi:\t120\nXft.hinting:\t1\n", 120.0},
      {"Xft.dpi: 144", 144.0},                  // no newline at the end
      {"  Xft.dpi :\t96.5  \n", 96.5},          // blanks around
      {"Xft.dpi:\t96\nXft.dpi:\t192\n", 192.0}, // the later line wins
      {"Xft.dpi:\t192\nXft.dpi:\tlarge\n", 192.0},
      {"", 0.0},
      {"Xft.dpi:\n", 0.0},
      {"Xft.dpi:\tlarge\n", 0.0},
      {"Xft.dpi:\t192x\n", 0.0},
      {"Xft.dpi:\t-192\n", 0.0},
      {"Xft.dpi:\tinf\n", 0.0},
      {"Xft.dpiScale:\t2\n", 0.0},
      {"Xft.dpi\t192\n", 0.0},
  };
  for (const auto& c : cases) {
    double dpi = -1.0;
    EXPECT_EQ(XftDpiFromResources(c.resources, &dpi), c.dpi > 0.0) << c.resources;
    EXPECT_EQ(dpi, c.dpi > 0.0 ? c.dpi : -1.0) << c.resources;
  }
  double dpi = -1.0;
  EXPECT_FALSE(XftDpiFromResources(nullptr, &dpi));
}

TEST(DesktopScale, ResourcesFirstThenGdkOrQtScale) {
  const struct {
    const char* resources;
    const char* gdk;
    const char* qt;
    int scale;
  } cases[] = {
      {"Xft.dpi:\t192\n", nullptr, nullptr, kScaleFull},
      {"Xft.dpi:\t144\n", nullptr, nullptr, kScaleFull},
      {"Xft.dpi:\t143.9\n", nullptr, nullptr, kScaleHalf},
      {"Xft.dpi:\t96\n", "2", "2", kScaleHalf}, // the resources say it first
      {nullptr, "2", nullptr, kScaleFull},
      {"Xcursor.size:\t48\n", nullptr, "2", kScaleFull},
      {nullptr, nullptr, "2.5", kScaleFull},
      {nullptr, "1", "1.5", kScaleHalf},
      {nullptr, "two", "", kScaleHalf},
      {nullptr, nullptr, nullptr, kScaleHalf},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ScaleFromDesktopSettings(c.resources, c.gdk, c.qt), c.scale)
        << (c.resources ? c.resources : "-") << " GDK_SCALE=" << (c.gdk ? c.gdk : "-")
        << " QT_SCALE_FACTOR=" << (c.qt ? c.qt : "-");
}

// What a Qt 6 host (Qtractor) multiplies the size it is told by, which it reads without set_scale.
TEST(DesktopScale, QtRatioIsXftDpiOver96AtLeastOneTimesQtScaleFactor) {
  const struct {
    const char* resources;
    const char* qt;
    double ratio;
  } cases[] = {
      {"Xft.dpi:\t192\n", nullptr, 2.0},
      {"Xft.dpi:\t144\n", nullptr, 1.5},
      {"Xft.dpi:\t120\n", nullptr, 1.25},
      {"Xft.dpi:\t72\n", nullptr, 1.0},
      {nullptr, "2", 2.0},
      {"Xft.dpi:\t144\n", "2", 3.0},
      {nullptr, "0.5", 0.5},
      {nullptr, "two", 1.0},
      {nullptr, "-2", 1.0},
      {nullptr, nullptr, 1.0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(QtRatioFromDesktopSettings(c.resources, c.qt), c.ratio)
        << (c.resources ? c.resources : "-") << " QT_SCALE_FACTOR=" << (c.qt ? c.qt : "-");
}

} // namespace
