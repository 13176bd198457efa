/*
 * Runs the host as a separate process and gives the tests signals to feed it and measures to judge
 * the result. A test writes generated audio into a temporary folder, starts the host through the
 * shell, then reads back its exit code, both output streams and the files it wrote. WAV files pass
 * through libsndfile, which wants interleaved samples, while the tests hold one vector per
 * channel. The folders are deleted with the objects that own them.
 */
#include "tests/tools/ToolTestSupport.h"

#include <sndfile.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

// Weak, so that a build without the leak sanitizer still links. The addresses are then null and
// have to be tested before a call.
extern "C" void __lsan_disable() __attribute__((weak));
extern "C" void __lsan_enable() __attribute__((weak));

namespace tooltest
{

ForeignLeaks::ForeignLeaks()
{
  if (__lsan_disable)
    __lsan_disable();
}

ForeignLeaks::~ForeignLeaks()
{
  if (__lsan_enable)
    __lsan_enable();
}

// True for folders as well, since only the existence of the path is asked.
bool FileExists(const std::string& path)
{
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

// Gives an empty string for a file that cannot be opened, so a caller cannot tell it from an empty
// one.
std::string ReadText(const std::string& path)
{
  std::ifstream f(path);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

bool WriteWav(const std::string& path, const Audio& audio, bool float32)
{
  SF_INFO info = {};
  info.channels = int(audio.ch.size());
  info.samplerate = audio.rate;
  info.format = SF_FORMAT_WAV | (float32 ? SF_FORMAT_FLOAT : SF_FORMAT_PCM_16);
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!f)
    return false;
  std::vector<double> inter(audio.Frames() * audio.ch.size());
  for (size_t i = 0; i < audio.Frames(); ++i)
    for (size_t c = 0; c < audio.ch.size(); ++c)
      inter[i * audio.ch.size() + c] = audio.ch[c][i];
  const sf_count_t n = sf_writef_double(f, inter.data(), sf_count_t(audio.Frames()));
  // Closing comes first in the condition, so the file is closed even after a short write.
  return sf_close(f) == 0 && n == sf_count_t(audio.Frames());
}

bool ReadWav(const std::string& path, Audio* audio)
{
  SF_INFO info = {};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  if (!f)
    return false;
  std::vector<double> inter(size_t(info.frames) * size_t(info.channels));
  sf_readf_double(f, inter.data(), info.frames);
  sf_close(f);
  audio->rate = info.samplerate;
  audio->ch.assign(size_t(info.channels), std::vector<double>(size_t(info.frames)));
  for (size_t i = 0; i < size_t(info.frames); ++i)
    for (size_t c = 0; c < size_t(info.channels); ++c)
      audio->ch[c][i] = inter[i * size_t(info.channels) + c];
  return true;
}

std::vector<double> Noise(size_t frames, double rms, uint64_t seed)
{
  std::vector<double> x(frames);
  uint64_t s = seed * 2654435761u + 1;
  for (double& v : x)
  {
    s = s * 6364136223846793005ull + 1442695040888963407ull;
    // The top 53 bits give a value in [0, 1), stretched to [-1, 1). Uniform noise of that range
    // has an rms of 1 / sqrt(3), hence the last factor: an rms of 0.1 peaks at 0.173.
    v = (double(s >> 11) / 9007199254740992.0 * 2.0 - 1.0) * rms * std::sqrt(3.0);
  }
  return x;
}

std::vector<double> Sine(size_t frames, double rate, double hz, double amplitude)
{
  std::vector<double> x(frames);
  for (size_t i = 0; i < frames; ++i)
    x[i] = amplitude * std::sin(6.283185307179586 * hz * double(i) / rate);
  return x;
}

Audio Stereo(int rate, const std::vector<double>& l, const std::vector<double>& r)
{
  Audio a;
  a.rate = rate;
  a.ch = {l, r};
  return a;
}

double Rms(const std::vector<double>& x, size_t from, size_t to)
{
  to = std::min(to, x.size());
  double s = 0.0;
  for (size_t i = from; i < to; ++i)
    s += x[i] * x[i];
  return to > from ? std::sqrt(s / double(to - from)) : 0.0;
}

// Compares x[i] with y[i + lag], so a positive lag finds a y that comes late. Silence gives 0.
double Correlation(const std::vector<double>& x, const std::vector<double>& y, long lag)
{
  double xy = 0.0, xx = 0.0, yy = 0.0;
  for (long i = 0; i < long(x.size()); ++i)
  {
    const long j = i + lag;
    if (j < 0 || j >= long(y.size()))
      continue;
    xy += x[size_t(i)] * y[size_t(j)];
    xx += x[size_t(i)] * x[size_t(i)];
    yy += y[size_t(j)] * y[size_t(j)];
  }
  return xx > 0 && yy > 0 ? xy / std::sqrt(xx * yy) : 0.0;
}

namespace
{
std::string Quote(const std::string& s)
{
  // A quote inside is closed, escaped and reopened: it's becomes 'it'\''s'.
  std::string q = "'";
  for (char c : s)
    q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}
} // namespace

RunResult RunHost(const std::vector<std::string>& args, bool thirdPartyLeaks, const std::string& workingDir)
{
  TempDir scratch;
  std::string cmd = workingDir.empty() ? "" : "cd " + Quote(workingDir) + " && ";
  // Appends to options already set instead of replacing them.
  cmd += thirdPartyLeaks ? "ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" " : "";
  cmd += Quote(VORANDEL_HOST_PATH);
  for (const std::string& a : args)
    cmd += " " + Quote(a);
  cmd += " >" + Quote(scratch.Path("stdout")) + " 2>" + Quote(scratch.Path("stderr")) + " </dev/null";
  RunResult r;
  const int status = std::system(cmd.c_str());
  // -1 marks an end by signal.
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = ReadText(scratch.Path("stdout"));
  r.err = ReadText(scratch.Path("stderr"));
  return r;
}

TempDir::TempDir()
{
  std::string tmpl = (std::filesystem::temp_directory_path() / "vorandel-tools-XXXXXX").string();
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  if (::mkdtemp(buf.data()))
    mPath = buf.data();
}

TempDir::~TempDir()
{
  // Errors go into ec because a destructor must not throw.
  std::error_code ec;
  if (!mPath.empty())
    std::filesystem::remove_all(mPath, ec);
}

std::vector<std::string> TempDir::Files() const
{
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(mPath, ec))
    names.push_back(e.path().filename().string());
  return names;
}

} // namespace tooltest
