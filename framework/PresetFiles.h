// Program and bank files in the published VST 2 formats (the fxProgram and fxBank records:
// "CcnK" chunks, every integer 32-bit big-endian, values as big-endian IEEE floats), and the
// helpers of the preset source dumps.
//
// The records are built and checked here, in memory, without a plug-in; IPlugBase writes,
// reads and applies them (IPlugBasePresetFiles.cpp). A file is outside input: the checks
// look at every stated size before anything is allocated, and a record that does not read
// whole is refused whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The standard base64 of RFC 4648, filled up with "=" to a multiple of four characters and
// terminated by a zero byte; out holds 4 * ceil(length / 3) + 1 characters. length <= 0
// gives "".
void EncodeBase64(const unsigned char* bytes, char* out, int length);

namespace PresetFiles
{
constexpr int32_t FourCC(const char (&c)[5])
{
  return int32_t((uint32_t(uint8_t(c[0])) << 24) | (uint32_t(uint8_t(c[1])) << 16) |
                 (uint32_t(uint8_t(c[2])) << 8) | uint32_t(uint8_t(c[3])));
}

constexpr int32_t kChunkMagic = FourCC("CcnK");
constexpr int32_t kProgramValuesMagic = FourCC("FxCk");
constexpr int32_t kProgramChunkMagic = FourCC("FPCh");
constexpr int32_t kBankValuesMagic = FourCC("FxBk");
constexpr int32_t kBankChunkMagic = FourCC("FBCh");
constexpr int32_t kProgramVersion = 1;
constexpr int32_t kBankVersion = 2;

constexpr int kNameFieldSize = 28;       // prgName: 27 characters and at least one zero
constexpr size_t kProgramHeaderSize = 56; // up to the values or the chunk size
constexpr size_t kBankHeaderSize = 156;   // up to the programs or the chunk size
constexpr size_t kBankFutureSize = 124;
// Files larger than this are refused unread (a bank of every slot of a large plug-in is
// well below it).
constexpr size_t kMaxFileBytes = size_t(64) << 20;

// The bytes of one program record in its "FxCk" form: values are normalised, one per
// parameter; the name is cut to 27 characters.
void AppendProgramValues(std::vector<unsigned char>* out, int32_t fxId, int32_t fxVersion, const char* name,
                         const float* values, int nValues);
// The "FPCh" form: numParams as given, then the chunk as an int32 size and its bytes.
// False when the chunk is too large for its size field.
bool AppendProgramChunk(std::vector<unsigned char>* out, int32_t fxId, int32_t fxVersion, int32_t numParams,
                        const char* name, const unsigned char* chunk, size_t chunkSize);
// A chunk as stored after either header: its size as int32, then its bytes. False when it
// is too large for the size field.
bool AppendChunk(std::vector<unsigned char>* out, const unsigned char* chunk, size_t chunkSize);
// The bank header up to the programs ("FxBk") or the chunk size ("FBCh"); byteSize is
// left 0 until FinishRecord.
void AppendBankHeader(std::vector<unsigned char>* out, bool chunkForm, int32_t fxId, int32_t fxVersion,
                      int32_t numPrograms, int32_t currentProgram);
// Sets the byteSize of the record that starts at recordStart: every byte after that field
// up to the end of out. False when that count does not fit the field.
bool FinishRecord(std::vector<unsigned char>* out, size_t recordStart);

// A program file as checked: either nParams normalised values (finite, limited to 0..1)
// or the bytes of a chunk, and the name up to its first zero byte.
struct ProgramFile
{
  std::string name;
  bool chunkForm = false;
  std::vector<float> values;
  const unsigned char* chunk = nullptr; // points into the checked bytes
  size_t chunkSize = 0;
};

// Checks a whole program file. Refused: fewer than the header's 56 bytes, chunkMagic other
// than "CcnK", a byteSize that is negative or runs past the end, a version other than 1,
// another plug-in's fxID; in the "FxCk" form a numParams other than nParams, values past the
// end or a non-finite value; the "FPCh" form unless usesChunks, or with a chunk size that is
// negative or runs past the end; any other fxMagic.
bool ParseProgramFile(const unsigned char* bytes, size_t size, int32_t uniqueId, int nParams, bool usesChunks,
                      ProgramFile* out);

// A bank file as checked. The "FxBk" form keeps the names and values of the first
// min(numPrograms, nSlots) records (values: nParams per record, in record order); every
// record is checked, also those past the slots.
struct BankFile
{
  bool chunkForm = false;
  int32_t numPrograms = 0;
  int32_t currentProgram = 0;
  int programsLeftOut = 0; // records (or the stated programs of a chunk) that find no slot
  std::vector<std::string> names;
  std::vector<float> values;
  const unsigned char* chunk = nullptr;
  size_t chunkSize = 0;
};

// Checks a whole bank file. Refused: fewer than the header's 156 bytes, chunkMagic other
// than "CcnK", a byteSize that is negative or runs past the end, another plug-in's fxID, a
// negative numPrograms; in the "FxBk" form programs that run past the end, or any record
// that is not a "CcnK"/"FxCk" record of version 1 with nParams finite values and a sane
// byteSize; the "FBCh" form unless usesChunks, or with a chunk size that is negative or
// runs past the end; any other fxMagic.
bool ParseBankFile(const unsigned char* bytes, size_t size, int32_t uniqueId, int nParams, bool usesChunks,
                   int nSlots, BankFile* out);

// Reads the whole file at exactly this path ("rb"). False when it cannot be opened or
// read, or holds more than maxBytes.
bool ReadWholeFile(const char* path, std::vector<unsigned char>* out, size_t maxBytes = kMaxFileBytes);
// Creates or truncates the file at exactly this path and writes the bytes ("wb", or "w"
// for text); false when any step fails.
bool WriteWholeFile(const char* path, const void* data, size_t size, bool text = false);

// text as the body of a C string literal: quote, backslash and control characters escaped
// (controls as three-digit octal), so a name from outside stays one literal.
void AppendEscapedLiteral(std::string* out, const char* text);
} // namespace PresetFiles
