/*
 * Stores values as raw bytes in a growable buffer; strings are a length followed by characters,
 * built on the byte calls. Appends return the new size and reads the next position, so values must
 * be read back in the order written. Preset names are cut to their fixed field here.
 */
#include "framework/StateChunk.h"

#include <climits>
#include <cstring>
#include <string>
#include <string.h>

bool StateChunk::Resize(int newSize)
{
  if (newSize < 0) return false;
  const int old = Size();
  if (newSize == 0)
  {
    Clear();
    return true;
  }
  if (!mBytes.Resize(newSize)) return false;
  if (newSize > old) std::memset(Data() + old, 0, size_t(newSize - old));
  return true;
}

int StateChunk::PutBytes(const void* data, int n)
{
  if (n < 0 || (n > 0 && !data)) return 0;
  const int old = Size();
  if (int64_t(old) + n > int64_t(INT_MAX)) return 0;
  if (n == 0) return old;
  // data may point into this chunk; the resize could move it.
  if (data >= static_cast<const void*>(Data()) && data < static_cast<const void*>(Data() + old))
  {
    // Keep an offset, not the pointer, across the resize: with 10 bytes stored, data at offset 4
    // and n = 3, bytes 4..6 land at 10..12.
    const int64_t at = static_cast<const unsigned char*>(data) - Data();
    if (!mBytes.Resize(old + n)) return 0;
    std::memmove(Data() + old, Data() + at, size_t(n));
    return Size();
  }
  if (!mBytes.Resize(old + n)) return 0;
  std::memcpy(Data() + old, data, size_t(n));
  return Size();
}

int StateChunk::GetBytes(void* out, int n, int pos) const
{
  if (!HasBytes(pos, n) || (n > 0 && !out)) return -1;
  if (n > 0) std::memcpy(out, Data() + pos, size_t(n));
  return pos + n;
}

int StateChunk::PutStr(const char* s)
{
  if (!s) s = "";
  const size_t len = std::strlen(s);
  if (len > size_t(INT_MAX) - sizeof(int32_t)) return 0;
  const int old = Size();
  if (!PutInt32(int32_t(len))) return 0;
  if (len == 0) return Size();
  if (!PutBytes(s, int(len)))
  {
    // Take back the length already appended, so no reader meets a prefix without its characters.
    mBytes.Resize(old);
    return 0;
  }
  return Size();
}

int StateChunk::GetStr(WDL_String* out, int pos) const
{
  int32_t len = 0;
  const int p = GetInt32(&len, pos);
  if (p < 0 || len < 0 || !HasBytes(p, len)) return -1;
  if (out)
  {
    out->Set("");
    // WDL_String copies up to a terminator; the stored bytes have none.
    std::string tmp(reinterpret_cast<const char*>(Data() + p), size_t(len));
    out->Set(tmp.c_str());
  }
  // Advances by the stored length even when out stopped at an embedded zero: "abc" written at 0
  // gives p = 4 and returns 7.
  return p + len;
}

bool StateChunk::IsEqual(const StateChunk& other) const
{
  return Size() == other.Size() && (Size() == 0 || std::memcmp(Data(), other.Data(), size_t(Size())) == 0);
}

void PresetSlot::SetName(const char* text)
{
  // strnlen looks at no more than 263 bytes, so a longer text need not be terminated within them.
  SetNameBytes(text, text ? int(strnlen(text, kNameSize)) : 0);
}

void PresetSlot::SetNameBytes(const char* text, int n)
{
  if (!text || n < 0) n = 0;
  if (n > kNameSize - 1) n = kNameSize - 1;
  if (n > 0) std::memmove(mName, text, size_t(n));
  mName[n] = '\0';
}
