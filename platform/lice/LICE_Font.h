// Text for the imaging kit: a "system font" made from a TrueType file (stb_truetype) and
// LICE_CachedFont, which renders and measures text with it into kit bitmaps, caching each
// glyph's coverage the first time it is drawn.
//
// stb_truetype's implementation is compiled once for the whole program, in
// platform/lice/LICE_StbTrueType.cpp; any other code that needs it links vorandel_lice
// and includes <stb/stb_truetype.h> without defining STB_TRUETYPE_IMPLEMENTATION.
#pragma once

#include "platform/lice/LICE_Bitmap.h"

#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

// A font file's bytes, shared by every face made from one path; a file is read once and
// freed when its last user lets it go.
struct LICE_FontFile
{
  std::vector<unsigned char> bytes;
};

// The file's bytes, read now or shared with an earlier reader; null when it cannot be read
// (or is empty, or larger than 64 MB). Any thread.
std::shared_ptr<LICE_FontFile> LICE_ReadFontFile(const char* path);

// Next code point of UTF-8 text, advancing p; malformed bytes come out as U+FFFD one at a time.
unsigned LICE_NextCodepoint(const unsigned char*& p, const unsigned char* end);

// What a font is asked for (the Windows-style description the editor fills in).
struct LICE_FontDescription
{
  int height = 12;     // pixel height of the face's ascent + descent
  int width = 0;       // 0: the face's own proportions
  int escapement = 0;  // tenths of a degree; text is always laid out horizontally here
  int orientation = 0; // tenths of a degree; likewise not applied
  int weight = 400;    // 700 for bold; the face file decides what the glyphs look like
  bool italic = false; // not synthesised: an upright face stays upright
  bool underline = false;
  bool strikeOut = false;
  int charSet = 0;
  int outPrecision = 0;
  int clipPrecision = 0;
  int quality = 0; // 3: not antialiased (coverage thresholded); anything else antialiased
  char faceName[32] = {};
};

// A face loaded at one size. Opaque; made by CreateSystemFont.
class LICE_SystemFont;

// Loads the TrueType file (its bytes are shared by every font made from the same path)
// and sizes it for desc. Null when the file is missing or not a TrueType font, or the
// height is not positive.
LICE_SystemFont* CreateSystemFont(const LICE_FontDescription& desc, const char* fontFilePath);
void DestroySystemFont(LICE_SystemFont* font);

// Text rendering flags.
enum : int
{
  LICE_DT_CALCRECT = 1,               // measure only: right := left + width, bottom := top + height
  LICE_DT_CENTER = 4,                 // centred in the rectangle's width
  LICE_DT_RIGHT = 32,                 // right-aligned
  LICE_DT_NOCLIP = 256,               // not clipped to the rectangle (always to the bitmap)
  LICE_DT_USE_COLOR_ALPHA = 1 << 30   // the text colour's alpha scales the coverage
};

// AttachSystemFont flags.
enum : int
{
  LICE_FONT_FLAG_PRERENDER = 0x200,       // render the printable ASCII glyphs at once
  LICE_FONT_FLAG_OWNS_SYSTEM_FONT = 0x400 // the font object destroys the system font
};

struct LICE_TextRect
{
  int left, top, right, bottom;
};

class LICE_IFont
{
public:
  virtual ~LICE_IFont() {}
  virtual void SetTextColor(LICE_pixel colour) = 0;
  // Renders (or with LICE_DT_CALCRECT measures) one line of UTF-8 text, len bytes or up
  // to the terminator when len < 0, with its top at rect->top. Returns the line height.
  virtual int DrawText(LICE_IBitmap* bitmap, const char* text, int len, LICE_TextRect* rect,
                       int flags) = 0;
  virtual int LineHeight() = 0;
};

class LICE_CachedFont : public LICE_IFont
{
public:
  LICE_CachedFont();
  ~LICE_CachedFont() override;
  LICE_CachedFont(const LICE_CachedFont&) = delete;
  LICE_CachedFont& operator=(const LICE_CachedFont&) = delete;

  // Takes the face (destroyed with this object when the flags say it is owned); a
  // previously attached face is released first.
  void AttachSystemFont(LICE_SystemFont* font, int flags);
  bool HasFont() const { return mFont != nullptr; }

  void SetTextColor(LICE_pixel colour) override { mColour = colour; }
  LICE_pixel TextColor() const { return mColour; }
  int DrawText(LICE_IBitmap* bitmap, const char* text, int len, LICE_TextRect* rect,
               int flags) override;
  // The face's ascent - descent + line gap at its size, rounded; 0 without a face.
  int LineHeight() override;

private:
  struct Glyph
  {
    int x0 = 0, y0 = 0; // top-left of the coverage relative to pen position and baseline
    int w = 0, h = 0;
    float advance = 0.0f; // pixels
    std::vector<unsigned char> coverage;
  };

  const Glyph& GlyphFor(unsigned codepoint);
  void Release();

  LICE_SystemFont* mFont = nullptr;
  bool mOwnsFont = false;
  LICE_pixel mColour = 0xff000000u;
  // One font serves every editor of the process (the editor's font cache), and text can
  // be measured on a constructing thread while another paints: the glyph cache is locked.
  std::mutex mGlyphLock;
  std::unordered_map<unsigned, Glyph> mGlyphs;
};
