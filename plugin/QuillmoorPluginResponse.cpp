// The headphone response file: picked in the editor or named by a state, read on the main thread
// when a change asks for it (never on the audio thread, which only notes the request), and kept in
// the model with its status.
#include "plugin/QuillmoorPlugin.h"

#include "framework/DebugLog.h"
#include "response/FreqResponseReader.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <mutex>

namespace {

constexpr const char* kFileNotFound = "FILE NOT FOUND: ";

} // namespace

void QuillmoorPlugin::OnResponseFilePicked(const char* path, bool unavailable) {
  std::lock_guard<std::recursive_mutex> lock(GetMutex());
  mModel.pickNote = unavailable ? FileSelector::kNoChooserText : nullptr;
  // A path the state could not hold is refused, keeping the one before.
  if (path && !mModel.responsePath.Set(path))
    mModel.pickNote = FileSelector::kPathTooLongText;
}

void QuillmoorPlugin::SetResponseStatus(const char* path, bool exists) {
  if (const char* note = mModel.pickNote) {
    mModel.pickNote = nullptr;
    mModel.status = note;
    return;
  }
  if (!path[0] || exists) {
    mModel.status.clear();
    return;
  }
  DebugLog("response file not found: [%s]", path);
  mModel.status = std::string(kFileNotFound) + path;
}

void QuillmoorPlugin::OnHostCallback() {
  while (const uint32_t work = mFileWork.exchange(0, std::memory_order_acquire))
    DoFileWork(work);
}

void QuillmoorPlugin::DoFileWork(uint32_t work) {
  char path[kMaxResponsePathBytes + 1];
  bool tabSeparator;
  {
    std::lock_guard<std::recursive_mutex> lock(GetMutex());
    if (work & kForgetResponse)
      mModel.responsePath.Clear();
    std::snprintf(path, sizeof path, "%s", mModel.responsePath.Get());
    tabSeparator = BoolValue(kParamSeparator);
  }
  const bool showStatus = (work & kShowStatus) != 0;
  if (showStatus && ApplyCorrectionFile(path)) {
    std::lock_guard<std::recursive_mutex> lock(GetMutex());
    // The picked file set the bands; the response it replaced as the path stays loaded.
    if (std::strcmp(mModel.responsePath.Get(), path) == 0)
      mModel.responsePath.Set(mModel.shownResponsePath.Get());
    return;
  }
  double values[kGraphPoints];
  ReadFreqResponse(path, tabSeparator, values, kGraphPoints);
  // Read first, then checked: a missing file reads as a flat response and is then reported.
  struct stat status;
  const bool exists = showStatus && path[0] && stat(path, &status) == 0;
  std::lock_guard<std::recursive_mutex> lock(GetMutex());
  // A change asked again while the file was read: that read's values would be stale.
  if (mFileWork.load(std::memory_order_acquire) & kReadResponse) {
    if (showStatus)
      mFileWork.fetch_or(kShowStatus, std::memory_order_relaxed);
    return;
  }
  for (int i = 0; i < kGraphPoints; ++i)
    mModel.response[i].Set(values[i]);
  mModel.shownResponsePath.Set(path);
  if (showStatus)
    SetResponseStatus(path, exists);
  mRedrawGraph = true;
}
