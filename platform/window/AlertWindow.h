// The alert: a small modal window of our own with a caption, a message and up to three
// buttons, drawn with the imaging kit and the bundle's font, in a nested event loop that ends
// when a button is clicked, Return (the default button) or Escape is pressed, the window is
// closed, or the caller's guard says so.
//
// Everything here runs on the host's GUI thread.
#pragma once

#include "platform/window/ModalLoop.h"

#include <string>
#include <vector>

typedef struct _XDisplay Display;

struct AlertWindowSpec
{
  std::string caption;               // the header and the window's title
  std::string text;                  // the message, wrapped at spaces
  std::vector<std::string> buttons;  // right to left: [0] is the default button
  std::string fontPath;              // a TrueType file; without one the texts are left out
};

// The index of the button chosen, or -1 (Escape, the window closed, the guard). display: the
// connection to use (the editor view's, so its events wait for it), or null for one of its own.
// transientFor: a window the alert belongs to (0 none).
int RunAlertWindow(Display* display, const AlertWindowSpec& spec, unsigned long transientFor, ModalLoopGuard* guard);

// Where the alert's buttons lie in a window of that size: out[i] is spec.buttons[i], in window
// pixels (the default button at the right, the others leftwards).
struct AlertWindowButtonBox
{
  int x, y, w, h;
};
void LayOutAlertButtons(const AlertWindowSpec& spec, int windowW, int windowH, std::vector<AlertWindowButtonBox>* out);
