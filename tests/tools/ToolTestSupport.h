// Shared by the host and tool tests: temporary folders, WAV files, test signals, running
// the vorandel-host program, and where the plug-ins under test live.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tooltest
{

// The plug-ins the tests drive: Debian's (installed by tools/scripts/install-deps) and ours.
inline const char* kEqPlugin = "/usr/lib/vst/3BandEQ-vst.so";                        // DPF, no latency
inline const char* kDelayPlugin = "/usr/lib/vst/lsp-plugins/comp-delay-stereo.so";   // LSP, program chunks
inline const char* kLimiterPlugin = "/usr/lib/vst/lsp-plugins/limiter-stereo.so";    // LSP, reports latency
inline const char* kScCompPlugin = "/usr/lib/vst/lsp-plugins/sc-compressor-stereo.so"; // LSP, 4 inputs
inline const char* kOurPlugin = VORANDEL_PLUGIN_PATH;

bool FileExists(const std::string& path);
// The whole file as text ("" when it cannot be read).
std::string ReadText(const std::string& path);

#define SKIP_WITHOUT(path)                                                                           \
  if (!::tooltest::FileExists(path))                                                                 \
  GTEST_SKIP() << path << " is not installed"

struct Audio
{
  int rate = 0;
  std::vector<std::vector<double>> ch; // per channel
  size_t Frames() const { return ch.empty() ? 0 : ch[0].size(); }
};

bool WriteWav(const std::string& path, const Audio& audio, bool float32 = true);
bool ReadWav(const std::string& path, Audio* audio);

// Deterministic signals.
std::vector<double> Noise(size_t frames, double rms, uint64_t seed);
std::vector<double> Sine(size_t frames, double rate, double hz, double amplitude);
Audio Stereo(int rate, const std::vector<double>& l, const std::vector<double>& r);

double Rms(const std::vector<double>& x, size_t from = 0, size_t to = SIZE_MAX);
// Normalised correlation of y[i + lag] with x[i] over the overlap.
double Correlation(const std::vector<double>& x, const std::vector<double>& y, long lag);

struct RunResult
{
  int exitCode = -1;
  std::string out, err;
};
// Runs vorandel-host, in workingDir when one is given. Debian's LSP plug-ins leak a few
// blocks of their own; under the leak checker, runs that load them pass thirdPartyLeaks to
// leave those unreported.
RunResult RunHost(const std::vector<std::string>& args, bool thirdPartyLeaks = false,
                  const std::string& workingDir = "");

// Leaves allocations made in its lifetime out of the leak checker's report (in-process
// loads of plug-ins that leak); does nothing without the sanitizer.
class ForeignLeaks
{
public:
  ForeignLeaks();
  ~ForeignLeaks();
};

// A fresh folder, removed with its contents at the end of the scope.
class TempDir
{
public:
  TempDir();
  ~TempDir();
  std::string Path(const std::string& name) const { return mPath + "/" + name; }
  std::vector<std::string> Files() const;

private:
  std::string mPath;
};

} // namespace tooltest
