// make-resources: draws the editor's images with our own imaging kit and writes every
// file the bundle's resource folder carries, so the committed art can be made again:
//
//   make-resources <source root> [<font folder> [<font licence>]]
//
// writes <root>/resources/img/*.png, <root>/resources/dummy.txt, the fonts
// <root>/resources/font.ttf and font-bold.ttf with font-LICENSE.txt (DejaVu Sans, copied
// from Debian's fonts-dejavu-core: /usr/share/fonts/truetype/dejavu and
// /usr/share/doc/fonts-dejavu-core/copyright by default) and <root>/manual/CW-Vorandel_manual-EN.pdf.
//
// Strip images (several frames stacked) carry a frame marker: the top-left pixel of frame k
// (numbered from 1) is the opaque word 0xFF000000 | (k >> 8) << 16 | (k & 0xff) << 8 | 0xA5,
// so a test can read back which frame the editor shows.
#include "platform/lice/LICE_Draw.h"
#include "platform/lice/LICE_Font.h"
#include "platform/lice/LICE_Png.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr double kPi = 3.14159265358979323846;

// Colour with alpha kept apart from the channels, in floating point so that gradients are rounded
// once, in Pack.
struct Rgba
{
  double r, g, b, a; // 0..1
};

// Linear in all four channels: t = 0 gives x and t = 1 gives y. Nothing is clamped here; Pack does
// that.
Rgba Mix(const Rgba& x, const Rgba& y, double t)
{
  return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}

LICE_pixel Pack(const Rgba& c)
{
  auto q = [](double v) { return unsigned(std::lround(std::min(1.0, std::max(0.0, v)) * 255.0)); };
  return LICE_RGBA(q(c.r), q(c.g), q(c.b), q(c.a));
}

// Blends a colour with coverage 0..1 over a pixel (source over, alpha kept proper).
void Blend(LICE_MemBitmap& bm, int x, int y, const Rgba& c, double coverage)
{
  if (coverage <= 0.0) return;
  WriteBitmapPixel(&bm, x, y, Pack(c), float(std::min(1.0, coverage)), LICE_BLIT_MODE_COPY | LICE_BLIT_USE_ALPHA);
}

// Coverage of a shape given by an inside test, from 4 x 4 samples per pixel.
template <class Inside>
double Coverage(int x, int y, Inside inside)
{
  // The samples sit at 1/8, 3/8, 5/8 and 7/8 of the pixel in each direction. If 10 of the 16 are
  // inside, the result is 0.625, which gives the shapes their smooth edges.
  int n = 0;
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 4; ++i) n += inside(x + (i + 0.5) / 4.0, y + (j + 0.5) / 4.0) ? 1 : 0;
  return n / 16.0;
}

// Angle of (dx, dy) from up, clockwise, in -pi..pi.
double AngleFromUp(double dx, double dy)
{
  // Image y grows downwards, hence -dy: (0, -1) gives 0 and (1, 0) gives pi/2. The jump from pi to
  // -pi lies straight down, inside the gap of the knob's ring, so the ring can compare angles
  // without wrapping.
  return std::atan2(dx, -dy);
}

// Call it after the frame is drawn, since it replaces the corner pixel without blending. Frame 360
// is 0x168 and gives 0xFF0168A5; the second byte is needed because the meter has more than 255
// frames.
void Marker(LICE_MemBitmap& bm, int frameTop, int frame)
{
  const LICE_pixel m = 0xff000000u | (unsigned(frame >> 8) << 16) | (unsigned(frame & 0xff) << 8) | 0xa5u;
  WriteBitmapPixel(&bm, 0, frameTop, m, 1.0f, LICE_BLIT_MODE_COPY);
}

// Reports a failure and returns it, so that main can go on with the other images and still end
// with an error.
bool Save(LICE_MemBitmap& bm, const std::string& path)
{
  if (!WritePngFile(path.c_str(), &bm))
  {
    std::fprintf(stderr, "make-resources: cannot write %s\n", path.c_str());
    return false;
  }
  std::printf("%s %dx%d\n", path.c_str(), bm.PixelWidth(), bm.PixelHeight());
  return true;
}

// Returns null when the font cannot be made from the file; TextImage and HelpButton accept that
// and leave out the text.
std::unique_ptr<LICE_CachedFont> Font(const std::string& file, int height)
{
  LICE_FontDescription d;
  d.height = height;
  LICE_SystemFont* sys = CreateSystemFont(d, file.c_str());
  if (!sys) return nullptr;
  std::unique_ptr<LICE_CachedFont> f(new LICE_CachedFont);
  // The flag hands sys over to the cached font, so it is not freed here.
  f->AttachSystemFont(sys, LICE_FONT_FLAG_OWNS_SYSTEM_FONT);
  return f;
}

// ---- the images -------------------------------------------------------------------------

// The editor's backdrop: a dark panel, a darker well where the graph sits, and slightly
// raised areas behind the controls. Opaque everywhere (it is copied without blending).
void Background(LICE_MemBitmap& bm)
{
  const Rgba top{0.16, 0.17, 0.20, 1}, bottom{0.09, 0.10, 0.12, 1};
  // Dividing by 659, the last row's number, makes row 0 exactly the top colour and row 659 exactly
  // the bottom one.
  for (int y = 0; y < 660; ++y) FillRectangle(&bm, 0, y, 456, 1, Pack(Mix(top, bottom, y / 659.0)), 1.0f, 0);
  FillRectangle(&bm, 0, 0, 456, 202, Pack({0.04, 0.04, 0.05, 1}), 1.0f, 0);
  FillRectangle(&bm, 0, 202, 456, 2, Pack({0.28, 0.30, 0.36, 1}), 1.0f, 0);
  // Raised panels: the dry/wet and mode area on the left, the three small knobs, the meter.
  const int panels[][4] = {{70, 254, 210, 440}, {4, 462, 206, 578}, {212, 256, 316, 588}, {340, 206, 450, 282}};
  // Each panel is given as left, top, right, bottom, while the drawing calls want a size: the
  // first is 210 - 70 = 140 wide and 440 - 254 = 186 high. The faint white fill needs the alpha
  // flag to let the gradient show through.
  for (const auto& p : panels)
  {
    FillRectangle(&bm, p[0], p[1], p[2] - p[0], p[3] - p[1], Pack({1, 1, 1, 0.035}), 1.0f,
                  LICE_BLIT_MODE_COPY | LICE_BLIT_USE_ALPHA);
    DrawRoundedRectangle(&bm, float(p[0]), float(p[1]), float(p[2] - p[0]), float(p[3] - p[1]), 6,
                         Pack({0.30, 0.32, 0.38, 1}), 1.0f, LICE_BLIT_MODE_COPY, true);
  }
  // Footer line above the name, version and logo.
  FillRectangle(&bm, 0, 610, 456, 1, Pack({0.25, 0.27, 0.32, 1}), 1.0f, 0);
}

// One knob frame of size s: a dark body, a track ring from -135 to +135 degrees, the part
// up to the value in blue, and a pointer.
void KnobFrame(LICE_MemBitmap& bm, int top, int s, double value)
{
  // All radii follow from the size, so both knob sizes share one design. For s = 80 the centre is
  // 40, the track's middle radius 35 and its width 5.6, so it runs from 32.2 to 37.8 and stays
  // inside the frame; the body's radius is 28.4, which leaves a gap of 3.8 to the track.
  const double c = s / 2.0, rOuter = s / 2.0 - 1.0, rTrack = rOuter - s * 0.05, trackW = std::max(2.0, s * 0.07);
  const double rBody = rTrack - trackW - 1.0;
  // Value 0 points to -135 degrees, 0.5 straight up and 1 to +135 degrees.
  const double start = -135.0 * kPi / 180.0, span = 270.0 * kPi / 180.0, at = start + span * value;
  const Rgba body{0.20, 0.22, 0.27, 1}, bodyLight{0.32, 0.35, 0.42, 1}, track{0.05, 0.05, 0.07, 1},
             blue{0.25, 0.55, 1.0, 1}, pointer{0.92, 0.94, 1.0, 1};
  // The layers go from back to front: track, blue part, body, pointer. The shapes are computed in
  // frame coordinates, and top is added only when a pixel is written.
  for (int y = 0; y < s; ++y)
    for (int x = 0; x < s; ++x)
    {
      auto ring = [&](double from, double to) {
        return Coverage(x, y, [&](double px, double py) {
          const double dx = px - c, dy = py - c, d = std::sqrt(dx * dx + dy * dy);
          if (std::abs(d - rTrack) > trackW / 2) return false;
          const double a = AngleFromUp(dx, dy);
          return a >= from && a <= to;
        });
      };
      Blend(bm, x, top + y, track, ring(start, start + span));
      // Same ring, cut off at the value's angle, so it covers the track exactly up to there and
      // leaves the rest dark.
      Blend(bm, x, top + y, blue, ring(start, at));
      const double cov = Coverage(x, y, [&](double px, double py) {
        return (px - c) * (px - c) + (py - c) * (py - c) <= rBody * rBody;
      });
      Blend(bm, x, top + y, Mix(bodyLight, body, double(y) / s), cov);
      // The pointer: a capsule from near the centre towards the value's angle.
      const double ux = std::sin(at), uy = -std::cos(at);
      const double halfW = std::max(1.0, s * 0.035);
      const double pc = Coverage(x, y, [&](double px, double py) {
        const double dx = px - c, dy = py - c;
        // (ux, uy) is the unit vector towards the value. The dot product gives the distance along
        // it and the cross product the distance to its side. At value 0.5 the vector is (0, -1),
        // so a point 10 pixels above the centre has along = 10 and across = 0. The lower limit on
        // along also keeps the pointer from showing on the opposite side.
        const double along = dx * ux + dy * uy, across = std::abs(dx * uy - dy * ux);
        return along >= rBody * 0.25 && along <= rBody * 0.9 && across <= halfW;
      });
      Blend(bm, x, top + y, pointer, pc);
    }
}

// Frame 1 is value 0 and the last frame value 1, so frames must be at least 2 or the division is
// by zero. With 180 frames one step turns the pointer by 270 / 179, about 1.5 degrees.
void KnobStrip(LICE_MemBitmap& bm, int s, int frames)
{
  bm.SetDimensions(s, s * frames);
  for (int k = 1; k <= frames; ++k)
  {
    KnobFrame(bm, (k - 1) * s, s, double(k - 1) / (frames - 1));
    // The corner lies outside the round knob, so the marker does not damage the picture.
    Marker(bm, (k - 1) * s, k);
  }
}

// The gain meter: a horizontal bar from -12 dB (left) to +12 dB (right) with a centre mark;
// frame k shows the bar filled from the centre to the value.
void MeterStrip(LICE_MemBitmap& bm, int w, int h, int frames)
{
  bm.SetDimensions(w, h * frames);
  const Rgba well{0.03, 0.03, 0.04, 1}, up{1.0, 0.72, 0.25, 1}, down{0.25, 0.55, 1.0, 1}, tick{0.5, 0.5, 0.55, 1};
  // For the 90 x 40 frame the bar runs from x = 4 to 86 and from y = 10 to 30, which leaves room
  // below it for the scale.
  const int barT = h / 4, barB = h - h / 4, barL = 4, barR = w - 4;
  for (int k = 1; k <= frames; ++k)
  {
    const int top = (k - 1) * h;
    const double v = double(k - 1) / (frames - 1);
    FillRectangle(&bm, 0, top, w, h, Pack({0.12, 0.13, 0.16, 1}), 1.0f, 0);
    FillRectangle(&bm, barL, top + barT, barR - barL, barB - barT, Pack(well), 1.0f, 0);
    const int mid = (barL + barR) / 2;
    // The bar is 82 pixels wide, so many of the 360 frames look like their neighbour and differ
    // only in the marker. Frame 180 has v = 179 / 359 and lands on 4 + 41 = 45, which is mid, so
    // neither fill below is drawn.
    const int at = barL + int(std::lround(v * (barR - barL)));
    if (at > mid) FillRectangle(&bm, mid, top + barT + 1, at - mid, barB - barT - 2, Pack(up), 1.0f, 0);
    if (at < mid) FillRectangle(&bm, at, top + barT + 1, mid - at, barB - barT - 2, Pack(down), 1.0f, 0);
    // Nine ticks divide the 24 dB into steps of 3 dB; the longer ones, at i = 0, 4 and 8, stand
    // for -12, 0 and +12 dB.
    for (int i = 0; i <= 8; ++i)
    {
      const int x = barL + (barR - barL) * i / 8;
      FillRectangle(&bm, x, top + barB + 1, 1, i % 4 == 0 ? 4 : 2, Pack(tick), 1.0f, 0);
    }
    // Drawn after the fill, which would otherwise cover the mark when it grows to the right.
    FillRectangle(&bm, mid, top + barT - 2, 1, barB - barT + 4, Pack({0.9, 0.9, 0.95, 1}), 1.0f, 0);
    Marker(bm, top, k);
  }
}

// Radio button: frame 1 off (an empty ring), frame 2 on (a lit centre).
void RadioStrip(LICE_MemBitmap& bm, int s)
{
  bm.SetDimensions(s, 2 * s);
  for (int k = 1; k <= 2; ++k)
  {
    const int top = (k - 1) * s;
    const double c = s / 2.0;
    for (int y = 0; y < s; ++y)
      for (int x = 0; x < s; ++x)
      {
        // This is the whole disc, not just a ring; the rim is blended over its outer 1.5 pixels
        // next. At s = 20 the disc has radius 9, the rim starts at 7.5 and the dot of frame 2 has
        // radius 4.5.
        const double ring = Coverage(x, y, [&](double px, double py) {
          const double d = std::hypot(px - c, py - c);
          return d <= c - 1.0;
        });
        Blend(bm, x, top + y, {0.05, 0.05, 0.07, 1}, ring);
        const double rim = Coverage(x, y, [&](double px, double py) {
          const double d = std::hypot(px - c, py - c);
          return d <= c - 1.0 && d >= c - 2.5;
        });
        Blend(bm, x, top + y, {0.40, 0.42, 0.50, 1}, rim);
        if (k == 2)
        {
          const double dot = Coverage(x, y, [&](double px, double py) { return std::hypot(px - c, py - c) <= c * 0.45; });
          Blend(bm, x, top + y, {0.35, 0.65, 1.0, 1}, dot);
        }
      }
    Marker(bm, top, k);
  }
}

// The logo: a ring of eight dots of which one runs round; 31 frames of one turn.
void LogoStrip(LICE_MemBitmap& bm, int s, int frames)
{
  bm.SetDimensions(s, s * frames);
  // At s = 44 the running dot reaches 14.96 + 3.52 * 1.6, about 20.6 pixels from the centre, so it
  // stays within the half size of 22.
  const double c = s / 2.0, r = s * 0.34, dot = s * 0.08;
  for (int k = 1; k <= frames; ++k)
  {
    const int top = (k - 1) * s;
    // The first and last frame both have the dot at the top, with 12 degrees per step for 31
    // frames. A loop that shows both therefore rests there for two frames.
    const double lit = double(k - 1) / (frames - 1) * 2.0 * kPi;
    for (int y = 0; y < s; ++y)
      for (int x = 0; x < s; ++x)
      {
        for (int i = 0; i < 8; ++i)
        {
          // Dot i stands i * 45 degrees clockwise from the top; y is subtracted because it grows
          // downwards.
          const double a = i * kPi / 4.0;
          const double dx = c + std::sin(a) * r, dy = c - std::cos(a) * r;
          const double cov = Coverage(x, y, [&](double px, double py) { return std::hypot(px - dx, py - dy) <= dot; });
          Blend(bm, x, top + y, {0.35, 0.38, 0.45, 1}, cov);
        }
        const double lx = c + std::sin(lit) * r, ly = c - std::cos(lit) * r;
        const double cov = Coverage(x, y, [&](double px, double py) { return std::hypot(px - lx, py - ly) <= dot * 1.6; });
        // Blended after the eight grey dots so that it covers the ones it passes.
        Blend(bm, x, top + y, {1.0, 0.72, 0.25, 1}, cov);
        const double core = Coverage(x, y, [&](double px, double py) { return std::hypot(px - c, py - c) <= s * 0.12; });
        Blend(bm, x, top + y, {0.25, 0.55, 1.0, 1}, core);
      }
    Marker(bm, top, k);
  }
}

// Draws one line of text at the left edge, centred in height, on a fully transparent ground.
// Without a font the image keeps its size but stays empty.
void TextImage(LICE_MemBitmap& bm, LICE_CachedFont* font, const char* text, LICE_pixel colour, int w, int h)
{
  bm.SetDimensions(w, h);
  ClearBitmap(&bm, 0);
  if (!font) return;
  font->SetTextColor(colour);
  LICE_TextRect r{0, 0, w, h};
  LICE_TextRect m{0, 0, 0, 0};
  // With LICE_DT_CALCRECT the text is only measured, so no bitmap is needed. A height of 24 in an
  // image of 26 gives a top of 1.
  const int lineHeight = font->DrawText(nullptr, text, -1, &m, LICE_DT_CALCRECT);
  r.top = (h - lineHeight) / 2;
  font->DrawText(&bm, text, -1, &r, LICE_DT_NOCLIP);
}

// A disc with a lighter rim and a question mark. At s = 24 the disc has radius 11.5 and the rim
// covers the outer 1.5 pixels; without a font only the disc is drawn.
void HelpButton(LICE_MemBitmap& bm, LICE_CachedFont* font, int s)
{
  bm.SetDimensions(s, s);
  ClearBitmap(&bm, 0);
  const double c = s / 2.0;
  for (int y = 0; y < s; ++y)
    for (int x = 0; x < s; ++x)
    {
      Blend(bm, x, y, {0.22, 0.24, 0.30, 1}, Coverage(x, y, [&](double px, double py) { return std::hypot(px - c, py - c) <= c - 0.5; }));
      Blend(bm, x, y, {0.45, 0.48, 0.56, 1}, Coverage(x, y, [&](double px, double py) {
              const double d = std::hypot(px - c, py - c);
              return d <= c - 0.5 && d >= c - 2.0;
            }));
    }
  if (!font) return;
  font->SetTextColor(0xffe8ecf8u);
  LICE_TextRect m{0, 0, 0, 0};
  const int lh = font->DrawText(nullptr, "?", -1, &m, LICE_DT_CALCRECT);
  // The flag centres the text across the button, while the height is centred by hand through the
  // top of the rectangle.
  LICE_TextRect r{0, (s - lh) / 2, s, s};
  font->DrawText(&bm, "?", -1, &r, LICE_DT_CENTER | LICE_DT_NOCLIP);
}

// ---- the manual -------------------------------------------------------------------------

// A small PDF of our own: A4 pages of Helvetica text lines (the standard font every
// reader has), written with correct cross-reference offsets.
bool WritePdf(const std::string& path, const std::vector<std::vector<std::string>>& pages)
{
  // The bytes above 127 in the second line are the usual sign to other programs that the file is
  // binary.
  std::string out = "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n";
  std::vector<size_t> offsets;
  // An object's number is its place in the order of calls, and its offset is taken before its text
  // is added. The references below are written as fixed numbers, so adding or moving a call means
  // changing them too.
  auto object = [&](const std::string& body) {
    offsets.push_back(out.size());
    out += std::to_string(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
  };
  const int n = int(pages.size());
  // 1 catalog, 2 pages, 3 regular font, 4 bold font, then page and content pairs.
  object("<< /Type /Catalog /Pages 2 0 R >>");
  std::string kids;
  // Page i is object 5 + 2 * i and its content 6 + 2 * i, so two pages give "5 0 R 7 0 R ".
  for (int i = 0; i < n; ++i) kids += std::to_string(5 + 2 * i) + " 0 R ";
  object("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(n) + " >>");
  object("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  object("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding /WinAnsiEncoding >>");
  for (int i = 0; i < n; ++i)
  {
    std::string text = "BT\n";
    // PDF measures y from the bottom of the 842-point page, so lines start near the top and y
    // falls. Nothing starts a new page when y runs out: the caller has to divide the text.
    double y = 790;
    for (const std::string& line : pages[size_t(i)])
    {
      // "#" starts a heading, "##" a subheading; "" is a blank line.
      const bool h1 = line.rfind("# ", 0) == 0, h2 = line.rfind("## ", 0) == 0;
      // A subheading does not match "# ", because its second character is another "#", so the two
      // tests exclude each other.
      const std::string body = h1 ? line.substr(2) : h2 ? line.substr(3) : line;
      const int size = h1 ? 18 : h2 ? 13 : 10;
      if (h1 || h2) y -= 6;
      std::string escaped;
      for (char ch : body)
      {
        // Parentheses delimit a PDF string and the backslash escapes within it, so all three need
        // a backslash to be shown as text.
        if (ch == '(' || ch == ')' || ch == '\\') escaped += '\\';
        escaped += ch;
      }
      // Tm sets an absolute position, so no line depends on the one before. Only the printed y is
      // cut to a whole number: a first heading stands at 784, and the next line at 757 from 757.9,
      // so the rounding does not add up.
      text += std::string("/") + (h1 || h2 ? "F2 " : "F1 ") + std::to_string(size) + " Tf\n1 0 0 1 56 " +
              std::to_string(int(y)) + " Tm\n(" + escaped + ") Tj\n";
      y -= size * 1.45;
    }
    text += "ET";
    object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 3 0 R /F2 4 0 R >> >> "
           "/Contents " + std::to_string(6 + 2 * i) + " 0 R >>");
    // The length counts the text alone, without the line breaks that separate it from the stream
    // and endstream words.
    object("<< /Length " + std::to_string(text.size()) + " >>\nstream\n" + text + "\nendstream");
  }
  // Taken before the table is added, because startxref must give the position of the word xref
  // itself.
  const size_t xref = out.size();
  // The table has one entry more than there are objects: entry 0 heads the list of free numbers.
  out += "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n";
  for (size_t off : offsets)
  {
    char entry[32];
    // Every entry must be exactly 20 bytes, since readers find entry k by multiplying. The space
    // before the line break is part of that count.
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", off);
    out += entry;
  }
  out += "trailer\n<< /Size " + std::to_string(offsets.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
  // fclose stands first so that the file is closed even after a short write; it also reports
  // errors from flushing the buffer.
  return std::fclose(f) == 0 && ok;
}

// One inner vector per page and one string per printed line, with the heading marks WritePdf
// understands. Lines are not wrapped, so each must be short enough for the page, and the plain
// ASCII text needs no conversion for the fonts' encoding.
std::vector<std::vector<std::string>> ManualText()
{
  return {
    {"# CW Vorandel 5.1.2",
     "Automatic spectral levelling against a reference - Corvane",
     "",
     "## What it does",
     "CW Vorandel levels a stereo signal automatically against a reference. For every hop of",
     "512 samples it looks at a 2048-sample frame of the main signal and of the side-chain in",
     "the frequency domain and computes, bin by bin, the gain that brings the main level to",
     "the side-chain level raised by ScGain. When the side-chain is silent or absent, the",
     "reference is -60 dB per bin raised by ScGain. Only bins where both spectra reach the",
     "Threshold take part. The gain is limited to plus or minus 12 dB and smoothed.",
     "",
     "The whole output, dry part included, is resynthesised, so the plug-in reports a",
     "latency of 2048 samples to the host, which compensates for it.",
     "",
     "## Inputs and outputs",
     "Two main inputs, two side-chain inputs and two outputs. Route the reference signal",
     "to the side-chain inputs in your host.",
     "",
     "## Parameters",
     "SILENCE THRS. (Threshold, -120..0 dB): bins quieter than this are left alone.",
     "DRY/WET (0..100 %): the mix of the levelled and the unprocessed spectrum.",
     "SC. GAIN (ScGain, -60..60 dB): raises or lowers the reference level.",
     "SMOOTH (0..100 %): how slowly the gain follows the analysis.",
     "AUTOMATION (Mode): BYPASS/WRITE or READ, see below.",
     "GAIN (-12..12 dB): the gain applied; written in write mode, read in read mode.",
     "",
     "## Automation modes",
     "BYPASS/WRITE: the plug-in computes the gain itself, applies it and stores it into",
     "GAIN. While the editor is open it reports GAIN to the host 12.5 times a second, so",
     "the host can record it as automation.",
     "READ: the plug-in applies the value of GAIN as the host plays it back, without",
     "computing a gain of its own. Record a pass in write mode, edit the automation if",
     "you like, then switch to read mode to replay it exactly."},
    {"# The editor",
     "",
     "## Graph",
     "The upper part of the editor shows the spectra on a logarithmic frequency axis and a",
     "decibel axis from -120 to 0 dB: the signal (blue, filled), the side-chain (pale blue)",
     "and the result (orange). In write mode the result is the main spectrum raised by the",
     "applied gain; in read mode it is the measured output spectrum.",
     "",
     "## Controls",
     "Drag a knob up or down to change it; hold Shift or Ctrl for finer steps. The mouse",
     "wheel works too. Double-click a knob, or click it with Alt held, to return it to its",
     "default. Click a value field below a knob to type a value.",
     "",
     "The meter on the right shows GAIN. The question mark opens this manual.",
     "",
     "## Requirements",
     "A Linux x86-64 host that loads VST 2.4 plug-ins. The editor needs OpenGL 2.0 with",
     "framebuffer objects; without them it does not open, and the plug-in works on with",
     "the host's generic parameter view.",
     "",
     "## Installation",
     "Copy the folder \"CW Vorandel.vst\" (the plug-in and its Resources folder) into a folder",
     "your host scans for VST plug-ins, for example ~/.vst, and rescan.",
     "",
     "## Credits",
     "The editor's text uses DejaVu Sans (Bitstream Vera licence, see font-LICENSE.txt in",
     "the source distribution)."}};
}

bool CopyFile(const std::string& from, const std::string& to)
{
  FILE* in = std::fopen(from.c_str(), "rb");
  if (!in)
  {
    std::fprintf(stderr, "make-resources: cannot read %s\n", from.c_str());
    return false;
  }
  // The target is opened after the source, so a missing source does not empty an existing target.
  FILE* out = std::fopen(to.c_str(), "wb");
  if (!out)
  {
    std::fclose(in);
    std::fprintf(stderr, "make-resources: cannot write %s\n", to.c_str());
    return false;
  }
  char buf[65536];
  size_t n;
  bool ok = true;
  while ((n = std::fread(buf, 1, sizeof buf, in)) > 0) ok = ok && std::fwrite(buf, 1, n, out) == n;
  std::fclose(in);
  // Closes the target even when a write failed, and counts a failed close as a failed copy.
  ok = std::fclose(out) == 0 && ok;
  std::printf("%s\n", to.c_str());
  return ok;
}
} // namespace

// Returns 2 for missing arguments, 1 if any step failed and 0 otherwise. A failed step does not
// stop the later ones, so one run reports all the problems.
int main(int argc, char** argv)
{
  if (argc < 2)
  {
    std::fprintf(stderr, "usage: make-resources <source root> [<font folder> [<font licence>]]\n");
    return 2;
  }
  const std::string root = argv[1];
  const std::string fontDir = argc > 2 ? argv[2] : "/usr/share/fonts/truetype/dejavu";
  const std::string licence = argc > 3 ? argv[3] : "/usr/share/doc/fonts-dejavu-core/copyright";
  const std::string img = root + "/resources/img/";
  // With an error code the calls do not throw; a folder that could not be made shows up below as
  // files that cannot be written. The first call also creates the resources folder that the font
  // copies go into.
  std::error_code ec;
  std::filesystem::create_directories(img, ec);
  std::filesystem::create_directories(root + "/manual", ec);
  bool ok = true;

  // The call stands before "&& ok" here and below, because the other way round a first failure
  // would skip all later steps.
  ok = CopyFile(fontDir + "/DejaVuSans.ttf", root + "/resources/font.ttf") && ok;
  ok = CopyFile(fontDir + "/DejaVuSans-Bold.ttf", root + "/resources/font-bold.ttf") && ok;
  ok = CopyFile(licence, root + "/resources/font-LICENSE.txt") && ok;
  // Reads the copy just written, so it has to come after CopyFile, and the images are drawn with
  // the very font that is put in the folder.
  auto bold = Font(root + "/resources/font-bold.ttf", 22);
  auto help = Font(root + "/resources/font-bold.ttf", 16);
  if (!bold || !help) ok = false;

  // One bitmap serves all the images: each step sets its own size, draws, and must be saved before
  // the next step replaces it.
  LICE_MemBitmap bm(0, 0);
  bm.SetDimensions(456, 660);
  Background(bm);
  ok = Save(bm, img + "background.png") && ok;

  // Named by the layout but never drawn: shadows (the builder adds nothing for it) and
  // the graph's image, which only gives the graph its size.
  bm.SetDimensions(456, 660);
  ClearBitmap(&bm, 0);
  ok = Save(bm, img + "shadows.png") && ok;
  bm.SetDimensions(456, 200);
  // Opaque black, unlike the fully transparent shadows image before it.
  ClearBitmap(&bm, 0xff000000u);
  ok = Save(bm, img + "graph.png") && ok;

  TextImage(bm, bold.get(), "CW Vorandel", 0xffd8deecu, 170, 26);
  ok = Save(bm, img + "plugname.png") && ok;

  bm.SetDimensions(80, 14);
  ClearBitmap(&bm, 0xff050608u);
  DrawRoundedRectangle(&bm, 0, 0, 80, 14, 3, 0xff3a3f4cu, 1.0f, 0, false);
  ok = Save(bm, img + "textfield.png") && ok;

  KnobStrip(bm, 48, 180);
  ok = Save(bm, img + "blue-knob-small.png") && ok;
  KnobStrip(bm, 80, 180);
  ok = Save(bm, img + "blue-knob.png") && ok;
  MeterStrip(bm, 90, 40, 360);
  ok = Save(bm, img + "vumeter.png") && ok;
  RadioStrip(bm, 20);
  ok = Save(bm, img + "radiobutton.png") && ok;
  LogoStrip(bm, 44, 31);
  ok = Save(bm, img + "logo-anim.png") && ok;
  HelpButton(bm, help.get(), 24);
  ok = Save(bm, img + "help-button.png") && ok;

  // The file's presence matters to the plug-in according to its own text, so failing to write it
  // counts as an error too.
  if (FILE* f = std::fopen((root + "/resources/dummy.txt").c_str(), "wb"))
  {
    std::fputs("The plug-in finds its resource folder by this file.\n", f);
    ok = std::fclose(f) == 0 && ok;
  }
  else
    ok = false;
  const std::string manual = root + "/manual/CW-Vorandel_manual-EN.pdf";
  if (WritePdf(manual, ManualText()))
    std::printf("%s\n", manual.c_str());
  else
    ok = false;
  return ok ? 0 : 1;
}
