#pragma once
// A value typed by a user or handed over by a host as text, read the way the editor and
// value_to_text write values: a display text of the parameter ("ON", "Peak"), or a number with
// the "C" decimal point whatever the locale, optionally followed by k for thousands and by the
// parameter's unit ("1k", "1.35 k", "1.35 kHz", "500 Hz", "+3 dB", "-3.5dB", "0.71"). Anything
// else is no value: an edit that would guess one loses what the user had.
//
// Threads: whoever holds the plug-in's lock.

class IParam;

// True with the normalized value of text, brought into 0..1; false, normalizedValue untouched,
// when the text holds no value of the parameter.
bool ReadParamText(IParam* param, const char* text, double* normalizedValue);
