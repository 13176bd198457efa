// What the plug-in base and the VST wrapper need of an editor surface. The framework sits
// below the editor layer, so it talks to the attached `IGraphics` only through this
// interface; `IGraphics` (editor/) implements it.
#pragma once

class IEditorSurface
{
public:
  virtual ~IEditorSurface() {}

  // Hands a parameter value to every control bound to it. Takes no lock: it is called
  // from the host's set-parameter thread and, for the gain meter, from the audio thread.
  virtual void ApplyParamValue(int paramIdx, bool normalized, double value) = 0;

  virtual int Width() const = 0;
  virtual int Height() const = 0;

  // Called once when the plug-in attaches the editor.
  virtual void AllocateDrawBitmaps() = 0;
  virtual void ChangeSize(int width, int height) = 0;

  // The host's parent view (an X11 window id on Linux); returns the created view or null.
  // effEditOpen and effEditClose call these without the plug-in mutex, so the lock order
  // stays the surface's mutex first, then the plug-in's.
  virtual void* OpenView(void* parentView) = 0;
  virtual void CloseView() = 0;

  // Called on the host's idle calls (effEditIdle, effIdle) without the plug-in mutex:
  // the editor's redraw timer runs from here because the plug-in starts no thread.
  virtual void OnHostIdle() {}
};
