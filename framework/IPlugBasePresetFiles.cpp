// Program and bank files in the published VST 2 formats, and source dumps that recreate the
// presets in a constructor. Library operations: nothing in the plug-in calls them, and the
// path is the caller's, opened exactly as given (no shell, no rewriting).
//
// A file is outside input. It is read whole outside the plug-in mutex (file input never
// holds up an audio block), checked whole, and only then applied under the mutex: a file
// that is cut short, states a negative or oversized length, or holds a non-finite value
// changes nothing and gives false.
#include "framework/IPlugBase.h"

#include "framework/IParam.h"
#include "framework/PresetFiles.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace
{
const char* CurrentName(const IPlugBase& plug)
{
  const PresetSlot* slot = plug.GetPreset(plug.GetCurrentPresetIdx());
  return slot ? slot->mName : "";
}

// The slot's stored values, in the default state format, normalised: a value its state
// lacks (an empty slot, a short state) counts as 0, and so does a non-finite one, so the
// file written can always be read back.
void SlotValues(const IPlugBase& plug, const PresetSlot& slot, std::vector<float>* out)
{
  out->assign(size_t(plug.NParams()), 0.0f);
  for (int i = 0; i < plug.NParams(); ++i)
  {
    double v = 0.0;
    if (slot.mChunk.GetDouble(&v, i * int(sizeof(double))) < 0 || !std::isfinite(v)) v = 0.0;
    (*out)[size_t(i)] = float(plug.GetParam(i)->Normalize(v));
  }
}

// "%.6f" as printf gives it in the C locale, whatever locale the host set.
void AppendFixed6(std::string* out, double v)
{
  char buf[400];
  const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 6);
  if (r.ec == std::errc()) out->append(buf, size_t(r.ptr - buf));
}

int TruncatedInt(double v)
{
  if (!(v > double(INT32_MIN))) return INT32_MIN; // NaN included; parameters never hold one
  if (v >= double(INT32_MAX)) return INT32_MAX;
  return int(v);
}

// One MakePresetFromBlob line for a state.
void AppendBlobLine(std::string* out, const char* name, const StateChunk& state)
{
  const int n = state.Size();
  std::vector<char> text(4 * (size_t(n) / 3 + 1) + 1);
  EncodeBase64(state.Data(), text.data(), n);
  out->append("MakePresetFromBlob(\"");
  PresetFiles::AppendEscapedLiteral(out, name);
  out->append("\", \"");
  out->append(text.data());
  out->append("\", ");
  out->append(std::to_string(n));
  out->append(");\n");
}
} // namespace

// ---- program and bank files --------------------------------------------------------------

bool IPlugBase::WriteProgramFile(const char* path)
{
  if (!path || !path[0]) return false;
  std::vector<unsigned char> bytes;
  {
    WDL_MutexLock lock(&mMutex);
    const int32_t fxVersion = VersionNumber(true);
    if (UsesChunks())
    {
      StateChunk chunk;
      WriteChunkHeader(&chunk);
      if (!WriteState(&chunk)) return false;
      if (!PresetFiles::AppendProgramChunk(&bytes, UniqueId(), fxVersion, NParams(), CurrentName(*this),
                                           chunk.Data(), size_t(chunk.Size())))
        return false;
    }
    else
    {
      std::vector<float> values(static_cast<size_t>(NParams()));
      for (int i = 0; i < NParams(); ++i) values[size_t(i)] = float(GetParam(i)->NormalizedValue());
      PresetFiles::AppendProgramValues(&bytes, UniqueId(), fxVersion, CurrentName(*this), values.data(),
                                       NParams());
    }
  }
  return PresetFiles::WriteWholeFile(path, bytes.data(), bytes.size());
}

bool IPlugBase::WriteBankFile(const char* path)
{
  if (!path || !path[0]) return false;
  std::vector<unsigned char> bytes;
  {
    WDL_MutexLock lock(&mMutex);
    const int32_t fxVersion = VersionNumber(true);
    PresetFiles::AppendBankHeader(&bytes, UsesChunks(), UniqueId(), fxVersion, NPresets(), mCurrentPresetIdx);
    if (UsesChunks())
    {
      StateChunk chunk;
      WriteChunkHeader(&chunk);
      if (!SerializePresets(&chunk)) return false;
      if (!PresetFiles::AppendChunk(&bytes, chunk.Data(), size_t(chunk.Size()))) return false;
    }
    else
    {
      std::vector<float> values;
      for (int i = 0; i < NPresets(); ++i)
      {
        const PresetSlot* slot = GetPreset(i);
        SlotValues(*this, *slot, &values);
        PresetFiles::AppendProgramValues(&bytes, UniqueId(), fxVersion, slot->mName, values.data(), NParams());
      }
    }
    if (!PresetFiles::FinishRecord(&bytes, 0)) return false;
  }
  return PresetFiles::WriteWholeFile(path, bytes.data(), bytes.size());
}

bool IPlugBase::ReadProgramFile(const char* path)
{
  if (!path || !path[0]) return false;
  std::vector<unsigned char> bytes;
  if (!PresetFiles::ReadWholeFile(path, &bytes)) return false;

  WDL_MutexLock lock(&mMutex);
  PresetFiles::ProgramFile file;
  if (!PresetFiles::ParseProgramFile(bytes.data(), bytes.size(), UniqueId(), NParams(), UsesChunks(), &file))
    return false;

  if (file.chunkForm)
  {
    StateChunk chunk;
    if (file.chunkSize > 0 && !chunk.PutBytes(file.chunk, int(file.chunkSize))) return false;
    int pos = 0;
    ReadChunkHeader(&chunk, &pos); // its version is not examined; no header: read from the start
    // The state reader refuses a damaged state whole, so a refusal here changed nothing.
    if (ReadState(&chunk, pos) < 0) return false;
  }
  else
  {
    for (int i = 0; i < NParams(); ++i) GetParam(i)->AssignNormalized(file.values[size_t(i)]);
  }

  ModifyCurrentPreset(file.name.c_str());
  // The state path runs the change handlers and refreshes the editor. A plug-in without
  // a slot to hold the program still gets its handlers.
  if (!SelectPreset(mCurrentPresetIdx))
  {
    for (int i = 0; i < NParams(); ++i) HandleParamChange(i);
    PushParamsToEditor();
  }
  ReportProgramChange();
  return true;
}

bool IPlugBase::ReadBankFile(const char* path, int* programsLeftOut)
{
  if (programsLeftOut) *programsLeftOut = 0;
  if (!path || !path[0]) return false;
  std::vector<unsigned char> bytes;
  if (!PresetFiles::ReadWholeFile(path, &bytes)) return false;

  WDL_MutexLock lock(&mMutex);
  PresetFiles::BankFile file;
  if (!PresetFiles::ParseBankFile(bytes.data(), bytes.size(), UniqueId(), NParams(), UsesChunks(), NPresets(),
                                  &file))
    return false;

  if (file.chunkForm)
  {
    StateChunk chunk;
    if (file.chunkSize > 0 && !chunk.PutBytes(file.chunk, int(file.chunkSize))) return false;
    int pos = 0;
    ReadChunkHeader(&chunk, &pos);
    // Checked whole before any slot changes; -1 when refused.
    if (UnserializePresets(&chunk, pos) < 0) return false;
  }
  else
  {
    const int before = mCurrentPresetIdx;
    const int loaded = int(file.names.size()); // only the records that have a slot
    const int n = NParams();
    for (int r = 0; r < loaded; ++r)
    {
      // A slot whose old state does not read is overwritten all the same: the record is
      // stored in its own slot, never in whichever slot happened to be current.
      if (!SelectPreset(r)) mCurrentPresetIdx = r;
      const float* values = file.values.data() + size_t(r) * size_t(n);
      for (int i = 0; i < n; ++i) GetParam(i)->AssignNormalized(values[i]);
      ModifyCurrentPreset(file.names[size_t(r)].c_str());
      GetPreset(r)->mInitialized = true;
    }
    // A current program outside the slots leaves the current slot the one the plug-in had.
    const int current = file.currentProgram >= 0 && file.currentProgram < NPresets() ? file.currentProgram : before;
    if (!SelectPreset(current))
    {
      for (int i = 0; i < n; ++i) HandleParamChange(i);
      PushParamsToEditor();
    }
  }
  if (programsLeftOut) *programsLeftOut = file.programsLeftOut;
  ReportProgramChange();
  return true;
}

// ---- preset source dumps -----------------------------------------------------------------

void IPlugBase::WriteNamedParamsSource(const char* path, const char** parameterIdentifiers)
{
  if (!path || !path[0] || !parameterIdentifiers) return;
  std::string text;
  {
    WDL_MutexLock lock(&mMutex);
    text = "  MakePresetFromNamedParams(\"name\", " + std::to_string(NParams());
    for (int i = 0; i < NParams(); ++i)
    {
      const IParam* p = GetParam(i);
      const char* id = parameterIdentifiers[i];
      text += ",\n    ";
      text += id ? std::string(id) : std::to_string(i); // no identifier: the index itself
      text += ", ";
      const double v = p->Value();
      switch (p->Type())
      {
        case IParam::kTypeBool: text += v >= 0.5 ? "true" : "false"; break;
        case IParam::kTypeInt:
        case IParam::kTypeEnum: text += std::to_string(TruncatedInt(v)); break;
        default: AppendFixed6(&text, v); break;
      }
    }
    text += ");\n";
  }
  PresetFiles::WriteWholeFile(path, text.data(), text.size(), true);
}

void IPlugBase::WritePresetBlobSource(const char* path)
{
  if (!path || !path[0]) return;
  std::string text;
  {
    WDL_MutexLock lock(&mMutex);
    const PresetSlot* slot = GetPreset(mCurrentPresetIdx);
    if (!slot) return;
    AppendBlobLine(&text, "name", slot->mChunk);
  }
  PresetFiles::WriteWholeFile(path, text.data(), text.size(), true);
}

void IPlugBase::WriteBankBlobSource(const char* path)
{
  if (!path || !path[0]) return;
  std::string text;
  {
    WDL_MutexLock lock(&mMutex);
    for (int i = 0; i < NPresets(); ++i) AppendBlobLine(&text, GetPreset(i)->mName, GetPreset(i)->mChunk);
  }
  PresetFiles::WriteWholeFile(path, text.data(), text.size(), true);
}
