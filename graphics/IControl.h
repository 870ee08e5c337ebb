#pragma once
// The control base. A control may be bound to one plug-in parameter; its value is then that
// parameter's normalised value. Controls are owned by the graphics core once attached.
//
// Threads: everything runs on the editor thread; what the host automates reaches a control there,
// through the plug-in's refresh on the editor's tick. The flag word and the values are atomics
// all the same (plain loads and stores on the machines this runs on), ordered so that a drawing
// that consumed a mark sees that mark's value: a mark is set (release) after the value is stored,
// and the dirty scan reads and clears it (acquire).

#include "framework/RelaxedAtomic.h"
#include "graphics/IGraphicsStructs.h"

#include <atomic>
#include <cstdint>

class IAudioPlugin;
class IGraphics;

// Flag word bits.
constexpr uint32_t kControlDirty = 1u << 0;
constexpr uint32_t kControlDirtyAlso = 1u << 1; // set only with kControlDirty
constexpr uint32_t kControlHidden = 1u << 2;
constexpr uint32_t kControlGrayed = 1u << 3;
constexpr uint32_t kControlNoTextEntry = 1u << 4; // right-click opens no text entry
constexpr uint32_t kControlDblAsClick = 1u << 5;  // the core sends double-clicks as presses
constexpr uint32_t kControlReverse = 1u << 6;     // frames picked in reverse order
constexpr uint32_t kControlHorizontal = 1u << 7;  // fader direction
constexpr uint32_t kControlLinked = 1u << 8;      // user edits also update same-parameter controls
constexpr uint32_t kControlMouseDisabled = 1u << 9;
constexpr uint32_t kControlDirtyMask = kControlDirty | kControlDirtyAlso;

class IControl {
public:
  IControl(IAudioPlugin* plug, int paramIdx = -1, IRECT rect = IRECT(),
           uint32_t flags = kControlDirty);

  // Editor thread.
  virtual ~IControl() = default;
  // Editor thread, the core's press routing (the core opened the parameter's gesture); not for a
  // press that opens text entry.
  virtual void OnMouseDown(int x, int y, IMouseMod mod);
  // Editor thread.
  virtual void OnMouseUp(int x, int y, IMouseMod mod);
  // Editor thread: dX, dY since the last position reported to this control.
  virtual void OnMouseDrag(int x, int y, int dX, int dY, IMouseMod mod);
  // Editor thread.
  virtual void OnMouseDblClick(int x, int y, IMouseMod mod);
  // Editor thread: d is the vertical scroll amount.
  virtual void OnMouseWheel(int x, int y, IMouseMod mod, float d);
  // Editor thread, while the control has keyboard focus.
  virtual bool OnKeyDown(int x, int y, IMouseMod mod, int key);
  // Editor thread, while the control has keyboard focus.
  virtual bool OnKeyUp(int x, int y, IMouseMod mod, int key);
  // Editor thread.
  virtual void OnMouseOver(int x, int y, IMouseMod mod);
  // Editor thread.
  virtual void OnMouseOut();
  // Editor thread, inside the core's Draw: draws into the core's draw bitmap.
  virtual void Draw(IGraphics* graphics);
  // Editor thread: opens text entry for the bound parameter.
  virtual void PromptUserInput();
  // Editor thread, the core's press routing: the control whose text entry a press with mod (the
  // second press of a double-click when doubleClick) opens instead of an edit, or null.
  virtual IControl* TextEntryFor(IMouseMod mod, bool doubleClick);
  // Editor thread, plug-in lock held: the bound parameter's value changed.
  virtual void SetValueFromPlug(double value);
  // Editor thread: a value typed by the user; reported to the plug-in.
  virtual void SetValueFromUserInput(double value);
  // Any thread (through SetValueFromPlug) or the editor thread.
  virtual void SetValue(double value);
  // Any thread.
  virtual double GetValue() const;
  // Editor thread.
  virtual IRECT* GetTargetRECT();
  // Editor thread.
  virtual void SetTargetArea(IRECT rect);
  // Editor thread or the plug-in's parameter reactions.
  virtual void Hide(bool hide);
  // Editor thread or the plug-in's parameter reactions.
  virtual void GrayOut(bool gray);
  // Editor thread.
  virtual bool IsHit(int x, int y);
  // Any thread: marks the control for redrawing; with push, reports the value to the plug-in.
  virtual void SetDirty(bool push);
  // Editor thread, the core's dirty scan.
  virtual void SetClean();
  // Editor thread.
  virtual void Clamp(double lo, double hi);
  // Editor thread.
  virtual void SetTooltip(const char* tooltip);
  // Editor thread.
  virtual const char* GetTooltip();
  // Editor thread, after the core switched scale.
  virtual void Rescale(IGraphics* graphics);
  // Editor thread: text entry finished on a control without a parameter.
  virtual void TextFromTextEntry(const char* text);
  // Editor thread: the text that text entry starts with; bufSize at least 1.
  virtual char* GetTextForUserInput(char* buf, int bufSize);

  int GetParamIdx() const { return mParamIdx; }
  uint32_t GetFlags() const { return mFlags.load(std::memory_order_acquire); }
  bool IsHidden() const { return (GetFlags() & kControlHidden) != 0; }
  bool IsGrayed() const { return (GetFlags() & kControlGrayed) != 0; }
  const IRECT& GetRECT() const { return mRECT; }
  IAudioPlugin* GetPlug() const { return mPlug; }

  IControl(const IControl&) = delete;
  IControl& operator=(const IControl&) = delete;

protected:
  void SetFlags(uint32_t bits) { mFlags.fetch_or(bits, std::memory_order_release); }
  void ClearFlags(uint32_t bits) { mFlags.fetch_and(~bits, std::memory_order_acq_rel); }
  // The plug-in's graphics core, or null.
  IGraphics* GetGUI() const;
  // Text entry for the bound parameter over rect (the target area when null); redraws after.
  void OpenTextEntry(const IRECT* rect);
  // The right-click rule of faders and knobs: this control, unless its flags refuse text entry.
  IControl* RightClickTextEntry(IMouseMod mod);

  IAudioPlugin* mPlug;
  int mParamIdx;
  std::atomic<uint32_t> mFlags;
  IRECT mRECT;
};

// A normalised value shared between the editor thread and the plug-in's threads.
using AtomicValue = RelaxedAtomic<double>;
