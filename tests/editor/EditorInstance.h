#pragma once
// One Quillmoor instance with its editor, for the editor's tests: QuillmoorPlugin as the factory
// makes it, initialised and activated through its own clap_plugin, its graphics core driven as the
// window would drive it, and the events a host receives from the real "clap.params" flush.

#include "graphics/IGraphics.h"
#include "plugin/QuillmoorPlugin.h"
#include "tests/support/TestHost.h"

#include <cstdint>
#include <string>
#include <vector>

class EditorInstance {
public:
  explicit EditorInstance(TestHostOptions options = TestHostOptions());
  ~EditorInstance();

  TestHost host;
  QuillmoorPlugin plug{host.Get()};
  // The editor, as the host's GUI create builds it.
  IGraphics* graphics = (plug.CreateEditor(), IGraphics::FromEditor(plug.GetGraphics()));
  const clap_plugin* clap = plug.GetClapPlugin();

  // Host values through a flush on the main thread, then the main-thread callback it asked for.
  void Set(clap_id id, double value);
  // The events a host receives from the next flush: "begin 3", "value 3 0.25", "end 3".
  std::vector<std::string> Flush();
  // The main-thread callback a host makes when asked (the response file is read there).
  void RunMainThreadCallback() { clap->on_main_thread(clap); }

  // State through the real "clap.state"; a load is followed by the callback it asks for.
  std::vector<uint8_t> SaveState();
  bool LoadState(const std::vector<uint8_t>& bytes);

  // The whole editor drawn at scale, as the window's first frame draws it, after the main-thread
  // work the window's tick does first.
  const RasterBitmap* Render(int scale);
  // The control at index, as its class.
  template <class Control> Control* At(int index) const {
    return dynamic_cast<Control*>(graphics->GetControl(index));
  }
  // The label's text once the main thread has brought the editor up to date.
  std::string LabelText(int index);
  // The response-file path the model holds once the main thread has done its work.
  std::string Path();
};

// state's parameter values followed by path as the custom data.
std::vector<uint8_t> WithPath(std::vector<uint8_t> state, const std::string& path);
