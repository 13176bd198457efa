// Test helper: a view handler that ignores every event, for tests and benchmarks that only
// need a view's OpenGL context.
#pragma once

#include "platform/window/GlxView.h"

struct NoViewEvents : GlxViewHandler
{
  void ViewMouseDown(int, int, const ViewModifiers&, bool, int) override {}
  void ViewMouseUp(int, int, const ViewModifiers&, bool) override {}
  void ViewMouseDragged(int, int, const ViewModifiers&, bool) override {}
  void ViewMouseMoved(int, int, const ViewModifiers&) override {}
  void ViewScrollWheel(int, int, const ViewModifiers&, float) override {}
  bool ViewKeyDown(int, const ViewModifiers&) override { return false; }
  void ViewFlagsChanged(const ViewModifiers&) override {}
  void ViewTextEntryEnded(const char*) override {}
  void ViewTextEntryCancelled() override {}
};
