// vorandel-host render: runs a file (or the built-in demo) through a plug-in as a DAW would
// play it: open, sample rate, block size, resume, blocks with the transport running,
// suspend, close. Inputs 1-2 get the main signal, 3-4 the side-chain.
#include "tools/vorandel-host/AudioFiles.h"
#include "tools/vorandel-host/Commands.h"

#include "platform/window/HostWindow.h"
#include "tests/host/VstHost.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

namespace
{

// What ParseOptions collects for RunRender. An empty string means that the option was not given.
struct RenderOptions
{
  std::string plugin, in, sidechain, out;
  std::string state, saveState, automation, gainCsv, product;
  // Name and value in command-line order. They are applied in turn, so when a name is repeated the
  // last value stands.
  std::vector<std::pair<std::string, std::string>> sets;
  long block = 512;
  double rate = 0.0; // 0: the file's rate (or 44100 for the demo)
  bool demo = false;
  bool useDouble = false;
  // Single precision is the default, so this flag serves only to reject --float next to --double.
  bool useFloat = false;
  bool compensateLatency = true;
  bool editor = false; // the plug-in's editor open during the render (needs a display)
};

// Accepts a decimal number that fills the whole string: "512" passes, "512x" and "" do not. *out
// changes only on success.
bool ParseLong(const std::string& s, long* out)
{
  char* end = nullptr;
  // strtol reports overflow through errno and does not clear it on success, so an old value would
  // look like a failure.
  errno = 0;
  const long v = std::strtol(s.c_str(), &end, 10);
  if (s.empty() || *end != '\0' || errno != 0)
    return false;
  *out = v;
  return true;
}

bool ParsePositive(const std::string& s, double* out)
{
  char* end = nullptr;
  const double v = std::strtod(s.c_str(), &end);
  // The finite test turns away "inf", "nan" and numbers too large for a double, such as "1e999";
  // the test on end turns away trailing text.
  if (s.empty() || *end != '\0' || !std::isfinite(v) || v <= 0)
    return false;
  *out = v;
  return true;
}

// 0 when the options are complete, else the exit code of the usage error.
int ParseOptions(const std::vector<std::string>& args, RenderOptions* o)
{
  for (size_t i = 0; i < args.size(); ++i)
  {
    std::string a = args[i], value;
    bool hasValue = false;
    const size_t eq = a.find('=');
    // Splits at the first '=' only, so "--set=Gain=3" becomes "--set" with the value "Gain=3",
    // which is split again further down. An argument without the leading dashes stays whole, so a
    // plug-in path may contain '='.
    if (a.rfind("--", 0) == 0 && eq != std::string::npos)
    {
      value = a.substr(eq + 1);
      a = a.substr(0, eq);
      hasValue = true;
    }
    // Gives the value attached with '=' if there is one, else takes the next argument and moves i
    // past it. That argument is taken whatever it looks like, so a value may begin with a dash.
    auto next = [&](std::string* dst) {
      if (hasValue)
      {
        *dst = value;
        return true;
      }
      if (i + 1 >= args.size())
        return false;
      *dst = args[++i];
      return true;
    };
    std::string v;
    if (a == "--demo")
      o->demo = true;
    else if (a == "--double")
      o->useDouble = true;
    else if (a == "--float")
      o->useFloat = true;
    else if (a == "--no-latency-compensation")
      o->compensateLatency = false;
    else if (a == "--editor")
      o->editor = true;
    else if (a == "--in" || a == "--sidechain" || a == "--out" || a == "--state" || a == "--save-state" ||
             a == "--automation" || a == "--gain-csv" || a == "--product" || a == "--set" || a == "--block" ||
             a == "--rate")
    {
      if (!next(&v))
        return Misuse(a + " needs a value");
      if (a == "--in")
        o->in = v;
      else if (a == "--sidechain")
        o->sidechain = v;
      else if (a == "--out")
        o->out = v;
      else if (a == "--state")
        o->state = v;
      else if (a == "--save-state")
        o->saveState = v;
      else if (a == "--automation")
        o->automation = v;
      else if (a == "--gain-csv")
        o->gainCsv = v;
      else if (a == "--product")
        o->product = v;
      else if (a == "--set")
      {
        // The name must not be empty, but the value may be; its meaning is left to the plug-in's
        // parameter.
        const size_t at = v.find('=');
        if (at == std::string::npos || at == 0)
          return Misuse("--set wants NAME=VALUE, not \"" + v + "\"");
        o->sets.emplace_back(v.substr(0, at), v.substr(at + 1));
      }
      else if (a == "--block")
      {
        // The upper limit also lets RunRender narrow the value to 32 bits without loss.
        if (!ParseLong(v, &o->block) || o->block < 1 || o->block > 65536)
          return Misuse("--block wants a whole number of samples from 1 to 65536, not \"" + v + "\"");
      }
      else if (!ParsePositive(v, &o->rate) || o->rate < 1000 || o->rate > 768000)
        return Misuse("--rate wants a sample rate in Hz, not \"" + v + "\"");
    }
    else if (!a.empty() && a[0] == '-')
      return Misuse("unknown option " + args[i]);
    else if (o->plugin.empty())
      o->plugin = a;
    else
      return Misuse("unexpected argument \"" + a + "\"");
  }
  if (o->plugin.empty())
    return Misuse("render needs a plug-in");
  if (o->out.empty())
    return Misuse("render needs --out FILE");
  // True when both or neither of --demo and --in are given. With both, the two sides are true;
  // with neither, both are false; the message is then chosen by demo.
  if (o->demo == !o->in.empty())
    return Misuse(o->demo ? "--demo makes its own input: drop --in" : "render needs --in FILE or --demo");
  if (o->demo && !o->sidechain.empty())
    return Misuse("--demo makes its own side-chain: drop --sidechain");
  if (o->useDouble && o->useFloat)
    return Misuse("choose one of --double and --float");
  if (o->editor && !HostDisplayAvailable())
    return Misuse("--editor needs an X display (set DISPLAY, or run under Xvfb)");
  return 0;
}

// Level of one signal: RMS over everything, and the range of 400 ms windows after the
// first second (settling).
class LevelMeter
{
public:
  void Setup(double rate)
  {
    // At 48000 Hz a window is 19200 frames and the skip 48000. The lower bound of 1 keeps the
    // window length usable as a divisor.
    mWindow = std::max<int64_t>(1, int64_t(rate * 0.4));
    mSkip = int64_t(rate);
  }
  template <typename T>
  void Add(const T* const* ch, int channels, int offset, int frames)
  {
    for (int i = 0; i < frames; ++i)
    {
      // The squares are averaged over the channels, so a stereo signal with two equal sides reads
      // the same as one of them alone. channels must be at least 1.
      double sq = 0.0;
      for (int c = 0; c < channels; ++c)
        sq += double(ch[c][offset + i]) * double(ch[c][offset + i]);
      sq /= channels;
      mSum += sq;
      ++mCount;
      // Windows follow one another without overlap. At 48000 Hz the first covers frames 48001 to
      // 67200, so a range needs at least 1.4 s of signal. A last window that is not full counts
      // only towards the overall RMS.
      if (mCount > mSkip)
      {
        mWinSum += sq;
        if (++mWinCount == mWindow)
        {
          // A silent window gives minus infinity, which then stands as the minimum.
          const double db = Db(mWinSum / double(mWindow));
          mMin = std::min(mMin, db);
          mMax = std::max(mMax, db);
          mHasWindows = true;
          mWinSum = 0.0;
          mWinCount = 0;
        }
      }
    }
  }
  std::string Text() const
  {
    char buf[128];
    // Minus infinity covers both cases of silence: no frames at all, and nothing but zeros.
    const double rms = mCount ? Db(mSum / double(mCount)) : -INFINITY;
    if (!std::isfinite(rms))
      return "silent";
    if (mHasWindows)
      std::snprintf(buf, sizeof buf, "%7.1f dBFS   %7.1f .. %.1f dBFS", rms, mMin, mMax);
    else
      std::snprintf(buf, sizeof buf, "%7.1f dBFS", rms);
    return buf;
  }

private:
  // Ten times the logarithm of the mean square equals twenty times that of its root, so no square
  // root is needed: 0.01 gives -20 dB.
  static double Db(double meanSquare) { return meanSquare > 0 ? 10.0 * std::log10(meanSquare) : -INFINITY; }
  int64_t mWindow = 1, mSkip = 0, mCount = 0, mWinCount = 0;
  // The extremes start at opposite infinities so that the first full window sets both.
  double mSum = 0.0, mWinSum = 0.0, mMin = INFINITY, mMax = -INFINITY;
  bool mHasWindows = false;
};

// The built-in demo: 12 s of stereo noise whose level wanders by +-8 dB around -20 dBFS
// (one slow cycle over the whole demo, a ride a mixing engineer would do by hand), against
// a steady -20 dBFS noise side-chain. The default "Smooth" follows within about 0.7 s.
class DemoSignal
{
public:
  static constexpr double kSeconds = 12.0;
  explicit DemoSignal(double rate) : mRate(rate), mFrames(int64_t(rate * kSeconds)) {}
  int64_t Frames() const { return mFrames; }
  template <typename T>
  void Fill(T* mainL, T* mainR, T* scL, T* scR, int frames)
  {
    const double kTwoPi = 6.283185307179586;
    const double base = std::pow(10.0, -20.0 / 20.0);
    // mPos and the noise generators carry on between calls, and each generator advances once per
    // frame, so the signal does not depend on the block size.
    for (int i = 0; i < frames; ++i, ++mPos)
    {
      // Frames past the end are silent, which feeds the plug-in while its delayed output is still
      // coming out.
      if (mPos >= mFrames)
      {
        mainL[i] = mainR[i] = scL[i] = scR[i] = T(0);
        continue;
      }
      const double t = double(mPos) / mRate;
      // The sine peaks at 3 s, where main stands at -12 dBFS, and bottoms at 9 s, at -28 dBFS.
      const double wanderDb = 8.0 * std::sin(kTwoPi * t / kSeconds);
      const double gain = base * std::pow(10.0, wanderDb / 20.0);
      mainL[i] = T(gain * Noise(0));
      mainR[i] = T(gain * Noise(1));
      scL[i] = T(base * Noise(2));
      scR[i] = T(base * Noise(3));
    }
  }

private:
  // Uniform noise of unit RMS through a gentle one-pole low-pass (still unit RMS).
  double Noise(int k)
  {
    // A linear congruential step that wraps modulo 2^64, as unsigned arithmetic does. The fixed
    // starting seeds make every run produce the same noise, and the four separate states keep the
    // channels different.
    mSeed[k] = mSeed[k] * 6364136223846793005ull + 1442695040888963407ull;
    // The upper 53 bits are what a double holds exactly; dividing by 2^53 gives 0 up to just under
    // 1 before the stretch to -1..1.
    const double u = double(mSeed[k] >> 11) * (1.0 / 9007199254740992.0) * 2.0 - 1.0; // -1..1, RMS 1/sqrt(3)
    const double a = 0.5;
    // With a at 0.5 the filtered noise has an RMS of 1/3, so the return value is mLp times 3 and
    // stays within -3..3. At the loudest point of the demo that is at most about 0.75, below full
    // scale.
    mLp[k] = a * mLp[k] + (1.0 - a) * u;
    // RMS of the filtered noise: sqrt((1 - a) / (1 + a) / 3).
    return mLp[k] / std::sqrt((1.0 - a) / (1.0 + a) / 3.0);
  }
  double mRate;
  int64_t mFrames;
  int64_t mPos = 0;
  uint64_t mSeed[4] = {1, 2, 3, 4};
  double mLp[4] = {};
};

// A bar on stderr, only when stderr is a terminal.
class Progress
{
public:
  // Requiring a positive total also keeps Update from dividing by zero.
  explicit Progress(int64_t total) : mTotal(total), mShow(isatty(STDERR_FILENO) && total > 0) {}
  void Update(int64_t done)
  {
    if (!mShow)
      return;
    const int percent = int(100 * done / mTotal);
    // Redraws only when the whole percentage changes, so small blocks do not flood the terminal.
    if (percent == mLast)
      return;
    mLast = percent;
    char bar[41];
    // Rounds down: 37 percent fills 14 of the 40 cells.
    const int fill = percent * 40 / 100;
    for (int i = 0; i < 40; ++i)
      bar[i] = i < fill ? '#' : '.';
    bar[40] = '\0';
    std::fprintf(stderr, "\rrendering [%s] %3d%%", bar, percent);
    std::fflush(stderr);
  }
  void Done()
  {
    // The drawn line is 57 characters long, so 60 spaces wipe it. A negative mLast means that
    // nothing was drawn.
    if (mShow && mLast >= 0)
      std::fprintf(stderr, "\r%60s\r", "");
  }

private:
  int64_t mTotal;
  bool mShow;
  int mLast = -1;
};

// Value names for plug-ins that display a bare number: "Mode" of our own plug-in shows
// 0 or 1 for "BYPASS/WRITE" and "READ".
struct ValueName
{
  // Effect and parameter names are compared whole and case-sensitively with what the plug-in
  // reports, so a change of either there needs the same change here.
  const char* effect;
  const char* param;
  const char* text;
  // Used in both directions: as the text passed on for --set, and as the display string to
  // recognise when a setting is printed.
  const char* value;
};
const ValueName kValueNames[] = {
  {"CW Vorandel", "Mode", "BYPASS/WRITE", "0"},
  {"CW Vorandel", "Mode", "READ", "1"},
};

// For "Mode" and "READ" this gives "1". Null means that there is no entry, and the caller then
// passes the user's text on unchanged.
const char* ValueFromName(const std::string& effect, const std::string& param, const std::string& text)
{
  for (const ValueName& v : kValueNames)
    if (effect == v.effect && param == v.param && text == v.text)
      return v.value;
  return nullptr;
}

const char* NameOfValue(const std::string& effect, const std::string& param, const std::string& display)
{
  for (const ValueName& v : kValueNames)
    if (effect == v.effect && param == v.param && display == v.value)
      return v.text;
  return nullptr;
}

// Builds the display text, its unit and, where the table has one, the name of the value, such as
// "1 (READ)".
std::string Shown(testhost::VstHost& host, int index)
{
  std::string text = host.ParamDisplay(index);
  const std::string label = host.ParamLabel(index);
  if (!label.empty())
    text += " " + label;
  // The lookup takes the display afresh, because text may already have the unit appended and would
  // no longer match.
  if (const char* name = NameOfValue(host.EffectName(), host.ParamName(index), host.ParamDisplay(index)))
    text += std::string(" (") + name + ")";
  return text;
}

// Masks to the low four bits, so a caller may pass a shifted number without trimming it.
char Hex(int v) { return "0123456789ABCDEF"[v & 15]; }

// Always eight upper-case digits, as in 0x00001A2B. LoadState compares this text as a string, so
// changing the form would make existing state files look foreign.
std::string IdText(int32_t id)
{
  std::string s = "0x";
  for (int shift = 28; shift >= 0; shift -= 4)
    s += Hex(int(uint32_t(id) >> shift));
  return s;
}

// State files. Plug-ins without chunks: one line per parameter with its normalised value;
// plug-ins with program chunks: their bank chunk, raw.
//   vorandel-host state 1            vorandel-host chunk 1
//   plugin 0x546D7A71 7              plugin 0x546D7A71 <bytes>
//   0 0.5 Threshold                  <bytes>
bool StateText(testhost::VstHost& host, const std::string& path, std::string* text, std::string* error)
{
  AEffect* e = host.Effect();
  std::ostringstream s;
  if (e->flags & effFlagsProgramChunks)
  {
    void* data = nullptr;
    // The plug-in points data at its own memory, so the bytes are copied into the stream straight
    // away.
    const intptr_t size = host.Dispatch(effGetChunk, 0, 0, &data);
    if (size <= 0 || !data)
    {
      *error = "the plug-in gave no state chunk for " + path;
      return false;
    }
    // The size goes into the header so that LoadState can tell a truncated or extended file.
    s << "vorandel-host chunk 1\nplugin " << IdText(e->uniqueID) << " " << size << "\n";
    // The chunk may contain zero bytes, so it is written by length and not as a string.
    s.write(static_cast<const char*>(data), std::streamsize(size));
  }
  else
  {
    s << "vorandel-host state 1\nplugin " << IdText(e->uniqueID) << " " << e->numParams << "\n";
    char line[64];
    for (int i = 0; i < e->numParams; ++i)
    {
      // Nine significant digits are enough to bring a float back exactly. The parameter name comes
      // last, for the reader of the file; LoadState ignores it, so names may contain spaces.
      std::snprintf(line, sizeof line, "%d %.9g ", i, double(host.GetParam(i)));
      s << line << host.ParamName(i) << "\n";
    }
  }
  *text = s.str();
  return true;
}

// A file written beside its name and put in place only by Commit, so that a render that
// fails later leaves nothing behind (an uncommitted one is removed).
class PendingFile
{
public:
  ~PendingFile()
  {
    // mTemp is non-empty only between Write and a successful Commit.
    if (!mTemp.empty())
      std::remove(mTemp.c_str());
  }
  bool Write(const std::string& path, const std::string& text, std::string* error)
  {
    mPath = path;
    // Recorded before the file is opened, so that a write that fails halfway is also cleaned up by
    // the destructor.
    mTemp = TemporaryPathBeside(path);
    std::ofstream f(mTemp, std::ios::binary);
    f << text;
    // Flushing brings a full disk to light while it can still be reported; left to the stream's
    // destructor, the failure would go unseen.
    f.flush();
    if (!f)
    {
      *error = "cannot write " + path + ": " + std::strerror(errno);
      return false;
    }
    return true;
  }
  // True also when nothing was written.
  bool Commit(std::string* error)
  {
    if (mTemp.empty())
      return true;
    // On failure mTemp keeps its name and the destructor removes the file.
    if (std::rename(mTemp.c_str(), mPath.c_str()) != 0)
    {
      *error = "cannot write " + mPath + ": " + std::strerror(errno);
      return false;
    }
    mTemp.clear();
    return true;
  }

private:
  std::string mPath, mTemp;
};

// The whole file; false with *error set when it cannot be opened or read (a folder opens
// but does not read).
bool ReadWholeFile(const std::string& path, std::string* all, std::string* error)
{
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f)
  {
    *error = "cannot open " + path + ": " + std::strerror(errno);
    return false;
  }
  char buf[65536];
  size_t n;
  // Appends to *all, so the caller passes an empty string. fread returns 0 both at the end and on
  // an error, and ferror tells the two apart afterwards.
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
    all->append(buf, n);
  const bool failed = std::ferror(f) != 0;
  // Saved before fclose, which may overwrite errno.
  const int why = errno;
  std::fclose(f);
  if (failed)
    *error = "cannot read " + path + ": " + std::strerror(why);
  return !failed;
}

// An output must be a file (new or to replace): found out before anything is rendered, so
// that no output is put in place unless all of them can be.
bool CanWriteOver(const std::string& path, std::string* error)
{
  struct stat st;
  // An empty path is an option that was not given. A path that stat cannot find passes as a new
  // file; other obstacles come up when the file is written.
  if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    return true;
  *error = "cannot write " + path + ": " + std::strerror(EISDIR);
  return false;
}

// Both kinds of file share two opening lines: a header naming the kind, then "plugin", the ID and
// a count. The count means bytes for a chunk and parameters for a plain state. Must run after
// Load, since the file is checked against the loaded plug-in.
bool LoadState(testhost::VstHost& host, const std::string& path, std::string* error)
{
  std::string all;
  if (!ReadWholeFile(path, &all, error))
    return false;
  AEffect* e = host.Effect();
  const std::string bad = "state file " + path + " is damaged";
  std::istringstream s(all);
  std::string header, word, id;
  long count = -1;
  if (!std::getline(s, header) || !(s >> word >> id >> count) || word != "plugin" || count < 0)
  {
    *error = path + " is not a vorandel-host state file";
    return false;
  }
  // Compared before any content is used, because another plug-in's values or chunk would mean
  // nothing to this one.
  if (id != IdText(e->uniqueID))
  {
    *error = "state file " + path + " belongs to another plug-in (" + id + ", this one is " + IdText(e->uniqueID) + ")";
    return false;
  }
  if (header == "vorandel-host chunk 1")
  {
    // Takes exactly one newline. A formatted read would skip further white space, which may be the
    // first bytes of the chunk.
    if (s.get() != '\n')
    {
      *error = bad;
      return false;
    }
    const std::streamoff at = s.tellg();
    // The chunk must reach exactly to the end of the file: if it starts at byte 45 and count is
    // 100, the file must hold 145 bytes.
    if (at < 0 || size_t(at) + size_t(count) != all.size() || count == 0)
    {
      *error = bad + " (chunk size does not match)";
      return false;
    }
    // A copy, because the opcode takes a writable pointer and all is to stay as read.
    std::vector<char> chunk(all.begin() + at, all.end());
    if (!host.Dispatch(effSetChunk, 0, intptr_t(chunk.size()), chunk.data()))
    {
      *error = "the plug-in refused the state in " + path;
      return false;
    }
    return true;
  }
  if (header != "vorandel-host state 1")
  {
    *error = path + " is not a vorandel-host state file";
    return false;
  }
  // Checked before count is used as a size, so a damaged number cannot ask for a huge vector.
  if (count != e->numParams)
  {
    *error = "state file " + path + " holds " + std::to_string(count) + " parameters; the plug-in has " +
             std::to_string(e->numParams);
    return false;
  }
  // Read everything first: a damaged file changes nothing.
  std::vector<float> values(size_t(count), -1.f);
  std::string line;
  // Discards the rest of the "plugin" line, which the formatted reads left behind.
  std::getline(s, line);
  while (std::getline(s, line))
  {
    if (line.empty())
      continue;
    std::istringstream ls(line);
    long index;
    double v;
    // Written as a negated range so that NaN, which fails every comparison, is refused as well. If
    // an index appears twice, the later line replaces the earlier.
    if (!(ls >> index >> v) || index < 0 || index >= count || !(v >= 0.0 && v <= 1.0))
    {
      *error = bad + " (\"" + line.substr(0, 40) + "\")";
      return false;
    }
    values[size_t(index)] = float(v);
  }
  // The starting value of -1 lies outside the accepted range, so any that remains marks an index
  // no line supplied.
  for (size_t i = 0; i < values.size(); ++i)
    if (values[i] < 0.f)
    {
      *error = bad + " (parameter " + std::to_string(i) + " missing)";
      return false;
    }
  for (size_t i = 0; i < values.size(); ++i)
    host.SetParam(int(i), values[i]);
  return true;
}

// The automation of one parameter the plug-in sends (audioMasterAutomate), taken from the
// host's record after every block so that the record never fills up, however long the file.
class AutomationLog
{
public:
  explicit AutomationLog(int index) : mIndex(index) {}
  // Expected after every block, and once more after suspend.
  void Collect(testhost::VstHost& host)
  {
    mScratch.clear();
    // Drained even when no parameter is being logged; otherwise the host's record would keep
    // filling.
    host.TakeCalls(&mScratch);
    if (mIndex < 0)
      return;
    for (const testhost::HostCall& c : mScratch)
      if (c.opcode == audioMasterAutomate && c.index == mIndex)
        mPoints.push_back(c);
  }
  int Index() const { return mIndex; }
  const std::vector<testhost::HostCall>& Points() const { return mPoints; }

private:
  int mIndex;
  std::vector<testhost::HostCall> mScratch, mPoints;
};

// One value of a parameter at a host transport position.
struct ParamPoint
{
  // Counted in samples from the transport's start; PlainCsv divides by the rate to get seconds.
  int64_t samplePos;
  float normalized;
};

// Points as "time_s,value" in the parameter's plain unit.
std::string PlainCsv(testhost::VstHost& host, int index, const std::vector<ParamPoint>& points, double rate)
{
  std::ostringstream s;
  // The heading names parameter and unit, as in "time_s,Gain_dB", or "time_s,Gain_value" when
  // there is no unit.
  s << "time_s," << host.ParamName(index) << "_" << (host.ParamLabel(index).empty() ? "value" : host.ParamLabel(index))
    << "\n";
  char line[96];
  for (const ParamPoint& p : points)
  {
    double plain;
    // Where the host cannot convert to the plain unit, the normalised value is written instead.
    if (!host.PlainOfNormalized(index, p.normalized, &plain))
      plain = p.normalized;
    // Position 22050 at 44100 Hz is written as 0.500000.
    std::snprintf(line, sizeof line, "%.6f,%.6f\n", double(p.samplePos) / rate, plain);
    s << line;
  }
  return s.str();
}

std::string AutomationText(testhost::VstHost& host, const AutomationLog& log, double rate)
{
  std::vector<ParamPoint> points;
  // opt is the value that came with the automation call, already normalised, so it goes through
  // the same conversion as sampled points.
  for (const testhost::HostCall& c : log.Points())
    points.push_back({c.samplePos, c.opt});
  return PlainCsv(host, log.Index(), points, rate);
}

// The "Gain" parameter itself, sampled after every block: what the plug-in wrote, headless
// (the host reads it back as a host would, as a normalised value shown in dB).
class GainLog
{
public:
  explicit GainLog(int index) : mIndex(index) {}
  // A negative index turns sampling off, so BlockObservers can call this without checking whether
  // a log was asked for.
  void Sample(testhost::VstHost& host, int64_t samplePos)
  {
    if (mIndex >= 0) mPoints.push_back({samplePos, host.GetParam(mIndex)});
  }
  std::string Text(testhost::VstHost& host, double rate) const { return PlainCsv(host, mIndex, mPoints, rate); }
  int Points() const { return int(mPoints.size()); }

private:
  int mIndex;
  std::vector<ParamPoint> mPoints;
};

// The plug-in's editor open in a window of ours for the whole render, as in a DAW that
// records automation: idled after every block, with the blocks paced to real time, since
// the editor's timer (and the automation its meter sends) runs by the clock.
class EditorSession
{
public:
  bool Open(testhost::VstHost& host, std::string* error)
  {
    ERect* rect = nullptr;
    // The flag is tested first, so a plug-in that declares no editor is not asked for its size.
    if (!(host.Effect()->flags & effFlagsHasEditor) || !host.Dispatch(effEditGetRect, 0, 0, &rect) || !rect)
    {
      *error = "the plug-in has no editor for --editor";
      return false;
    }
    if (!mWindow.Create(rect->right - rect->left, rect->bottom - rect->top, host.EffectName().c_str()) ||
        !host.Dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(mWindow.WindowId())))
    {
      *error = "the editor did not open (it needs OpenGL 2.0 with framebuffer objects)";
      return false;
    }
    // Set only once everything has succeeded. AfterBlock and Close look at this pointer, so they
    // do nothing for a session that was never opened or failed to open.
    mHost = &host;
    mStart = std::chrono::steady_clock::now();
    return true;
  }
  // After a block: idles the editor until the wall clock has caught up with the audio.
  void AfterBlock(int64_t framesDone, double rate)
  {
    if (!mHost)
      return;
    // The deadline counts from the start and not from the previous block, so a late block is made
    // up for later. After 24000 frames at 48000 Hz it is 0.5 s past mStart.
    const auto due = mStart + std::chrono::duration<double>(double(framesDone) / rate);
    // Runs at least once, so the editor is idled even when rendering has fallen behind the clock.
    do
    {
      mWindow.Pump();
      mHost->Dispatch(effEditIdle);
      if (std::chrono::steady_clock::now() < due)
        std::this_thread::sleep_for(std::chrono::milliseconds(4));
    } while (std::chrono::steady_clock::now() < due);
  }
  void Close()
  {
    if (!mHost)
      return;
    // The plug-in lets go of its editor while the parent window still exists. Clearing mHost makes
    // the destructor's later call do nothing.
    mHost->Dispatch(effEditClose);
    mWindow.Destroy();
    mHost = nullptr;
  }
  ~EditorSession() { Close(); }

private:
  testhost::VstHost* mHost = nullptr;
  HostWindow mWindow;
  std::chrono::steady_clock::time_point mStart;
};

// What runs after every block besides the audio: the host's record drained into the
// automation log, "Gain" sampled, the editor idled.
struct BlockObservers
{
  // These are references, so the logs and the editor session must outlive this object.
  AutomationLog& automation;
  GainLog& gain;
  EditorSession& editor;
  double rate;

  void AfterBlock(testhost::VstHost& host, int64_t framesDone)
  {
    // The editor comes first: idling it may send automation or move "Gain", and the two calls
    // below then record that with the block just played.
    editor.AfterBlock(framesDone, rate);
    automation.Collect(host);
    gain.Sample(host, host.SamplePosition());
  }
};

// Host buffers by precision.
template <typename T>
T* HostIn(testhost::VstHost& h, int c);
template <>
float* HostIn<float>(testhost::VstHost& h, int c) { return h.FloatIn(c); }
template <>
double* HostIn<double>(testhost::VstHost& h, int c) { return h.DoubleIn(c); }
template <typename T>
T* HostOut(testhost::VstHost& h, int c);
template <>
float* HostOut<float>(testhost::VstHost& h, int c) { return h.FloatOut(c); }
template <>
double* HostOut<double>(testhost::VstHost& h, int c) { return h.DoubleOut(c); }
// The unnamed pointer is never read; its type alone selects the precision.
inline void RunBlock(testhost::VstHost& h, int n, float*) { h.ProcessFloat(n); }
inline void RunBlock(testhost::VstHost& h, int n, double*) { h.ProcessDouble(n); }

struct Sources
{
  // Borrowed pointers. Either demo or main is set, and side stays null when no side-chain file is
  // given.
  AudioReader* main = nullptr;
  AudioReader* side = nullptr;
  DemoSignal* demo = nullptr;
  // The length of the main signal, which sets how much is rendered: a longer side-chain is cut and
  // a shorter one ends in silence.
  int64_t frames = 0;
};

// Feeds the sources through the plug-in and writes what comes back. With compensation it renders
// longer by the latency and drops as many frames from the front. For 1000 frames, a latency of 100
// and blocks of 512, it runs 512, 512 and 76 frames and keeps 412, 512 and 76, which is 1000
// again. The writer must already be open with as many channels as nOut.
template <typename T>
bool RenderBlocks(testhost::VstHost& host, Sources& src, AudioWriter& writer, int64_t* latency, bool compensate,
                  LevelMeter& inMeter, LevelMeter& scMeter, LevelMeter& outMeter, BlockObservers& observers,
                  std::string* error)
{
  AEffect* e = host.Effect();
  const int block = host.MaxBlock();
  const int nIn = e->numInputs;
  const int nOut = std::min(e->numOutputs, 2);
  const size_t frames = size_t(block);
  std::vector<T> mainL(frames), mainR(frames), scL(frames), scR(frames);
  const T* mainCh[2] = {mainL.data(), mainR.data()};
  const T* scCh[2] = {scL.data(), scR.data()};
  int64_t drop = compensate ? *latency : 0;
  int64_t total = src.frames + drop;
  bool written = false;
  Progress progress(total);
  for (int64_t done = 0; done < total;)
  {
    const int n = int(std::min<int64_t>(block, total - done));
    if (src.demo)
      src.demo->Fill(mainL.data(), mainR.data(), scL.data(), scR.data(), n);
    else
    {
      // Reading on past the end gives silence, which pushes the delayed tail out of the plug-in.
      src.main->Read(mainL.data(), mainR.data(), n);
      if (src.side)
        src.side->Read(scL.data(), scR.data(), n);
      else
      {
        std::fill(scL.begin(), scL.end(), T(0));
        std::fill(scR.begin(), scR.end(), T(0));
      }
    }
    // Frames of this block that belong to the signal and not to the latency tail. In the example
    // above they are 512, 488 and 0, so the silent tail does not lower the input levels.
    const int live = int(std::max<int64_t>(0, std::min<int64_t>(n, src.frames - done)));
    inMeter.Add(mainCh, 2, 0, live);
    if (src.side || src.demo)
      scMeter.Add(scCh, 2, 0, live);
    // Each input is filled anew for every block; those beyond the fourth get silence.
    for (int c = 0; c < nIn; ++c)
    {
      const T* from = c == 0 ? mainL.data() : c == 1 ? mainR.data() : c == 2 ? scL.data() : c == 3 ? scR.data() : nullptr;
      T* to = HostIn<T>(host, c);
      if (from)
        std::copy(from, from + n, to);
      else
        std::fill(to, to + n, T(0));
    }
    // A typed null pointer picks the float or double overload.
    RunBlock(host, n, static_cast<T*>(nullptr));
    observers.AfterBlock(host, done + n);
    // Some plug-ins settle their latency in the first blocks (and say so through
    // audioMasterIOChanged): follow it until the first output sample is kept.
    if (!written && e->initialDelay != *latency)
    {
      *latency = std::max(0, e->initialDelay);
      // Moving drop is possible only while no frame has been kept; later it would cut a hole in
      // the output or repeat part of it. Without compensation the first block is already kept, so
      // a change is noted only there.
      if (compensate)
      {
        drop = *latency;
        total = src.frames + drop;
      }
    }
    // Latency can span several blocks: a drop of 700 with blocks of 512 skips all of the first and
    // 188 frames of the second. Once done passes drop the difference is negative and clamps to 0.
    const int skip = int(std::max<int64_t>(0, std::min<int64_t>(n, drop - done)));
    // A plug-in with one output has it in both slots, so neither pointer refers to an output that
    // does not exist.
    const T* outCh[2] = {HostOut<T>(host, 0), HostOut<T>(host, nOut > 1 ? 1 : 0)};
    written = written || skip < n;
    if (!writer.Write(outCh, skip, n - skip))
    {
      *error = "cannot write the output file (disk full?)";
      return false;
    }
    outMeter.Add(outCh, nOut, skip, n - skip);
    done += n;
    progress.Update(done);
  }
  progress.Done();
  return true;
}

} // namespace

// Checks everything that can be checked before rendering, then loads, sets up and runs the
// plug-in, and puts files in place only at the end. Early returns rely on destructors to remove
// the temporaries.
int RunRender(const std::vector<std::string>& args)
{
  RenderOptions o;
  if (const int rc = ParseOptions(args, &o))
    return rc;
  std::string error;
  for (const std::string* path : {&o.out, &o.automation, &o.gainCsv, &o.saveState})
    if (!CanWriteOver(*path, &error))
      return Fail(error);

  // Inputs first: nothing is loaded or written when they are wrong.
  AudioReader mainFile, sideFile;
  double rate = o.rate > 0 ? o.rate : 44100.0;
  if (!o.demo)
  {
    if (!mainFile.Open(o.in, &error))
      return Fail(error);
    // Only an explicit --rate can conflict; without one the file's rate is taken over below.
    if (o.rate > 0 && o.rate != mainFile.Rate())
      return Fail("--rate " + std::to_string(long(o.rate)) + " does not match " + o.in + " (" +
                  std::to_string(mainFile.Rate()) + " Hz); files are not resampled");
    rate = mainFile.Rate();
    if (!o.sidechain.empty())
    {
      if (!sideFile.Open(o.sidechain, &error))
        return Fail(error);
      if (sideFile.Rate() != mainFile.Rate())
        return Fail("side-chain " + o.sidechain + " is at " + std::to_string(sideFile.Rate()) + " Hz, " + o.in +
                    " at " + std::to_string(mainFile.Rate()) + " Hz; files are not resampled");
    }
    // A file cut short plays what it holds, and the user hears why it ends early.
    const std::pair<const AudioReader*, const std::string*> inputs[] = {{&mainFile, &o.in}, {&sideFile, &o.sidechain}};
    // A side-chain that was never opened announces 0 frames, so it needs no separate test.
    for (const auto& in : inputs)
      if (in.first->AnnouncedFrames() > 0)
        std::fprintf(stderr, "vorandel-host: warning: %s is cut short: its data chunk announces %lld frames, %lld are "
                     "there; rendering those\n", in.second->c_str(), (long long)in.first->AnnouncedFrames(),
                     (long long)in.first->Frames());
  }

  testhost::VstHost host;
  if (!o.product.empty())
  {
    testhost::HostIdentity id;
    id.product = o.product;
    host.SetIdentity(id);
  }
  if (!host.Load(o.plugin))
    return Fail(host.Error());
  AEffect* e = host.Effect();
  // Both the flag and the function pointer are tested, since the flag is only the plug-in's word
  // and the pointer is what gets called.
  if (!(e->flags & effFlagsCanReplacing) || !e->processReplacing)
    return Fail("the plug-in cannot process replacing (required by VST 2.4)");
  if (o.useDouble && (!(e->flags & effFlagsCanDoubleReplacing) || !e->processDoubleReplacing))
    return Fail("the plug-in cannot process double precision; drop --double");

  host.Open(rate, int32_t(o.block));
  // RenderBlocks depends on this: it reads output 0 unconditionally and averages levels over the
  // output count.
  if (e->numInputs < 1 || e->numOutputs < 1)
    return Fail("the plug-in has " + std::to_string(e->numInputs) + " inputs and " + std::to_string(e->numOutputs) +
                " outputs; an effect with audio in and out is needed");
  // The third input is the first to carry the side-chain. A plug-in with exactly three gets only
  // its left channel.
  if (!o.sidechain.empty() && e->numInputs < 3)
    return Fail("the plug-in has " + std::to_string(e->numInputs) + " inputs: no side-chain input for " + o.sidechain);
  const std::string effect = host.EffectName();

  // Shared by both logs, as they follow the same parameter. It stays -1 when neither is asked for.
  int gainIndex = -1;
  if (!o.automation.empty() && (gainIndex = host.FindParam("Gain")) < 0)
    return Fail("the plug-in has no parameter \"Gain\" to write to " + o.automation);
  if (!o.gainCsv.empty() && (gainIndex = host.FindParam("Gain")) < 0)
    return Fail("the plug-in has no parameter \"Gain\" to write to " + o.gainCsv);
  // Loaded before the --set values, so that these override single parameters of the state.
  if (!o.state.empty() && !LoadState(host, o.state, &error))
    return Fail(error);
  std::vector<int> setIndices;
  for (const auto& set : o.sets)
  {
    const int index = host.FindParam(set.first);
    if (index < 0)
    {
      std::string known;
      // Lists at most 40 names to keep the message readable.
      for (int i = 0; i < host.NumParams() && i < 40; ++i)
        known += (i ? ", " : "") + host.ParamName(i);
      return Fail("unknown parameter \"" + set.first + "\" (the plug-in has: " + known + ")");
    }
    // The table is searched with the name the plug-in reports for the index, not with what the
    // user typed.
    const char* named = ValueFromName(effect, host.ParamName(index), set.second);
    if (!host.SetParamFromText(index, named ? named : set.second, &error))
      return Fail(error);
    // Kept so that the settings can be printed after resume, as the plug-in itself then shows
    // them.
    setIndices.push_back(index);
  }

  AudioWriter writer;
  const int outChannels = std::min(e->numOutputs, 2);
  // Opened only after the state and settings have been accepted, so mistakes in those create no
  // temporary file.
  if (!writer.Open(o.out, outChannels, int(rate), &error))
    return Fail(error);

  host.Resume();
  // Declared after host, so on an early return it is destroyed first and can still close the
  // editor through it.
  EditorSession editor;
  if (o.editor && !editor.Open(host, &error))
    return Fail(error);
  // Read after resume, when a plug-in may have updated its latency. A negative report counts as 0.
  int64_t latency = std::max(0, e->initialDelay);
  // RenderBlocks may change latency, so the first figure is kept to tell whether it did.
  const int64_t reportedLatency = latency;
  std::printf("%-12s%s (%s): %d inputs, %d outputs, latency %ld samples%s\n", "plug-in", effect.c_str(),
              host.VendorString().c_str(), e->numInputs, e->numOutputs, long(latency),
              latency ? (o.compensateLatency ? " (compensated)" : " (not compensated)") : "");
  for (int index : setIndices)
    std::printf("%-12s%s = %s\n", "set", host.ParamName(index).c_str(), Shown(host, index).c_str());

  // Lives in this scope and not in the branch, because src.demo points to it throughout the
  // render.
  DemoSignal demo(rate);
  Sources src;
  if (o.demo)
  {
    src.demo = &demo;
    src.frames = demo.Frames();
    std::printf("%-12sdemo: %.1f s at %ld Hz, main level wandering +-8 dB around -20 dBFS, steady side-chain\n",
                "input", double(src.frames) / rate, long(rate));
  }
  else
  {
    src.main = &mainFile;
    src.side = o.sidechain.empty() ? nullptr : &sideFile;
    src.frames = mainFile.Frames();
    std::printf("%-12s%s: %d channel%s, %d Hz, %.2f s\n", "input", o.in.c_str(), mainFile.Channels(),
                mainFile.Channels() > 1 ? "s" : "", mainFile.Rate(), double(src.frames) / rate);
    if (src.side)
      std::printf("%-12s%s: %d channel%s, %.2f s\n", "side-chain", o.sidechain.c_str(), sideFile.Channels(),
                  sideFile.Channels() > 1 ? "s" : "", double(sideFile.Frames()) / rate);
    if (e->numInputs == 1 && mainFile.Channels() == 2)
      std::printf("%-12sthe plug-in has one input: it gets the left channel\n", "note");
  }

  LevelMeter inMeter, scMeter, outMeter;
  inMeter.Setup(rate);
  scMeter.Setup(rate);
  outMeter.Setup(rate);
  // Each log is switched off separately with -1, since gainIndex may have been found for the other
  // one alone.
  AutomationLog automation(o.automation.empty() ? -1 : gainIndex);
  GainLog gain(o.gainCsv.empty() ? -1 : gainIndex);
  BlockObservers observers{automation, gain, editor, rate};
  if (o.editor)
    std::printf("%-12sopen during the render, which runs in real time\n", "editor");
  const bool ok = o.useDouble ? RenderBlocks<double>(host, src, writer, &latency, o.compensateLatency, inMeter,
                                                     scMeter, outMeter, observers, &error)
                              : RenderBlocks<float>(host, src, writer, &latency, o.compensateLatency, inMeter,
                                                    scMeter, outMeter, observers, &error);
  // Closed before the result is looked at, so a failed render also ends the editor while the
  // plug-in is loaded.
  editor.Close();
  if (!ok)
    return Fail(error);
  if (latency != reportedLatency)
    std::printf("%-12sthe plug-in reported %ld samples of latency while processing%s\n", "latency", long(latency),
                o.compensateLatency ? " (compensated)" : "");
  host.Suspend();
  // Picks up calls made during suspend, which no block follows.
  automation.Collect(host);
  // Tested before any output is completed; the writer's destructor then removes the audio rendered
  // so far.
  if (host.GuardFaults() > 0)
    return Fail("the plug-in wrote outside the buffers it was given (" + std::to_string(host.GuardFaults()) +
                " guard values changed); output discarded");

  const int points = int(automation.Points().size());
  const int64_t lostCalls = host.DroppedCalls(); // more in one block than the record holds
  // Every file is complete beside its name before any is put in place.
  PendingFile automationFile, gainFile, stateFile;
  // The texts need the plug-in for names, units and conversions, so all three are made before
  // Unload.
  if (!o.automation.empty() && !automationFile.Write(o.automation, AutomationText(host, automation, rate), &error))
    return Fail(error);
  if (!o.gainCsv.empty() && !gainFile.Write(o.gainCsv, gain.Text(host, rate), &error))
    return Fail(error);
  std::string stateText;
  if (!o.saveState.empty() &&
      (!StateText(host, o.saveState, &stateText, &error) || !stateFile.Write(o.saveState, stateText, &error)))
    return Fail(error);
  host.Unload();
  // The chain stops at the first failure, and files not yet committed are removed by their
  // destructors. Finish must precede the writer's Commit, which refuses an open file. Those not
  // asked for commit as successes.
  if (!writer.Finish(&error) || !writer.Commit(&error) || !automationFile.Commit(&error) ||
      !gainFile.Commit(&error) || !stateFile.Commit(&error))
    return Fail(error);

  // The report comes after the commits, so it appears only when the files are in place.
  std::printf("%-12sRMS           400 ms range after the first second\n", "levels");
  std::printf("  %-10s%s\n", "input", inMeter.Text().c_str());
  if (src.side || src.demo)
    std::printf("  %-10s%s\n", "side-chain", scMeter.Text().c_str());
  std::printf("  %-10s%s\n", "output", outMeter.Text().c_str());
  if (!o.automation.empty())
    std::printf("%-12s%s: %d point%s of \"Gain\"%s\n", "automation", o.automation.c_str(), points,
                points == 1 ? "" : "s", points ? "" : " (the plug-in sent none)");
  if (!o.automation.empty() && lostCalls > 0)
    std::printf("%-12s%ld calls of the plug-in came within single blocks beyond what the host keeps: lost\n",
                "automation", long(lostCalls));
  if (!o.gainCsv.empty())
    std::printf("%-12s%s: \"Gain\" after each of %d blocks\n", "gain", o.gainCsv.c_str(), gain.Points());
  if (!o.saveState.empty())
    std::printf("%-12s%s\n", "state", o.saveState.c_str());
  // The count is the source's length: the latency frames rendered on top were dropped from the
  // front.
  std::printf("%-12s%s: %ld frames, %d channel%s, %ld Hz\n", "wrote", o.out.c_str(), long(src.frames), outChannels,
              outChannels > 1 ? "s" : "", long(rate));
  return 0;
}
