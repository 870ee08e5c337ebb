#pragma once
// What the bands' own dependences allow: one chain of the band step of dsp/BandFilter.h, in its
// order, each step waiting for the one before, in the widest vector the processor has
// (bench/dsp/WidestVector.h). The coefficients are a peaking band's, 1 kHz, Q 0.71 at 48 kHz.

// Steps of one call; each call returns a sum of the last values so that no step can be left out.
constexpr int kStepsPerCall = 1024;

// The feedback recurrence of a +3 dB band, a1 * y1, a2 * y2 + that, F - that, / a0: y2 <- y1,
// y1 <- y each step, x taken off the chain from a fixed ring of inputs. No band's samples can
// come faster than a step of it.
double FeedbackChain();

// The input path of a -3 dB band, b0 * x, + b1 * x1, + b2 * x2, - (a2 * y2 + a1 * y1), / a0: each
// step's x is the previous step's y, the histories held. What a sample waits for at each band.
double InputPathChain();
