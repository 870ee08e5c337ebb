#pragma once
// Opening an address or a file with the desktop's own choice of program, through xdg-open.

// Main thread: starts xdg-open on text as a child of its own, from an argument vector (no shell
// sees the text), and does not wait for it. False when text is empty, could be taken for one of
// xdg-open's options (it starts with '-'), or no program could be started.
bool OpenWithDesktop(const char* text);
