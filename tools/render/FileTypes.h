#pragma once
// The output formats the tool offers: libsndfile's file types by name and by file extension, and
// its sample formats by name.

#include "tools/render/AudioFile.h"

#include <string>

// The output's format, from the first that says: the type and sample format named on the command
// line, the destination's extension, the input's format. A sample format the chosen type cannot
// hold gives way to the type's usual one. False with a one-line reason when libsndfile cannot
// write the result.
bool ChooseFormat(const AudioFormat& input, const std::string& type, const std::string& subtype,
                  const std::string& destination, AudioFormat& output, std::string& error);

// The type that the destination's extension names; false when it names none.
bool TypeFromExtension(const std::string& destination, int& format);

// The usual extension of a format's file type ("flac" for FLAC), for names made in a batch.
std::string ExtensionOf(int format);

// Whether libsndfile can write the type into a pipe, where it cannot seek back to finish a header.
bool StreamsToPipe(int format);

// Whether libsndfile writes the type's header only with the first samples (FLAC, MP3), so that
// an empty file must have it written on purpose.
bool HeaderComesWithSamples(int format);

// Whether the sample format is PCM of at most 32 bits, written as integers, and its bit count.
bool IntegerSamples(int format, int& bits);

// The format as a message names it ("24-bit FLAC", "32-bit float WAV", "OPUS").
std::string DescribeFormat(int format);
