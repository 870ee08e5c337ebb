#pragma once
// The product's icon is a frame of the editor's knob: the artwork draws the knob in kKnobFrames
// frames and the installed icons from frame kIconKnobFrame, and the desktop program's window cuts
// the same frame from the knob built into it.

constexpr int kKnobFrames = 60;
// The knob with its arc well lit.
constexpr int kIconKnobFrame = 45;
