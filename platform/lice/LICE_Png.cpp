/*
 * Reads PNG files into kit bitmaps and writes bitmaps out as PNG, using libpng. Loading checks the
 * signature, decodes the whole image into a temporary buffer of four bytes per pixel and only then
 * resizes and fills the bitmap. Saving converts and writes one row at a time and removes the
 * output if anything fails. In both directions an outer function owns the libpng structs and
 * buffers, while an inner one makes the calls that may jump out on an error.
 */
#include "platform/lice/LICE_Png.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
constexpr png_uint_32 kMaxSide = 16384;
// Tighter than the side limit for large squares: 8192 x 8192 just fits, 16384 x 16384 does not. It
// also caps the decoded buffer at 256 MB.
constexpr uint64_t kMaxPixels = uint64_t(1) << 26;

struct Decoded
{
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  // Allocated with malloc; whoever receives a successful result frees it with std::free.
  unsigned char* rgba = nullptr; // width * height * 4 bytes, R, G, B, A
};

// libpng reports errors by longjmp back into the function that called setjmp. Everything
// that must outlive the jump (libpng's structs and our buffers) lives in a job owned by the
// caller, so that function reads none of its own locals after the jump and no optimiser can
// lose a value it kept in a register; the caller frees the job whichever way the run ended.
// Nothing with a destructor may live in the frames the jump crosses, so the jobs hold plain
// C storage.
struct ReadJob
{
  png_structp png = nullptr;
  png_infop info = nullptr;
  // Stored here as soon as they are allocated, so Decode can free them even when a later libpng
  // call jumps out.
  unsigned char* pixels = nullptr;
  png_bytep* rows = nullptr;
  png_uint_32 width = 0;
  png_uint_32 height = 0;
};

struct WriteJob
{
  png_structp png = nullptr;
  png_infop info = nullptr;
  unsigned char* row = nullptr;
};

void SilentWarning(png_structp, png_const_charp) {}

// libpng requires that an error handler never returns. The 1 makes setjmp return non-zero, which
// ends the run with false.
void ErrorExit(png_structp png, png_const_charp)
{
  png_longjmp(png, 1);
}

// Kept out of line: inlined into its caller, the job would become that caller's local again.
[[gnu::noinline]] bool RunRead(FILE* f, ReadJob* job)
{
  // Must come before the other libpng calls here, since an error in them jumps back to this line,
  // and the jump is valid only while this function is still running.
  if (setjmp(png_jmpbuf(job->png))) return false;
  png_structp png = job->png;
  png_infop info = job->info;
  png_set_user_limits(png, kMaxSide, kMaxSide);
  png_init_io(png, f);
  png_read_info(png, info);

  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  if (width == 0 || height == 0 || uint64_t(width) * height > kMaxPixels) png_error(png, "size");
  const int colourType = png_get_color_type(png, info);
  const int bitDepth = png_get_bit_depth(png, info);

  // The conversions bring each kind of PNG to 8-bit R, G, B, A. A 16-bit grey pixel without
  // transparency goes from 2 bytes to 1, then to 3 as RGB and 4 with the added opaque alpha.
  if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if ((colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA) && bitDepth < 8)
    png_set_expand_gray_1_2_4_to_8(png);
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
  if (bitDepth == 16) png_set_strip_16(png);
  if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
    png_set_gray_to_rgb(png);
  png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER); // only where there is no alpha yet
  png_set_interlace_handling(png);
  // Makes info describe the converted rows; before this call png_get_rowbytes would give the size
  // of the rows as stored in the file.
  png_read_update_info(png, info);
  // libpng writes this many bytes through each row pointer, so it has to match the spacing of the
  // rows allocated below.
  if (png_get_rowbytes(png, info) != size_t(width) * 4) png_error(png, "layout");

  job->pixels = static_cast<unsigned char*>(std::malloc(size_t(width) * height * 4));
  job->rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * height));
  if (!job->pixels || !job->rows) png_error(png, "memory");
  for (png_uint_32 y = 0; y < height; ++y) job->rows[y] = job->pixels + size_t(y) * width * 4;
  png_read_image(png, job->rows);
  // An error raised after the last row still rejects the image, because the job's size is set and
  // true returned only after this.
  png_read_end(png, nullptr);
  job->width = width;
  job->height = height;
  return true;
}

bool Decode(FILE* f, Decoded* out)
{
  ReadJob job;
  job.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, ErrorExit, SilentWarning);
  if (!job.png) return false;
  job.info = png_create_info_struct(job.png);
  const bool ok = job.info && RunRead(f, &job);
  // The row pointers only index into pixels and are not needed after the run, whereas pixels
  // passes to the caller on success.
  std::free(job.rows);
  if (ok)
  {
    out->width = job.width;
    out->height = job.height;
    out->rgba = job.pixels;
  }
  else
  {
    std::free(job.pixels);
  }
  png_destroy_read_struct(&job.png, &job.info, nullptr);
  return ok;
}

[[gnu::noinline]] bool RunWrite(FILE* f, LICE_IBitmap* bitmap, bool withAlpha, WriteJob* job)
{
  if (setjmp(png_jmpbuf(job->png))) return false;
  png_structp png = job->png;
  const int w = bitmap->PixelWidth(), h = bitmap->PixelHeight();
  const LICE_pixel* src = bitmap->PixelData();
  const size_t stride = size_t(bitmap->RowStride());
  png_init_io(png, f);
  png_set_IHDR(png, job->info, png_uint_32(w), png_uint_32(h), 8,
               withAlpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, job->info);
  // One pass over the rows is enough because the image is written without interlacing.
  for (int y = 0; y < h; ++y)
  {
    const LICE_pixel* in = src + size_t(y) * stride;
    unsigned char* o = job->row;
    for (int x = 0; x < w; ++x)
    {
      *o++ = static_cast<unsigned char>(LICE_GETR(in[x]));
      *o++ = static_cast<unsigned char>(LICE_GETG(in[x]));
      *o++ = static_cast<unsigned char>(LICE_GETB(in[x]));
      // Without alpha a pixel takes 3 bytes, matching both the colour type in the header and the
      // row size Encode allocates.
      if (withAlpha) *o++ = static_cast<unsigned char>(LICE_GETA(in[x]));
    }
    png_write_row(png, job->row);
  }
  png_write_end(png, job->info);
  return true;
}

bool Encode(FILE* f, LICE_IBitmap* bitmap, bool withAlpha)
{
  const int w = bitmap->PixelWidth(), h = bitmap->PixelHeight();
  if (w <= 0 || h <= 0 || !bitmap->PixelData() || bitmap->RowStride() < w) return false;
  WriteJob job;
  job.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, ErrorExit, SilentWarning);
  if (!job.png) return false;
  job.info = png_create_info_struct(job.png);
  job.row = static_cast<unsigned char*>(std::malloc(size_t(w) * (withAlpha ? 4 : 3)));
  const bool ok = job.info && job.row && RunWrite(f, bitmap, withAlpha, &job);
  std::free(job.row);
  png_destroy_write_struct(&job.png, &job.info);
  return ok;
}
} // namespace

// Returns reuse itself when given, otherwise a new bitmap that the caller owns. A file that can't
// be opened or decoded leaves reuse untouched.
LICE_IBitmap* LoadPngFile(const char* path, LICE_IBitmap* reuse)
{
  if (!path || !*path) return nullptr;
  FILE* f = std::fopen(path, "rb");
  if (!f) return nullptr;
  unsigned char signature[8];
  const bool isPng = std::fread(signature, 1, 8, f) == 8 && png_sig_cmp(signature, 0, 8) == 0;
  Decoded img;
  bool ok = false;
  if (isPng)
  {
    // The signature check consumed 8 bytes that libpng expects to read itself.
    std::rewind(f);
    ok = Decode(f, &img);
  }
  std::fclose(f);
  if (!ok) return nullptr;

  LICE_IBitmap* bm = reuse ? reuse : new LICE_MemBitmap(0, 0, 4);
  bm->SetDimensions(int(img.width), int(img.height));
  LICE_pixel* px = bm->PixelData();
  const int stride = bm->RowStride();
  // Confirms that the resize took effect before any pixel is written. On failure only a bitmap
  // created here is deleted; reuse stays the caller's.
  if (bm->PixelWidth() != int(img.width) || bm->PixelHeight() != int(img.height) || !px ||
      stride < int(img.width))
  {
    std::free(img.rgba);
    if (!reuse) delete bm;
    return nullptr;
  }
  for (png_uint_32 y = 0; y < img.height; ++y)
  {
    const unsigned char* in = img.rgba + size_t(y) * img.width * 4;
    LICE_pixel* out = px + size_t(y) * size_t(stride);
    for (png_uint_32 x = 0; x < img.width; ++x, in += 4) out[x] = LICE_RGBA(in[0], in[1], in[2], in[3]);
  }
  std::free(img.rgba);
  return bm;
}

bool WritePngFile(const char* path, LICE_IBitmap* bitmap, bool withAlpha)
{
  if (!path || !*path || !bitmap) return false;
  FILE* f = std::fopen(path, "wb");
  if (!f) return false;
  const bool ok = Encode(f, bitmap, withAlpha);
  // Buffered data may reach the disk only at fclose, so a full disk can show up here even though
  // encoding succeeded.
  const bool closed = std::fclose(f) == 0;
  if (!ok || !closed)
  {
    std::remove(path);
    return false;
  }
  return true;
}
