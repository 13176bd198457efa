// Colour maps: the blend of the stops through the contrast curve and the range control,
// the two table layouts, the bake-only-on-change rule, lookups and the clamps that keep
// the maths finite; the two-colour map's ends and middle.
#include "graphs/ColorMap2.h"
#include "graphs/ColorMap4.h"
#include "graphs/CWSpectrogram3.h"
#include "tests/dsp/DebugFolderFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

namespace
{
typedef std::array<int, 4> Bytes;

Bytes MemoryBytes(uint32_t word)
{
  unsigned char b[4];
  std::memcpy(b, &word, 4);
  return {b[0], b[1], b[2], b[3]};
}

Bytes Entry(const ColorMap4& map, int i) { return MemoryBytes(map.Entries()[i]); }

std::vector<uint32_t> Table(const ColorMap4& map)
{
  return std::vector<uint32_t>(map.Entries(), map.Entries() + map.EntryCount());
}

void AddBlackToWhite(ColorMap4& map)
{
  map.AddStop(0, 0, 0, 255, 0.0);
  map.AddStop(255, 255, 255, 255, 1.0);
}
} // namespace

TEST(ColorMap4Test, BlackToWhiteThroughContrastAndRange)
{
  ColorMap4 map(true);
  AddBlackToWhite(map);
  map.Bake();
  ASSERT_EQ(map.EntryCount(), 4096u);
  EXPECT_EQ(Entry(map, 0), (Bytes{0, 0, 0, 255}));
  // t = 0.5: h = sqrt(0.5^(2/3)) = 0.794.
  EXPECT_EQ(Entry(map, 2048), (Bytes{202, 202, 202, 255}));
  EXPECT_EQ(Entry(map, 4095), (Bytes{254, 254, 254, 255}));

  ColorMap4 packed(false);
  AddBlackToWhite(packed);
  packed.Bake();
  EXPECT_EQ(packed.EntryCount(), 65536u);
}

TEST(ColorMap4Test, ByteOrderOfTheTwoLayouts)
{
  for (bool glOrder : {true, false})
  {
    ColorMap4 map(glOrder);
    map.AddStop(255, 0, 0, 255, 0.0);
    map.AddStop(255, 0, 0, 255, 1.0);
    map.Bake();
    for (uint32_t e : Table(map))
    {
      if (glOrder) ASSERT_EQ(MemoryBytes(e), (Bytes{255, 0, 0, 255}));
      else ASSERT_EQ(e, 255u << 24 | 255u << 16);
    }
  }
}

TEST(ColorMap4Test, SpectrogramPresetZero)
{
  CWSpectrogram3 store(4, 0);
  WDL_TypedBuf<unsigned char> table;
  store.GetColorMapImageData(table);
  ASSERT_EQ(table.GetSize(), 4096 * 4);
  auto at = [&](int i) {
    const unsigned char* b = table.Get() + 4 * i;
    return Bytes{b[0], b[1], b[2], b[3]};
  };
  // Entries 64 and 512 land on stop boundaries (h = 0.25, 0.5), where the later pair wins.
  EXPECT_EQ(at(64), (Bytes{68, 22, 68, 255}));
  EXPECT_EQ(at(512), (Bytes{32, 122, 190, 255}));
  EXPECT_EQ(at(1024), (Bytes{104, 168, 221, 255}));
  EXPECT_EQ(at(2048), (Bytes{186, 219, 250, 255}));
  uint32_t middle = 0;
  store.GetColorMap()->Lookup(&middle, 0.5);
  EXPECT_EQ(MemoryBytes(middle), (Bytes{186, 219, 250, 255}));
}

TEST(ColorMap4Test, RangeAndContrastBakeOnlyWhenTheyChange)
{
  ColorMap4 map(true);
  AddBlackToWhite(map);
  map.SetRange(0.5);
  const std::vector<uint32_t> baked = Table(map);
  ASSERT_EQ(baked.size(), 4096u);
  // A pair added now covers every value; only a bake shows it.
  map.AddStop(255, 0, 0, 255, 0.0);
  map.AddStop(255, 0, 0, 255, 1.0);
  map.SetRange(0.5);
  map.SetContrast(0.5);
  EXPECT_EQ(Table(map), baked);
  map.SetRange(0.6);
  EXPECT_EQ(Entry(map, 100), (Bytes{255, 0, 0, 255}));
}

TEST(ColorMap4Test, LookupClampsAndAnswersZeroBeforeTheBake)
{
  ColorMap4 map(true);
  AddBlackToWhite(map);
  uint32_t out = 123;
  map.Lookup(&out, 0.5);
  EXPECT_EQ(out, 0u);
  map.Bake();
  map.Lookup(&out, -1.0);
  EXPECT_EQ(out, map.Entries()[0]);
  map.Lookup(&out, 2.0);
  EXPECT_EQ(out, map.Entries()[4095]);
}

TEST(ColorMap4Test, ValuesOutsideEveryPair)
{
  // Entry 0 has no previous entry to repeat: it takes the nearest stop, and the entries
  // after it that fall outside every pair repeat it.
  ColorMap4 late(true);
  late.AddStop(255, 0, 0, 255, 0.5);
  late.AddStop(0, 0, 255, 255, 1.0);
  late.Bake();
  EXPECT_EQ(Entry(late, 0), (Bytes{255, 0, 0, 255}));
  EXPECT_EQ(Entry(late, 200), (Bytes{255, 0, 0, 255}));
  EXPECT_EQ(Entry(late, 4095)[2], 254);

  ColorMap4 single(true);
  single.AddStop(10, 20, 30, 255, 0.3);
  single.Bake();
  for (uint32_t e : Table(single)) ASSERT_EQ(MemoryBytes(e), (Bytes{10, 20, 30, 255}));

  ColorMap4 none(true);
  none.Bake();
  for (uint32_t e : Table(none)) ASSERT_EQ(e, 0u);
}

TEST(ColorMap4Test, RangeAndContrastStayWhereTheMathsIsFinite)
{
  auto table = [](double range, double contrast) {
    ColorMap4 map(true);
    AddBlackToWhite(map);
    map.SetRange(range);
    map.SetContrast(contrast);
    map.Bake();
    return Table(map);
  };
  EXPECT_EQ(table(5.0, 0.5), table(1.0, 0.5));
  EXPECT_EQ(table(-5.0, 0.5), table(-1.0, 0.5));
  EXPECT_EQ(table(0.0, 3.0), table(0.0, 1.0));
  EXPECT_EQ(table(0.0, -2.0), table(0.0, 0.0));
  // Contrast 1 would divide the exponent by 0: the curve still runs from black to white.
  const std::vector<uint32_t> steep = table(0.0, 1.0);
  EXPECT_EQ(MemoryBytes(steep.front()), (Bytes{0, 0, 0, 255}));
  EXPECT_GT(MemoryBytes(steep.back())[0], 200);
  for (size_t i = 1; i < steep.size(); i++) ASSERT_GE(MemoryBytes(steep[i])[0], MemoryBytes(steep[i - 1])[0]);
}

TEST(ColorMap2Test, RedToMagentaEndsAndMiddle)
{
  // Laid out B, G, R, A, as the spectrogram history does.
  const unsigned char low[4] = {0, 0, 255, 255};
  const unsigned char high[4] = {255, 0, 255, 255};
  ColorMap2 map(low, high);
  ASSERT_EQ(map.EntryCount(), 65536);
  auto bytes = [&](double t) {
    int32_t e = 0;
    map.Lookup(&e, t);
    return MemoryBytes(uint32_t(e));
  };
  EXPECT_EQ(bytes(0.0), (Bytes{0, 0, 0, 255}));
  const Bytes last = bytes(1.0);
  EXPECT_GE(last[0], 253);
  EXPECT_EQ(last[1], 0);
  EXPECT_GE(last[2], 253);
  EXPECT_EQ(last[3], 255);
  // Entry 32767: t' = sqrt(0.49998) = 0.707, c' = 0.794.
  EXPECT_EQ(bytes(0.5), (Bytes{142, 0, 202, 255}));
  EXPECT_EQ(bytes(-3.0), bytes(0.0));
}

class ColorMapDumps : public DebugFolderTest
{
};

TEST_F(ColorMapDumps, TextImageOfTheTable)
{
  ColorMap4 map(true);
  map.SavePPM("unbaked.ppm");
  EXPECT_FALSE(Exists("unbaked.ppm"));
  map.AddStop(10, 20, 30, 255, 0.0);
  map.AddStop(10, 20, 30, 255, 1.0);
  map.Bake();
  map.SavePPM("map.ppm");
  const std::string text = Read("map.ppm");
  EXPECT_EQ(text.substr(0, 27), "P3\n4096 1\n255\n10 20 30\n\n10 ");
  EXPECT_EQ(text.size(), std::string("P3\n4096 1\n255\n").size() + 4096 * std::string("10 20 30\n\n").size());

  const unsigned char low[4] = {0, 0, 255, 255}, high[4] = {255, 0, 255, 255};
  ColorMap2 two(low, high);
  two.SavePPM("two.ppm");
  EXPECT_EQ(Read("two.ppm").substr(0, 22), "P3\n65536 1\n255\n0 0 0\n\n");
}
