#pragma once
// What the divider alone allows: independent divisions of the widest vector the processor has.

// "512-bit", "256-bit" or "128-bit": the vector DivideIndependently uses here.
const char* WidestDivisionName();
// Doubles in that vector.
int WidestDivisionLanes();
// kDivisionsPerCall divisions of that vector, none waiting for another; returns a sum of the
// results so that none can be left out.
constexpr int kDivisionsPerCall = 1024;
double DivideIndependently();
