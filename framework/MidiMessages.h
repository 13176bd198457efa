// The two records in which MIDI travels between the host and the framework: a channel
// message with its sample offset in the block, and a system-exclusive message.
#pragma once

#include <cstdint>

struct TimedMidiMessage
{
  // Message kinds (status >> 4); 0 for data bytes and system messages.
  enum Kind
  {
    kNone = 0,
    kNoteOff = 8,
    kNoteOn = 9,
    kPolyAftertouch = 10,
    kControlChange = 11,
    kProgramChange = 12,
    kChannelAftertouch = 13,
    kPitchWheel = 14
  };

  int32_t mOffset = 0; // samples from the start of the current block
  uint8_t mStatus = 0; // kind in the high four bits, channel in the low four
  uint8_t mData1 = 0;
  uint8_t mData2 = 0;

  // Makers clear every field first; channel is 0..15.
  void MakeNoteOn(int note, int velocity, int offset, int channel);
  void MakeNoteOff(int note, int offset, int channel);
  // value -1..1, 0 the centre.
  void MakePitchWheel(int channel, double value);
  // value 0..1.
  void MakeControlChange(int controller, int channel, double value);
  void Clear();

  int Channel() const;
  int Kind() const;
  int NoteNumber() const;
  int Velocity() const;
  int PolyAftertouch() const;
  int ChannelAftertouch() const;
  int ProgramNumber() const;
  double PitchWheel() const;
  int ControllerNumber() const;
  double ControlChange(int controller) const;
};

struct TimedSysexMessage
{
  int32_t mOffset = 0;
  int32_t mSize = 0;
  const uint8_t* mData = nullptr; // not owned; valid only during the call that delivers it

  void Clear();
};

const char* MidiKindName(int kind);

// Up to maxLength / 3 bytes as "F0 7E 7F": 3n bytes with the terminator, so the text
// never takes more than maxLength bytes. Returns out.
char* SysexHexText(char* out, int maxLength, const uint8_t* data, int size);
