#pragma once
// What the divider alone allows: independent divisions of the widest vector the processor has
// (bench/dsp/WidestVector.h).

// kDivisionsPerCall divisions of that vector, none waiting for another; returns a sum of the
// results so that none can be left out.
constexpr int kDivisionsPerCall = 1024;
double DivideIndependently();
