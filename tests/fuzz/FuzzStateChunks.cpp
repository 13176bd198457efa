// State chunks and presets blobs as a host hands them over.
#include "FuzzPlug.h"
#include "FuzzTargets.h"

#include <memory>

namespace
{
std::vector<uint8_t> GetChunk(FuzzPlug& plug, int32_t index)
{
  void* data = nullptr;
  const intptr_t n = plug.Dispatch(effGetChunk, index, 0, &data);
  FUZZ_CHECK(n > 0 && data);
  const uint8_t* b = static_cast<const uint8_t*>(data);
  return std::vector<uint8_t>(b, b + n);
}
} // namespace

int FuzzStateChunks(const uint8_t* data, size_t size)
{
  if (size < 1 || size > (1u << 20)) return 0;
  const int op = data[0] % 4;
  const uint8_t* bytes = data + 1;
  const size_t n = size - 1;

  // A fresh instance per input, so that every finding replays on its own.
  auto plug = std::make_unique<FuzzPlug>(false);
  const FuzzPlug::Snapshot before = plug->Take();

  bool accepted;
  if (op < 2)
  {
    // The host's buffer, exactly as large as it says.
    std::vector<uint8_t> host(bytes, bytes + n);
    accepted = plug->Dispatch(effSetChunk, op == 0 ? 0 : 1, intptr_t(n), host.data()) == 1;
  }
  else
  {
    StateChunk chunk;
    if (n > 0) chunk.PutBytes(bytes, int(n));
    const int pos = op == 2 ? plug->UnserializeParams(&chunk, 0) : plug->UnserializePresets(&chunk, 0);
    FUZZ_CHECK(pos >= -1 && pos <= chunk.Size());
    accepted = pos >= 0;
  }

  if (!accepted)
  {
    FUZZ_CHECK(plug->Take() == before);
    return 0;
  }
  plug->CheckSane();

  // What the plug-in now hands out reads back, in a fresh instance, to the same bytes.
  const int32_t index = op == 0 || op == 3 ? 0 : 1;
  const std::vector<uint8_t> first = GetChunk(*plug, index);
  auto again = std::make_unique<FuzzPlug>(false);
  std::vector<uint8_t> copy = first;
  FUZZ_CHECK(again->Dispatch(effSetChunk, index, intptr_t(copy.size()), copy.data()) == 1);
  FUZZ_CHECK(GetChunk(*again, index) == first);
  return 0;
}

std::vector<std::vector<uint8_t>> StateChunkSeeds()
{
  FuzzPlug plug(false);
  std::vector<std::vector<uint8_t>> seeds;
  for (int op = 0; op < 4; ++op)
  {
    std::vector<uint8_t> chunk = GetChunk(plug, op == 0 || op == 3 ? 0 : 1);
    if (op >= 2) chunk.erase(chunk.begin(), chunk.begin() + 8); // the readers behind the header
    chunk.insert(chunk.begin(), uint8_t(op));
    seeds.push_back(chunk);
  }
  return seeds;
}
