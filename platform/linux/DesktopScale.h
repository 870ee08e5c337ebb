#pragma once
// The density the desktop asks for, for hosts that never say (no gui.set_scale before get_size
// or show): Xft.dpi in the X resources (RESOURCE_MANAGER on the root window), from 144 up full
// scale; without it, GDK_SCALE or QT_SCALE_FACTOR of 2 or more. And the ratio by which a Qt host
// on that desktop multiplies the sizes it is told. Main thread.

// Xft.dpi from the text of the X resources; false when it holds none that is a number above 0.
bool XftDpiFromResources(const char* resources, double* dpi);

// The scale (kScaleFull or kScaleHalf) those three settings ask for; any may be null.
int ScaleFromDesktopSettings(const char* resources, const char* gdkScale,
                             const char* qtScaleFactor);

// The ratio Qt 6 takes for such a desktop: Xft.dpi over 96, never below 1, times QT_SCALE_FACTOR.
// Qt reads no GDK_SCALE. Either may be null.
double QtRatioFromDesktopSettings(const char* resources, const char* qtScaleFactor);

struct DesktopDensity {
  int scale;      // kScaleFull or kScaleHalf
  double qtRatio; // what a Qt host multiplies sizes by
};

// Both for this desktop: the resources of a connection of its own to $DISPLAY (none without a
// server) and the environment.
DesktopDensity ReadDesktopDensity();
