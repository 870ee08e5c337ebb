#pragma once
// The desktop's settings as the XSETTINGS protocol publishes them (the property of the
// _XSETTINGS_S<screen> selection's owner); here only what the editor asks for.

#include <cstddef>
#include <cstdint>

// Xlib's own declaration, repeated so that its macros stay out of every file that includes this.
typedef struct _XDisplay Display;

// The integer setting name from a _XSETTINGS_SETTINGS property value; false when it is absent,
// not an integer, or the data is malformed (never read past size).
bool FindXSettingsInteger(const uint8_t* data, size_t size, const char* name, int32_t* value);

// "Net/DoubleClickTime" of the desktop in ms, or fallbackMs when no settings manager runs or
// the value is not a sane one.
unsigned long DesktopDoubleClickTime(Display* display, unsigned long fallbackMs);
