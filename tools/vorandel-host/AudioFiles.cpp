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
  const size_t slash = path.find_last_of('/');
  const size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
    return "";
  std::string ext = path.substr(dot + 1);
  for (char& c : ext)
    c = char(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

} // namespace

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
  return true;
}

template <typename T>
void AudioReader::Read(T* left, T* right, int frames)
{
  const size_t need = size_t(frames) * size_t(mInfo.channels);
  if (mInterleaved.size() < need)
    mInterleaved.resize(need);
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

template void AudioReader::Read<float>(float*, float*, int);
template void AudioReader::Read<double>(double*, double*, int);

AudioWriter::~AudioWriter()
{
  if (mFile)
  {
    sf_close(mFile);
    std::remove(mTempPath.c_str());
  }
}

bool AudioWriter::Open(const std::string& path, int channels, int rate, std::string* error)
{
  SF_INFO info = {};
  info.channels = channels;
  info.samplerate = rate;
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
  mTempPath = path + ".partial-" + std::to_string(long(getpid()));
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
  const int rc = sf_close(mFile);
  mFile = nullptr;
  if (rc != 0 || std::rename(mTempPath.c_str(), mPath.c_str()) != 0)
  {
    *error = "cannot write " + mPath + ": " + std::strerror(errno);
    std::remove(mTempPath.c_str());
    return false;
  }
  return true;
}
