// Runs the fuzz targets without a fuzzer: over their seeds and a fixed set of mutations
// of them (every build, also the sanitizer build), over given files (to replay a finding
// with any compiler), or writes the seeds for the fuzzer.
//
//   fuzz_replay                              seeds and mutations of every target
//   fuzz_replay chunks|files FILE...         the given inputs
//   fuzz_replay --write-seeds DIR            DIR/seeds/<target>/ and an empty DIR/corpus/<target>/
#include "FuzzTargets.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace
{
namespace fs = std::filesystem;

struct Target
{
  const char* name;
  int (*run)(const uint8_t*, size_t);
  std::vector<std::vector<uint8_t>> (*seeds)();
};
const Target kTargets[] = {
  {"chunks", FuzzStateChunks, StateChunkSeeds},
  {"files", FuzzPresetFiles, PresetFileSeeds},
};

void Run(const Target& t, const std::vector<uint8_t>& input)
{
  t.run(input.data(), input.size());
}

// Byte changes, cuts, insertions and 32-bit fields set to the values that break lengths,
// in both byte orders (the files are big-endian, the chunks little-endian).
void Mutations(const Target& t, const std::vector<uint8_t>& seed, int count, uint32_t seedValue)
{
  static const uint32_t kFieldValues[] = {0u, 1u, 0xFFFFFFFFu, 0x7FFFFFFFu, 0x80000000u, 0x7FC00000u, 0x7F800000u, 0x40000000u};
  uint32_t state = seedValue;
  auto next = [&state] {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  };
  for (int i = 0; i < count; ++i)
  {
    std::vector<uint8_t> b = seed;
    const int edits = 1 + int(next() % 3);
    for (int e = 0; e < edits; ++e)
    {
      // Byte 0 picks the path: keep it.
      const size_t at = b.size() > 1 ? 1 + next() % (b.size() - 1) : 0;
      switch (next() % 6)
      {
        case 0: if (b.size() > 1) b[at] = uint8_t(next()); break;
        case 1: if (b.size() > 1) b[at] ^= uint8_t(1u << (next() % 8)); break;
        case 2: if (b.size() > 1) b.resize(at); break;
        case 3: b.insert(b.begin() + long(at), uint8_t(next())); break;
        case 4:
        case 5:
          if (b.size() >= 5)
          {
            const size_t field = 1 + ((at - 1) & ~size_t(3));
            const uint32_t v = kFieldValues[next() % (sizeof kFieldValues / sizeof kFieldValues[0])];
            for (int k = 0; k < 4 && field + size_t(k) < b.size(); ++k)
              b[field + size_t(k)] = uint8_t(e % 2 ? v >> (8 * k) : v >> (24 - 8 * k));
          }
          break;
      }
    }
    Run(t, b);
  }
}

std::vector<uint8_t> ReadInput(const char* path)
{
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
} // namespace

int main(int argc, char** argv)
{
  if (argc == 3 && std::strcmp(argv[1], "--write-seeds") == 0)
  {
    for (const Target& t : kTargets)
    {
      const fs::path seeds = fs::path(argv[2]) / "seeds" / t.name;
      fs::create_directories(seeds);
      fs::create_directories(fs::path(argv[2]) / "corpus" / t.name);
      int n = 0;
      for (const std::vector<uint8_t>& s : t.seeds())
      {
        std::ofstream out(seeds / ("seed-" + std::to_string(n++)), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(s.data()), std::streamsize(s.size()));
        if (!out) return 1;
      }
    }
    return 0;
  }
  if (argc >= 3)
  {
    for (const Target& t : kTargets)
      if (std::strcmp(argv[1], t.name) == 0)
      {
        for (int i = 2; i < argc; ++i) Run(t, ReadInput(argv[i]));
        return 0;
      }
    std::fprintf(stderr, "unknown target %s\n", argv[1]);
    return 2;
  }
  int runs = 0;
  for (const Target& t : kTargets)
  {
    uint32_t s = 1;
    for (const std::vector<uint8_t>& seed : t.seeds())
    {
      Run(t, seed);
      Mutations(t, seed, 1500, s++);
      runs += 1501;
    }
  }
  std::printf("%d inputs, every check held\n", runs);
  return 0;
}
