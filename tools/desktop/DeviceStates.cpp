/*
 * Turns a device name into a file name, finds the folder for such files and reads or replaces one
 * of them whole. The two naming functions create nothing, while WriteStateFile() makes missing
 * folders itself. Failure texts come from errno, which has to be read before another system call
 * can change it.
 */
#include "tools/desktop/DeviceStates.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const size_t kMaxNameBytes = 160;

bool Kept(unsigned char c, bool first) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_' || (c == '.' && !first);
}

// FNV-1a, 64 bits: enough to tell long names apart in a file name.
uint64_t NameHash(const std::string& text) {
  uint64_t hash = 1469598103934665603ull;
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  return hash;
}

// Parents come first by recursion: for /home/u/.config/quillmoor with no .config, that folder is
// made and then the last one. EEXIST counts as success because another process may have made the
// folder since stat().
bool MakeFolder(const std::string& folder) {
  if (folder.empty())
    return false;
  struct stat st;
  if (stat(folder.c_str(), &st) == 0)
    return S_ISDIR(st.st_mode);
  const size_t slash = folder.find_last_of('/');
  if (slash != std::string::npos && slash > 0 && !MakeFolder(folder.substr(0, slash)))
    return false;
  return mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

std::string Reason() {
  return std::strerror(errno);
}

} // namespace

std::string DeviceStateFileName(const std::string& device) {
  std::string name;
  for (size_t i = 0; i < device.size(); ++i) {
    // Unsigned, so that a byte above 0x7F gives two hex digits: a/é in UTF-8 becomes a%2F%C3%A9.
    const unsigned char c = static_cast<unsigned char>(device[i]);
    if (Kept(c, i == 0)) {
      name += char(c);
    } else {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", c);
      name += escaped;
    }
  }
  if (name.empty())
    name = "%00";
  // The result has at most 160 + 17 + 6 = 183 bytes, which leaves room for the temporary suffix
  // under the usual 255-byte limit. The hash covers the raw name, so a difference past the cut
  // still counts.
  if (name.size() > kMaxNameBytes) {
    char hash[24];
    std::snprintf(hash, sizeof hash, "~%016llx", static_cast<unsigned long long>(NameHash(device)));
    name = name.substr(0, kMaxNameBytes) + hash;
  }
  return name + ".state";
}

std::string StateFolder() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config && config[0] == '/')
    return std::string(config) + "/quillmoor";
  const char* home = std::getenv("HOME");
  if (!home || home[0] != '/') {
    const passwd* entry = getpwuid(getuid());
    home = entry ? entry->pw_dir : nullptr;
  }
  if (!home || home[0] != '/')
    return "";
  return std::string(home) + "/.config/quillmoor";
}

bool ReadStateFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = errno == ENOENT ? "missing" : Reason();
    return false;
  }
  bytes.clear();
  uint8_t chunk[4096];
  for (;;) {
    const ssize_t got = read(fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR)
      continue;
    if (got < 0) {
      error = Reason();
      close(fd);
      return false;
    }
    if (got == 0)
      break;
    bytes.insert(bytes.end(), chunk, chunk + got);
  }
  close(fd);
  return true;
}

bool WriteStateFile(const std::string& path, const std::vector<uint8_t>& bytes,
                    std::string& error) {
  const size_t slash = path.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
  if (!MakeFolder(folder)) {
    error = "cannot make the folder " + folder + ": " + Reason();
    return false;
  }
  // In the same folder, since rename() replaces atomically only within one file system.
  std::string temp = path + ".XXXXXX";
  const int fd = mkostemp(&temp[0], O_CLOEXEC);
  if (fd < 0) {
    error = Reason();
    return false;
  }
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t put = write(fd, bytes.data() + done, bytes.size() - done);
    if (put < 0 && errno == EINTR)
      continue;
    if (put <= 0)
      break;
    done += size_t(put);
  }
  // Synced before the rename, or a crash could leave the new name on data that never reached the
  // disk.
  const bool written = done == bytes.size() && fsync(fd) == 0;
  if (!written)
    error = Reason();
  close(fd);
  if (!written || rename(temp.c_str(), path.c_str()) != 0) {
    if (written)
      error = Reason();
    unlink(temp.c_str());
    return false;
  }
  // Makes the rename itself durable. Failure is ignored because the new file is already in place.
  const int folderFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folderFd >= 0) {
    fsync(folderFd);
    close(folderFd);
  }
  return true;
}
