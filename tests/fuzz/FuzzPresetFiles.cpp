// Program and bank files. Each input goes through a real file, since the readers take a
// path; the file lives in a private folder for the life of the process.
#include "FuzzPlug.h"
#include "FuzzTargets.h"

#include <filesystem>
#include <memory>
#include <unistd.h>

namespace
{
// Removed at a normal exit; a crash leaves it for a look.
struct PrivateFolder
{
  PrivateFolder()
  {
    std::string pattern = (std::filesystem::temp_directory_path() / "vorandel-fuzz-XXXXXX").string();
    FUZZ_CHECK(mkdtemp(pattern.data()) != nullptr);
    path = pattern;
  }
  ~PrivateFolder()
  {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::string path;
};

const std::string& Folder()
{
  static const PrivateFolder folder;
  return folder.path;
}

std::string PathOf(const char* name)
{
  return Folder() + "/" + name;
}

void WriteFile(const std::string& path, const uint8_t* bytes, size_t n)
{
  std::FILE* f = std::fopen(path.c_str(), "wb");
  FUZZ_CHECK(f);
  FUZZ_CHECK(n == 0 || std::fwrite(bytes, 1, n, f) == n);
  FUZZ_CHECK(std::fclose(f) == 0);
}

std::vector<uint8_t> ReadFile(const std::string& path)
{
  std::vector<uint8_t> b;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  FUZZ_CHECK(f);
  int c;
  while ((c = std::fgetc(f)) != EOF) b.push_back(uint8_t(c));
  std::fclose(f);
  return b;
}

std::vector<uint8_t> Written(FuzzPlug& plug, bool bank)
{
  const std::string path = PathOf("written");
  FUZZ_CHECK(bank ? plug.WriteBankFile(path.c_str()) : plug.WriteProgramFile(path.c_str()));
  return ReadFile(path);
}

float FloatAt(const std::vector<uint8_t>& b, size_t at)
{
  const uint32_t u = uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
  float f;
  std::memcpy(&f, &u, 4);
  return f;
}

// Files in the value forms pass their values through floats: a value may move by the
// float's rounding once, never drift further. Everything else must match byte for byte.
bool SameFile(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, bool chunks, bool bank)
{
  if (a.size() != b.size()) return false;
  if (chunks) return a == b;
  const size_t first = bank ? 156 : 0;
  const size_t record = 56 + 7 * 4;
  for (size_t i = 0; i < a.size(); ++i)
  {
    const bool inValues = i >= first && (i - first) % record >= 56;
    if (!inValues && a[i] != b[i]) return false;
  }
  for (size_t r = first; r + record <= a.size(); r += record)
    for (size_t v = r + 56; v < r + record; v += 4)
      if (!(std::fabs(FloatAt(a, v) - FloatAt(b, v)) <= 1e-6f)) return false;
  return true;
}
} // namespace

int FuzzPresetFiles(const uint8_t* data, size_t size)
{
  if (size < 1 || size > (1u << 20)) return 0;
  const int op = data[0] % 4;
  const bool bank = op % 2 == 1;
  const bool chunks = op >= 2;
  const std::string path = PathOf("input");
  WriteFile(path, data + 1, size - 1);

  auto plug = std::make_unique<FuzzPlug>(chunks);
  const FuzzPlug::Snapshot before = plug->Take();
  int leftOut = -1;
  const bool accepted = bank ? plug->ReadBankFile(path.c_str(), &leftOut) : plug->ReadProgramFile(path.c_str());
  if (!accepted)
  {
    FUZZ_CHECK(plug->Take() == before);
    FUZZ_CHECK(!bank || leftOut == 0);
    return 0;
  }
  plug->CheckSane();
  FUZZ_CHECK(!bank || leftOut >= 0);

  // What the plug-in now writes reads back, in a fresh instance, to the same file; a bank
  // read through the presets blob keeps the reader's current program, so that field is
  // set apart.
  std::vector<uint8_t> first = Written(*plug, bank);
  auto again = std::make_unique<FuzzPlug>(chunks);
  WriteFile(path, first.data(), first.size());
  FUZZ_CHECK(bank ? again->ReadBankFile(path.c_str()) : again->ReadProgramFile(path.c_str()));
  std::vector<uint8_t> second = Written(*again, bank);
  if (bank && chunks && first.size() >= 32 && second.size() >= 32)
    std::memcpy(second.data() + 28, first.data() + 28, 4);
  FUZZ_CHECK(SameFile(first, second, chunks, bank));
  return 0;
}

std::vector<std::vector<uint8_t>> PresetFileSeeds()
{
  std::vector<std::vector<uint8_t>> seeds;
  for (int op = 0; op < 4; ++op)
  {
    FuzzPlug plug(op >= 2);
    plug.SelectPreset(1);
    std::vector<uint8_t> file = Written(plug, op % 2 == 1);
    file.insert(file.begin(), uint8_t(op));
    seeds.push_back(file);
  }
  return seeds;
}
