// PNG loading: the test writes each kind of file with libpng itself and checks the words
// the kit reads back.
#include "platform/lice/LICE_Png.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
// The process id keeps test programs that run at the same time from overwriting each other's
// files.
std::string TempPath(const char* name)
{
  return std::string(::testing::TempDir()) + "lice_png_" + std::to_string(getpid()) + "_" + name;
}

struct PngLayout
{
  // The tests fill this struct by position, so a new or moved field changes the meaning of every
  // initialiser below.
  int width, height, bitDepth, colourType;
  std::vector<std::vector<unsigned char>> rows; // packed as libpng wants them
  std::vector<png_color> palette;
  std::vector<unsigned char> trnsAlpha; // palette images
  // A separate flag is needed because 0 is itself a valid grey value to make transparent.
  bool trnsGrey = false;
  int trnsGreyValue = 0;
  bool interlaced = false;
};

// Returns void because the ASSERT macros need it. A failed assertion leaves only this function:
// the calling test goes on and then fails at its own load check.
void WriteLayout(const std::string& path, const PngLayout& s)
{
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // No error handlers were given, so libpng reports an error by jumping back to this point with a
  // non-zero value, which fails the assertion. It must be set before the first call that can fail.
  ASSERT_EQ(setjmp(png_jmpbuf(png)), 0);
  png_init_io(png, f);
  png_set_IHDR(png, info, s.width, s.height, s.bitDepth, s.colourType,
               s.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (!s.palette.empty()) png_set_PLTE(png, info, s.palette.data(), int(s.palette.size()));
  if (!s.trnsAlpha.empty()) png_set_tRNS(png, info, s.trnsAlpha.data(), int(s.trnsAlpha.size()), nullptr);
  if (s.trnsGrey)
  {
    png_color_16 t{};
    t.gray = png_uint_16(s.trnsGreyValue);
    png_set_tRNS(png, info, nullptr, 0, &t);
  }
  png_write_info(png, info);
  // libpng takes an array of non-const row pointers. png_write_image goes through the rows once
  // for each pass when the image is interlaced, so they must stay in place until it returns.
  std::vector<png_bytep> rows;
  for (auto& r : s.rows) rows.push_back(const_cast<png_bytep>(r.data()));
  png_write_image(png, rows.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  std::fclose(f);
}

LICE_pixel At(LICE_IBitmap* bm, int x, int y)
{
  return bm->PixelData()[y * bm->RowStride() + x];
}

// Frees the bitmap at the end of the scope, also when an ASSERT leaves the test early. A null from
// a failed load is fine to delete.
struct Loaded
{
  LICE_IBitmap* bm;
  ~Loaded() { delete bm; }
};

TEST(Png, PaletteWithTransparencyAndLowBitDepth)
{
  PngLayout s{3, 1, 2, PNG_COLOR_TYPE_PALETTE, {{0x1b}}, {}, {}, false, 0, false};
  // Indices 0, 1, 2 packed in 2 bits each: 00 01 10 11 -> 0x1b (the fourth is padding).
  s.palette = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {9, 9, 9}};
  s.trnsAlpha = {0x40, 0xff}; // index 2 has no entry: opaque
  const std::string path = TempPath("palette.png");
  WriteLayout(path, s);
  Loaded l{LoadPngFile(path.c_str())};
  ASSERT_NE(l.bm, nullptr);
  EXPECT_EQ(l.bm->PixelWidth(), 3);
  EXPECT_EQ(l.bm->PixelHeight(), 1);
  // The words hold alpha in the top byte, then red, green and blue: palette entry 0 is red and its
  // transparency entry is 0x40, which gives 0x40ff0000.
  EXPECT_EQ(At(l.bm, 0, 0), 0x40ff0000u);
  EXPECT_EQ(At(l.bm, 1, 0), 0xff00ff00u);
  EXPECT_EQ(At(l.bm, 2, 0), 0xff0000ffu);
  std::remove(path.c_str());
}

TEST(Png, GreyGreyAlphaAndGreyTransparency)
{
  const std::string path = TempPath("grey.png");
  {
    PngLayout s{2, 2, 8, PNG_COLOR_TYPE_GRAY, {{0x00, 0x80}, {0xff, 0x12}}, {}, {}, true, 0x12, false};
    WriteLayout(path, s);
    Loaded l{LoadPngFile(path.c_str())};
    ASSERT_NE(l.bm, nullptr);
    EXPECT_EQ(At(l.bm, 0, 0), 0xff000000u);
    EXPECT_EQ(At(l.bm, 1, 0), 0xff808080u);
    EXPECT_EQ(At(l.bm, 0, 1), 0xffffffffu);
    EXPECT_EQ(At(l.bm, 1, 1), 0x00121212u); // the tRNS grey value is transparent
  }
  {
    PngLayout s{1, 1, 8, PNG_COLOR_TYPE_GRAY_ALPHA, {{0x80, 0x20}}, {}, {}, false, 0, false};
    WriteLayout(path, s);
    Loaded l{LoadPngFile(path.c_str())};
    ASSERT_NE(l.bm, nullptr);
    EXPECT_EQ(At(l.bm, 0, 0), 0x20808080u);
  }
  {
    PngLayout s{8, 1, 1, PNG_COLOR_TYPE_GRAY, {{0xa0}}, {}, {}, false, 0, false}; // 1-bit grey
    WriteLayout(path, s);
    Loaded l{LoadPngFile(path.c_str())};
    ASSERT_NE(l.bm, nullptr);
    // 0xa0 is 1010 0000 in bits, so pixels 0 and 2 are set and pixel 1 is not. One-bit samples
    // have to be stretched to the full range, 0 or 255, and not kept as 0 or 1.
    EXPECT_EQ(At(l.bm, 0, 0), 0xffffffffu);
    EXPECT_EQ(At(l.bm, 1, 0), 0xff000000u);
    EXPECT_EQ(At(l.bm, 2, 0), 0xffffffffu);
  }
  std::remove(path.c_str());
}

TEST(Png, SixteenBitAndEightBitColourWithAndWithoutAlpha)
{
  const std::string path = TempPath("colour.png");
  {
    // 16-bit RGBA, big-endian samples: the high byte of each survives.
    PngLayout s{1, 1, 16, PNG_COLOR_TYPE_RGB_ALPHA, {{0x12, 0x34, 0x56, 0x78, 0x9a, 0xbc, 0xde, 0xf0}}, {}, {},
              false, 0, false};
    WriteLayout(path, s);
    Loaded l{LoadPngFile(path.c_str())};
    ASSERT_NE(l.bm, nullptr);
    // Red is 0x1234, green 0x5678, blue 0x9abc and alpha 0xdef0. Their high bytes 12, 56, 9a and
    // de, with alpha moved to the front, make 0xde12569a.
    EXPECT_EQ(At(l.bm, 0, 0), 0xde12569au);
  }
  {
    PngLayout s{1, 1, 16, PNG_COLOR_TYPE_GRAY, {{0xab, 0xcd}}, {}, {}, false, 0, false};
    WriteLayout(path, s);
    Loaded l{LoadPngFile(path.c_str())};
    ASSERT_NE(l.bm, nullptr);
    EXPECT_EQ(At(l.bm, 0, 0), 0xffababab);
  }
  {
    // RGB without alpha is opaque; an interlaced image reads the same as a plain one.
    PngLayout s{5, 3, 8, PNG_COLOR_TYPE_RGB, {}, {}, {}, false, 0, true};
    for (int y = 0; y < 3; ++y)
    {
      std::vector<unsigned char> row(15);
      for (int x = 0; x < 5; ++x)
      {
        // Red depends on the column and green on the row, so every pixel is unique and one put in
        // the wrong place by the interlace passes shows. The largest values, 4 * 40 = 160 and 2 *
        // 90 = 180, fit a byte.
        row[size_t(3 * x)] = static_cast<unsigned char>(x * 40);
        row[size_t(3 * x + 1)] = static_cast<unsigned char>(y * 90);
        row[size_t(3 * x + 2)] = 7;
      }
      s.rows.push_back(row);
    }
    WriteLayout(path, s);
    Loaded l{LoadPngFile(path.c_str())};
    ASSERT_NE(l.bm, nullptr);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x) EXPECT_EQ(At(l.bm, x, y), LICE_RGBA(x * 40, y * 90, 7, 255));
  }
  std::remove(path.c_str());
}

TEST(Png, WriteThenLoadRoundTripsAndReusesABitmap)
{
  LICE_MemBitmap bm(3, 2);
  // Each word gets its own value, with low and differing alphas, so colours scaled by alpha on the
  // way out or in would not compare equal. The loop runs over the stride and so fills any padding
  // too.
  for (int i = 0; i < 2 * bm.RowStride(); ++i) bm.PixelData()[i] = 0x01020304u * unsigned(i + 1);
  const std::string path = TempPath("round.png");
  ASSERT_TRUE(WritePngFile(path.c_str(), &bm));
  LICE_MemBitmap reuse(7, 7);
  // Given a bitmap, the loader returns that same pointer and resizes it, here from 7 x 7 to 3 x 2.
  // It lives on the stack, so it must not go into a Loaded, which would delete it.
  ASSERT_EQ(LoadPngFile(path.c_str(), &reuse), &reuse);
  ASSERT_EQ(reuse.PixelWidth(), 3);
  ASSERT_EQ(reuse.PixelHeight(), 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(At(&reuse, x, y), At(&bm, x, y));

  ASSERT_TRUE(WritePngFile(path.c_str(), &bm, false));
  Loaded opaque{LoadPngFile(path.c_str())};
  ASSERT_NE(opaque.bm, nullptr);
  // Written without alpha, the file keeps the colour bytes as they are, and the loader fills in
  // 0xff for the alpha.
  EXPECT_EQ(At(opaque.bm, 1, 1), At(&bm, 1, 1) | 0xff000000u);
  std::remove(path.c_str());
}

TEST(Png, AWriteLibpngRefusesFailsAndLeavesNoFile)
{
  // Wider than libpng's own limit on a header: the error arrives by longjmp after the row
  // buffer exists (a leak or a crash on that path shows under the sanitizers).
  LICE_MemBitmap wide(PNG_USER_WIDTH_MAX + 1, 1);
  const std::string path = TempPath("wide.png");
  EXPECT_FALSE(WritePngFile(path.c_str(), &wide));
  // The null shows that the file begun before the error was removed again.
  EXPECT_EQ(std::fopen(path.c_str(), "rb"), nullptr);
  EXPECT_FALSE(WritePngFile(::testing::TempDir().c_str(), &wide)) << "a folder";
}

TEST(Png, MissingTruncatedAndForeignFilesGiveNull)
{
  EXPECT_EQ(LoadPngFile(nullptr), nullptr);
  EXPECT_EQ(LoadPngFile(""), nullptr);
  EXPECT_EQ(LoadPngFile(TempPath("does-not-exist.png").c_str()), nullptr);

  LICE_MemBitmap bm(40, 40);
  for (int i = 0; i < 40 * bm.RowStride(); ++i) bm.PixelData()[i] = 0x9e3779b9u * unsigned(i);
  const std::string path = TempPath("cut.png");
  ASSERT_TRUE(WritePngFile(path.c_str(), &bm));
  FILE* f = std::fopen(path.c_str(), "rb");
  // The buffer is larger than the file can get: 40 x 40 pixels of 4 bytes are 6400 bytes before
  // compression. It is then cut to the number of bytes read.
  std::vector<char> bytes(100000);
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
  std::fclose(f);
  // The cuts leave the bare 8-byte signature, a little more than the header chunk that ends at
  // byte 33, half the file, and a file without its 12-byte end chunk and the last byte before it.
  for (size_t keep : {size_t(8), size_t(40), bytes.size() / 2, bytes.size() - 13})
  {
    f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, keep, f);
    std::fclose(f);
    // The size of 2 x 2 differs from the file's 40 x 40, so a loader that resized the bitmap
    // before it met the error would be noticed.
    LICE_MemBitmap reuse(2, 2);
    EXPECT_EQ(LoadPngFile(path.c_str(), &reuse), nullptr) << keep;
    EXPECT_EQ(reuse.PixelWidth(), 2) << "a failed load leaves the reused bitmap alone";
  }
  f = std::fopen(path.c_str(), "wb");
  std::fputs("GIF89a not a png at all", f);
  std::fclose(f);
  EXPECT_EQ(LoadPngFile(path.c_str()), nullptr);
  // Corrupt data after a valid header.
  f = std::fopen(path.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  f = std::fopen(path.c_str(), "r+b");
  // Byte 60 lies behind the signature and header, which end at byte 33, so the header still reads
  // well. The r+b mode overwrites 23 bytes in place, where wb would empty the file.
  std::fseek(f, 60, SEEK_SET);
  std::fputs("garbage garbage garbage", f);
  std::fclose(f);
  EXPECT_EQ(LoadPngFile(path.c_str()), nullptr);
  std::remove(path.c_str());
}
} // namespace
