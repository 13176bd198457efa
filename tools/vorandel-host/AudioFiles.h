// Reading and writing audio files through libsndfile, block by block.
#pragma once

#include <sndfile.h>

#include <cstdint>
#include <string>
#include <vector>

// A name for a file written beside path and renamed onto it once complete: in the same
// folder (a rename does not cross file systems), short however long path's own name is,
// hidden, and unique in the process.
std::string TemporaryPathBeside(const std::string& path);

class AudioReader
{
public:
  ~AudioReader();
  // False with *error set: missing, unreadable, not audio, or not 1 or 2 channels.
  bool Open(const std::string& path, std::string* error);
  int Channels() const { return mInfo.channels; }
  int Rate() const { return mInfo.samplerate; }
  int64_t Frames() const { return mInfo.frames; }
  // A WAV file cut short: the frames its data chunk announces, more than Frames() (which
  // counts those present); 0 for a whole file.
  int64_t AnnouncedFrames() const { return mAnnouncedFrames; }
  // Reads up to frames frames into left and right (a mono file fills both); the rest of the
  // block, past the end of the file, is silence.
  template <typename T>
  void Read(T* left, T* right, int frames);

private:
  SNDFILE* mFile = nullptr;
  SF_INFO mInfo = {};
  int64_t mAnnouncedFrames = 0;
  std::vector<double> mInterleaved;
};

class AudioWriter
{
public:
  ~AudioWriter(); // an unfinished file is removed
  // Writes into a temporary file beside path; Finish completes it there and Commit puts it
  // in place, so a failed render leaves nothing behind. WAV gets 32-bit float, FLAC 24-bit.
  bool Open(const std::string& path, int channels, int rate, std::string* error);
  template <typename T>
  bool Write(const T* const* channels, int offset, int frames);
  bool Finish(std::string* error);
  bool Commit(std::string* error);

private:
  SNDFILE* mFile = nullptr;
  std::string mPath, mTempPath;
  int mChannels = 0;
  std::vector<double> mInterleaved;
};
