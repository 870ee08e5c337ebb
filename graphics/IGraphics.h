#pragma once
// The editor's core: owns the controls, the off-screen draw bitmap they draw into, the dirty
// scan and redraw, input routing, the parameter link with the plug-in, the process-wide bitmap and
// font caches and the drawing primitives. The plug-in base reaches it as its IEditor. The
// window-system half derives from it and supplies the view, bitmaps and fonts.
//
// Threads: everything runs on the editor's (window system's main) thread; what the audio thread
// changes reaches the controls through the plug-in's refresh on that thread.

#include "framework/IEditor.h"
#include "graphics/IGraphicsStructs.h"
#include "raster/RasterBitmap.h"
#include "raster/RasterFont.h"

#include <vector>

class IAudioPlugin;
class IControl;
class IParam;
class FastString;

// Hears how a file prompt opened with PromptForFile ended.
class IFilePromptClient {
public:
  // Editor thread, once per prompt: path is the chosen file, or null when none was chosen
  // (cancelled, the program failed or was ended); unavailable when no prompt could be shown.
  virtual void OnFilePromptDone(const char* path, bool unavailable) = 0;

protected:
  ~IFilePromptClient() = default;
};

// PromptForFile's action: open an existing file.
constexpr int kFileActionOpen = 0;

// One entry of a bitmap resource table; a table ends with id 0.
struct IBitmapResource {
  int id;
  const char* name;
};

class IGraphics : public IEditor {
public:
  IGraphics(IAudioPlugin* plug, int width, int height, int fps);

  // Window-system operations, in slot order.

  // Editor thread: copies the area of the draw bitmap (full-scale units) to the screen.
  virtual void DrawScreen(const IRECT* rect) = 0;
  // Editor thread.
  bool WindowIsOpen() override;
  // Editor thread: opens inline text entry for control (and param, may be null) over rect, or
  // over the control's target area when rect is null.
  virtual bool PromptUserInput(IControl* control, IParam* param, const IRECT* rect, int flags,
                               IText* text, IColor& background, int delay, int x, int y) = 0;
  // Editor thread.
  virtual bool GetExecutablePath(FastString* path) = 0;
  // Editor thread.
  virtual bool GetBundleFolderPath(FastString* path) = 0;
  // Editor thread.
  virtual bool GetUserDataPath(FastString* path) = 0;
  // Editor thread: asks for a file while the host's main loop goes on. action 0 opens a file (the
  // only one offered), starting in directory when it is not empty, showing the files whose
  // extensions the space-separated list names. False, and the client is not called, for another
  // action or while another prompt is open; otherwise the client hears the end once: from
  // PollFilePrompt or EndFilePrompt, or from this call when no prompt can be shown.
  virtual bool PromptForFile(IFilePromptClient* client, int action, const char* directory,
                             const char* extensions) = 0;
  // Editor thread (the view's timer): completes the open prompt once its program has ended.
  virtual void PollFilePrompt() = 0;
  // Editor thread: closes the open prompt, which its client hears as cancelled.
  virtual void EndFilePrompt() = 0;
  // Editor thread.
  virtual bool OpenURL(const char* url) = 0;
  // Editor thread, plug-in lock held: arms the parameter-change timer to run out after ticks
  // timer ticks; the view then ends the plug-in's timed gesture.
  void SetParamChangeTimer(int ticks) override = 0;
  // Editor thread, plug-in lock held.
  void CancelParamChangeTimer() override = 0;
  // Editor thread.
  void* OpenWindow(void* parent) override = 0;
  // Editor thread.
  void CloseWindow() override = 0;
  // Editor thread: null while no window is open.
  virtual void* GetWindow() = 0;
  // Editor thread: deletes the controls, last first.
  ~IGraphics() override;
  // Editor thread.
  virtual void SetKeyboardFocus(int index);
  // Editor thread.
  virtual void UpdateTooltips() = 0;
  // Editor thread, no cache lock held: a new bitmap (the bitmap cache takes it), or null when the
  // resource cannot be loaded.
  virtual RasterBitmap* PlatformLoadBitmap(int id, const char* name) = 0;
  // Editor thread, font cache lock held: registers the font resource with the process.
  virtual bool PlatformLoadFont(int id, const char* name) = 0;
  // Editor thread, no cache lock held: a new font made from request (the font cache takes it), or
  // null when the font layer cannot make one.
  virtual RasterFont* PlatformCreateFont(const SystemFontRequest& request) = 0;

  // The control list. The core owns every attached control.
  void AttachControl(IControl* control);
  void AttachBackground(IBitmap bitmap);
  IControl* GetControl(int index) const;
  int GetNControls() const { return int(mControls.size()); }

  // The core behind an editor the plug-in base holds; null for none (or an editor of another kind).
  static IGraphics* FromEditor(IEditor* editor) { return dynamic_cast<IGraphics*>(editor); }

  IAudioPlugin* GetPlug() const { return mPlug; }
  RasterBitmap* GetDrawBitmap() const { return mDrawTarget; }
  const IRECT* GetDrawRECT() const { return mDrawRECT; }
  int GetScale() const override { return mScale < 0 ? mDefaultScale : mScale; }
  int GetWidth() const override { return mWidth; }
  int GetHeight() const override { return mHeight; }
  int GetFPS() const override { return mFPS; }

  // Options the editor sets once after construction.
  void SetDefaultScale(int scale) { mDefaultScale = scale; }
  void SetHandleMouseOver(bool on) { mHandleMouseOver = on; }
  bool GetHandleMouseOver() const { return mHandleMouseOver; }
  void SetShowTooltips(bool on) { mShowTooltips = on; }
  bool GetShowTooltips() const { return mShowTooltips; }
  void SetEnableMouseWheel(bool on) { mEnableMouseWheel = on; }
  bool GetEnableMouseWheel() const { return mEnableMouseWheel; }

  int GetMouseCapture() const { return mMouseCapture; }
  int GetMouseOver() const { return mMouseOver; }
  int GetKeyboardFocus() const { return mKeyboardFocus; }

  // Editor thread, plug-in lock held: brings the controls bound to paramIdx up to date. A plain
  // value is normalised by the parameter first.
  void SetParameterFromPlug(int paramIdx, double value, bool normalized) override;
  void SetAllControlsDirty();
  // Applies text typed into inline text entry (framework/ParamText.h) as one gesture: begin, the
  // value, end. A text that holds no value sends nothing and changes nothing.
  void SetFromEnteredText(IControl* control, IParam* param, const char* text);

  // Resources and scales.
  IBitmap LoadIBitmap(int id, const char* name, int nStates);
  void PreloadBitmaps(const IBitmapResource* table);
  // Resolves bitmap to the cached raster of the scale in force; false for the empty placeholder.
  bool UpdateIBitmap(IBitmap* bitmap);
  // Switches the draw bitmap to scale (kScaleFull or kScaleHalf).
  void Rescale(int scale) override;
  // Switches the plug-in's resources and every control to scale; false while the draw bitmap has
  // no pixels.
  bool ApplyScale(int scale);
  bool LoadFont(int id, const char* name);
  // Null when no system font can be made; text->mCached then stays null.
  RasterFont* CacheFont(IText* text, int scale);

  // Drawing primitives into the draw bitmap, full-scale coordinates.
  int DrawThickLine(const IColor* color, int x1, int y1, int x2, int y2, int thickness,
                    bool antiAlias, float alpha);
  int DrawFadingLine(const IColor* color, int x1, int y1, int x2, int y2, int thickness,
                     bool antiAlias, float alpha);
  int DrawDashedHLine(const IColor* color, int x1, int x2, int y, bool antiAlias, float alpha);
  void FillIRect(const IColor* color, const IRECT* rect, float alpha);
  void FillCircle(const IColor* color, float cx, float cy, float radius, float alpha,
                  bool antiAlias);
  // Height drawn in full-scale units; with no text, the line height (nothing is drawn).
  int DrawIText(IText* text, const char* str, IRECT* rect, int formatFlags);

  // Editor thread: every control drawn into the draw bitmap at scale, as a window's first frame;
  // false when the draw bitmap has no pixels. Off-screen pictures of the editor use it.
  bool DrawFullFrame(int scale);

  // Redraw cycle, editor thread. IsDirty is handed an empty rectangle and collects the dirty
  // controls' area into it, clearing their marks.
  bool IsDirty(IRECT* area);
  void Draw(IRECT* area);

  // Input from the view, full-scale units, editor thread.
  void OnMouseDown(int x, int y, IMouseMod mod);
  void OnMouseUp(int x, int y, IMouseMod mod);
  void OnMouseDrag(int x, int y, IMouseMod mod);
  // True when the double-click went on as a press (the release ends it).
  bool OnMouseDblClick(int x, int y, IMouseMod mod);
  void OnMouseWheel(int x, int y, IMouseMod mod, float delta);
  void OnMouseOver(int x, int y, IMouseMod mod);
  // True when the focused control took the key.
  bool OnKeyDown(int x, int y, IMouseMod mod, int key);
  bool OnKeyUp(int x, int y, IMouseMod mod, int key);

  IGraphics(const IGraphics&) = delete;
  IGraphics& operator=(const IGraphics&) = delete;

  // A line's two ends, full-scale.
  struct LineEnds {
    int x1, y1, x2, y2;
  };

protected:
  std::vector<IControl*> mControls;
  IAudioPlugin* mPlug;
  RasterSysBitmap mDrawBitmap;
  RasterBitmap* mDrawTarget;
  const IRECT* mDrawRECT = nullptr;
  int mWidth;
  int mHeight;
  int mScale = -1;
  int mDefaultScale = kScaleFull;
  int mFPS;
  int mMouseCapture = -1;
  int mMouseOver = -1;
  int mMouseX = 0;
  int mMouseY = 0;
  int mKeyboardFocus = -1;
  bool mHandleMouseOver = false;
  bool mShowTooltips = false;
  bool mEnableMouseWheel = true;

private:
  // Index of the topmost visible, mouse-enabled control under (x, y), or -1.
  int HitTest(int x, int y) const;
  // Ends the gesture of the captured control, if any, as a lost release would have.
  void ReleaseCapture();
  void Capture(int index, int x, int y);
  // Opens the text entry that a press with mod on control asks for; false when it asks for none.
  bool OpenTextEntryOnPress(IControl* control, IMouseMod mod, bool doubleClick);
  void DrawLine(const IColor* color, const LineEnds& line, bool antiAlias, float alpha);
  // The line, then thickness pairs moving apart from it, each pair's alpha times pairFade;
  // returns the outermost plus-side copy.
  LineEnds DrawSpreadLines(const IColor* color, const LineEnds& line, int thickness, bool antiAlias,
                           float alpha, float pairFade);
};
