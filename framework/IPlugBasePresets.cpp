// Preset slots and the state formats of the plug-in base: the default state (each
// parameter's plain value as a little-endian double, index order), the presets blob and
// the chunk header. Data from hosts is untrusted: a damaged chunk or blob is refused
// whole, before anything is applied.
//
// SerializeParams and UnserializeParams lock the plug-in mutex themselves; everything
// else here is called from dispatcher calls that hold it, or from the constructor.
#include "framework/IPlugBase.h"

#include "framework/IParam.h"
#include "framework/TextTimeUtils.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

namespace
{
constexpr int32_t kChunkMagic = 0x70666674; // 'pfft', stored as bytes 74 66 66 70
constexpr int32_t kChunkVersion = 0x10000;
constexpr double kUnsetMarker = 9.999e-8;   // MakePresetFromNamedParams: "not named"

bool IsIntegerType(const IParam* p)
{
  const int t = p->Type();
  return t == IParam::kTypeBool || t == IParam::kTypeInt || t == IParam::kTypeEnum;
}

double Limited(const IParam* p, double v)
{
  if (v < p->Minimum()) return p->Minimum();
  if (v > p->Maximum()) return p->Maximum();
  return v;
}

// RFC 4648 value of one character, or -1 outside the standard alphabet.
int Base64Value(char c)
{
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}
} // namespace

// ---- virtual state hooks -----------------------------------------------------------------

bool IPlugBase::WriteState(StateChunk* chunk)
{
  return SerializeParams(chunk);
}

int IPlugBase::ReadState(const StateChunk* chunk, int pos)
{
  return UnserializeParams(chunk, pos);
}

bool IPlugBase::StateEquals(const double* values, int startIdx)
{
  const int n = NParams();
  if (n == 0) return true;
  if (!values || startIdx < 0) return false;
  for (int i = 0; i < n; ++i)
  {
    const float a = float(GetParam(i)->Value());
    const float b = float(values[startIdx + i]);
    if (!(std::fabs(a - b) < 1e-5f)) return false;
  }
  return true;
}

// ---- default state -----------------------------------------------------------------------

bool IPlugBase::SerializeParams(StateChunk* chunk)
{
  if (!chunk) return false;
  WDL_MutexLock lock(&mMutex);
  bool ok = true;
  for (int i = 0; i < NParams() && ok; ++i)
  {
    IParam* p = GetParam(i);
    TraceEvent("SerializeParams", __LINE__, "%d %s %f", i, p->NameText(), p->Value());
    ok = chunk->PutDouble(p->Value()) > 0;
  }
  return ok;
}

int IPlugBase::DecodeParams(const StateChunk* chunk, int pos, double* values) const
{
  const int n = NParams();
  if (!chunk || pos < 0 || !chunk->HasBytes(pos, int64_t(n) * int64_t(sizeof(double)))) return -1;
  for (int i = 0; i < n; ++i)
  {
    double v;
    pos = chunk->GetDouble(&v, pos);
    if (pos < 0 || !std::isfinite(v)) return -1;
    values[i] = v;
  }
  return pos;
}

int IPlugBase::UnserializeParams(const StateChunk* chunk, int pos)
{
  WDL_MutexLock lock(&mMutex);
  const int n = NParams();
  double* values = mDecodeScratch.Get();
  const int end = DecodeParams(chunk, pos, values);
  if (end < 0) return -1; // refused whole: no value and no handler touched
  for (int i = 0; i < n; ++i)
  {
    IParam* p = GetParam(i);
    TraceEvent("UnserializeParams", __LINE__, "%d %s %f", i, p->NameText(), p->Value());
    p->SetPlainValue(Limited(p, values[i]));
  }
  // Handlers after all reads, so each sees the complete new state.
  for (int i = 0; i < n; ++i) HandleParamChange(i);
  return end;
}

// ---- presets blob ------------------------------------------------------------------------

bool IPlugBase::SerializePresets(StateChunk* chunk)
{
  if (!chunk) return false;
  bool ok = true;
  for (int i = 0; i < NPresets() && ok; ++i)
  {
    PresetSlot* slot = GetPreset(i);
    ok = chunk->PutStr(slot->mName) > 0;
    TraceEvent("SerializePresets", __LINE__, "%d %s", i, slot->mName);
    if (ok) ok = chunk->PutByte(slot->mInitialized ? 1 : 0) > 0;
    if (ok && slot->mInitialized) ok = chunk->PutChunk(&slot->mChunk) > 0;
  }
  return ok;
}

int IPlugBase::UnserializePresets(const StateChunk* chunk, int pos)
{
  if (!chunk || pos < 0) return -1;
  // Callers hold the mutex already; taking it again (it is recursive) keeps the shared
  // decode buffer safe for any other caller.
  WDL_MutexLock lock(&mMutex);
  const int nSlots = NPresets();

  // First pass: the whole blob must read, every name length must be sane and lie inside
  // the chunk, and every stored state must hold finite values. Nothing is applied yet.
  // The blob gives no state lengths: every reader takes them from the number of
  // parameters, in the default state format.
  {
    double* values = mDecodeScratch.Get();
    int p = pos;
    for (int i = 0; i < nSlots; ++i)
    {
      int32_t len = 0;
      p = chunk->GetInt32(&len, p);
      if (p < 0 || len < 0 || !chunk->HasBytes(p, len)) return -1;
      p += len;
      unsigned char flag = 0;
      p = chunk->GetByte(&flag, p);
      if (p < 0) return -1;
      if (flag)
      {
        p = DecodeParams(chunk, p, values);
        if (p < 0) return -1;
      }
    }
  }

  for (int i = 0; i < nSlots && pos >= 0; ++i)
  {
    PresetSlot* slot = GetPreset(i);
    int32_t len = 0;
    pos = chunk->GetInt32(&len, pos);
    // Cut to the slot's 262 characters; the blob's length still moves the position.
    slot->SetNameBytes(reinterpret_cast<const char*>(chunk->Data() + pos), len);
    pos += len;
    TraceEvent("UnserializePresets", __LINE__, "%d %s", i, slot->mName);
    unsigned char flag = 0;
    pos = chunk->GetByte(&flag, pos);
    slot->mInitialized = flag != 0;
    if (slot->mInitialized)
    {
      pos = ReadState(chunk, pos);
      if (pos > 0)
      {
        slot->mChunk.Clear();
        WriteState(&slot->mChunk);
      }
    }
  }
  SelectPreset(mCurrentPresetIdx);
  return pos;
}

// ---- chunk header ------------------------------------------------------------------------

void IPlugBase::WriteChunkHeader(StateChunk* chunk)
{
  if (!chunk) return;
  chunk->Clear();
  chunk->PutInt32(kChunkMagic);
  chunk->PutInt32(kChunkVersion);
}

int IPlugBase::ReadChunkHeader(const StateChunk* chunk, int* pos)
{
  if (!chunk || !pos) return 0;
  int32_t magic = 0;
  const int p = *pos;
  if (p < 0 || chunk->GetInt32(&magic, p) < 0 || magic != kChunkMagic) return 0;
  int32_t version = 0;
  if (chunk->GetInt32(&version, p + 4) < 0)
  {
    *pos = -1;
    return 0;
  }
  *pos = p + 8;
  return version;
}

// ---- filling slots -----------------------------------------------------------------------

PresetSlot* IPlugBase::FirstFreePreset()
{
  for (int i = 0; i < NPresets(); ++i)
    if (!GetPreset(i)->mInitialized) return GetPreset(i);
  return nullptr;
}

void IPlugBase::StoreDefaultPresets(const char* name, int count)
{
  for (int i = 0; i < count; ++i)
  {
    PresetSlot* slot = FirstFreePreset();
    if (!slot) return;
    slot->mInitialized = true;
    slot->SetName(name ? name : "Empty");
    slot->mChunk.Clear();
    WriteState(&slot->mChunk);
  }
}

void IPlugBase::FillEmptyPresets()
{
  StoreDefaultPresets("Empty", NPresets());
}

void IPlugBase::MakePresetFromValues(const char* name, ...)
{
  PresetSlot* slot = FirstFreePreset();
  if (!slot) return;
  slot->mInitialized = true;
  slot->SetName(name);
  slot->mChunk.Clear();
  va_list ap;
  va_start(ap, name);
  for (int i = 0; i < NParams(); ++i)
  {
    const double v = IsIntegerType(GetParam(i)) ? double(va_arg(ap, int)) : va_arg(ap, double);
    slot->mChunk.PutDouble(v);
  }
  va_end(ap);
}

void IPlugBase::MakePresetFromNamedParams(const char* name, int nPairs, ...)
{
  PresetSlot* slot = FirstFreePreset();
  if (!slot) return;
  slot->mInitialized = true;
  slot->SetName(name);
  slot->mChunk.Clear();

  const int n = NParams();
  std::vector<double> values(size_t(n), kUnsetMarker);
  va_list ap;
  va_start(ap, nPairs);
  for (int i = 0; i < nPairs; ++i)
  {
    const int idx = va_arg(ap, int);
    IParam* p = GetParam(idx);
    if (!p) break; // the value's type is unknown, so no further argument can be read
    values[size_t(idx)] = IsIntegerType(p) ? double(va_arg(ap, int)) : va_arg(ap, double);
  }
  va_end(ap);

  for (int i = 0; i < n; ++i)
  {
    if (values[size_t(i)] == kUnsetMarker) values[size_t(i)] = GetParam(i)->Value();
    slot->mChunk.PutDouble(values[size_t(i)]);
  }
}

void IPlugBase::MakePresetFromChunk(const char* name, const StateChunk* state)
{
  PresetSlot* slot = FirstFreePreset();
  if (!slot) return;
  slot->mInitialized = true;
  slot->SetName(name);
  slot->mChunk.Clear();
  slot->mChunk.PutChunk(state);
}

void IPlugBase::MakePresetFromBlob(const char* name, const char* base64, int size)
{
  if (size < 0) return;
  StateChunk buffer;
  if (!buffer.Resize(size)) return; // zeroed
  unsigned char* out = buffer.Data();
  int produced = 0;
  unsigned bits = 0;
  int nBits = 0;
  for (const char* c = base64 ? base64 : ""; *c && produced < size; ++c)
  {
    const int v = Base64Value(*c);
    if (v < 0) break; // "=" and anything outside the alphabet end the data
    bits = (bits << 6) | unsigned(v);
    nBits += 6;
    if (nBits >= 8)
    {
      nBits -= 8;
      out[produced++] = static_cast<unsigned char>((bits >> nBits) & 0xFF);
    }
  }
  MakePresetFromChunk(name, &buffer);
}

int IPlugBase::PruneEmptyPresets()
{
  for (int i = NPresets() - 1; i >= 0; --i)
    if (!GetPreset(i)->mInitialized) mPresets.Delete(i, true);
  return NPresets();
}

// ---- using slots -------------------------------------------------------------------------

bool IPlugBase::SelectPreset(int index)
{
  PresetSlot* slot = GetPreset(index);
  if (!slot) return false;
  if (slot->mInitialized)
  {
    if (ReadState(&slot->mChunk, 0) <= 0) return false;
  }
  else
  {
    char name[PresetSlot::kNameSize];
    NextUserPresetName(name);
    slot->mInitialized = true;
    slot->SetName(name);
    slot->mChunk.Clear();
    if (!WriteState(&slot->mChunk))
    {
      slot->mInitialized = false;
      return false;
    }
  }
  mCurrentPresetIdx = index;
  PresetUpdated();
  PushParamsToEditor();
  return true;
}

bool IPlugBase::SelectPresetByName(const char* name)
{
  if (!name || !name[0]) return false;
  for (int i = 0; i < NPresets(); ++i)
    if (std::strcmp(GetPreset(i)->mName, name) == 0) return SelectPreset(i);
  return false;
}

const char* IPlugBase::PresetName(int index) const
{
  const PresetSlot* slot = GetPreset(index);
  return slot ? slot->mName : "";
}

void IPlugBase::NextUserPresetName(char* out) const
{
  int n = 0;
  for (int i = 0; i < NPresets(); ++i)
    if (std::strstr(GetPreset(i)->mName, "user preset")) ++n;
  std::snprintf(out, PresetSlot::kNameSize, "%s %d", "user preset", n + 1);
}

void IPlugBase::ModifyCurrentPreset(const char* name)
{
  PresetSlot* slot = GetPreset(mCurrentPresetIdx);
  if (!slot) return;
  slot->mChunk.Clear();
  TraceEvent("ModifyCurrentPreset", __LINE__, "%d %s", mCurrentPresetIdx, slot->mName);
  WriteState(&slot->mChunk);
  if (name && name[0]) slot->SetName(name);
}
