// The VST 2.4 binary interface as hosts and plug-ins speak it on x86-64 Linux:
// records, callback types, opcodes and flag values. Written here from the published
// binary layout; every record's size and field offsets are checked below.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__GNUC__)
#define VST_CALLBACK
#endif

// Declared ahead because the callback types below take an AEffect pointer while the record itself
// stores those callbacks.
struct AEffect;

// Calls from the plug-in to the host. The shape matches the dispatcher's, but opcode is read from
// AudioMasterOpcodes; intptr_t lets value and the result carry a pointer as well as a number.
typedef intptr_t (VST_CALLBACK* audioMasterCallback)(AEffect* effect, int32_t opcode, int32_t index,
                                                     intptr_t value, void* ptr, float opt);
// Calls from the host to the plug-in, with opcode from AEffectOpcodes. What index, value, ptr and
// opt mean depends on the opcode.
typedef intptr_t (VST_CALLBACK* AEffectDispatcherProc)(AEffect* effect, int32_t opcode, int32_t index,
                                                       intptr_t value, void* ptr, float opt);
// inputs and outputs are arrays of channel pointers, one buffer per channel; sampleFrames counts
// samples in each channel, not in total.
typedef void (VST_CALLBACK* AEffectProcessProc)(AEffect* effect, float** inputs, float** outputs,
                                                int32_t sampleFrames);
typedef void (VST_CALLBACK* AEffectProcessDoubleProc)(AEffect* effect, double** inputs, double** outputs,
                                                      int32_t sampleFrames);
// Parameter values cross the interface normalised to 0..1; the plug-in maps them to its own units.
typedef void (VST_CALLBACK* AEffectSetParameterProc)(AEffect* effect, int32_t index, float parameter);
typedef float (VST_CALLBACK* AEffectGetParameterProc)(AEffect* effect, int32_t index);

// Multi-character constant: first character in the most significant byte.
constexpr int32_t VstFourCC(char a, char b, char c, char d)
{
  // Each char passes through uint8_t first: a signed char 0x80 would otherwise widen to 0xFFFFFF80
  // and fill the higher bytes with ones. Shifting as uint32_t keeps a first byte of 0x80 or more
  // from overflowing a signed int.
  return int32_t((uint32_t(uint8_t(a)) << 24) | (uint32_t(uint8_t(b)) << 16) | (uint32_t(uint8_t(c)) << 8) |
                 uint32_t(uint8_t(d)));
}

// A host compares AEffect::magic with this before it trusts the rest of the record.
constexpr int32_t kEffectMagic = VstFourCC('V', 's', 't', 'P'); // 0x56737450
// Decimal coding of the version: 2400 stands for 2.4.
constexpr int32_t kVstVersion = 2400;

// The record a plug-in's entry point returns to the host. Both sides may come from different
// compilers and share only these byte offsets, so fields must not be reordered, resized or
// inserted.
struct AEffect
{
  // Four bytes of padding follow, since the pointer after it needs 8-byte alignment and starts at
  // 8.
  int32_t magic;
  AEffectDispatcherProc dispatcher;
  AEffectProcessProc process; // deprecated accumulating process
  AEffectSetParameterProc setParameter;
  AEffectGetParameterProc getParameter;
  int32_t numPrograms;
  int32_t numParams;
  int32_t numInputs;
  int32_t numOutputs;
  // A combination of VstAEffectFlags bits. It ends at byte 60, and padding moves resvd1 to 64.
  int32_t flags;
  intptr_t resvd1;
  intptr_t resvd2;
  // Latency in samples, which a host can use to line the output up with other tracks.
  int32_t initialDelay;
  int32_t realQualities;
  int32_t offQualities;
  float ioRatio;
  // Left to the plug-in, commonly a pointer to its own instance so that the static callbacks can
  // find it.
  void* object;
  void* user;
  int32_t uniqueID;
  int32_t version;
  // Overwrites the output buffers, where the older process adds to them.
  AEffectProcessProc processReplacing;
  // To be called only when effFlagsCanDoubleReplacing is set.
  AEffectProcessDoubleProc processDoubleReplacing;
  // Fills the record from byte 136 up to its fixed 192 bytes.
  char future[56];
};

// Single bits joined with OR in AEffect::flags: a synth with an editor has 0x100 | 0x1 = 0x101.
// The unnamed bit positions between them are deliberate gaps in the numbering, so the shifts must
// stay as written.
enum VstAEffectFlags : int32_t
{
  effFlagsHasEditor = 1 << 0,
  effFlagsCanMono = 1 << 3,
  effFlagsCanReplacing = 1 << 4,
  effFlagsProgramChunks = 1 << 5,
  effFlagsIsSynth = 1 << 8,
  effFlagsNoSoundInStop = 1 << 9,
  effFlagsCanDoubleReplacing = 1 << 12,
};

// Numbers sent to AEffect::dispatcher. Only the first is given and the rest count up from it, so
// removing or inserting a name would renumber everything after it and break the protocol; the
// numbers in comments are checkpoints for the count.
enum AEffectOpcodes : int32_t
{
  effOpen = 0,
  effClose,
  effSetProgram,
  effGetProgram,
  effSetProgramName,
  effGetProgramName,
  effGetParamLabel,
  effGetParamDisplay,
  effGetParamName,
  effGetVu,
  effSetSampleRate, // 10
  effSetBlockSize,
  effMainsChanged,
  // The plug-in stores the address of its own ERect through ptr, so ptr is an ERect** and the host
  // does not free the rectangle.
  effEditGetRect,
  effEditOpen,
  effEditClose,
  effEditDraw,
  effEditMouse,
  effEditKey,
  effEditIdle,
  effEditTop, // 20
  effEditSleep,
  effIdentify,
  // The result is the byte count, and ptr receives the address of data that the plug-in owns.
  effGetChunk,
  effSetChunk,
  // ptr is a VstEvents list for the next block to be processed; deltaFrames in each event counts
  // from that block's start.
  effProcessEvents,
  effCanBeAutomated,
  effString2Parameter,
  effGetNumProgramCategories,
  effGetProgramNameIndexed,
  effCopyProgram, // 30
  effConnectInput,
  effConnectOutput,
  effGetInputProperties,
  effGetOutputProperties,
  effGetPlugCategory,
  effGetCurrentPosition,
  effGetDestinationBuffer,
  effOfflineNotify,
  effOfflinePrepare,
  effOfflineRun, // 40
  effProcessVarIo,
  effSetSpeakerArrangement,
  effSetBlockSizeAndSampleRate,
  effSetBypass,
  effGetEffectName,
  effGetErrorText,
  effGetVendorString,
  effGetProductString,
  effGetVendorVersion,
  effVendorSpecific, // 50
  effCanDo,
  effGetTailSize,
  effIdle,
  effGetIcon,
  effSetViewPosition,
  effGetParameterProperties,
  effKeysRequired,
  effGetVstVersion,
  effEditKeyDown,
  effEditKeyUp, // 60
  effSetEditKnobMode,
  effGetMidiProgramName,
  effGetCurrentMidiProgram,
  effGetMidiProgramCategory,
  effHasMidiProgramsChanged,
  effGetMidiKeyName,
  effBeginSetProgram,
  effEndSetProgram,
  effGetSpeakerArrangement,
  effShellGetNextPlugin, // 70
  effStartProcess,
  effStopProcess,
  effSetTotalSampleToProcess,
  effSetPanLaw,
  effBeginLoadBank,
  effBeginLoadProgram,
  effSetProcessPrecision,
  effGetNumMidiInputChannels,
  // The count from effOpen ends at 79 here.
  effGetNumMidiOutputChannels,
};

// Numbers sent through audioMasterCallback. They overlap with AEffectOpcodes, 0 being both effOpen
// and audioMasterAutomate, so the function called decides which table applies.
enum AudioMasterOpcodes : int32_t
{
  audioMasterAutomate = 0,
  audioMasterVersion,
  audioMasterCurrentId,
  audioMasterIdle,
  audioMasterPinConnected,
  // The explicit 6 skips 5; without it this and every later opcode would be one too low.
  audioMasterWantMidi = 6,
  // value carries the VstTimeInfoFlags the plug-in wants filled in; the result is a VstTimeInfo
  // pointer cast to intptr_t, and may be null.
  audioMasterGetTime,
  audioMasterProcessEvents,
  audioMasterSetTime,
  audioMasterTempoAt, // 10
  audioMasterGetNumAutomatableParameters,
  audioMasterGetParameterQuantization,
  audioMasterIOChanged,
  audioMasterNeedIdle,
  audioMasterSizeWindow,
  audioMasterGetSampleRate,
  audioMasterGetBlockSize,
  audioMasterGetInputLatency,
  audioMasterGetOutputLatency,
  audioMasterGetPreviousPlug, // 20
  audioMasterGetNextPlug,
  audioMasterWillReplaceOrAccumulate,
  audioMasterGetCurrentProcessLevel,
  audioMasterGetAutomationState,
  audioMasterOfflineStart,
  audioMasterOfflineRead,
  audioMasterOfflineWrite,
  audioMasterOfflineGetCurrentPass,
  audioMasterOfflineGetCurrentMetaPass,
  audioMasterSetOutputSampleRate, // 30
  audioMasterGetOutputSpeakerArrangement,
  audioMasterGetVendorString,
  audioMasterGetProductString,
  audioMasterGetVendorVersion,
  audioMasterVendorSpecific,
  audioMasterSetIcon,
  audioMasterCanDo,
  audioMasterGetLanguage,
  audioMasterOpenWindow,
  audioMasterCloseWindow, // 40
  audioMasterGetDirectory,
  audioMasterUpdateDisplay,
  audioMasterBeginEdit,
  audioMasterEndEdit,
  audioMasterOpenFileSelector,
  audioMasterCloseFileSelector,
  audioMasterEditFile,
  audioMasterGetChunkFile,
  // The last host opcode, 49 by the count that restarts at audioMasterWantMidi.
  audioMasterGetInputSpeakerArrangement,
};

// Answers to audioMasterGetCurrentProcessLevel. Zero means unknown, which is also what a host that
// does not handle the opcode would normally return.
enum VstProcessLevels : int32_t
{
  kVstProcessLevelUnknown = 0,
  kVstProcessLevelUser,
  kVstProcessLevelRealtime,
  kVstProcessLevelPrefetch,
  kVstProcessLevelOffline,
};

// Answers to effGetPlugCategory, numbered from 0.
enum VstPlugCategory : int32_t
{
  kPlugCategUnknown = 0,
  kPlugCategEffect,
  kPlugCategSynth,
};

// Transport position and tempo as the host reports them. Eight doubles and then six 32-bit
// integers make 64 + 24 = 88 bytes without padding.
struct VstTimeInfo
{
  // This and sampleRate have no validity bit in VstTimeInfoFlags; the other musical and clock
  // positions should be read only when their bit is set.
  double samplePos;
  double sampleRate;
  double nanoSeconds;
  // Musical positions count quarter notes, so in 4/4 the second bar starts at 4.0.
  double ppqPos;
  double tempo;
  double barStartPos;
  // One bit, kVstCyclePosValid, covers both the start and the end of the cycle.
  double cycleStartPos;
  double cycleEndPos;
  int32_t timeSigNumerator;
  int32_t timeSigDenominator;
  int32_t smpteOffset;
  int32_t smpteFrameRate;
  int32_t samplesToNextClock;
  int32_t flags;
};

// Two sorts of bit share the word: 0 to 7 hold transport and automation state, 8 to 15 say which
// fields are filled in. Playing with a valid tempo and time signature is 0x2 + 0x400 + 0x2000 =
// 0x2402.
enum VstTimeInfoFlags : int32_t
{
  kVstTransportChanged = 1,
  kVstTransportPlaying = 1 << 1,
  kVstTransportCycleActive = 1 << 2,
  kVstTransportRecording = 1 << 3,
  kVstAutomationWriting = 1 << 6,
  kVstAutomationReading = 1 << 7,
  kVstNanosValid = 1 << 8,
  kVstPpqPosValid = 1 << 9,
  kVstTempoValid = 1 << 10,
  kVstBarsValid = 1 << 11,
  kVstCyclePosValid = 1 << 12,
  kVstTimeSigValid = 1 << 13,
  kVstSmpteValid = 1 << 14,
  kVstClockValid = 1 << 15,
};

// The common head of all events. A receiver looks at type first and then casts to the matching
// record, which works because the first four fields are the same in each.
struct VstEvent
{
  int32_t type;
  int32_t byteSize;
  int32_t deltaFrames;
  int32_t flags;
  // Covers the part that VstMidiEvent lays out in detail. A sysex event is 48 bytes long, so
  // copying sizeof(VstEvent) bytes would cut it short.
  char data[16];
};

// Stored in VstEvent::type to select the record to cast to; the values are not consecutive.
enum VstEventTypes : int32_t
{
  kVstMidiType = 1,
  kVstSysExType = 6,
};

struct VstEvents
{
  int32_t numEvents;
  intptr_t reserved;
  // The array holds pointers, so events of different sizes can be mixed. The declared size has
  // room for two; a list of 10 needs 16 + 10 * 8 = 96 bytes.
  VstEvent* events[2]; // variable length in practice
};

// Same 32 bytes as VstEvent: noteLength lies over data[0] and midiData over data[8].
struct VstMidiEvent
{
  int32_t type;
  int32_t byteSize;
  int32_t deltaFrames;
  int32_t flags;
  int32_t noteLength;
  int32_t noteOffset;
  // Raw MIDI bytes. char is signed on x86-64 Linux, so a note-on status 0x90 reads as -112;
  // convert to unsigned char before comparing or masking.
  char midiData[4];
  char detune;
  char noteOffVelocity;
  char reserved1;
  char reserved2;
};

struct VstMidiSysexEvent
{
  int32_t type;
  int32_t byteSize;
  int32_t deltaFrames;
  int32_t flags;
  // Length of the block at sysexDump. Padding after it brings resvd1 to byte 24.
  int32_t dumpBytes;
  intptr_t resvd1;
  // The message lies outside the record, so copying the event copies the pointer and not the
  // bytes.
  char* sysexDump;
  intptr_t resvd2;
};

// Editor rectangle in the order top, left, bottom, right. {0, 0, 300, 400} is 400 wide and 300
// high.
struct ERect
{
  int16_t top;
  int16_t left;
  int16_t bottom;
  int16_t right;
};

enum VstPinPropertiesFlags : int32_t
{
  kVstPinIsActive = 1 << 0,
  kVstPinIsStereo = 1 << 1,
  kVstPinUseSpeaker = 1 << 2,
};

// Describes one input or output pin; 64 + 4 + 4 + 8 + 48 = 128 bytes.
struct VstPinProperties
{
  char label[64];
  int32_t flags;
  int32_t arrangementType;
  char shortLabel[8];
  char future[48];
};

struct VstSpeakerProperties
{
  float azimuth;
  float elevation;
  float radius;
  float reserved;
  char name[64];
  int32_t type;
  char future[28];
};

// An 8-byte head and eight speakers of 112 bytes give 8 + 896 = 904.
struct VstSpeakerArrangement
{
  int32_t type;
  int32_t numChannels;
  VstSpeakerProperties speakers[8];
};

// Two of the values are negative, so the type must be read as a signed integer.
enum VstSpeakerArrangementType : int32_t
{
  kSpeakerArrUserDefined = -2,
  kSpeakerArrEmpty = -1,
  kSpeakerArrMono = 0,
  kSpeakerArrStereo = 1,
};

// The 16-bit fields come in a group of four, which keeps categoryLabel at byte 112 with no
// padding.
struct VstParameterProperties
{
  float stepFloat;
  float smallStepFloat;
  float largeStepFloat;
  char label[64];
  int32_t flags;
  int32_t minInteger;
  int32_t maxInteger;
  int32_t stepInteger;
  int32_t largeStepInteger;
  char shortLabel[8];
  int16_t displayIndex;
  int16_t category;
  int16_t numParametersInCategory;
  int16_t reserved;
  char categoryLabel[24];
  char future[16];
};

// The program index and key number say which name is asked for, and the plug-in writes the answer
// into keyName.
struct MidiKeyName
{
  int32_t thisProgramIndex;
  int32_t thisKeyNumber;
  char keyName[64];
  int32_t reserved;
  int32_t flags;
};

// Standard text sizes, terminator included.
enum VstStringConstants : int32_t
{
  kVstMaxProgNameLen = 24,
  // Leaves seven visible characters: "-12.5 dB" has eight and would not fit with its terminator.
  kVstMaxParamStrLen = 8,
  kVstMaxVendorStrLen = 64,
  kVstMaxProductStrLen = 64,
  kVstMaxEffectNameLen = 32,
};

// The entry point type a host looks up as "VSTPluginMain" (or "main").
typedef AEffect* (*VstPluginMainProc)(audioMasterCallback hostCallback);

#if defined(__x86_64__)
// These checks run at compile time and cost nothing in the program. They are limited to x86-64
// because the offsets assume 8-byte pointers.
static_assert(sizeof(AEffect) == 192, "AEffect size");
static_assert(offsetof(AEffect, magic) == 0, "AEffect layout");
static_assert(offsetof(AEffect, dispatcher) == 8, "AEffect layout");
static_assert(offsetof(AEffect, process) == 16, "AEffect layout");
static_assert(offsetof(AEffect, setParameter) == 24, "AEffect layout");
static_assert(offsetof(AEffect, getParameter) == 32, "AEffect layout");
static_assert(offsetof(AEffect, numPrograms) == 40, "AEffect layout");
static_assert(offsetof(AEffect, numParams) == 44, "AEffect layout");
static_assert(offsetof(AEffect, numInputs) == 48, "AEffect layout");
static_assert(offsetof(AEffect, numOutputs) == 52, "AEffect layout");
static_assert(offsetof(AEffect, flags) == 56, "AEffect layout");
// 64 and not 60: this pins the padding after flags.
static_assert(offsetof(AEffect, resvd1) == 64, "AEffect layout");
static_assert(offsetof(AEffect, resvd2) == 72, "AEffect layout");
static_assert(offsetof(AEffect, initialDelay) == 80, "AEffect layout");
static_assert(offsetof(AEffect, realQualities) == 84, "AEffect layout");
static_assert(offsetof(AEffect, offQualities) == 88, "AEffect layout");
static_assert(offsetof(AEffect, ioRatio) == 92, "AEffect layout");
static_assert(offsetof(AEffect, object) == 96, "AEffect layout");
static_assert(offsetof(AEffect, user) == 104, "AEffect layout");
static_assert(offsetof(AEffect, uniqueID) == 112, "AEffect layout");
static_assert(offsetof(AEffect, version) == 116, "AEffect layout");
static_assert(offsetof(AEffect, processReplacing) == 120, "AEffect layout");
static_assert(offsetof(AEffect, processDoubleReplacing) == 128, "AEffect layout");
// With 56 bytes from here the record ends at exactly 192, so there is no padding at the tail.
static_assert(offsetof(AEffect, future) == 136, "AEffect layout");

static_assert(sizeof(VstTimeInfo) == 88, "VstTimeInfo size");
static_assert(offsetof(VstTimeInfo, samplePos) == 0, "VstTimeInfo layout");
static_assert(offsetof(VstTimeInfo, sampleRate) == 8, "VstTimeInfo layout");
static_assert(offsetof(VstTimeInfo, nanoSeconds) == 16, "VstTimeInfo layout");
static_assert(offsetof(VstTimeInfo, ppqPos) == 24, "VstTimeInfo layout");
static_assert(offsetof(VstTimeInfo, tempo) == 32, "VstTimeInfo layout");
static_assert(offsetof(VstTimeInfo, barStartPos) == 40, "VstTimeInfo layout");
static_assert(offsetof(VstTimeInfo, cycleStartPos) == 48, "VstTimeInfo layout");
static_assert(offsetof(VstTimeInfo, cycleEndPos) == 56, "VstTimeInfo layout");
static_assert(offsetof(VstTimeInfo, timeSigNumerator) == 64, "VstTimeInfo layout");
static_assert(offsetof(VstTimeInfo, timeSigDenominator) == 68, "VstTimeInfo layout");
static_assert(offsetof(VstTimeInfo, smpteOffset) == 72, "VstTimeInfo layout");
static_assert(offsetof(VstTimeInfo, smpteFrameRate) == 76, "VstTimeInfo layout");
static_assert(offsetof(VstTimeInfo, samplesToNextClock) == 80, "VstTimeInfo layout");
static_assert(offsetof(VstTimeInfo, flags) == 84, "VstTimeInfo layout");

static_assert(sizeof(VstEvent) == 32, "VstEvent size");
static_assert(offsetof(VstEvent, data) == 16, "VstEvent layout");
static_assert(sizeof(VstEvents) == 32, "VstEvents size");
// Pins the 4-byte gap after numEvents.
static_assert(offsetof(VstEvents, reserved) == 8, "VstEvents layout");
static_assert(offsetof(VstEvents, events) == 16, "VstEvents layout");

// Must equal the VstEvent size above, as the two are read through the same pointer type.
static_assert(sizeof(VstMidiEvent) == 32, "VstMidiEvent size");
static_assert(offsetof(VstMidiEvent, noteLength) == 16, "VstMidiEvent layout");
static_assert(offsetof(VstMidiEvent, noteOffset) == 20, "VstMidiEvent layout");
static_assert(offsetof(VstMidiEvent, midiData) == 24, "VstMidiEvent layout");
static_assert(offsetof(VstMidiEvent, detune) == 28, "VstMidiEvent layout");
static_assert(offsetof(VstMidiEvent, noteOffVelocity) == 29, "VstMidiEvent layout");
static_assert(offsetof(VstMidiEvent, reserved1) == 30, "VstMidiEvent layout");
static_assert(offsetof(VstMidiEvent, reserved2) == 31, "VstMidiEvent layout");

static_assert(sizeof(VstMidiSysexEvent) == 48, "VstMidiSysexEvent size");
static_assert(offsetof(VstMidiSysexEvent, dumpBytes) == 16, "VstMidiSysexEvent layout");
static_assert(offsetof(VstMidiSysexEvent, resvd1) == 24, "VstMidiSysexEvent layout");
static_assert(offsetof(VstMidiSysexEvent, sysexDump) == 32, "VstMidiSysexEvent layout");
static_assert(offsetof(VstMidiSysexEvent, resvd2) == 40, "VstMidiSysexEvent layout");

static_assert(sizeof(ERect) == 8, "ERect size");
// top needs no check, being the first member and so at offset 0.
static_assert(offsetof(ERect, left) == 2 && offsetof(ERect, bottom) == 4 && offsetof(ERect, right) == 6,
              "ERect layout");

static_assert(sizeof(VstPinProperties) == 128, "VstPinProperties size");
static_assert(offsetof(VstPinProperties, flags) == 64, "VstPinProperties layout");
static_assert(offsetof(VstPinProperties, arrangementType) == 68, "VstPinProperties layout");
static_assert(offsetof(VstPinProperties, shortLabel) == 72, "VstPinProperties layout");
static_assert(offsetof(VstPinProperties, future) == 80, "VstPinProperties layout");

static_assert(sizeof(VstSpeakerProperties) == 112, "VstSpeakerProperties size");
static_assert(offsetof(VstSpeakerProperties, name) == 16, "VstSpeakerProperties layout");
static_assert(offsetof(VstSpeakerProperties, type) == 80, "VstSpeakerProperties layout");
static_assert(offsetof(VstSpeakerProperties, future) == 84, "VstSpeakerProperties layout");
static_assert(sizeof(VstSpeakerArrangement) == 904, "VstSpeakerArrangement size");
static_assert(offsetof(VstSpeakerArrangement, numChannels) == 4, "VstSpeakerArrangement layout");
static_assert(offsetof(VstSpeakerArrangement, speakers) == 8, "VstSpeakerArrangement layout");

static_assert(sizeof(VstParameterProperties) == 152, "VstParameterProperties size");
static_assert(offsetof(VstParameterProperties, label) == 12, "VstParameterProperties layout");
static_assert(offsetof(VstParameterProperties, flags) == 76, "VstParameterProperties layout");
// Five 32-bit fields starting at 76 end here: 76 + 20 = 96.
static_assert(offsetof(VstParameterProperties, shortLabel) == 96, "VstParameterProperties layout");
static_assert(offsetof(VstParameterProperties, displayIndex) == 104, "VstParameterProperties layout");
static_assert(offsetof(VstParameterProperties, categoryLabel) == 112, "VstParameterProperties layout");
static_assert(offsetof(VstParameterProperties, future) == 136, "VstParameterProperties layout");

// 8 + 64 + 8 = 80, with no padding around the name.
static_assert(sizeof(MidiKeyName) == 80, "MidiKeyName size");
static_assert(offsetof(MidiKeyName, keyName) == 8, "MidiKeyName layout");
static_assert(offsetof(MidiKeyName, reserved) == 72, "MidiKeyName layout");
static_assert(offsetof(MidiKeyName, flags) == 76, "MidiKeyName layout");
#endif
