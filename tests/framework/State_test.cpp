// State chunks, the default state, the presets blob, the chunk header and preset slots.
#include "BaseTestPlug.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace
{
// One value per parameter, in index order. DefaultStateByteLayout compares the written state with
// these seven doubles, so a changed parameter default must be changed here too, and in the bytes
// spelled out there for the first two.
const std::vector<double> kDefaults = {-120, 100, 0, 50, 0, 0, 0};

std::vector<unsigned char> Bytes(const StateChunk& c)
{
  return std::vector<unsigned char>(c.Data(), c.Data() + c.Size());
}

// An empty vector gives an empty chunk, which is how the "truncated at 0" and "empty" cases reach
// the readers.
StateChunk ChunkOf(const std::vector<unsigned char>& bytes)
{
  StateChunk c;
  c.PutBytes(bytes.data(), int(bytes.size()));
  return c;
}

// Shifts the bit pattern instead of copying its memory, so the result is the same on a host of
// either byte order. 1.0 gives six zero bytes, then 0xF0, 0x3F.
std::vector<unsigned char> LittleEndian(double v)
{
  std::vector<unsigned char> b(8);
  uint64_t u;
  std::memcpy(&u, &v, 8);
  for (int i = 0; i < 8; ++i) b[size_t(i)] = static_cast<unsigned char>(u >> (8 * i));
  return b;
}

// Writes neither a header nor a count and checks nothing, so tests can also build states that are
// too short or hold NaN.
StateChunk StateOf(const std::vector<double>& values)
{
  StateChunk c;
  for (double v : values) c.PutDouble(v);
  return c;
}

// The plug-in as its constructor leaves it: parameters defined, slot 0 "-" with defaults.
struct Fixture
{
  // The parameters must be defined before the store, which captures their current values into the
  // first free slot. The logs are cleared last, so a test sees only what it causes itself. With
  // more than one preset, the other slots stay uninitialised.
  explicit Fixture(int nPresets = 1) : plug("2-2-2", 7, nPresets)
  {
    plug.DefineVorandelParams();
    plug.StoreDefaultPresets("-", 1);
    plug.handled.clear();
    plug.events.clear();
  }
  BaseTestPlug plug;
};

} // namespace

// ---- StateChunk ---------------------------------------------------------------------------

TEST(StateChunk, ValuesAndStrings)
{
  StateChunk c;
  // Each Put returns the new size: 4, then 4 + 8 = 12, then 12 + 4 + 3 = 19, as a string is a
  // 32-bit length and its characters without a terminator. A null string is written as length 0
  // and adds 4.
  EXPECT_EQ(c.PutInt32(0x01020304), 4);
  EXPECT_EQ(c.PutDouble(1.0), 12);
  EXPECT_EQ(c.PutStr("abc"), 19);
  EXPECT_EQ(c.PutStr(nullptr), 23);
  EXPECT_EQ(c.Data()[0], 0x04);
  EXPECT_EQ(c.Data()[3], 0x01);
  EXPECT_EQ(c.Data()[11], 0x3F); // 1.0 = 0x3FF0000000000000, little-endian

  int32_t i32 = 0;
  double d = 0;
  WDL_String s;
  // Each Get returns the position after what it read, so the calls chain in the order of the
  // writes.
  int pos = c.GetInt32(&i32, 0);
  pos = c.GetDouble(&d, pos);
  pos = c.GetStr(&s, pos);
  EXPECT_EQ(i32, 0x01020304);
  EXPECT_EQ(d, 1.0);
  EXPECT_STREQ(s.Get(), "abc");
  pos = c.GetStr(&s, pos);
  EXPECT_STREQ(s.Get(), "");
  EXPECT_EQ(pos, c.Size());
  EXPECT_EQ(c.GetByte(nullptr, pos), -1);
}

TEST(StateChunk, ReadsOutsideTheBytesFail)
{
  StateChunk c;
  c.PutInt32(100); // a string length that runs past the end
  c.PutBytes("abc", 3);
  WDL_String s("keep");
  // The length 100 itself reads well, but only 3 bytes follow it. The target must keep its old
  // text when the read fails.
  EXPECT_EQ(c.GetStr(&s, 0), -1);
  EXPECT_STREQ(s.Get(), "keep");

  StateChunk neg;
  // A negative length must be refused as such, not converted to a huge unsigned size.
  neg.PutInt32(-1);
  EXPECT_EQ(neg.GetStr(&s, 0), -1);

  double d;
  EXPECT_EQ(c.GetDouble(&d, -1), -1);
  EXPECT_EQ(c.GetDouble(&d, 0), -1);         // 7 bytes only
  EXPECT_EQ(c.GetDouble(&d, INT_MAX - 2), -1); // would wrap in 32 bits
  EXPECT_EQ(c.GetBytes(&d, -8, 0), -1);
  // The chunk holds 7 bytes, so 7 + 0 just fits and 8 + 0 does not. INT64_MAX + 1 would overflow
  // even 64-bit arithmetic, so the check cannot simply add its two arguments.
  EXPECT_FALSE(c.HasBytes(INT_MAX, 1));
  EXPECT_FALSE(c.HasBytes(1, INT64_MAX));
  EXPECT_TRUE(c.HasBytes(7, 0));
  EXPECT_FALSE(c.HasBytes(8, 0));
  // A refused write answers 0, unlike a refused read, which answers -1. The size must still be 7
  // afterwards.
  EXPECT_EQ(c.PutBytes(nullptr, 4), 0);
  EXPECT_EQ(c.PutBytes("x", -1), 0);
  EXPECT_EQ(c.Size(), 7);
}

TEST(StateChunk, AppendsItselfAndResizesWithZeros)
{
  StateChunk c;
  c.PutStr("0123456789");
  const int n = c.Size();
  // Appending the chunk to itself, whatever the buffer does when it grows.
  for (int i = 0; i < 12; ++i) c.PutChunk(&c);
  // The string takes 4 + 10 = 14 bytes and each pass doubles the chunk: 14 << 12 = 57344. Growing
  // may move the buffer that is also the source, and then a stale source pointer would spoil the
  // copy; the next check compares the last 14 bytes with the first.
  EXPECT_EQ(c.Size(), n << 12);
  EXPECT_EQ(std::memcmp(c.Data() + c.Size() - n, c.Data(), size_t(n)), 0);

  StateChunk z;
  z.PutByte(7);
  // Growing keeps the old byte and fills the other 4999 with zeros. A negative size is refused and
  // leaves the chunk as it was.
  EXPECT_TRUE(z.Resize(5000));
  EXPECT_EQ(z.Data()[0], 7);
  for (int i = 1; i < 5000; ++i) ASSERT_EQ(z.Data()[i], 0);
  EXPECT_FALSE(z.Resize(-1));
  EXPECT_EQ(z.Size(), 5000);
}

TEST(PresetSlot, NamesAreBounded)
{
  PresetSlot slot;
  EXPECT_STREQ(slot.mName, "empty");
  EXPECT_FALSE(slot.mInitialized);
  const std::string longName(400, 'q');
  slot.SetName(longName.c_str());
  // A name that is too long is cut to 262 characters, not refused.
  EXPECT_EQ(std::string(slot.mName), longName.substr(0, 262));
  // SetNameBytes goes by the given length and must add the terminator itself, as names in a blob
  // have none.
  slot.SetNameBytes("abcdef", 3);
  EXPECT_STREQ(slot.mName, "abc");
  slot.SetName(nullptr);
  EXPECT_STREQ(slot.mName, "");
}

// ---- default state ------------------------------------------------------------------------

TEST(State, DefaultStateByteLayout)
{
  Fixture f;
  StateChunk c;
  ASSERT_TRUE(f.plug.WriteState(&c));
  // Seven parameters of 8 bytes each, with no header or count in front.
  ASSERT_EQ(c.Size(), 56);
  std::vector<unsigned char> expected;
  for (double v : kDefaults)
  {
    auto b = LittleEndian(v);
    expected.insert(expected.end(), b.begin(), b.end());
  }
  EXPECT_EQ(Bytes(c), expected);
  // -120 and 100 spelled out, so the test does not only agree with itself.
  EXPECT_EQ(std::vector<unsigned char>(c.Data(), c.Data() + 8),
            (std::vector<unsigned char>{0, 0, 0, 0, 0, 0, 0x5E, 0xC0}));
  EXPECT_EQ(std::vector<unsigned char>(c.Data() + 8, c.Data() + 16),
            (std::vector<unsigned char>{0, 0, 0, 0, 0, 0, 0x59, 0x40}));

  // The program chunk: header, then the state.
  StateChunk program;
  f.plug.WriteChunkHeader(&program);
  f.plug.WriteState(&program);
  // The header takes 8 bytes: four fixed magic bytes, then the version 0x10000 as a little-endian
  // 32-bit value. With the 56 bytes of state that makes 64.
  ASSERT_EQ(program.Size(), 64);
  EXPECT_EQ(std::vector<unsigned char>(program.Data(), program.Data() + 8),
            (std::vector<unsigned char>{0x74, 0x66, 0x66, 0x70, 0x00, 0x00, 0x01, 0x00}));

  // With no parameters there is nothing to write or read. Reading then succeeds at position 0 and
  // must not be taken for a truncated state.
  BaseTestPlug none("2-2-2", 0, 0);
  StateChunk empty;
  EXPECT_TRUE(none.SerializeParams(&empty));
  EXPECT_EQ(empty.Size(), 0);
  EXPECT_EQ(none.UnserializeParams(&empty, 0), 0);
}

TEST(State, RoundTripIsExact)
{
  Fixture f;
  // All values lie inside their ranges and several, such as 0.1, have no exact binary form, so a
  // detour through single precision or a rounding step would fail the exact comparison.
  const std::vector<double> values = {-33.3, 12.5, 59.9, 0.1, 1, -11.7, 1};
  f.plug.SetValues(values);
  StateChunk first;
  f.plug.WriteState(&first);

  // Moves the parameters away first; otherwise a read that did nothing would pass.
  f.plug.SetValues(kDefaults);
  EXPECT_EQ(f.plug.ReadState(&first, 0), 56);
  EXPECT_EQ(f.plug.Values(), values);
  // Every handler once, in index order, after all reads.
  EXPECT_EQ(f.plug.handled, (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));

  StateChunk second;
  f.plug.WriteState(&second);
  EXPECT_EQ(Bytes(first), Bytes(second));

  // Trailing bytes are left for the caller; the position says where the state ended.
  StateChunk longer = first;
  longer.PutInt32(1234);
  EXPECT_EQ(f.plug.ReadState(&longer, 0), 56);
  // A state read from an offset.
  StateChunk offset;
  offset.PutInt32(99);
  offset.PutChunk(&first);
  // The result is an absolute position, 4 + 56 = 60, not the number of bytes read.
  EXPECT_EQ(f.plug.ReadState(&offset, 4), 60);
}

TEST(State, ValuesAreLimitedToTheirRanges)
{
  Fixture f;
  // Finite values out of range are accepted and limited: 61 becomes 60 and -5 becomes 0. 1e-300
  // lies inside its range and must come back unchanged. Non-finite values are refused instead, as
  // the next test shows.
  StateChunk c = StateOf({-1e300, 500, 61, -5, 7, 1e-300, -1});
  EXPECT_EQ(f.plug.UnserializeParams(&c, 0), 56);
  // Limited, not rounded to the step (Mode stays a plain limited value too).
  EXPECT_EQ(f.plug.Values(), (std::vector<double>{-120, 100, 60, 0, 1, 1e-300, 0}));
}

TEST(State, DamagedStatesAreRefusedWhole)
{
  // The plug-in's values before each attempt; none of them may change.
  const std::vector<double> before = {-50, 25, 10, 75, 1, 3, 1};
  // Apart from the third, each value differs from the one in before, so even a single parameter
  // applied ahead of the refusal would show.
  const StateChunk good = StateOf({-10, 10, 10, 10, 0, 1, 0});

  struct Case
  {
    std::string what;
    StateChunk chunk;
    int pos;
  };
  std::vector<Case> cases;
  cases.push_back({"empty", StateChunk(), 0});
  // The cuts at multiples of 8 matter most. At 48 bytes six whole doubles can be read, yet none
  // may be applied because the seventh is missing. So the reader has to check the whole state
  // before it sets a parameter.
  for (int n = 1; n < 56; ++n)
  {
    StateChunk cut;
    cut.PutBytes(good.Data(), n);
    cases.push_back({"truncated at " + std::to_string(n), std::move(cut), 0});
  }
  // NaN fails ordered comparisons, so limiting to a range may let it through; it needs a check of
  // its own. Each of the three values is tried at each of the seven indexes.
  const double bad[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                        -std::numeric_limits<double>::infinity()};
  for (double b : bad)
    for (int i = 0; i < 7; ++i)
    {
      std::vector<double> v = {-10, 10, 10, 10, 0, 1, 0};
      v[size_t(i)] = b;
      cases.push_back({"non-finite " + std::to_string(b) + " at " + std::to_string(i), StateOf(v), 0});
    }
  cases.push_back({"negative position", good, -1});
  cases.push_back({"position past the end", good, 57});
  // Adding the 56 bytes of a state to this position would overflow an int, so a plain sum could
  // pass as being in range.
  cases.push_back({"position near INT_MAX", good, INT_MAX - 4});
  cases.push_back({"position that leaves 55 bytes", good, 1});

  for (Case& c : cases)
  {
    // A fresh plug-in for each case, so a wrongly accepted state cannot affect the cases after it.
    Fixture f;
    f.plug.SetValues(before);
    EXPECT_EQ(f.plug.UnserializeParams(&c.chunk, c.pos), -1) << c.what;
    EXPECT_EQ(f.plug.Values(), before) << c.what;
    EXPECT_TRUE(f.plug.handled.empty()) << c.what; // no handler for a refused state
  }
  Fixture f;
  EXPECT_EQ(f.plug.UnserializeParams(nullptr, 0), -1);
}

TEST(State, StateEquals)
{
  Fixture f;
  // The 99 is padding that shows the second argument is a start index: from 1 the values match the
  // defaults, from 0 the 99 meets -120.
  std::vector<double> v = {99, -120, 100, 0, 50, 0, 0, 0};
  EXPECT_TRUE(f.plug.StateEquals(v.data(), 1));
  EXPECT_FALSE(f.plug.StateEquals(v.data(), 0));
  // Index 3 is the third parameter, as the state starts at 1. A difference of 1e-6 still counts as
  // equal, while 2e-5 does not.
  v[3] = 1e-6; // below 1e-5 in single precision
  EXPECT_TRUE(f.plug.StateEquals(v.data(), 1));
  v[3] = 2e-5;
  EXPECT_FALSE(f.plug.StateEquals(v.data(), 1));
  BaseTestPlug none("2-2-2", 0, 0);
  // Without parameters nothing is compared, so the null pointer is not read and the answer is
  // true.
  EXPECT_TRUE(none.StateEquals(nullptr, 0));
}

// ---- chunk header -------------------------------------------------------------------------

TEST(State, ReadChunkHeader)
{
  Fixture f;
  StateChunk header;
  f.plug.WriteChunkHeader(&header);
  // Something must follow the header, so that the first case can show the position stopping at 8
  // and not at the end.
  header.PutDouble(1.0);

  // The rules behind the table: without the magic the version is 0 and the position stays, so the
  // caller can read on from there as a state without a header. With the magic but an incomplete
  // version, or at a negative position, the version is 0 and the position becomes -1. A full
  // header moves the position by 8 and returns its version unjudged, even 1.
  struct Case
  {
    const char* what;
    std::vector<unsigned char> bytes;
    int pos;
    int version;
    int posAfter;
  } cases[] = {
    {"header", Bytes(header), 0, 0x10000, 8},
    {"starts with a double", LittleEndian(-120.0), 0, 0, 0},
    {"magic only", {0x74, 0x66, 0x66, 0x70}, 0, 0, -1},
    {"magic and half a version", {0x74, 0x66, 0x66, 0x70, 0, 0}, 0, 0, -1},
    {"older version", {0x74, 0x66, 0x66, 0x70, 1, 0, 0, 0}, 0, 1, 8},
    {"empty", {}, 0, 0, 0},
    {"three bytes", {0x74, 0x66, 0x66}, 0, 0, 0},
    {"negative position", Bytes(header), -1, 0, -1},
    {"header at an offset", {9, 9, 0x74, 0x66, 0x66, 0x70, 0, 0, 1, 0}, 2, 0x10000, 10},
    {"position near INT_MAX", Bytes(header), INT_MAX - 1, 0, INT_MAX - 1},
  };
  for (const Case& c : cases)
  {
    StateChunk chunk = ChunkOf(c.bytes);
    int pos = c.pos;
    EXPECT_EQ(f.plug.ReadChunkHeader(&chunk, &pos), c.version) << c.what;
    EXPECT_EQ(pos, c.posAfter) << c.what;
  }
}

// ---- presets blob -------------------------------------------------------------------------

TEST(Presets, BankChunkByteLayout)
{
  Fixture f;
  f.plug.FillEmptyPresets(); // nothing left to fill
  ASSERT_TRUE(f.plug.GetPreset(0)->mInitialized);
  EXPECT_STREQ(f.plug.PresetName(0), "-");
  StateChunk bank;
  f.plug.WriteChunkHeader(&bank);
  ASSERT_TRUE(f.plug.SerializePresets(&bank));
  // 8 for the header, then one slot: 4 for the name length, 1 for "-", 1 for the initialised flag
  // and 56 for the state. The state therefore starts at 8 + 4 + 1 + 1 = 14.
  ASSERT_EQ(bank.Size(), 70);
  const std::vector<unsigned char> head = {0x74, 0x66, 0x66, 0x70, 0x00, 0x00, 0x01, 0x00,
                                           0x01, 0x00, 0x00, 0x00, 0x2D, 0x01};
  EXPECT_EQ(std::vector<unsigned char>(bank.Data(), bank.Data() + 14), head);
  StateChunk state = StateOf(kDefaults);
  EXPECT_EQ(std::memcmp(bank.Data() + 14, state.Data(), 56), 0);
}

namespace
{
// Three slots: "-" with its values, "second" with others, and an empty one.
struct BankFixture : Fixture
{
  // The base constructor has already filled slot 0, so this store takes slot 1 and slot 2 stays
  // empty. The parameters then go back to the defaults to agree with slot 0, which is still
  // current. The member second is initialised before this body runs, so it can be used here.
  BankFixture() : Fixture(3)
  {
    plug.SetValues(second);
    plug.StoreDefaultPresets("second", 1);
    plug.SetValues(kDefaults);
    plug.SerializePresets(&blob);
    plug.handled.clear();
  }
  const std::vector<double> second = {-60, 50, -30, 20, 1, -6, 1};
  StateChunk blob;
};
} // namespace

TEST(Presets, BlobRoundTrip)
{
  BankFixture f;
  // 4 + 1 + 1 + 56, 4 + 6 + 1 + 56, 4 + 5 + 1: the empty slot keeps its name "empty".
  ASSERT_EQ(f.blob.Size(), 62 + 67 + 10);
  const auto slotsBefore = Slots(f.plug);

  // Scramble everything, then read the blob back.
  for (int i = 0; i < 3; ++i)
  {
    f.plug.GetPreset(i)->SetName("scrambled");
    f.plug.GetPreset(i)->mChunk.Clear();
  }
  // The live value now differs from slot 0's 100, so only loading the current slot again can bring
  // it back.
  f.plug.GetParam(1)->SetPlainValue(1);
  EXPECT_EQ(f.plug.UnserializePresets(&f.blob, 0), f.blob.Size());
  EXPECT_EQ(Slots(f.plug), slotsBefore);
  // The current slot (0) was selected last, so its values are the parameters'.
  EXPECT_EQ(f.plug.Values(), kDefaults);
  EXPECT_EQ(f.plug.GetCurrentPresetIdx(), 0);

  StateChunk again;
  f.plug.SerializePresets(&again);
  EXPECT_EQ(Bytes(again), Bytes(f.blob));
}

TEST(Presets, DamagedBlobsAreRefusedWhole)
{
  BankFixture base;
  const std::vector<unsigned char> good = Bytes(base.blob);
  const int slot1 = 62;        // where the second slot's entry starts
  // Skips the entry's length (4), the six characters of "second" and the flag (1), which puts the
  // state at byte 73.
  const int state1 = slot1 + 11; // its state

  struct Case
  {
    std::string what;
    std::vector<unsigned char> bytes;
    int pos = 0;
  };
  std::vector<Case> cases;
  // Cuts at 62 and 129 fall exactly between entries, so what is left is well formed but has too
  // few entries for three slots. It must still be refused.
  for (size_t n = 0; n < good.size(); ++n)
    cases.push_back({"truncated at " + std::to_string(n), std::vector<unsigned char>(good.begin(), good.begin() + long(n))});
  // Overwrites bytes in place, so the blob keeps its length and only the patched field is wrong.
  // The patch has to fit between at and the end.
  auto patched = [&](const char* what, int at, std::vector<unsigned char> b) {
    std::vector<unsigned char> v = good;
    std::copy(b.begin(), b.end(), v.begin() + at);
    cases.push_back({what, v});
  };
  // These bytes are -1 and, in the next case, INT_MAX, where adding the position to the length
  // would overflow.
  patched("negative name length", slot1, {0xFF, 0xFF, 0xFF, 0xFF});
  patched("huge name length", slot1, {0xFF, 0xFF, 0xFF, 0x7F});
  // The blob has 139 bytes, so the length becomes 136 and the name would end at 4 + 136 = 140, one
  // too far. The cast keeps a single byte, so this works only while the blob is shorter than 259
  // bytes.
  patched("name length one past the end", 0, {uint8_t(good.size() - 3), 0, 0, 0});
  {
    auto nan = LittleEndian(std::numeric_limits<double>::quiet_NaN());
    // The third double of slot 1, which is not the current slot. Its state must be checked even
    // though it would not be loaded into the parameters.
    patched("NaN in a stored state", state1 + 16, nan);
    auto inf = LittleEndian(-std::numeric_limits<double>::infinity());
    patched("-inf in the first state", 6, inf);
  }
  // Byte 138 is the blob's last, the flag of the empty slot. Set to 1 it promises a state, but no
  // bytes follow.
  patched("flag turns an empty slot into one with a state", 62 + 67 + 9, {1});
  cases.push_back({"negative position", good, -1});
  cases.push_back({"position near INT_MAX", good, INT_MAX - 3});

  for (Case& c : cases)
  {
    BankFixture f;
    // Makes a live value differ from the stored slot 0, so a refusal that reloads the current slot
    // would be noticed.
    f.plug.GetParam(2)->SetPlainValue(33);
    const auto slotsBefore = Slots(f.plug);
    const auto valuesBefore = f.plug.Values();
    // BankFixture clears handled but not events, so leftovers from its setup have to go before the
    // check below.
    f.plug.events.clear();
    StateChunk chunk = ChunkOf(c.bytes);
    EXPECT_EQ(f.plug.UnserializePresets(&chunk, c.pos), -1) << c.what;
    EXPECT_EQ(Slots(f.plug), slotsBefore) << c.what;
    EXPECT_EQ(f.plug.Values(), valuesBefore) << c.what;
    EXPECT_TRUE(f.plug.events.empty()) << c.what; // no handler, no preset update
  }
}

TEST(Presets, BlobNamesAndSlotCounts)
{
  // An entry named with 300 characters: the slot keeps 262, the next entry still reads.
  Fixture f(2);
  StateChunk blob;
  const std::string longName(300, 'L');
  blob.PutStr(longName.c_str());
  blob.PutByte(1);
  StateChunk values = StateOf({-1, 1, 1, 1, 1, 1, 1});
  blob.PutChunk(&values);
  // With the flag 0 no state follows, so this entry takes 5 bytes and leaves slot 1 uninitialised.
  blob.PutStr(""); // length 0: an empty name
  blob.PutByte(0);
  EXPECT_EQ(f.plug.UnserializePresets(&blob, 0), blob.Size());
  EXPECT_EQ(std::string(f.plug.PresetName(0)), longName.substr(0, 262));
  EXPECT_TRUE(f.plug.GetPreset(0)->mInitialized);
  EXPECT_STREQ(f.plug.PresetName(1), "");
  EXPECT_FALSE(f.plug.GetPreset(1)->mInitialized);
  // Slot 0 is current, so its state also ends up in the parameters.
  EXPECT_EQ(f.plug.Values(), (std::vector<double>{-1, 1, 1, 1, 1, 1, 1}));

  // A blob with more entries than slots loads what fits; the position shows the rest.
  Fixture one(1);
  // One slot takes the first entry, 361 bytes, and the 5 bytes of the second are left unread. Too
  // many entries are accepted, while too few are refused.
  EXPECT_EQ(one.plug.UnserializePresets(&blob, 0), 4 + 300 + 1 + 56);
  EXPECT_EQ(one.plug.Values(), (std::vector<double>{-1, 1, 1, 1, 1, 1, 1}));
}

// ---- preset slots -------------------------------------------------------------------------

TEST(Presets, SelectPreset)
{
  Fixture f(4);
  RecordingEditor* editor = new RecordingEditor(10, 10);
  f.plug.AttachEditor(editor);
  editor->applied.clear();
  EXPECT_FALSE(f.plug.SelectPreset(4));
  EXPECT_FALSE(f.plug.SelectPreset(-1));

  // Empty slots are named in turn and keep the current sound.
  f.plug.GetParam(1)->SetPlainValue(42);
  EXPECT_TRUE(f.plug.SelectPreset(1));
  EXPECT_STREQ(f.plug.PresetName(1), "user preset 1");
  EXPECT_TRUE(f.plug.SelectPreset(2));
  EXPECT_STREQ(f.plug.PresetName(2), "user preset 2");
  EXPECT_TRUE(f.plug.SelectPreset(3));
  EXPECT_STREQ(f.plug.PresetName(3), "user preset 3");
  EXPECT_EQ(f.plug.GetCurrentPresetIdx(), 3);
  EXPECT_EQ(f.plug.GetParam(1)->Value(), 42);
  char next[PresetSlot::kNameSize];
  // This only works out the next name: there is no slot 4, and slots 1 to 3 already hold the
  // earlier numbers.
  f.plug.NextUserPresetName(next);
  EXPECT_STREQ(next, "user preset 4");

  // Selecting slot 0 loads its values, runs the handlers and refreshes the editor.
  f.plug.handled.clear();
  f.plug.events.clear();
  editor->applied.clear();
  EXPECT_TRUE(f.plug.SelectPreset(0));
  // The 42 set above was a live change and was not written to slot 0, so the stored 100 comes
  // back.
  EXPECT_EQ(f.plug.Values(), kDefaults);
  EXPECT_EQ(f.plug.handled.size(), 7u);
  // The update notice comes after the handlers, so whatever reacts to it sees the finished values.
  EXPECT_EQ(f.plug.events.back(), "preset updated");
  ASSERT_EQ(editor->applied.size(), 7u);
  // The editor gets plain values, 100 and not 1.0, and is told so by the flag.
  EXPECT_FALSE(editor->applied[1].normalized);
  EXPECT_EQ(editor->applied[1].value, 100);

  // An initialised slot whose state is empty does not read: false, index unchanged.
  f.plug.GetPreset(2)->mChunk.Clear();
  EXPECT_FALSE(f.plug.SelectPreset(2));
  EXPECT_EQ(f.plug.GetCurrentPresetIdx(), 0);

  // Names must match exactly, including case. Null and the empty string select nothing.
  EXPECT_TRUE(f.plug.SelectPresetByName("user preset 3"));
  EXPECT_EQ(f.plug.GetCurrentPresetIdx(), 3);
  EXPECT_FALSE(f.plug.SelectPresetByName("User preset 3"));
  EXPECT_FALSE(f.plug.SelectPresetByName(""));
  EXPECT_FALSE(f.plug.SelectPresetByName(nullptr));
  EXPECT_STREQ(f.plug.PresetName(9), "");
}

TEST(Presets, ModifyCurrentPreset)
{
  Fixture f;
  f.plug.GetParam(0)->SetPlainValue(-6);
  // A null or empty name still stores the live values in the slot; it only leaves the name alone.
  f.plug.ModifyCurrentPreset(nullptr);
  EXPECT_STREQ(f.plug.PresetName(0), "-");
  std::vector<double> expected = kDefaults;
  expected[0] = -6;
  EXPECT_EQ(Bytes(f.plug.GetPreset(0)->mChunk), Bytes(StateOf(expected)));
  f.plug.ModifyCurrentPreset("");
  EXPECT_STREQ(f.plug.PresetName(0), "-");
  f.plug.ModifyCurrentPreset("mine");
  EXPECT_STREQ(f.plug.PresetName(0), "mine");
}

TEST(Presets, FillingSlots)
{
  Fixture f(5);
  f.plug.FillEmptyPresets();
  // Filled slots are called "Empty" with a capital, unlike the "empty" of an unused slot. They
  // count as taken, so no free slot is left and the preset made below is dropped.
  for (int i = 1; i < 5; ++i) EXPECT_STREQ(f.plug.PresetName(i), "Empty");
  EXPECT_EQ(f.plug.FirstFreePreset(), nullptr);
  f.plug.MakePresetFromValues("ignored", -1.0, 1.0, 1.0, 1.0, 1, 1.0, 0); // no free slot
  EXPECT_STREQ(f.plug.PresetName(4), "Empty");

  Fixture g(6);
  g.plug.MakePresetFromValues("values", -60.0, 50.0, 0.0, 20.0, 1, 3.0, 0);
  EXPECT_EQ(Bytes(g.plug.GetPreset(1)->mChunk), Bytes(StateOf({-60, 50, 0, 20, 1, 3, 0})));

  g.plug.GetParam(0)->SetPlainValue(-7);
  // The 2 is the number of index and value pairs: 4 gets 1 and 5 gets 3.5. Parameters not listed
  // take their live values, hence the -7 in front.
  g.plug.MakePresetFromNamedParams("named", 2, 4, 1, 5, 3.5);
  EXPECT_EQ(Bytes(g.plug.GetPreset(2)->mChunk), Bytes(StateOf({-7, 100, 0, 50, 1, 3.5, 0})));
  // An invalid index ends the list (the values after it cannot be read safely).
  g.plug.MakePresetFromNamedParams("bad", 2, 99, 1.0, 4, 1);
  // The preset is still stored, without the pair for index 4 that follows the bad one. Index 4
  // being 0 also shows that making "named" did not change the live parameters.
  EXPECT_EQ(Bytes(g.plug.GetPreset(3)->mChunk), Bytes(StateOf({-7, 100, 0, 50, 0, 0, 0})));

  // Only 16 bytes, too short for seven parameters. The chunk is stored as given; its length is not
  // checked at this point.
  StateChunk raw = StateOf({1, 2});
  g.plug.MakePresetFromChunk("raw", &raw);
  EXPECT_EQ(Bytes(g.plug.GetPreset(4)->mChunk), Bytes(raw));
  EXPECT_STREQ(g.plug.PresetName(4), "raw");

  // Slots 0 to 4 are in use by now and only slot 5 is dropped. The slots kept stay in order.
  EXPECT_EQ(g.plug.PruneEmptyPresets(), 5);
  EXPECT_STREQ(g.plug.PresetName(4), "raw");
}

TEST(Presets, MakePresetFromBlob)
{
  // The size argument, not the text, fixes the chunk's length. "AAAA" decodes to 3 bytes and is
  // filled up to 8 with zeros. In "YW*Jj" the two symbols before the star carry 12 bits: 8 make
  // 'a' and the remaining 4 are dropped.
  struct Case
  {
    const char* text;
    int size;
    std::vector<unsigned char> bytes;
  } cases[] = {
    {"AAAAAAAA8D8=", 8, LittleEndian(1.0)},
    {"AAAAAAAA8D8", 8, LittleEndian(1.0)},               // no padding needed
    {"AAAA", 8, {0, 0, 0, 0, 0, 0, 0, 0}},                // cut short: the rest stays zero
    {"AAAAAAAA8D8=", 4, {0, 0, 0, 0}},                    // at most size bytes
    {"YWJj", 3, {'a', 'b', 'c'}},
    {"YW*Jj", 3, {'a', 0, 0}},                           // stops at the first stranger
    {"", 2, {0, 0}},
  };
  for (const Case& c : cases)
  {
    BaseTestPlug plug("2-2-2", 1, 1);
    plug.MakePresetFromBlob("blob", c.text, c.size);
    EXPECT_EQ(Bytes(plug.GetPreset(0)->mChunk), c.bytes) << c.text;
  }
  BaseTestPlug plug("2-2-2", 1, 1);
  plug.MakePresetFromBlob("blob", "AAAAAAAA8D8=", 8);
  // Eight bytes are a full state for a plug-in with one parameter, so this slot can also be
  // loaded.
  EXPECT_TRUE(plug.SelectPreset(0));
  EXPECT_EQ(plug.GetParam(0)->Value(), 1.0);
  BaseTestPlug negative("2-2-2", 1, 1);
  negative.MakePresetFromBlob("blob", "AAAA", -1);
  EXPECT_FALSE(negative.GetPreset(0)->mInitialized);
}

// ---- mutated inputs -----------------------------------------------------------------------

TEST(Presets, MutatedChunksNeverApplyHalfAState)
{
  // Deterministic mutations of a good bank blob and a good program state: byte changes,
  // cuts and insertions. Whatever the reader makes of them, either nothing changed and the
  // result is -1, or the result is a position inside the chunk and every parameter holds
  // a finite value inside its range. Under AddressSanitizer this is also the overrun test.
  BankFixture base;
  const std::vector<unsigned char> goodBlob = Bytes(base.blob);
  const std::vector<unsigned char> goodState = Bytes(StateOf({-10, 10, 10, 10, 0, 1, 0}));

  uint32_t seed = 12345;
  auto next = [&seed] {
    // Unsigned arithmetic wraps, as the generator needs. The low bits of such a sequence repeat
    // after short periods, so the last 8 are thrown away.
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };

  // One plug-in serves all iterations, so an accepted input becomes the starting point of the
  // next. That is why the snapshots are taken anew inside the loop.
  BankFixture f;
  int accepted = 0, refused = 0;
  for (int iter = 0; iter < 20000; ++iter)
  {
    const bool blob = iter % 2 == 0;
    std::vector<unsigned char> bytes = blob ? goodBlob : goodState;
    const int edits = 1 + int(next() % 4);
    for (int e = 0; e < edits; ++e)
    {
      const uint32_t r = next();
      // An earlier cut at 0 can leave no bytes, and the remainder would then divide by zero. From
      // there only an insertion makes the input grow again.
      const size_t at = bytes.empty() ? 0 : size_t(next()) % bytes.size();
      switch (r % 5)
      {
        case 0: if (!bytes.empty()) bytes[at] = uint8_t(next()); break;
        case 1: if (!bytes.empty()) bytes[at] ^= uint8_t(1u << (next() % 8)); break;
        case 2: bytes.resize(at); break;
        case 3: bytes.insert(bytes.begin() + long(at), uint8_t(next())); break;
        // Rounds down to a multiple of 4, so 6 becomes 4, which stays inside the bytes. At 0 in a
        // blob this raises the first name length to at least 255, past the end of the data.
        case 4: if (bytes.size() >= 4) bytes[at & ~size_t(3)] = 0xFF; break;
      }
    }
    const auto slotsBefore = Slots(f.plug);
    const auto valuesBefore = f.plug.Values();
    StateChunk chunk = ChunkOf(bytes);
    const int pos = blob ? f.plug.UnserializePresets(&chunk, 0) : f.plug.UnserializeParams(&chunk, 0);
    if (pos < 0)
    {
      ++refused;
      ASSERT_EQ(pos, -1);
      ASSERT_EQ(Slots(f.plug), slotsBefore) << iter;
      ASSERT_EQ(f.plug.Values(), valuesBefore) << iter;
    }
    else
    {
      ++accepted;
      // The position may stop short of the end, since inserted bytes can leave a remainder behind
      // a complete state or blob.
      ASSERT_LE(pos, chunk.Size());
      for (int i = 0; i < 7; ++i)
      {
        const IParam* p = f.plug.GetParam(i);
        ASSERT_TRUE(std::isfinite(p->Value()));
        ASSERT_GE(p->Value(), p->Minimum());
        ASSERT_LE(p->Value(), p->Maximum());
      }
      for (int s = 0; s < f.plug.NPresets(); ++s)
        ASSERT_LT(std::strlen(f.plug.PresetName(s)), size_t(PresetSlot::kNameSize));
    }
  }
  // Both outcomes occur, so the loop exercised both paths.
  EXPECT_GT(accepted, 100);
  EXPECT_GT(refused, 100);
}
