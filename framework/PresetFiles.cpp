/*
 * Builds and checks program and bank records in memory, and holds the base64, literal-escaping and
 * whole-file helpers. Writing appends a header whose size field is zero, then the values or chunk,
 * and FinishRecord fills the size in once the end is known. Parsing reads through a bounded Reader
 * into a local result and moves it to the caller at the very end, so a refused file leaves the
 * caller's result unchanged. A parsed chunk still points into the input bytes, which must
 * therefore outlive the result.
 */
#include "framework/PresetFiles.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

void EncodeBase64(const unsigned char* bytes, char* out, int length)
{
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  if (!out) return;
  if (!bytes || length <= 0)
  {
    out[0] = '\0';
    return;
  }
  char* o = out;
  int i = 0;
  for (; i + 3 <= length; i += 3)
  {
    // Three bytes make 24 bits, cut into four 6-bit indexes: "Man" is 0x4D616E, which gives 19,
    // 22, 5, 46, or "TWFu".
    const uint32_t v = uint32_t(bytes[i]) << 16 | uint32_t(bytes[i + 1]) << 8 | bytes[i + 2];
    *o++ = kAlphabet[(v >> 18) & 63];
    *o++ = kAlphabet[(v >> 12) & 63];
    *o++ = kAlphabet[(v >> 6) & 63];
    *o++ = kAlphabet[v & 63];
  }
  const int rest = length - i;
  if (rest > 0)
  {
    // The missing low bytes count as zero. A single 0xFF gives indexes 63 and 48, then two pads:
    // "/w==".
    const uint32_t v = uint32_t(bytes[i]) << 16 | (rest == 2 ? uint32_t(bytes[i + 1]) << 8 : 0u);
    *o++ = kAlphabet[(v >> 18) & 63];
    *o++ = kAlphabet[(v >> 12) & 63];
    *o++ = rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
    *o++ = '=';
  }
  *o = '\0';
}

namespace PresetFiles
{
namespace
{
// Shifts work on the unsigned copy, so negative values are well defined and the byte order does
// not depend on the machine.
void PutInt32(std::vector<unsigned char>* out, int32_t v)
{
  const uint32_t u = uint32_t(v);
  out->push_back(uint8_t(u >> 24));
  out->push_back(uint8_t(u >> 16));
  out->push_back(uint8_t(u >> 8));
  out->push_back(uint8_t(u));
}

// Copies the bit pattern instead of converting the number: 1.0f is written as 3F 80 00 00.
void PutFloat(std::vector<unsigned char>* out, float v)
{
  uint32_t u;
  std::memcpy(&u, &v, sizeof u);
  PutInt32(out, int32_t(u));
}

// Adds 28 bytes whatever the name's length, which keeps the data after it at offset 56. A null
// name gives 28 zeros.
void PutName(std::vector<unsigned char>* out, const char* name)
{
  // Cut to 27 characters so that a reader that expects a terminated text finds one.
  unsigned char field[kNameFieldSize] = {};
  if (name) std::memcpy(field, name, strnlen(name, kNameFieldSize - 1));
  out->insert(out->end(), field, field + kNameFieldSize);
}

// Seven integers, 28 bytes: magic at 0, byteSize at 4, fxMagic at 8, version at 12, fxId at 16,
// fxVersion at 20, count at 24. The parsers read by these offsets, so the order must not change.
// The count is of parameters in a program and of programs in a bank.
void PutCommonHeader(std::vector<unsigned char>* out, int32_t fxMagic, int32_t version, int32_t fxId,
                     int32_t fxVersion, int32_t count)
{
  PutInt32(out, kChunkMagic);
  PutInt32(out, 0); // byteSize: FinishRecord
  PutInt32(out, fxMagic);
  PutInt32(out, version);
  PutInt32(out, fxId);
  PutInt32(out, fxVersion);
  PutInt32(out, count);
}

// Bounded big-endian reads over the checked bytes.
class Reader
{
public:
  // Keeps the pointer without copying, so the bytes must outlive the reader.
  Reader(const unsigned char* bytes, size_t size) : mBytes(bytes), mSize(size) {}
  size_t Size() const { return mSize; }
  // Whether n bytes lie inside from pos on; never wraps.
  bool Has(size_t pos, uint64_t n) const { return pos <= mSize && n <= uint64_t(mSize - pos); }
  // Makes no bounds check, and neither do Float, Name and At: the caller must first have covered
  // the range with Has.
  int32_t Int32(size_t pos) const
  {
    const unsigned char* b = mBytes + pos;
    return int32_t(uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | uint32_t(b[3]));
  }
  float Float(size_t pos) const
  {
    const uint32_t u = uint32_t(Int32(pos));
    float f;
    std::memcpy(&f, &u, sizeof f);
    return f;
  }
  std::string Name(size_t pos) const
  {
    const char* s = reinterpret_cast<const char*>(mBytes + pos);
    // A field with no zero byte gives all 28 characters and the read still stops at its end.
    return std::string(s, strnlen(s, kNameFieldSize));
  }
  const unsigned char* At(size_t pos) const { return mBytes + pos; }

private:
  const unsigned char* mBytes;
  size_t mSize;
};

// byteSize counts the bytes after its own field: negative, or more than the record's
// place in the file holds, is a damaged or cut file.
bool SaneByteSize(const Reader& r, size_t recordStart)
{
  // The caller must already know that the first eight bytes of the record are present. A program
  // of two values is 64 bytes long and states 56; bytes beyond the stated size are accepted.
  const int32_t byteSize = r.Int32(recordStart + 4);
  return byteSize >= 0 && r.Has(recordStart + 8, uint64_t(byteSize));
}

// nValues floats from pos: all present and finite; limited to 0..1 (a value outside would
// leave its parameter's range once denormalised, or read as NaN under a curve shape).
bool ReadValues(const Reader& r, size_t pos, int nValues, float* out)
{
  // The product is taken in 64 bits so it cannot wrap. nValues must not be negative; both parsers
  // refuse a negative nParams first.
  if (!r.Has(pos, uint64_t(nValues) * 4)) return false;
  for (int i = 0; i < nValues; ++i)
  {
    float v = r.Float(pos + size_t(i) * 4);
    if (!std::isfinite(v)) return false;
    if (v < 0.0f) v = 0.0f;
    if (v > 1.0f) v = 1.0f;
    // With a null out this is a checking pass, which lets the parsers validate everything before
    // they make room.
    if (out) out[i] = v;
  }
  return true;
}

// The int32 chunk size at pos and the bytes after it, all inside the file.
bool ReadChunk(const Reader& r, size_t pos, const unsigned char** chunk, size_t* chunkSize)
{
  if (!r.Has(pos, 4)) return false;
  const int32_t n = r.Int32(pos);
  // The size is tested before a pointer is formed from it. A size of 0 is accepted and gives an
  // empty chunk.
  if (n < 0 || !r.Has(pos + 4, uint64_t(n))) return false;
  *chunk = r.At(pos + 4);
  *chunkSize = size_t(n);
  return true;
}
} // namespace

void AppendProgramValues(std::vector<unsigned char>* out, int32_t fxId, int32_t fxVersion, const char* name,
                         const float* values, int nValues)
{
  // out may already hold a bank header and earlier programs, so the record's own start is
  // remembered for FinishRecord.
  const size_t start = out->size();
  if (nValues < 0) nValues = 0;
  PutCommonHeader(out, kProgramValuesMagic, kProgramVersion, fxId, fxVersion, nValues);
  PutName(out, name);
  // Missing values are written as zeros, so the body matches the count in the header.
  for (int i = 0; i < nValues; ++i) PutFloat(out, values ? values[i] : 0.0f);
  FinishRecord(out, start);
}

bool AppendProgramChunk(std::vector<unsigned char>* out, int32_t fxId, int32_t fxVersion, int32_t numParams,
                        const char* name, const unsigned char* chunk, size_t chunkSize)
{
  if (chunkSize > size_t(INT32_MAX) - kProgramHeaderSize || (chunkSize > 0 && !chunk)) return false;
  const size_t start = out->size();
  PutCommonHeader(out, kProgramChunkMagic, kProgramVersion, fxId, fxVersion, numParams);
  PutName(out, name);
  AppendChunk(out, chunk, chunkSize);
  return FinishRecord(out, start);
}

bool AppendChunk(std::vector<unsigned char>* out, const unsigned char* chunk, size_t chunkSize)
{
  // Measured against the larger of the two headers: in a bank, byteSize becomes chunkSize + 152,
  // which then still fits an int32. Nothing has been appended when this refuses.
  if (chunkSize > size_t(INT32_MAX) - kBankHeaderSize || (chunkSize > 0 && !chunk)) return false;
  PutInt32(out, int32_t(chunkSize));
  if (chunkSize > 0) out->insert(out->end(), chunk, chunk + chunkSize);
  return true;
}

void AppendBankHeader(std::vector<unsigned char>* out, bool chunkForm, int32_t fxId, int32_t fxVersion,
                      int32_t numPrograms, int32_t currentProgram)
{
  PutCommonHeader(out, chunkForm ? kBankChunkMagic : kBankValuesMagic, kBankVersion, fxId, fxVersion,
                  numPrograms);
  PutInt32(out, currentProgram);
  // The 28 common bytes, 4 for currentProgram and these 124 zeros make up the 156 of
  // kBankHeaderSize.
  out->insert(out->end(), kBankFutureSize, 0);
}

// Call it after the last byte of the record is appended, since later bytes are not counted. In a
// bank of values each program is finished on its own, then the bank from its own start, so its
// size covers them all.
bool FinishRecord(std::vector<unsigned char>* out, size_t recordStart)
{
  if (recordStart + 8 > out->size()) return false;
  const size_t after = out->size() - recordStart - 8;
  if (after > size_t(INT32_MAX)) return false;
  const uint32_t u = uint32_t(after);
  unsigned char* b = out->data() + recordStart + 4;
  b[0] = uint8_t(u >> 24);
  b[1] = uint8_t(u >> 16);
  b[2] = uint8_t(u >> 8);
  b[3] = uint8_t(u);
  return true;
}

bool ParseProgramFile(const unsigned char* bytes, size_t size, int32_t uniqueId, int nParams, bool usesChunks,
                      ProgramFile* out)
{
  if (!bytes || !out || nParams < 0) return false;
  const Reader r(bytes, size);
  // Covers every fixed offset read below, up to the name's last byte at 55.
  if (!r.Has(0, kProgramHeaderSize)) return false;
  if (r.Int32(0) != kChunkMagic || !SaneByteSize(r, 0)) return false;
  // The fxVersion at offset 20 is not compared, so a program saved by another version of the same
  // plug-in is accepted.
  if (r.Int32(12) != kProgramVersion || r.Int32(16) != uniqueId) return false;

  const int32_t fxMagic = r.Int32(8);
  ProgramFile file;
  file.name = r.Name(28);
  if (fxMagic == kProgramValuesMagic)
  {
    // Values carry no parameter identity, just their position, so the count must match exactly.
    if (r.Int32(24) != nParams) return false;
    // Checked before the values get their room.
    if (!ReadValues(r, kProgramHeaderSize, nParams, nullptr)) return false;
    file.values.resize(size_t(nParams));
    // Cannot fail: the same bytes passed the checking pass above.
    ReadValues(r, kProgramHeaderSize, nParams, file.values.data());
  }
  else if (fxMagic == kProgramChunkMagic && usesChunks)
  {
    file.chunkForm = true;
    if (!ReadChunk(r, kProgramHeaderSize, &file.chunk, &file.chunkSize)) return false;
  }
  else
  {
    return false;
  }
  *out = std::move(file);
  return true;
}

bool ParseBankFile(const unsigned char* bytes, size_t size, int32_t uniqueId, int nParams, bool usesChunks,
                   int nSlots, BankFile* out)
{
  if (!bytes || !out || nParams < 0 || nSlots < 0) return false;
  const Reader r(bytes, size);
  if (!r.Has(0, kBankHeaderSize)) return false;
  if (r.Int32(0) != kChunkMagic || !SaneByteSize(r, 0) || r.Int32(16) != uniqueId) return false;

  BankFile file;
  file.numPrograms = r.Int32(24);
  // Taken as stated, without a range check; it may be negative or beyond numPrograms, so test it
  // before using it as an index.
  file.currentProgram = r.Int32(28);
  if (file.numPrograms < 0) return false;
  // 128 stated programs and 64 slots leave 64 out.
  file.programsLeftOut = file.numPrograms > nSlots ? file.numPrograms - nSlots : 0;

  const int32_t fxMagic = r.Int32(8);
  if (fxMagic == kBankChunkMagic && usesChunks)
  {
    file.chunkForm = true;
    if (!ReadChunk(r, kBankHeaderSize, &file.chunk, &file.chunkSize)) return false;
  }
  else if (fxMagic == kBankValuesMagic)
  {
    // Every record has the same size, so the stated count is checked against the file
    // before any record is looked at or any room is made.
    const size_t recordSize = kProgramHeaderSize + size_t(nParams) * 4;
    // Dividing avoids a product that could overflow. With two parameters a record is 64 bytes, so
    // a 796-byte file has room for (796 - 156) / 64 = 10 programs. The divisor is at least 56, and
    // the header check keeps the subtraction from wrapping.
    if (uint64_t(file.numPrograms) > uint64_t(size - kBankHeaderSize) / recordSize) return false;
    for (int32_t i = 0; i < file.numPrograms; ++i)
    {
      const size_t at = kBankHeaderSize + size_t(i) * recordSize;
      // The count check above puts each record inside the file, so these reads need no further
      // test.
      if (r.Int32(at) != kChunkMagic || !SaneByteSize(r, at) || r.Int32(at + 8) != kProgramValuesMagic ||
          r.Int32(at + 12) != kProgramVersion || r.Int32(at + 24) != nParams ||
          !ReadValues(r, at + kProgramHeaderSize, nParams, nullptr))
        return false;
    }
    const int kept = file.numPrograms < nSlots ? int(file.numPrograms) : nSlots;
    file.names.resize(size_t(kept));
    file.values.resize(size_t(kept) * size_t(nParams));
    for (int i = 0; i < kept; ++i)
    {
      const size_t at = kBankHeaderSize + size_t(i) * recordSize;
      file.names[size_t(i)] = r.Name(at + 28);
      // Program i starts at i * nParams in the flat array. The values were checked in the first
      // loop, so the result needs no test.
      ReadValues(r, at + kProgramHeaderSize, nParams, file.values.data() + size_t(i) * size_t(nParams));
    }
  }
  else
  {
    return false;
  }
  *out = std::move(file);
  return true;
}

bool ReadWholeFile(const char* path, std::vector<unsigned char>* out, size_t maxBytes)
{
  if (!path || !path[0] || !out) return false;
  std::FILE* f = std::fopen(path, "rb");
  if (!f) return false;
  std::vector<unsigned char> bytes;
  unsigned char buf[65536];
  bool ok = true;
  for (;;)
  {
    const size_t n = std::fread(buf, 1, sizeof buf, f);
    // bytes.size() stays at or below maxBytes, so the subtraction cannot wrap, and a file of
    // exactly maxBytes is accepted.
    if (n > maxBytes - bytes.size())
    {
      ok = false; // larger than any file of ours: refused before it fills memory
      break;
    }
    bytes.insert(bytes.end(), buf, buf + n);
    // A short read means the end or an error. A file that is an exact multiple of 65536 bytes
    // takes one more pass, which reads 0.
    if (n < sizeof buf)
    {
      ok = !std::ferror(f); // a directory opens, then fails here
      break;
    }
  }
  std::fclose(f);
  if (!ok) return false;
  *out = std::move(bytes);
  return true;
}

bool WriteWholeFile(const char* path, const void* data, size_t size, bool text)
{
  if (!path || !path[0] || (size > 0 && !data)) return false;
  // Text mode may translate line ends on some platforms, which would damage a binary record.
  std::FILE* f = std::fopen(path, text ? "w" : "wb");
  if (!f) return false;
  // With size 0 data may be null, so the write is skipped and an empty file results.
  bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
  // fclose flushes: a full disk shows up here.
  if (std::fclose(f) != 0) ok = false;
  return ok;
}

void AppendEscapedLiteral(std::string* out, const char* text)
{
  if (!out || !text) return;
  // Unsigned, so bytes from 0x80 up, as in UTF-8 names, are not taken for control characters and
  // pass through unchanged.
  for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c; ++c)
  {
    if (*c == '"' || *c == '\\')
    {
      out->push_back('\\');
      out->push_back(char(*c));
    }
    else if (*c < 0x20 || *c == 0x7F)
    {
      // Holds the backslash, three digits and the terminator. Three digits are the most a C octal
      // escape takes, so a digit that follows stays separate: a newline and "7" become \0127, read
      // as \012 and 7.
      char esc[5];
      std::snprintf(esc, sizeof esc, "\\%03o", unsigned(*c));
      out->append(esc);
    }
    else
    {
      out->push_back(char(*c));
    }
  }
}
} // namespace PresetFiles
