/*
 * Moves audio between libsndfile and separate channel arrays, through an interleaved buffer of
 * doubles that grows to the largest block asked for. A reader is opened, then read block after
 * block, each call continuing where the last one stopped. A writer goes through Open, Write as
 * often as needed, Finish and Commit: samples collect in a temporary file, Finish closes it, and
 * Commit renames it over the target. If that sequence stops early, the writer's destructor removes
 * the temporary.
 */
#include "tools/vorandel-host/AudioFiles.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace
{

std::string Extension(const std::string& path)
{
  // A dot before the last slash belongs to a folder: "a.b/mix" gives "", "a.b/Mix.WAV" gives
  // "wav".
  const size_t slash = path.find_last_of('/');
  const size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
    return "";
  std::string ext = path.substr(dot + 1);
  // tolower is undefined for negative values, which a plain char can hold for non-ASCII bytes, so
  // each goes through unsigned char.
  for (char& c : ext)
    c = char(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

uint32_t LittleEndian32(const unsigned char* b)
{
  // Each byte is widened before its shift, because b[3] << 24 could overflow an int. Bytes 00 01
  // 00 00 give 256 whatever the machine's byte order.
  return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

// The frames a RIFF WAV file's data chunk announces, when more bytes are announced than the
// file holds after the chunk's start; 0 otherwise (a whole file, another container, or a
// streamed file's placeholder length, 0 or 0xFFFFFFFF).
int64_t FramesAnnouncedBeyondTheEnd(const std::string& path)
{
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f)
    return 0;
  int64_t announced = 0;
  unsigned char head[12], chunk[8];
  uint32_t blockAlign = 0;
  if (std::fread(head, 1, 12, f) == 12 && std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "WAVE", 4) == 0)
  {
    while (std::fread(chunk, 1, 8, f) == 8)
    {
      const uint32_t size = LittleEndian32(chunk + 4);
      const long start = std::ftell(f);
      // The data branch needs blockAlign from here, so a data chunk that comes before "fmt "
      // yields 0.
      if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16)
      {
        unsigned char fmt[16];
        if (std::fread(fmt, 1, 16, f) != 16)
          break;
        blockAlign = uint32_t(fmt[12]) | uint32_t(fmt[13]) << 8;
      }
      else if (std::memcmp(chunk, "data", 4) == 0)
      {
        if (std::fseek(f, 0, SEEK_END) != 0)
          break;
        // With size 4000, 8 bytes per frame and 2400 bytes present, announced becomes 500.
        const long present = std::ftell(f) - start;
        if (blockAlign > 0 && size != 0 && size != 0xFFFFFFFFu && present >= 0 && int64_t(size) > present)
          announced = int64_t(size / blockAlign);
        break;
      }
      // Chunk bodies are padded to an even length, so a size of 5 advances 6 bytes. Seeking from
      // start makes it irrelevant how much of the body was read.
      if (std::fseek(f, start + long(size) + long(size & 1), SEEK_SET) != 0)
        break;
    }
  }
  std::fclose(f);
  return announced;
}

} // namespace

std::string TemporaryPathBeside(const std::string& path)
{
  static int serial = 0;
  const size_t slash = path.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  // The process id keeps simultaneous runs apart, the serial the calls within one run.
  return folder + ".vorandel-host-" + std::to_string(long(getpid())) + "-" + std::to_string(serial++) + ".partial";
}

AudioReader::~AudioReader()
{
  if (mFile)
    sf_close(mFile);
}

bool AudioReader::Open(const std::string& path, std::string* error)
{
  // fopen first, for the system's reason when the file cannot be read at all.
  FILE* probe = std::fopen(path.c_str(), "rb");
  if (!probe)
  {
    *error = "cannot open " + path + ": " + std::strerror(errno);
    return false;
  }
  std::fclose(probe);
  mFile = sf_open(path.c_str(), SFM_READ, &mInfo);
  if (!mFile)
  {
    // No handle exists after a failed open, so the reason comes from the library's global error;
    // its closing punctuation is trimmed to fit the parentheses.
    std::string why = sf_strerror(nullptr);
    while (!why.empty() && (why.back() == '.' || why.back() == '\n' || why.back() == ' '))
      why.pop_back();
    *error = path + " is not an audio file (" + why + ")";
    return false;
  }
  if (mInfo.channels != 1 && mInfo.channels != 2)
  {
    *error = path + " has " + std::to_string(mInfo.channels) + " channels; mono or stereo expected";
    return false;
  }
  if ((mInfo.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_WAV)
    mAnnouncedFrames = FramesAnnouncedBeyondTheEnd(path);
  return true;
}

template <typename T>
void AudioReader::Read(T* left, T* right, int frames)
{
  const size_t need = size_t(frames) * size_t(mInfo.channels);
  if (mInterleaved.size() < need)
    mInterleaved.resize(need);
  // At the end of the file got falls below frames: with 300 frames left of 512, indices 300 to 511
  // become zero.
  const sf_count_t got = mFile ? sf_readf_double(mFile, mInterleaved.data(), frames) : 0;
  for (int i = 0; i < frames; ++i)
  {
    if (i < got)
    {
      const double* f = &mInterleaved[size_t(i) * size_t(mInfo.channels)];
      left[i] = T(f[0]);
      right[i] = T(mInfo.channels > 1 ? f[1] : f[0]);
    }
    else
      left[i] = right[i] = T(0);
  }
}

// The template bodies live here, so other translation units can link only against these two
// instantiations.
template void AudioReader::Read<float>(float*, float*, int);
template void AudioReader::Read<double>(double*, double*, int);

AudioWriter::~AudioWriter()
{
  if (mFile)
    sf_close(mFile);
  if (!mTempPath.empty())
    std::remove(mTempPath.c_str()); // finished but never put in place
}

bool AudioWriter::Open(const std::string& path, int channels, int rate, std::string* error)
{
  SF_INFO info = {};
  info.channels = channels;
  info.samplerate = rate;
  // The format follows the requested name, since the temporary's own name ends in .partial.
  const std::string ext = Extension(path);
  if (ext == "wav")
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  else if (ext == "flac")
    info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_24;
  else
  {
    *error = "cannot write " + path + ": use a .wav or .flac name";
    return false;
  }
  mPath = path;
  mTempPath = TemporaryPathBeside(path);
  mFile = sf_open(mTempPath.c_str(), SFM_WRITE, &info);
  if (!mFile)
  {
    *error = "cannot write " + path + ": " + sf_strerror(nullptr);
    return false;
  }
  sf_command(mFile, SFC_SET_CLIPPING, nullptr, SF_TRUE); // integer formats clip, never wrap
  mChannels = channels;
  return true;
}

template <typename T>
bool AudioWriter::Write(const T* const* channels, int offset, int frames)
{
  // A block wholly skipped for latency arrives with 0 frames and counts as success.
  if (frames <= 0)
    return true;
  const size_t need = size_t(frames) * size_t(mChannels);
  if (mInterleaved.size() < need)
    mInterleaved.resize(need);
  for (int i = 0; i < frames; ++i)
    for (int c = 0; c < mChannels; ++c)
      mInterleaved[size_t(i) * size_t(mChannels) + size_t(c)] = double(channels[c][offset + i]);
  return sf_writef_double(mFile, mInterleaved.data(), frames) == frames;
}

template bool AudioWriter::Write<float>(const float* const*, int, int);
template bool AudioWriter::Write<double>(const double* const*, int, int);

bool AudioWriter::Finish(std::string* error)
{
  if (!mFile)
    return false;
  // Closing writes out what is still buffered, so its result decides success too. mFile is cleared
  // at once to keep the destructor from closing it again.
  const int rc = sf_close(mFile);
  mFile = nullptr;
  if (rc != 0)
  {
    *error = "cannot write " + mPath + ": " + sf_error_number(rc);
    std::remove(mTempPath.c_str());
    mTempPath.clear();
    return false;
  }
  return true;
}

bool AudioWriter::Commit(std::string* error)
{
  // Refused while the file is open or nothing is pending; *error is then left untouched.
  if (mFile || mTempPath.empty())
    return false;
  const bool renamed = std::rename(mTempPath.c_str(), mPath.c_str()) == 0;
  if (!renamed)
  {
    *error = "cannot write " + mPath + ": " + std::strerror(errno);
    std::remove(mTempPath.c_str());
  }
  // Cleared on both outcomes, as no temporary remains for the destructor.
  mTempPath.clear();
  return renamed;
}
