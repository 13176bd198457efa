// Reading the desktop's clipboard: the X CLIPBOARD selection, converted to UTF-8 text (or, from
// an owner that offers no UTF-8, Latin-1 text), on a connection of our own so the editor view's
// events are not touched. The owner is another program that may never answer: the wait is
// bounded.
//
// Runs on the host's GUI thread.
#pragma once

#include <string>

// True with *out set when the clipboard holds text that arrived within timeoutMs; false (and
// *out empty) when it is empty, holds no text, the owner did not answer in time, or there is
// no display. Text beyond maxBytes is cut there.
bool ReadClipboardText(std::string* out, int timeoutMs = 500, size_t maxBytes = 1 << 20);
