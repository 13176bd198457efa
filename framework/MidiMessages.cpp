/*
 * Builds three-byte channel messages, reads them back, and turns kinds and sysex bytes into text.
 * The makers clear the record, then bring the channel, data bytes and controller values into
 * MIDI's ranges. Most readers test Kind() first and answer a message of another kind with a value
 * that means "not this": -1, or 0.0 for the wheel.
 */
#include "framework/MidiMessages.h"

#include <cmath>

namespace
{
// A data byte from an int: MIDI data is 7-bit.
uint8_t DataByte(int v)
{
  // Limiting keeps the top bit clear, so a data byte cannot pass for a status byte: 200 becomes
  // 127 and -5 becomes 0.
  return uint8_t(v < 0 ? 0 : (v > 127 ? 127 : v));
}

uint8_t StatusByte(int kindBits, int channel)
{
  // The channel wraps instead of being limited: 16 gives channel 0. Without the mask it would
  // spill into the kind bits.
  return uint8_t(kindBits | (channel & 0x0F));
}
} // namespace

void TimedMidiMessage::Clear()
{
  mOffset = 0;
  mStatus = 0;
  mData1 = 0;
  mData2 = 0;
}

void TimedMidiMessage::MakeNoteOn(int note, int velocity, int offset, int channel)
{
  Clear();
  mStatus = StatusByte(0x90, channel);
  mData1 = DataByte(note);
  mData2 = DataByte(velocity);
  mOffset = offset;
}

void TimedMidiMessage::MakeNoteOff(int note, int offset, int channel)
{
  Clear();
  mStatus = StatusByte(0x80, channel);
  mData1 = DataByte(note);
  mData2 = 0;
  mOffset = offset;
}

void TimedMidiMessage::MakePitchWheel(int channel, double value)
{
  Clear();
  mStatus = StatusByte(0xE0, channel);
  // Truncated toward zero, then limited; out-of-range and NaN inputs stay defined.
  double scaled = std::isnan(value) ? 0.0 : value * 8192.0;
  if (scaled > 16384.0) scaled = 16384.0;
  if (scaled < -16384.0) scaled = -16384.0;
  // Moves the centre to 8192, so 0 gives data bytes 0 and 64. Full up reaches 16384, one more than
  // 14 bits hold, and the limit below makes it 16383.
  int v = int(scaled) + 8192;
  if (v < 0) v = 0;
  if (v > 16383) v = 16383;
  mData1 = uint8_t(v & 0x7F);
  mData2 = uint8_t(v >> 7);
}

void TimedMidiMessage::MakeControlChange(int controller, int channel, double value)
{
  Clear();
  mStatus = StatusByte(0xB0, channel);
  mData1 = DataByte(controller);
  double scaled = std::isnan(value) ? 0.0 : value * 127.0;
  if (scaled > 127.0) scaled = 127.0;
  if (scaled < 0.0) scaled = 0.0;
  // Truncates: 0.5 gives 63, which ControlChange() reads back as about 0.496.
  mData2 = uint8_t(int(scaled));
}

int TimedMidiMessage::Channel() const
{
  return mStatus & 0x0F;
}

int TimedMidiMessage::Kind() const
{
  return (mStatus >= 0x80 && mStatus <= 0xEF) ? (mStatus >> 4) : kNone;
}

int TimedMidiMessage::NoteNumber() const
{
  int k = Kind();
  return (k == kNoteOff || k == kNoteOn || k == kPolyAftertouch) ? mData1 : -1;
}

int TimedMidiMessage::Velocity() const
{
  // A note on with velocity 0, which MIDI treats as a note off, keeps kind kNoteOn and returns 0
  // here.
  int k = Kind();
  return (k == kNoteOff || k == kNoteOn) ? mData2 : -1;
}

int TimedMidiMessage::PolyAftertouch() const
{
  return Kind() == kPolyAftertouch ? mData2 : -1;
}

int TimedMidiMessage::ChannelAftertouch() const
{
  return Kind() == kChannelAftertouch ? mData1 : -1;
}

int TimedMidiMessage::ProgramNumber() const
{
  return Kind() == kProgramChange ? mData1 : -1;
}

double TimedMidiMessage::PitchWheel() const
{
  if (Kind() != kPitchWheel) return 0.0;
  // The low seven bits come first. The highest position, 127 and 127, gives 8191 / 8192, so 1.0
  // does not survive a round trip exactly.
  return double(int(mData1) + int(mData2) * 128 - 8192) / 8192.0;
}

int TimedMidiMessage::ControllerNumber() const
{
  // The kind is not tested, so a note message returns its note number.
  return mData1;
}

double TimedMidiMessage::ControlChange(int controller) const
{
  if (Kind() == kControlChange && mData1 == controller) return double(mData2) / 127.0;
  return -1.0;
}

void TimedSysexMessage::Clear()
{
  mOffset = 0;
  mSize = 0;
  mData = nullptr;
}

const char* MidiKindName(int kind)
{
  switch (kind)
  {
    case TimedMidiMessage::kNone: return "none";
    case TimedMidiMessage::kNoteOff: return "noteoff";
    case TimedMidiMessage::kNoteOn: return "noteon";
    case TimedMidiMessage::kPolyAftertouch: return "aftertouch";
    case TimedMidiMessage::kControlChange: return "controlchange";
    case TimedMidiMessage::kProgramChange: return "programchange";
    case TimedMidiMessage::kChannelAftertouch: return "channelaftertouch";
    case TimedMidiMessage::kPitchWheel: return "pitchwheel";
    default: return "unknown";
  }
}

char* SysexHexText(char* out, int maxLength, const uint8_t* data, int size)
{
  if (!out || maxLength <= 0) return out;
  out[0] = '\0';
  if (!data || size <= 0) return out;
  // With maxLength 10, three bytes fit and take 9 characters; with 2 none fit and the empty text
  // set above stands.
  int n = maxLength / 3;
  if (size < n) n = size;
  if (n <= 0) return out;

  // Each byte takes two digits and a separator; the last separator becomes the
  // terminator, so exactly 3n bytes are written.
  static const char kHex[] = "0123456789ABCDEF";
  char* p = out;
  for (int i = 0; i < n; ++i)
  {
    *p++ = kHex[data[i] >> 4];
    *p++ = kHex[data[i] & 0x0F];
    *p++ = ' ';
  }
  p[-1] = '\0';
  return out;
}
