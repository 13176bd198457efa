// Growable byte buffer for state and preset data, and the preset slot that holds one.
// Values are appended little-endian (the target's own order, x86-64); strings as an int32
// length and the bytes. Reads take a position and return the next one, or -1 when the
// bytes are not there. Positions are int; every bounds check is done in 64 bits so that a
// hostile length can never wrap around.
#pragma once

#include "platform/base/WDL_HeapBuf.h"
#include "platform/base/WDL_String.h"

#include <cstdint>

class StateChunk
{
public:
  static constexpr int kGranularity = 4096;

  StateChunk() : mBytes(kGranularity) {}

  int Size() const { return mBytes.GetSize(); }
  const unsigned char* Data() const { return static_cast<const unsigned char*>(mBytes.Get()); }
  unsigned char* Data() { return static_cast<unsigned char*>(mBytes.Get()); }

  // Empties the chunk; the allocation is kept for the next use.
  void Clear() { mBytes.Resize(0); }
  // Sets the size; new bytes are zero. False for a negative size or no memory.
  bool Resize(int newSize);

  // Appends n bytes; returns the new size, or 0 when nothing could be appended
  // (n < 0, a null source with n > 0, the size would pass INT_MAX, or no memory).
  int PutBytes(const void* data, int n);
  // Copies n bytes from pos into out; returns pos + n or -1.
  int GetBytes(void* out, int n, int pos) const;
  // Whether n bytes lie inside the chunk from pos on.
  bool HasBytes(int pos, int64_t n) const
  {
    return pos >= 0 && n >= 0 && pos <= Size() && n <= int64_t(Size()) - int64_t(pos);
  }

  int PutInt32(int32_t v) { return PutBytes(&v, int(sizeof v)); }
  int PutDouble(double v) { return PutBytes(&v, int(sizeof v)); }
  int PutByte(unsigned char v) { return PutBytes(&v, 1); }
  int GetInt32(int32_t* v, int pos) const { return GetBytes(v, int(sizeof *v), pos); }
  int GetDouble(double* v, int pos) const { return GetBytes(v, int(sizeof *v), pos); }
  int GetByte(unsigned char* v, int pos) const { return GetBytes(v, 1, pos); }

  // int32 length, then the characters without terminator; null counts as "".
  int PutStr(const char* s);
  // Reads a string written by PutStr. A negative length, or one that runs past the end,
  // gives -1 and leaves out unchanged.
  int GetStr(WDL_String* out, int pos) const;

  // Appends the other chunk's bytes.
  int PutChunk(const StateChunk* other) { return other ? PutBytes(other->Data(), other->Size()) : 0; }

  bool IsEqual(const StateChunk& other) const;

private:
  WDL_HeapBuf mBytes;
};

// One program: its name and the state that IPlugBase::WriteState produced for it.
struct PresetSlot
{
  static constexpr int kNameSize = 263; // 262 characters and the terminator

  PresetSlot() { SetName("empty"); }

  // Copies at most 262 characters; null gives "".
  void SetName(const char* text);
  // Copies exactly n bytes of text (which need not be terminated), cut to 262.
  void SetNameBytes(const char* text, int n);

  bool mInitialized = false;
  char mName[kNameSize] = {};
  StateChunk mChunk;
};
