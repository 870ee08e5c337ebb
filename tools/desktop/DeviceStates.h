#pragma once
// Where each output device's correction lives: the plug-in's own state bytes in one file per
// device under $XDG_CONFIG_HOME/quillmoor/ (~/.config/quillmoor/ without it), replaced atomically.

#include <cstdint>
#include <string>
#include <vector>

// The file name for a device's node.name: letters, digits, '-', '_' and inner dots stay, every
// other byte becomes %XX, so that distinct names never share a file and no name can reach outside
// the folder. Long names end in a hash of the whole name.
std::string DeviceStateFileName(const std::string& device);

// The folder, or empty when neither $XDG_CONFIG_HOME nor a home folder is known.
std::string StateFolder();

// The whole file. False with a reason in error (missing file: errno ENOENT, error "missing").
bool ReadStateFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error);
// Written beside path, synced and renamed over it, so that a reader sees the old bytes or the new
// ones, never a part; the folder is made when missing. False with the reason in error.
bool WriteStateFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error);
