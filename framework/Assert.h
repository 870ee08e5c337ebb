#pragma once
// Checks on the program's own constants (parameter table, channel string, scales, text styles).
// They stay on in every build: a violated one is a programming error and stops the program with
// the function and the expression. Host input is never checked with these.

#include <cstdio>
#include <cstdlib>

[[noreturn]] inline void AssertionFailed(const char* function, const char* expression) {
  std::fprintf(stderr, "Quillmoor: assertion \"%s\" failed in function \"%s\"\n", expression,
               function);
  std::abort();
}

// QM_ASSERT(cond, "text"): the text is what the message names, e.g. "channelIOStrInvalid" or the
// expression itself; the function is the enclosing one.
#define QM_ASSERT(cond, text)                                                                      \
  do {                                                                                             \
    if (!(cond))                                                                                   \
      AssertionFailed(__func__, text);                                                             \
  } while (0)
