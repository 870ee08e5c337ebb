#pragma once
// strtod as the "C" locale reads numbers. Hosts may set a locale with a decimal comma; that must
// not change how a measurement file, a typed value or a parameter text is read. Any thread; it
// never allocates after its first call.

double StrToDoubleC(const char* text, char** end);
