/*
 * Checks how timed MIDI messages are built and read back. The makers fill the status, data bytes
 * and offset; the readers decode them by message kind and mostly answer -1 on a mismatch, though
 * the pitch wheel answers 0.0. Kind names and sysex hex text are covered too, the latter bounded
 * by the caller's buffer length.
 */
#include "framework/MidiMessages.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(TimedMidiMessage, Makers)
{
  TimedMidiMessage m;
  m.MakeNoteOn(60, 100, 17, 3);
  EXPECT_EQ(m.mStatus, 0x93);
  EXPECT_EQ(m.Kind(), 9);
  EXPECT_EQ(m.Channel(), 3);
  EXPECT_EQ(m.NoteNumber(), 60);
  EXPECT_EQ(m.Velocity(), 100);
  EXPECT_EQ(m.mOffset, 17);
  EXPECT_EQ(m.PolyAftertouch(), -1);

  m.MakeNoteOff(61, 5, 0);
  EXPECT_EQ(m.mStatus, 0x80);
  EXPECT_EQ(m.mData2, 0);
  EXPECT_EQ(m.Velocity(), 0);
  EXPECT_EQ(m.mOffset, 5);

  struct Wheel { double value; int v; };
  // The expected value has 14 bits and its centre at 8192: 0.5 gives 8192 + 4096 = 12288. Full
  // scale would be 16384, one too many, so 1.0 and 1.5 both end at 16383.
  const Wheel wheels[] = {{0.0, 8192}, {1.0, 16383}, {-1.0, 0}, {1.5, 16383}, {0.5, 12288}, {-0.5, 4096}};
  for (const Wheel& w : wheels)
  {
    // A stale offset shows that the maker resets it when none is passed.
    m.mOffset = 99;
    m.MakePitchWheel(2, w.value);
    EXPECT_EQ(m.mStatus, 0xE2);
    EXPECT_EQ(m.mData1, w.v & 0x7F) << w.value;
    EXPECT_EQ(m.mData2, w.v >> 7) << w.value;
    EXPECT_EQ(m.mOffset, 0);
  }
  m.MakePitchWheel(0, 0.5);
  EXPECT_EQ(m.PitchWheel(), 0.5);
  m.MakePitchWheel(0, -1.0);
  EXPECT_EQ(m.PitchWheel(), -1.0);

  m.MakeControlChange(7, 0, 1.0);
  EXPECT_EQ(m.mStatus, 0xB0);
  EXPECT_EQ(m.mData1, 7);
  EXPECT_EQ(m.mData2, 127);
  EXPECT_EQ(m.ControlChange(7), 1.0);
  EXPECT_EQ(m.ControlChange(8), -1.0);
  EXPECT_EQ(m.ControllerNumber(), 7);
  m.MakeControlChange(1, 0, 0.5);
  // 0.5 * 127 is 63.5, and the fraction is dropped.
  EXPECT_EQ(m.mData2, 63);

  m.Clear();
  EXPECT_EQ(m.mStatus, 0);
  EXPECT_EQ(m.mOffset, 0);
}

TEST(TimedMidiMessage, ReadersByKind)
{
  TimedMidiMessage m;
  // The high nibble is 15, yet Kind gives 0 for a system message. ControllerNumber still returns
  // the first data byte here, while NoteNumber insists on its kind.
  m.mStatus = 0xF8;
  m.mData1 = 5;
  EXPECT_EQ(m.Kind(), 0);
  EXPECT_EQ(m.NoteNumber(), -1);
  EXPECT_EQ(m.PitchWheel(), 0.0);
  EXPECT_EQ(m.ControllerNumber(), 5);

  m.mStatus = 0x7F;
  EXPECT_EQ(m.Kind(), 0);

  m.mStatus = 0xA1; // poly aftertouch
  m.mData1 = 64;
  m.mData2 = 33;
  EXPECT_EQ(m.NoteNumber(), 64);
  EXPECT_EQ(m.PolyAftertouch(), 33);
  EXPECT_EQ(m.Velocity(), -1);

  m.mStatus = 0xC4;
  m.mData1 = 12;
  EXPECT_EQ(m.ProgramNumber(), 12);
  EXPECT_EQ(m.ChannelAftertouch(), -1);

  m.mStatus = 0xD0;
  m.mData1 = 90;
  EXPECT_EQ(m.ChannelAftertouch(), 90);
  EXPECT_EQ(m.ProgramNumber(), -1);
}

TEST(TimedMidiMessage, KindNames)
{
  struct Case { int kind; const char* name; };
  const Case cases[] = {{0, "none"}, {8, "noteoff"}, {9, "noteon"}, {10, "aftertouch"}, {11, "controlchange"},
                        {12, "programchange"}, {13, "channelaftertouch"}, {14, "pitchwheel"}, {1, "unknown"},
                        {7, "unknown"}, {15, "unknown"}, {-1, "unknown"}};
  for (const Case& c : cases) EXPECT_STREQ(MidiKindName(c.kind), c.name) << c.kind;
}

TEST(SysexHexText, FitsTheGivenLength)
{
  const uint8_t bytes[] = {0xF0, 0x7E, 0x7F, 0xF7};
  struct Case { int maxLength; const char* text; };
  // n bytes need 3n characters, two digits each plus a space or the final terminator: four fit in
  // 12, but 11 holds only three.
  const Case cases[] = {{12, "F0 7E 7F F7"}, {100, "F0 7E 7F F7"}, {9, "F0 7E 7F"}, {11, "F0 7E 7F"},
                        {3, "F0"}, {2, ""}};
  for (const Case& c : cases)
  {
    char buf[128];
    std::memset(buf, '#', sizeof(buf));
    EXPECT_EQ(SysexHexText(buf, c.maxLength, bytes, 4), buf);
    EXPECT_STREQ(buf, c.text) << c.maxLength;
    // Nothing written past maxLength bytes.
    for (int i = c.maxLength; i < int(sizeof(buf)); ++i) ASSERT_EQ(buf[i], '#') << c.maxLength << " at " << i;
  }

  char buf[16] = "junk";
  SysexHexText(buf, 16, nullptr, 4);
  EXPECT_STREQ(buf, "");
  std::strcpy(buf, "junk");
  SysexHexText(buf, 16, bytes, 0);
  EXPECT_STREQ(buf, "");
  std::strcpy(buf, "junk");
  SysexHexText(buf, 0, bytes, 4); // no room even for a terminator
  EXPECT_STREQ(buf, "junk");

  TimedSysexMessage s;
  s.mOffset = 3;
  s.mSize = 4;
  s.mData = bytes;
  // The bytes are a local array, so Clear must drop the pointer, not free it.
  s.Clear();
  EXPECT_EQ(s.mSize, 0);
  EXPECT_EQ(s.mData, nullptr);
}
