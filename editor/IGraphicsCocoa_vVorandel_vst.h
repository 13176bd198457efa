// The editor's view: runs the redraw timer (a deadline checked on the host's idle calls),
// draws each frame (composite of the last image, the dirty area repainted, shown), and turns
// the window layer's events into the surface's dispatch calls. It also holds the value field
// and its formatter. The name is the one the editor's code knows the view by; underneath it is
// our X11/GLX view (platform/window/GlxView.h).
//
// Everything runs on the host's GUI thread.
#pragma once

#include "platform/window/AlertWindow.h"
#include "platform/window/GlxView.h"
#include "platform/window/ModalLoop.h"
#include "platform/window/RepeatingDeadline.h"

#include <string>

class IControl;
class IGraphicsMac;
class IPopupMenu;
class IParam;
struct IText;
struct MouseModifiers;

// Limits what can be typed into a value field: a set of acceptable characters, a maximum
// length and a maximum integer value (each 0 or empty = no limit).
class CocoaFormatter_vVorandel_vst : public TextFieldFilter
{
public:
  void setAcceptableCharacterSet(const char* chars) { mChars = chars ? chars : ""; mHasSet = chars != nullptr; }
  void setMaximumLength(int n) { mMaxLength = n; }
  void setMaximumValue(int v) { mMaxValue = v; }
  bool IsPartialStringValid(const char* text) const override;

private:
  std::string mChars;
  bool mHasSet = false;
  int mMaxLength = 0;
  int mMaxValue = 0;
};

// While a menu, an alert or a file panel is up (a nested loop on the host's GUI thread), the
// view's idle does nothing: no events are read and no frame is drawn (nor the meter ticked)
// until it has closed, whatever the host calls meanwhile. The loop ends by itself when the
// host closes the editor (from another thread) or destroys its window.
class IGraphicsCocoa_vVorandel_vst : public GlxViewHandler, public ModalLoopGuard
{
public:
  // Creates the X child window and its context inside parentWindow, current; the redraw
  // timer starts (the first idle paints). Failed() tells when the window could not be made.
  IGraphicsCocoa_vVorandel_vst(IGraphicsMac* graphics, unsigned long parentWindow);
  ~IGraphicsCocoa_vVorandel_vst() override;

  bool Failed() const { return !mGlx.IsCreated(); }

  bool bindContext() { return mGlx.MakeCurrent(); }
  void unbindContext() { mGlx.RestoreHostContext(); }
  // Makes the context current (on a hidden window when the host's window is gone) and
  // releases the surface's OpenGL objects, under the surface's mutex, then the plug-in's.
  void resetGL();
  void killTimer() { mTimer.Stop(); }
  // Shows the window inside the host's window (what adding the view as a subview is).
  void addToSuperview() { mGlx.Show(); }
  // Detaches the surface: a detached view draws nothing and ignores events.
  void detach() { mGraphics = nullptr; }
  bool isOpaque() const { return mGraphics != nullptr; }

  // The host's idle call: events first, then the timer tick when due. Returns false when the
  // host's window is gone (the surface then closes the view). Does nothing while a modal
  // window is up.
  bool onIdle();
  // The timer tick: collects the dirty area and draws it.
  void onTimer();
  // AppKit-style rectangle: origin at the bottom left, in view pixels.
  void drawRect(int x, int y, int w, int h);
  void reshape() { mJustReshaped = true; }
  void setIsResizing(bool resizing) { mIsResizing = resizing; }
  void setFrameSize(int width, int height);

  // Opens the value field at (x, y, w, h), view pixels from the top left. Its text is applied
  // when editing ends: Return, or the field losing the keyboard focus (a click elsewhere in
  // the view, which then reaches the controls, or another window taking the keys). Escape,
  // the wheel, endUserInput and the view's close drop it.
  void createTextEntry(IControl* control, IParam* param, IText* text, const char* initialText, int x, int y,
                       int w, int h);
  // Closes the value field without applying its text (the surface ends the edit gesture).
  void endUserInput();
  bool hasTextEntry() const { return mGlx.HasTextField(); }

  // Shows the menu with its top left 4 pixels below the bottom-left corner of the view
  // rectangle (x, y, w, h; origin at the bottom left) and returns when it closes: the menu (or
  // submenu) in which an item was chosen, its chosen index set, or null.
  IPopupMenu* createIPopupMenu(IPopupMenu* menu, int x, int y, int w, int h);
  // The alert over the editor: the index of the button chosen, -1 for none.
  int runAlert(const AlertWindowSpec& spec);
  bool inModalLoop() const { return mModalDepth > 0; }
  // ModalLoopGuard: the host is closing the editor or its window went.
  bool ShouldEndModal() override;

  // Marks a modal window's time (the view's idle stays away meanwhile).
  class ModalScope
  {
  public:
    explicit ModalScope(IGraphicsCocoa_vVorandel_vst* view) : mView(view) { ++mView->mModalDepth; ++mView->mModalRuns; }
    ~ModalScope() { --mView->mModalDepth; }
    ModalScope(const ModalScope&) = delete;
    ModalScope& operator=(const ModalScope&) = delete;

  private:
    IGraphicsCocoa_vVorandel_vst* mView;
  };

  int prevX() const { return mPrevX; }
  int prevY() const { return mPrevY; }
  GlxView& glxView() { return mGlx; }
  RepeatingDeadline& timer() { return mTimer; }

  // GlxViewHandler
  void ViewMouseDown(int x, int y, const ViewModifiers& mods, bool rightButton, int clickCount) override;
  void ViewMouseUp(int x, int y, const ViewModifiers& mods, bool rightButton) override;
  void ViewMouseDragged(int x, int y, const ViewModifiers& mods, bool rightButton) override;
  void ViewMouseMoved(int x, int y, const ViewModifiers& mods) override;
  void ViewScrollWheel(int x, int y, const ViewModifiers& mods, float delta) override;
  bool ViewKeyDown(int key, const ViewModifiers& mods) override;
  void ViewFlagsChanged(const ViewModifiers& mods) override;
  void ViewTextEntryEnded(const char* text) override;
  void ViewTextEntryCancelled() override { endUserInput(); }
  void ViewReshaped() override { reshape(); }

private:
  // Closes the field; the text (null: abandoned) goes to the surface, which applies it.
  void closeTextEntry(const char* text);

  IGraphicsMac* mGraphics;
  RepeatingDeadline mTimer;
  GlxView mGlx;
  CocoaFormatter_vVorandel_vst mFormatter;
  IControl* mEdControl = nullptr;
  IParam* mEdParam = nullptr;
  int mPrevX = 0, mPrevY = 0;
  int mModalDepth = 0;
  unsigned mModalRuns = 0;
  // A modal window took the release of the press that opened it; the view already delivered
  // that release, so the real one, when it still comes, is dropped ([0] left, [1] right).
  bool mDropRelease[2] = {false, false};
  bool mJustReshaped = false;
  bool mIsResizing = false;
};
