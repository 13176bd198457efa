// A one-line text field of our own (an X child window over the editor view) for typing a
// value: the editor's stand-in for a native text field with a formatter. The field starts with
// its initial text selected, so the first typed character replaces it; Return, or the field
// losing the keyboard focus (a click elsewhere, another window taking the keys), ends the edit
// with the text applied; Escape abandons it.
// Its text is drawn with the given font file through our imaging kit (no X server fonts), so
// it looks the same on every machine.
#pragma once

#include <memory>
#include <string>

class LICE_CachedFont;

typedef struct _XDisplay Display;
union _XEvent;

// Decides whether the text as it would read after a keystroke is acceptable.
class TextFieldFilter
{
public:
  virtual ~TextFieldFilter() {}
  virtual bool IsPartialStringValid(const char* text) const = 0;
};

struct TextFieldStyle
{
  const char* fontName = "";   // family, for the record; the face comes from fontFile
  const char* fontFile = "";   // TrueType file; without one the field shows no text
  int pixelSize = 12;
  int alignment = 0;           // 0 left, 1 centre, 2 right
  unsigned foregroundRgb = 0x000000;
  unsigned backgroundRgb = 0xFFFFFF;
};

enum TextFieldAction
{
  kTextFieldNone,
  kTextFieldCommit,
  kTextFieldCancel
};

class TextField
{
public:
  // Creates the window as a child of parent (which must be mapped). visualMasks: the parent
  // visual's red, green and blue masks, to turn RGB colours into pixels.
  TextField(Display* display, unsigned long parent, int x, int y, int w, int h, const TextFieldStyle& style,
            const char* initialText, const TextFieldFilter* filter, const unsigned long visualMasks[3]);
  ~TextField();
  TextField(const TextField&) = delete;
  TextField& operator=(const TextField&) = delete;

  unsigned long Window() const { return mWindow; }
  const std::string& Text() const { return mText; }

  // Events of the field's window; the caller acts on the answer after this returns. A
  // FocusOut that really moves the keys away answers kTextFieldCommit, as Return does.
  TextFieldAction HandleEvent(_XEvent* event);
  // Keys typed (or replayed by tests) as characters: Return commits, Escape cancels,
  // BackSpace deletes.
  TextFieldAction TypeKey(unsigned long keysym, const char* chars, int numChars);

private:
  void Redraw();
  unsigned long Pixel(unsigned rgb) const;

  Display* mDisplay;
  unsigned long mWindow = 0;
  void* mGc = nullptr;        // GC
  void* mVisual = nullptr;    // Visual* of the window (the parent's)
  int mDepth = 0;
  std::unique_ptr<LICE_CachedFont> mFont;
  int mWidth, mHeight;
  TextFieldStyle mStyle;
  std::string mFontName;
  std::string mFontFile;
  std::string mText;
  bool mAllSelected = true;
  const TextFieldFilter* mFilter;
  unsigned long mMasks[3];
};
