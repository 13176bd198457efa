// Program and bank files (fxProgram and fxBank records), the preset source dumps and base64.
#include "BaseTestPlug.h"
#include "framework/IParam.h"
#include "framework/IPlugBase.h"
#include "framework/PresetFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

// Plain values in parameter order, as an untouched slot gives them back. The normalised floats in
// DefaultProgramRecord stand for the same settings, so the two lists must change together.
const std::vector<double> kDefaults = {-120, 100, 0, 50, 0, 0, 0};

// The plug-in's seven parameters in the recording test base; usesChunks picks the
// "FPCh"/"FBCh" forms.
class FilesPlug : public BaseTestPlug
{
public:
  // As the constructor and the entry point leave it: slot 0 "-", the others "Empty"
  // (left free without fillSlots).
  explicit FilesPlug(int nPresets = 1, bool usesChunks = false, bool fillSlots = true)
    : BaseTestPlug("2-2-2", 7, nPresets, kApiVST2, usesChunks)
  {
    DefineVorandelParams();
    StoreDefaultPresets("-", 1);
    if (fillSlots) FillEmptyPresets();
    // Setup may already have recorded events. Starting from an empty list lets a test take front()
    // and back() as the first and last thing its own call caused.
    events.clear();
  }
};


// A private folder for the files of one test, removed afterwards.
class TempFolder
{
public:
  TempFolder()
  {
    std::string pattern = (fs::temp_directory_path() / "presetfiles-XXXXXX").string();
    // mkdtemp replaces the X's in place and creates the folder. If it fails, mPath stays empty and
    // the destructor has nothing to remove.
    if (mkdtemp(pattern.data())) mPath = pattern;
  }
  ~TempFolder()
  {
    // With an error_code, remove_all reports file system errors there instead of throwing out of
    // the destructor.
    std::error_code ec;
    if (!mPath.empty()) fs::remove_all(mPath, ec);
  }
  std::string File(const std::string& name) const { return (fs::path(mPath) / name).string(); }
  const std::string& Path() const { return mPath; }

private:
  std::string mPath;
};

// A file that cannot be opened gives an empty vector, not an error, so callers notice it by
// comparing the size or the contents.
Bytes ReadBytes(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string ReadText(const std::string& path)
{
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Truncation matters because ExpectAllRefused writes case after case to one path: a shorter file
// must not keep the tail of the longer one before it.
void WriteBytes(const std::string& path, const Bytes& b)
{
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

// Overwrites four bytes in place, most significant first, as the file's integer fields are stored:
// 77 becomes 00 00 00 4D. The vector must already reach at + 4, since nothing is appended.
void Patch32(Bytes* b, size_t at, uint32_t v)
{
  for (int i = 0; i < 4; ++i) (*b)[at + size_t(i)] = uint8_t(v >> (24 - 8 * i));
}

// Copies the bit pattern rather than converting the value, so 1.0f gives 0x3F800000. This is also
// what lets NaN and the infinities be patched in as plain 32-bit fields.
uint32_t FloatBits(float f)
{
  uint32_t u;
  std::memcpy(&u, &f, 4);
  return u;
}

// Field helpers for spelling out expected files.
void Be32(Bytes* b, uint32_t v)
{
  for (int i = 0; i < 4; ++i) b->push_back(uint8_t(v >> (24 - 8 * i)));
}
// Appends exactly four characters and no terminator, so s must hold at least four.
void Text4(Bytes* b, const char* s) { b->insert(b->end(), s, s + 4); }
// Pads with zeros to the fixed width of 28. The copy is as long as the text, so s may have at most
// 28 characters.
void Name28(Bytes* b, const char* s)
{
  Bytes field(28, 0);
  std::memcpy(field.data(), s, std::strlen(s));
  b->insert(b->end(), field.begin(), field.end());
}

// The default program record, field by field.
Bytes DefaultProgramRecord()
{
  // The tests patch by offset, and this is the layout they rely on: magic 0, byteSize 4, form 8,
  // version 12, plug-in id 16, plug-in version 20, parameter count 24, name 28 to 55, then one
  // float per parameter from 56. That makes 56 + 7 * 4 = 84 bytes, and byteSize leaves out the
  // first 8, hence 76.
  Bytes b;
  Text4(&b, "CcnK");
  Be32(&b, 0x4C); // 76 bytes follow
  Text4(&b, "FxCk");
  Be32(&b, 1);
  Text4(&b, "Tmzq");
  Be32(&b, 0xC3B6); // 50102
  Be32(&b, 7);
  Name28(&b, "-");
  for (uint32_t v : {0x00000000u, 0x3F800000u, 0x3F000000u, 0x3F000000u, 0x00000000u, 0x3F000000u, 0x00000000u})
    Be32(&b, v); // 0, 1, 0.5, 0.5, 0, 0.5, 0
  return b;
}

// Mostly values that lose a little when normalised into a float, so the float form needs a
// tolerance where the chunk form must match exactly. kSecond is the opposite: -60 in the range
// -120 to 0 becomes 0.5, which a float holds exactly.
const std::vector<double> kOther = {-33.3, 12.5, 59.9, 0.1, 1, -11.7, 1};
// Normalised, every one of these is exact in a float.
const std::vector<double> kSecond = {-60, 50, -30, 25, 1, -6, 1};
} // namespace

// ---- exact layouts -----------------------------------------------------------------------

TEST(PresetFiles, DefaultProgramAndBankBytes)
{
  TempFolder dir;
  FilesPlug plug;
  ASSERT_TRUE(plug.WriteProgramFile(dir.File("p.fxp").c_str()));
  const Bytes program = ReadBytes(dir.File("p.fxp"));
  ASSERT_EQ(program.size(), 84u);
  EXPECT_EQ(program, DefaultProgramRecord());

  ASSERT_TRUE(plug.WriteBankFile(dir.File("b.fxb").c_str()));
  Bytes expected;
  Text4(&expected, "CcnK");
  // As in a program record, the magic and the size field itself are not counted.
  Be32(&expected, 240 - 8);
  Text4(&expected, "FxBk");
  Be32(&expected, 2);
  Text4(&expected, "Tmzq");
  Be32(&expected, 50102);
  Be32(&expected, 1); // numPrograms
  Be32(&expected, 0); // currentProgram
  // The fields so far take 32 bytes; the zeros bring the bank header to 156, where the first
  // program record starts.
  expected.insert(expected.end(), 124, 0);
  const Bytes record = DefaultProgramRecord();
  expected.insert(expected.end(), record.begin(), record.end());
  const Bytes bank = ReadBytes(dir.File("b.fxb"));
  ASSERT_EQ(bank.size(), 240u);
  EXPECT_EQ(bank, expected);
}

TEST(PresetFiles, ChunkFormsCarryTheStateChunks)
{
  TempFolder dir;
  FilesPlug plug(2, true);
  ASSERT_TRUE(plug.WriteProgramFile(dir.File("p.fxp").c_str()));
  ASSERT_TRUE(plug.WriteBankFile(dir.File("b.fxb").c_str()));

  // The expected payload comes from the plug-in's own chunk writers, so this test pins the framing
  // around the chunk and not the chunk's contents.
  StateChunk state;
  plug.WriteChunkHeader(&state);
  plug.WriteState(&state);
  Bytes program;
  Text4(&program, "CcnK");
  // Name field up to 56, four bytes of chunk size, and a chunk of 64: an 8-byte chunk header and
  // seven doubles. Less the uncounted 8, that is 116.
  Be32(&program, 56 + 4 + 64 - 8);
  Text4(&program, "FPCh");
  Be32(&program, 1);
  Text4(&program, "Tmzq");
  Be32(&program, 50102);
  Be32(&program, 7);
  Name28(&program, "-");
  Be32(&program, 64);
  program.insert(program.end(), state.Data(), state.Data() + state.Size());
  EXPECT_EQ(ReadBytes(dir.File("p.fxp")), program);

  StateChunk blob;
  plug.WriteChunkHeader(&blob);
  plug.SerializePresets(&blob);
  Bytes bank;
  Text4(&bank, "CcnK");
  // The bank header is the same 156 bytes as in the float form, but a size and a single blob
  // holding both slots replace the separate program records.
  Be32(&bank, uint32_t(156 + 4 + blob.Size() - 8));
  Text4(&bank, "FBCh");
  Be32(&bank, 2);
  Text4(&bank, "Tmzq");
  Be32(&bank, 50102);
  Be32(&bank, 2);
  Be32(&bank, 0);
  bank.insert(bank.end(), 124, 0);
  Be32(&bank, uint32_t(blob.Size()));
  bank.insert(bank.end(), blob.Data(), blob.Data() + blob.Size());
  EXPECT_EQ(ReadBytes(dir.File("b.fxb")), bank);
}

TEST(PresetFiles, NamesAreBoundedBothWays)
{
  TempFolder dir;
  FilesPlug plug;
  const std::string longName(40, 'n');
  plug.ModifyCurrentPreset(longName.c_str());
  ASSERT_TRUE(plug.WriteProgramFile(dir.File("p.fxp").c_str()));
  Bytes b = ReadBytes(dir.File("p.fxp"));
  // The name field is bytes 28 to 55. Of the 40 characters only 27 may be written, because the
  // last byte is kept for the terminator.
  EXPECT_EQ(std::string(b.begin() + 28, b.begin() + 55), std::string(27, 'n'));
  EXPECT_EQ(b[55], 0); // always terminated

  // A name field without any zero byte reads as its 28 characters.
  for (int i = 0; i < 28; ++i) b[size_t(28 + i)] = uint8_t('a' + i % 26);
  WriteBytes(dir.File("full.fxp"), b);
  FilesPlug reader;
  ASSERT_TRUE(reader.ReadProgramFile(dir.File("full.fxp").c_str()));
  // Reading allows one character more than writing does: all 28 arrive. The text ends in "ab"
  // because i % 26 starts over at i = 26.
  EXPECT_STREQ(reader.PresetName(0), "abcdefghijklmnopqrstuvwxyzab");

  // An empty name keeps the slot's own.
  std::fill(b.begin() + 28, b.begin() + 56, 0);
  WriteBytes(dir.File("empty.fxp"), b);
  // The reader is reused on purpose: its slot still has the name from the previous file, which
  // must survive the empty field.
  ASSERT_TRUE(reader.ReadProgramFile(dir.File("empty.fxp").c_str()));
  EXPECT_STREQ(reader.PresetName(0), "abcdefghijklmnopqrstuvwxyzab");
}

// ---- round trips -------------------------------------------------------------------------

TEST(PresetFiles, ProgramRoundTrips)
{
  for (bool chunks : {false, true})
  {
    SCOPED_TRACE(chunks ? "FPCh" : "FxCk");
    TempFolder dir;
    FilesPlug writer(1, chunks);
    // SetValues changes the live values; ModifyCurrentPreset then puts them into the slot together
    // with the name.
    writer.SetValues(kOther);
    writer.ModifyCurrentPreset("Round trip");
    ASSERT_TRUE(writer.WriteProgramFile(dir.File("a.fxp").c_str()));

    FilesPlug reader(1, chunks);
    ASSERT_TRUE(reader.ReadProgramFile(dir.File("a.fxp").c_str()));
    const std::vector<double> got = reader.Values();
    for (int i = 0; i < 7; ++i)
    {
      // 6e-8 is slightly more than 2^-24, the relative rounding error of a float. Scaled by 120,
      // the width of the first parameter's range, it allows an error of 7.2e-6.
      if (chunks)
        EXPECT_EQ(got[size_t(i)], kOther[size_t(i)]) << i; // doubles travel as they are
      else
        EXPECT_NEAR(got[size_t(i)], kOther[size_t(i)], 120 * 6e-8) << i; // through a float
    }
    EXPECT_STREQ(reader.PresetName(0), "Round trip");
    // Stored in the current slot, loaded through the state path, the host told.
    StateChunk now;
    reader.WriteState(&now);
    EXPECT_TRUE(reader.GetPreset(0)->mChunk.IsEqual(now));
    EXPECT_EQ(reader.events.back(), "program");
    EXPECT_NE(std::find(reader.events.begin(), reader.events.end(), "handle 6"), reader.events.end());

    // Writing again must give identical bytes. In the float form the doubles read back may differ
    // a little from the originals, but they have to normalise to the same floats, or values would
    // drift with each load and save.
    ASSERT_TRUE(reader.WriteProgramFile(dir.File("b.fxp").c_str()));
    EXPECT_EQ(ReadBytes(dir.File("a.fxp")), ReadBytes(dir.File("b.fxp")));
  }
}

TEST(PresetFiles, BankRoundTrips)
{
  for (bool chunks : {false, true})
  {
    SCOPED_TRACE(chunks ? "FBCh" : "FxBk");
    TempFolder dir;
    FilesPlug writer(3, chunks);
    writer.SetValues(kOther);
    writer.ModifyCurrentPreset("first");
    writer.SelectPreset(1);
    writer.SetValues(kSecond);
    writer.ModifyCurrentPreset("second");
    writer.SelectPreset(2);
    writer.ModifyCurrentPreset("third");
    // Going back to slot 1 makes the file's current program differ both from 0, where a fresh
    // reader starts, and from the last slot written.
    writer.SelectPreset(1);
    ASSERT_TRUE(writer.WriteBankFile(dir.File("a.fxb").c_str()));

    FilesPlug reader(3, chunks);
    // Starting at -1 shows that the reader really stores the 0.
    int leftOut = -1;
    ASSERT_TRUE(reader.ReadBankFile(dir.File("a.fxb").c_str(), &leftOut));
    EXPECT_EQ(leftOut, 0);
    for (int i = 0; i < 3; ++i) EXPECT_STREQ(reader.PresetName(i), writer.PresetName(i));
    if (chunks)
    {
      // The blob keeps doubles, so whole slots can be compared. The float form below can do that
      // only for slots whose values a float holds exactly.
      EXPECT_EQ(Slots(reader), Slots(writer));
      EXPECT_EQ(reader.GetCurrentPresetIdx(), 0); // a blob carries no current index
      EXPECT_EQ(reader.Values(), kOther);
    }
    else
    {
      // The current program is selected; its values are exact in floats.
      EXPECT_EQ(reader.GetCurrentPresetIdx(), 1);
      EXPECT_EQ(reader.Values(), kSecond);
      EXPECT_EQ(Slots(reader)[1], Slots(writer)[1]);
      EXPECT_EQ(Slots(reader)[2], Slots(writer)[2]);
      StateChunk first;
      // Slot 0 went through floats and cannot equal the writer's slot. Its first 8 bytes are the
      // first parameter as a double, so that value alone is taken out and compared with a
      // tolerance.
      first.PutBytes(reader.GetPreset(0)->mChunk.Data(), 8);
      double threshold = 0;
      first.GetDouble(&threshold, 0);
      EXPECT_NEAR(threshold, -33.3, 1e-5);
    }
    EXPECT_EQ(reader.events.back(), "program");
    ASSERT_TRUE(reader.WriteBankFile(dir.File("b.fxb").c_str()));
    Bytes second = ReadBytes(dir.File("b.fxb"));
    // Offset 28 is the current program, right after the program count at 24. The writer stood on
    // slot 1 and the chunk reader on slot 0, so this field is evened out before comparing.
    if (chunks) Patch32(&second, 28, 1); // the one difference: the current program
    EXPECT_EQ(ReadBytes(dir.File("a.fxb")), second);
  }
}

TEST(PresetFiles, BankSlotCountsDiffer)
{
  TempFolder dir;
  FilesPlug three(3);
  // The file will name program 2 as current, an index the two-slot plug-in below does not have.
  three.SelectPreset(2);
  three.SetValues(kSecond);
  three.ModifyCurrentPreset("third");
  ASSERT_TRUE(three.WriteBankFile(dir.File("three.fxb").c_str()));

  // More programs than slots: what fits is loaded, the rest is reported; the file's
  // current program (2) has no slot here, so the current slot stays.
  FilesPlug two(2);
  two.SelectPreset(1);
  two.SetValues(kOther);
  two.ModifyCurrentPreset("mine");
  int leftOut = 0;
  ASSERT_TRUE(two.ReadBankFile(dir.File("three.fxb").c_str(), &leftOut));
  EXPECT_EQ(leftOut, 1);
  EXPECT_STREQ(two.PresetName(0), "-");
  // The slot's own name "mine" is gone: keeping the current index does not protect the current
  // slot from being overwritten by its record.
  EXPECT_STREQ(two.PresetName(1), "Empty");
  EXPECT_EQ(two.GetCurrentPresetIdx(), 1);
  EXPECT_EQ(two.Values(), kDefaults); // slot 1 holds what the file's slot 1 held

  // Fewer: the slots after the file's keep their contents.
  FilesPlug one(1);
  ASSERT_TRUE(one.WriteBankFile(dir.File("one.fxb").c_str()));
  const auto before = Slots(three);
  ASSERT_TRUE(three.ReadBankFile(dir.File("one.fxb").c_str(), &leftOut));
  EXPECT_EQ(leftOut, 0);
  const auto after = Slots(three);
  EXPECT_EQ(after[1], before[1]);
  EXPECT_EQ(after[2], before[2]);
  // The file's current program 0 does exist here, so the selection moves from 2 to 0 and the live
  // values follow, although two slots were left alone.
  EXPECT_EQ(three.GetCurrentPresetIdx(), 0);
  EXPECT_EQ(three.Values(), kDefaults);
}

TEST(PresetFiles, RecordsGoToTheirOwnSlots)
{
  TempFolder dir;
  FilesPlug writer(3);
  writer.SelectPreset(1);
  writer.SetValues(kSecond);
  writer.ModifyCurrentPreset("second");
  writer.SelectPreset(0);
  ASSERT_TRUE(writer.WriteBankFile(dir.File("b.fxb").c_str()));

  // Slot 1's own state does not read, and slot 2 is current: record 1 still lands in
  // slot 1, and slot 2 gets record 2, not record 1.
  FilesPlug reader(3);
  // The emptied chunk gives slot 1 a state that cannot be loaded, which would show up if the
  // records were stored by selecting one slot after another.
  reader.GetPreset(1)->mChunk.Clear();
  reader.SelectPreset(2);
  ASSERT_TRUE(reader.ReadBankFile(dir.File("b.fxb").c_str()));
  EXPECT_EQ(Slots(reader), Slots(writer));
  // The selection ends at the file's current program, not at the reader's earlier slot 2 and not
  // at the last record loaded.
  EXPECT_EQ(reader.GetCurrentPresetIdx(), 0);

  // Without any slot a program is still applied, and every handler runs.
  FilesPlug none(0);
  // Slot 1 holds kSecond, so the program file carries values that are exact in floats and can be
  // compared with EXPECT_EQ below.
  ASSERT_TRUE(writer.SelectPreset(1));
  ASSERT_TRUE(writer.WriteProgramFile(dir.File("p.fxp").c_str()));
  ASSERT_TRUE(none.ReadProgramFile(dir.File("p.fxp").c_str()));
  EXPECT_EQ(none.Values(), kSecond);
  EXPECT_EQ(none.events.front(), "handle 0");
  EXPECT_EQ(none.events.back(), "program");
}

TEST(PresetFiles, NormalisedValuesAreLimited)
{
  TempFolder dir;
  Bytes b = DefaultProgramRecord();
  // Parameter i sits at 56 + 4 * i, so these patches hit parameters 0, 1 and 4. Finite values out
  // of range are limited to 0..1 and accepted: 2.0 counts as 1, the top of the first range, which
  // is 0. Only NaN and the infinities make a file damaged.
  Patch32(&b, 56, FloatBits(2.0f));
  Patch32(&b, 60, FloatBits(-1.0f));
  Patch32(&b, 72, FloatBits(7.0f)); // Mode
  WriteBytes(dir.File("p.fxp"), b);
  FilesPlug plug;
  ASSERT_TRUE(plug.ReadProgramFile(dir.File("p.fxp").c_str()));
  EXPECT_EQ(plug.GetParam(0)->Value(), 0);
  EXPECT_EQ(plug.GetParam(1)->Value(), 0);
  EXPECT_EQ(plug.GetParam(4)->Value(), 1);
}

// ---- damaged files -----------------------------------------------------------------------

namespace
{
struct Damaged
{
  std::string what;
  Bytes bytes;
};

// Every cut of a good file, then the patched fields.
std::vector<Damaged> Cuts(const Bytes& good)
{
  // Lengths run from 0, the empty file, to one byte short, so an 84-byte program gives 84 cases.
  // The full length is left out because that file is valid.
  std::vector<Damaged> cases;
  for (size_t n = 0; n < good.size(); ++n) cases.push_back({"cut at " + std::to_string(n), Bytes(good.begin(), good.begin() + long(n))});
  return cases;
}

void AddPatch(std::vector<Damaged>* cases, const Bytes& good, const std::string& what, size_t at, uint32_t v)
{
  // Patches a copy, so each case differs from the good file in one field and a refusal can be
  // traced to it.
  Bytes b = good;
  Patch32(&b, at, v);
  cases->push_back({what, b});
}

const uint32_t kNaN = FloatBits(std::numeric_limits<float>::quiet_NaN());
const uint32_t kInf = FloatBits(std::numeric_limits<float>::infinity());
const uint32_t kMinusInf = FloatBits(-std::numeric_limits<float>::infinity());

// Each file is refused: false, and nothing about the plug-in changed.
void ExpectAllRefused(const std::vector<Damaged>& cases, bool bank, bool chunks, int nPresets)
{
  TempFolder dir;
  for (const Damaged& c : cases)
  {
    // A new plug-in for each case, so one that wrongly accepts a file cannot affect the cases
    // after it.
    FilesPlug plug(nPresets, chunks);
    // The values are set live without being stored in a slot. A reader that reloads the slot after
    // failing would therefore be caught as well as one that applies half the file.
    plug.SetValues({-50, 25, 10, 75, 1, 3, 1}); // differs from every slot and every file
    plug.events.clear();
    const auto slots = Slots(plug);
    const auto values = plug.Values();
    const std::string path = dir.File("damaged");
    WriteBytes(path, c.bytes);
    // A refused bank must still set the count to 0, so the start value is one that cannot pass for
    // it. Program files have no such count.
    int leftOut = -1;
    const bool ok = bank ? plug.ReadBankFile(path.c_str(), &leftOut) : plug.ReadProgramFile(path.c_str());
    EXPECT_FALSE(ok) << c.what;
    EXPECT_EQ(plug.Values(), values) << c.what;
    EXPECT_EQ(Slots(plug), slots) << c.what;
    EXPECT_TRUE(plug.events.empty()) << c.what; // no handler, no host report
    if (bank)
    {
      EXPECT_EQ(leftOut, 0) << c.what;
    }
  }
}

Bytes WrittenBy(FilesPlug& plug, bool bank)
{
  TempFolder dir;
  const std::string path = dir.File("good");
  // EXPECT and not ASSERT, because ASSERT returns without a value and does not compile in a
  // function that returns Bytes. The file is read before dir goes out of scope and removes it.
  EXPECT_TRUE(bank ? plug.WriteBankFile(path.c_str()) : plug.WriteProgramFile(path.c_str()));
  return ReadBytes(path);
}
} // namespace

TEST(PresetFiles, DamagedProgramFilesAreRefusedWhole)
{
  FilesPlug source;
  source.SetValues(kOther);
  const Bytes good = WrittenBy(source, false);
  ASSERT_EQ(good.size(), 84u);
  std::vector<Damaged> cases = Cuts(good);
  AddPatch(&cases, good, "bad chunkMagic", 0, PresetFiles::FourCC("CcnJ"));
  AddPatch(&cases, good, "negative byteSize", 4, 0xFFFFFFFF);
  AddPatch(&cases, good, "huge byteSize", 4, 0x7FFFFFFF);
  // 76 is right for 84 bytes; 77 claims a byte that is not there.
  AddPatch(&cases, good, "byteSize one past the end", 4, 77);
  AddPatch(&cases, good, "unknown fxMagic", 8, PresetFiles::FourCC("FxCx"));
  // The form itself is known, but ExpectAllRefused builds the plug-in without chunks here, and
  // such a plug-in takes only the float form.
  AddPatch(&cases, good, "chunk form without chunks", 8, PresetFiles::FourCC("FPCh"));
  AddPatch(&cases, good, "bank magic", 8, PresetFiles::FourCC("FxBk"));
  AddPatch(&cases, good, "version 2", 12, 2);
  AddPatch(&cases, good, "version 0", 12, 0);
  AddPatch(&cases, good, "another plug-in", 16, PresetFiles::FourCC("Tmzr"));
  AddPatch(&cases, good, "numParams 6", 24, 6);
  AddPatch(&cases, good, "numParams 8", 24, 8);
  AddPatch(&cases, good, "negative numParams", 24, 0xFFFFFFFF);
  AddPatch(&cases, good, "huge numParams", 24, 0x7FFFFFFF);
  // Three positions, the first value at 56, the fourth at 68 and the last at 80, so that a check
  // of only one end of the list is not enough.
  AddPatch(&cases, good, "NaN first", 56, kNaN);
  AddPatch(&cases, good, "inf last", 80, kInf);
  AddPatch(&cases, good, "-inf in the middle", 68, kMinusInf);
  ExpectAllRefused(cases, false, false, 2);

  // The chunk form: every cut, and the chunk's own size and contents.
  FilesPlug chunkSource(1, true);
  chunkSource.SetValues(kOther);
  const Bytes goodChunk = WrittenBy(chunkSource, false);
  ASSERT_EQ(goodChunk.size(), 124u);
  std::vector<Damaged> chunkCases = Cuts(goodChunk);
  AddPatch(&chunkCases, goodChunk, "negative chunk size", 56, 0xFFFFFFFF);
  AddPatch(&chunkCases, goodChunk, "huge chunk size", 56, 0x7FFFFFFF);
  AddPatch(&chunkCases, goodChunk, "chunk size one past the end", 56, 65);
  // 56 leaves the 8-byte chunk header and 48 bytes, six doubles for seven parameters. The size
  // fits in the file, so only reading the state can reveal it.
  AddPatch(&chunkCases, goodChunk, "chunk a double short", 56, 56);
  {
    Bytes nan = goodChunk;
    const double d = std::numeric_limits<double>::quiet_NaN();
    // The chunk starts at 60, its header takes 8 bytes, and two doubles of 8 come before the
    // third.
    std::memcpy(nan.data() + 60 + 8 + 16, &d, 8); // the state's third value
    chunkCases.push_back({"NaN in the state", nan});
    Bytes headerOnly(goodChunk.begin(), goodChunk.begin() + 64); // chunk of the magic alone
    Patch32(&headerOnly, 56, 4);
    // byteSize is corrected to the shortened file as well, so the sizes agree and the refusal has
    // to come from the chunk's contents.
    Patch32(&headerOnly, 4, 64 - 8);
    chunkCases.push_back({"magic without version", headerOnly});
  }
  ExpectAllRefused(chunkCases, false, true, 1);
}

TEST(PresetFiles, DamagedBankFilesAreRefusedWhole)
{
  FilesPlug source(3);
  source.SetValues(kOther);
  source.SelectPreset(1);
  source.SelectPreset(2);
  const Bytes good = WrittenBy(source, true);
  ASSERT_EQ(good.size(), 156u + 3 * 84);
  // Start of the second and third record, 240 and 324. A field's offset within a program file can
  // be added to them directly.
  const size_t r1 = 156 + 84, r2 = 156 + 2 * 84;
  std::vector<Damaged> cases = Cuts(good);
  AddPatch(&cases, good, "bad chunkMagic", 0, PresetFiles::FourCC("CcnJ"));
  AddPatch(&cases, good, "negative byteSize", 4, 0xFFFFFFFF);
  AddPatch(&cases, good, "huge byteSize", 4, 0x7FFFFFFF);
  AddPatch(&cases, good, "unknown fxMagic", 8, PresetFiles::FourCC("FxBx"));
  AddPatch(&cases, good, "chunk form without chunks", 8, PresetFiles::FourCC("FBCh"));
  AddPatch(&cases, good, "program magic", 8, PresetFiles::FourCC("FxCk"));
  AddPatch(&cases, good, "another plug-in", 16, PresetFiles::FourCC("Tmzr"));
  AddPatch(&cases, good, "negative numPrograms", 24, 0xFFFFFFFF);
  // Four records would need 156 + 4 * 84 = 492 bytes, and the file has 408.
  AddPatch(&cases, good, "one program more than the file holds", 24, 4);
  AddPatch(&cases, good, "huge numPrograms", 24, 0x7FFFFFFF);
  // 2^30 records of 84 bytes come to 21 * 2^32, which is exactly 0 in 32-bit arithmetic. A size
  // check done in 32 bits would find that the records fit.
  AddPatch(&cases, good, "numPrograms 2^30", 24, 0x40000000);
  AddPatch(&cases, good, "last record's chunkMagic", r2, PresetFiles::FourCC("CcnJ"));
  AddPatch(&cases, good, "record byteSize negative", r1 + 4, 0xFFFFFFFF);
  // In the last record one byte too many runs past the file; in an earlier one it would only reach
  // into the next record.
  AddPatch(&cases, good, "record byteSize past the end", r2 + 4, 77);
  AddPatch(&cases, good, "record in the chunk form", r1 + 8, PresetFiles::FourCC("FPCh"));
  AddPatch(&cases, good, "first record version 2", 156 + 12, 2);
  AddPatch(&cases, good, "last record numParams 6", r2 + 24, 6);
  AddPatch(&cases, good, "inf in the first record", 156 + 56, kInf);
  // Everything before this value is good, so a reader that stores records while checking them
  // would already have changed slots. Keep this case last: the single-slot run below picks it with
  // cases.back().
  AddPatch(&cases, good, "NaN in the last value of the last record", r2 + 80, kNaN);
  ExpectAllRefused(cases, true, false, 3);
  // Records past the slots are checked too: the file is damaged, whatever fits.
  ExpectAllRefused({cases.back()}, true, false, 1);

  FilesPlug chunkSource(2, true);
  chunkSource.SetValues(kOther);
  chunkSource.SelectPreset(1);
  const Bytes goodChunk = WrittenBy(chunkSource, true);
  // The blob's size field is at 156 and the chunk itself at 160, with its 8-byte header first.
  const size_t blob = 160 + 8; // the presets blob after the chunk header
  std::vector<Damaged> chunkCases = Cuts(goodChunk);
  AddPatch(&chunkCases, goodChunk, "negative chunk size", 156, 0xFFFFFFFF);
  AddPatch(&chunkCases, goodChunk, "huge chunk size", 156, 0x7FFFFFFF);
  // The chunk fills the file from 160 on, so the true size is the file size less 160, and this is
  // one more.
  AddPatch(&chunkCases, goodChunk, "chunk size one past the end", 156, uint32_t(goodChunk.size() - 160 + 1));
  {
    Bytes b = goodChunk; // the first slot's name length, little-endian inside the blob
    // The highest byte of a little-endian 32-bit length comes last, at + 3; 0x80 there sets the
    // sign bit.
    b[blob + 3] = 0x80;
    chunkCases.push_back({"negative name length in the blob", b});
    Bytes nan = goodChunk;
    const double d = std::numeric_limits<double>::quiet_NaN();
    // The last slot's state ends the file, so the slot before it reads without trouble and must
    // still not be applied.
    std::memcpy(nan.data() + goodChunk.size() - 8, &d, 8); // the last slot's last value
    chunkCases.push_back({"NaN in the last slot", nan});
  }
  ExpectAllRefused(chunkCases, true, true, 2);
}

// ---- paths -------------------------------------------------------------------------------

TEST(PresetFiles, PathsAreTakenAsGiven)
{
  TempFolder dir;
  FilesPlug plug;
  EXPECT_FALSE(plug.WriteProgramFile(""));
  EXPECT_FALSE(plug.WriteBankFile(nullptr));
  EXPECT_FALSE(plug.ReadProgramFile(""));
  EXPECT_FALSE(plug.ReadBankFile(nullptr));
  EXPECT_FALSE(plug.ReadProgramFile(dir.File("missing.fxp").c_str()));
  EXPECT_FALSE(plug.ReadBankFile(dir.Path().c_str())); // a folder
  // Missing parent folders are not created; the write just fails.
  EXPECT_FALSE(plug.WriteProgramFile(dir.File("no/such/folder.fxp").c_str()));
  EXPECT_FALSE(plug.WriteBankFile(dir.Path().c_str()));

  // Characters a shell would act on are only characters of the name.
  const std::string odd = "a b;$(touch x)`y`*?.fxp";
  ASSERT_TRUE(plug.WriteProgramFile(dir.File(odd).c_str()));
  ASSERT_TRUE(plug.ReadProgramFile(dir.File(odd).c_str()));
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir.Path())) names.push_back(e.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{odd});

  // The dump writers report no result, so the check is indirect: the folder must still hold only
  // the one file from before.
  plug.WriteNamedParamsSource("", nullptr);
  plug.WritePresetBlobSource(dir.File("no/such/folder.txt").c_str());
  plug.WriteBankBlobSource(nullptr);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
}

// ---- source dumps and base64 -------------------------------------------------------------

TEST(PresetFiles, EncodeBase64)
{
  // The inputs cover all three remainders of length modulo 3: none gives no padding, two left over
  // give one =, one left over gives two. FF FE FD splits into the 6-bit values 63, 63, 59, 61 and
  // so reaches the / of the alphabet.
  struct Case
  {
    Bytes in;
    const char* out;
  } cases[] = {
    {{}, ""},
    {{'a'}, "YQ=="},
    {{'a', 'b'}, "YWI="},
    {{'a', 'b', 'c'}, "YWJj"},
    {{'f', 'o', 'o', 'b', 'a', 'r'}, "Zm9vYmFy"},
    {{'f', 'o', 'o', 'b', 'a'}, "Zm9vYmE="},
    {{0xFF, 0xFE, 0xFD}, "//79"},
    {{0xFB, 0xEF}, "++8="},
    {{0, 0, 0, 0, 0, 0, 0xF0, 0x3F}, "AAAAAAAA8D8="}, // the double 1.0
  };
  for (const Case& c : cases)
  {
    // The longest input, 8 bytes, needs 12 characters and a terminator. The x fill would show up
    // in the comparison if the terminator were missing.
    char out[32];
    std::memset(out, 'x', sizeof out);
    EncodeBase64(c.in.data(), out, int(c.in.size()));
    EXPECT_STREQ(out, c.out);
  }
  // A null source must leave an empty string, not the old text, even though the length says 3.
  char out[4] = "xyz";
  EncodeBase64(nullptr, out, 3);
  EXPECT_STREQ(out, "");
}

TEST(PresetFiles, NamedParamsSource)
{
  TempFolder dir;
  FilesPlug plug;
  const char* ids[] = {"kThreshold", "kDryWet", "kScGain", "kSmooth", "kMode", "kGain", nullptr};
  // Six decimals round this to zero but keep the sign, hence the -0.000000 in the expected text.
  plug.GetParam(3)->SetPlainValue(-0.0000004);
  plug.GetParam(5)->SetPlainValue(2.1234567);
  plug.WriteNamedParamsSource(dir.File("named.txt").c_str(), ids);
  // The mode is written without decimals, unlike the doubles around it. The null seventh
  // identifier falls back to the number 6.
  EXPECT_EQ(ReadText(dir.File("named.txt")),
            "  MakePresetFromNamedParams(\"name\", 7,\n"
            "    kThreshold, -120.000000,\n"
            "    kDryWet, 100.000000,\n"
            "    kScGain, 0.000000,\n"
            "    kSmooth, -0.000000,\n"
            "    kMode, 0,\n"
            "    kGain, 2.123457,\n"
            "    6, 0);\n"); // no identifier: the index

  // Bool, int and enum texts.
  BaseTestPlug typed("2-2-2", 5, 1);
  typed.GetParam(0)->DefineBool("On", true, "", "");
  typed.GetParam(1)->DefineBool("Off", false, "", "");
  typed.GetParam(2)->DefineEnum("Shape", 2, 4, "", "");
  typed.GetParam(3)->DefineInt("Count", -3, -5, 5, "", "");
  typed.GetParam(4)->DefineDouble("Level", "", "", 2.9, 0, 10, 0.1, 1);
  typed.GetParam(2)->SetPlainValue(2.9); // truncated, not rounded
  // Cut towards zero, so -3; rounding or flooring would give -4.
  typed.GetParam(3)->SetPlainValue(-3.7);
  const char* letters[] = {"a", "b", "c", "d", "e"};
  typed.WriteNamedParamsSource(dir.File("typed.txt").c_str(), letters);
  EXPECT_EQ(ReadText(dir.File("typed.txt")),
            "  MakePresetFromNamedParams(\"name\", 5,\n    a, true,\n    b, false,\n    c, 2,\n"
            "    d, -3,\n    e, 2.900000);\n");
}

TEST(PresetFiles, BlobSourcesDecodeToTheSameStates)
{
  TempFolder dir;
  FilesPlug plug(2);
  plug.SetValues(kOther);
  // Called without a name, this stores the values and keeps the slot's "-", which the bank dump is
  // expected to show below.
  plug.ModifyCurrentPreset();
  plug.SelectPreset(1);
  // The quote, the backslash and the newline would each break a string literal if written raw. The
  // newline is expected as \012: an octal escape ends after three digits, so a digit following it
  // in the name could not be drawn in.
  plug.ModifyCurrentPreset("say \"hi\"\\\n");
  plug.WritePresetBlobSource(dir.File("one.txt").c_str());
  plug.WriteBankBlobSource(dir.File("bank.txt").c_str());

  // Pulls the base64 text and the size out of one line and decodes it as the
  // constructor would.
  auto decode = [](const std::string& line, const char* expectedName) {
    const std::string head = std::string("MakePresetFromBlob(\"") + expectedName + "\", \"";
    EXPECT_EQ(line.compare(0, head.size(), head), 0) << line;
    // Base64 contains no quote, so the next one ends the text. From there a quote, a comma and a
    // space are skipped to reach the size, and atoi stops at the closing bracket.
    const size_t textEnd = line.find('"', head.size());
    const std::string text = line.substr(head.size(), textEnd - head.size());
    const int size = std::atoi(line.c_str() + textEnd + 3);
    EXPECT_EQ(line.substr(line.size() - 3), ");\n");
    // Without the fill, slot 1 is still free, so the decoded preset lands there and is read back
    // as Slots(fresh)[1].
    FilesPlug fresh(2, false, false);
    fresh.MakePresetFromBlob("x", text.c_str(), size);
    return Slots(fresh)[1].state;
  };

  const std::string one = ReadText(dir.File("one.txt"));
  // The tail searched for is 8 characters long and must be the very end of the file. The size 56
  // is seven doubles: unlike the chunk in a preset file, the dump carries no 8-byte header.
  EXPECT_EQ(one.find("\", 56);\n"), one.size() - 8);
  EXPECT_EQ(decode(one, "name"), Slots(plug)[1].state);

  const std::string bank = ReadText(dir.File("bank.txt"));
  // Cutting at the first newline works only because names are escaped; a raw newline in a name
  // would split its entry.
  const size_t nl = bank.find('\n');
  ASSERT_NE(nl, std::string::npos);
  // nl + 1 keeps the newline, since decode checks that the line ends in ");" and a line break.
  EXPECT_EQ(decode(bank.substr(0, nl + 1), "-"), Slots(plug)[0].state);
  // The name from outside stays inside its literal.
  EXPECT_EQ(decode(bank.substr(nl + 1), "say \\\"hi\\\"\\\\\\012"), Slots(plug)[1].state);
}
