#pragma once
// The running program: the plug-in in the virtual sink, the device it feeds and that device's
// saved correction, the window and the control socket, all on PipeWire's main loop.

#include "tools/desktop/ControlSocket.h"
#include "tools/desktop/CorrectionSink.h"
#include "tools/desktop/DesktopOptions.h"
#include "tools/desktop/DesktopPlugin.h"
#include "tools/desktop/DeviceGraph.h"
#include "tools/desktop/EditorWindow.h"
#include "tools/desktop/MainLoop.h"

#include <pipewire/pipewire.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class DesktopApp : public DesktopPluginListener {
public:
  explicit DesktopApp(const DesktopOptions& options);
  ~DesktopApp() override;
  DesktopApp(const DesktopApp&) = delete;
  DesktopApp& operator=(const DesktopApp&) = delete;

  // The exit status; every failure is one line on stderr.
  int Run();

  // Main thread, as DesktopPluginListener says.
  void OnPluginChanged() override;
  void OnFlushRequest() override;
  void OnRestartRequest() override;
  bool OnResizeRequest(uint32_t width, uint32_t height) override;
  void OnShowRequest() override;
  void OnHideRequest() override;

private:
  bool Connect();
  void Roundtrip();
  void OnGraphChanged();
  std::string ChooseDevice() const;
  void SwitchTo(const std::string& device);
  void SaveNow();
  int ForwardState();
  bool TakeState(const std::string& path, std::string& error);
  std::string HandleCommand(const std::string& command);
  std::string StatusText() const;
  void Report(const std::string& line);
  void Fail(const std::string& line);
  [[noreturn]] static int OnXServerLost(Display* display);

  DesktopOptions mOptions;
  MainLoop mLoop;
  pw_context* mContext = nullptr;
  pw_core* mCore = nullptr;
  spa_hook mCoreListener;
  int mSyncSeq = -1;
  bool mSynced = false;
  int mExitStatus = 0;
  std::unique_ptr<DesktopPlugin> mPlugin;
  std::unique_ptr<ControlServer> mControl;
  std::unique_ptr<DeviceGraph> mGraph;
  std::unique_ptr<CorrectionSink> mSink;
  std::unique_ptr<EditorWindow> mWindow;

  std::vector<uint8_t> mFlatState;    // a device without a saved correction starts from it
  std::vector<uint8_t> mPendingState; // --state, for the device chosen first
  std::string mDevice;
  std::string mStatePath;
  std::vector<uint8_t> mSavedBytes; // what the device's file holds
  bool mDeviceMissing = false;
  int mSaveTimer = 0;
  std::string mNotice; // the last problem reported, shown in the window until it passes
};

// --list-devices: one line per output device, "NAME<tab>DESCRIPTION", the default marked.
int ListDevices();
