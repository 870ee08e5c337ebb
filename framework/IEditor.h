#pragma once
// The editor as the plug-in base and the host bindings reach it. The graphics core implements it,
// so that nothing below the editor layers knows their classes: the base owns the attached editor,
// pushes parameter values into it and runs its gesture timer; a host's window extension opens and
// sizes it through the same interface.

// Drawing scales: one pixel per full-scale unit, or one pixel per two units.
constexpr int kScaleFull = 0;
constexpr int kScaleHalf = 1;

class IEditor {
public:
  // Main thread, from the instance's destruction (the base owns the attached editor).
  virtual ~IEditor() = default;

  // Editor thread, plug-in lock held: brings the controls bound to paramIdx up to date. A plain
  // value is normalised by the parameter first.
  virtual void SetParameterFromPlug(int paramIdx, double value, bool normalized) = 0;

  // Editor thread: opens the view inside the host's parent window; null when none could be made.
  virtual void* OpenWindow(void* parent) = 0;
  // Editor thread.
  virtual void CloseWindow() = 0;
  // Editor thread.
  virtual bool WindowIsOpen() = 0;
  // Editor thread: the size in full-scale units; the view shows it shifted right by the scale.
  virtual int GetWidth() const = 0;
  virtual int GetHeight() const = 0;
  // Editor thread: the scale in force (kScaleFull or kScaleHalf).
  virtual int GetScale() const = 0;
  // Editor thread: switches the draw bitmap to scale (kScaleFull or kScaleHalf).
  virtual void Rescale(int scale) = 0;
  // Editor thread: the scale the host's screen asks for (kScaleHalf until it says); an open view
  // switches to it on its next tick.
  virtual void SetWantedScale(int scale) = 0;
  virtual int GetWantedScale() const = 0;
  // Editor thread: the ratio by which a Qt host on this desktop multiplies the sizes it is told
  // (1 on an ordinary desktop).
  virtual double GetQtHostRatio() const = 0;

  // Editor thread: timer ticks per second.
  virtual int GetFPS() const = 0;
  // Editor thread, plug-in lock held: arms the parameter-change timer to run out after ticks
  // timer ticks; the view then ends the plug-in's timed gesture.
  virtual void SetParamChangeTimer(int ticks) = 0;
  // Editor thread, plug-in lock held.
  virtual void CancelParamChangeTimer() = 0;
};
