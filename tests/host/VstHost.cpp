/*
 * Loads a VST 2.4 plug-in from a shared library, drives it as a host would, and records what it
 * asks of the host. Load, Open and Resume must come in that order before a process call has any
 * effect; Unload walks the same road back through Close and Suspend. A block clears the outputs,
 * arms the probe, runs the plug-in, disarms the probe and then checks the guard samples around the
 * buffers. Calls from the plug-in arrive at HostCallback, which finds the host object and passes
 * them to Answer, where they are logged under a mutex and answered from the sample position, block
 * flags and transport that the process calls maintain.
 */
#include "tests/host/VstHost.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace testhost
{

namespace
{

// The host being loaded: the plug-in may call back from its entry point before the
// effect record (and our pointer in it) exists.
thread_local VstHost* tLoadingHost = nullptr;

// The host extension some plug-ins answer through effVendorSpecific: index 7 is the display
// of a normalised value, index 8 asks whether a parameter is enumerated (not continuous).
constexpr intptr_t kHostExtensionAnswer = 0xBEEF;
constexpr int32_t kHostExtensionIntParam = 8;

// The pattern written around each channel. Both types use a NaN, which compares unequal even to
// itself, so a guard has to be compared byte by byte and never with ==.
template <typename T>
T GuardValue();
template <>
float GuardValue<float>()
{
  const uint32_t bits = 0x7FA1B2C3u; // a NaN no arithmetic produces
  float f;
  // Copying the bytes keeps the exact bit pattern; assigning the integer would convert its numeric
  // value instead.
  std::memcpy(&f, &bits, sizeof f);
  return f;
}
template <>
double GuardValue<double>()
{
  const uint64_t bits = 0x7FF4A1B2C3D4E5F6ull;
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

// Cuts the text to fit and always terminates it: with size 8, a ten-letter text keeps its first 7
// letters. The size includes the terminator and must be at least 1, since size - 1 would wrap
// around at zero.
void CopyText(void* ptr, const std::string& text, size_t size)
{
  if (!ptr)
    return;
  const size_t n = std::min(text.size(), size - 1);
  std::memcpy(ptr, text.data(), n);
  static_cast<char*>(ptr)[n] = '\0';
}

// The two ends move towards each other and stop when they meet, so an all-blank text gives an
// empty string. The casts matter because isspace is undefined for negative char values.
std::string Trim(const std::string& s)
{
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b])))
    ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1])))
    --e;
  return s.substr(b, e - b);
}

// Compares byte by byte after the length check, so a multi-byte character gets no case folding
// beyond what tolower does to its single bytes.
bool SameNoCase(const std::string& a, const std::string& b)
{
  if (a.size() != b.size())
    return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// A display read as a number ("-6.0", "+6.00 dB", "-inf"); decimals counts the digits after
// the point, which sets how closely the text can match a value.
bool ParseDisplay(const std::string& text, double* value, int* decimals = nullptr)
{
  const std::string t = Trim(text);
  if (t.empty())
    return false;
  char* end = nullptr;
  const double v = std::strtod(t.c_str(), &end);
  // No digits read, or a NaN, is a failure. Infinity passes, because a display such as "-inf" is a
  // usable end of a range; callers that need a finite value test for it themselves.
  if (end == t.c_str() || std::isnan(v))
    return false;
  if (decimals)
  {
    *decimals = 0;
    // Only a point inside the number counts. In "+6.00 dB" parsing ends after the last zero, so
    // end - dot - 1 gives 2; a point in the unit behind the number is ignored.
    const char* dot = std::strchr(t.c_str(), '.');
    if (dot && dot < end)
      *decimals = int(end - dot - 1);
  }
  *value = v;
  return true;
}

// The whole text as a decimal number (no unit, no trailing characters).
bool ParseDecimal(const std::string& text, double* value)
{
  // Only decimal notation ([sign] digits [. digits] [exponent]): strtod alone would also take
  // "0x10", "inf" and "nan", which no user means as a plain value.
  const std::string t = Trim(text);
  // Digits on both sides of the point go into one count, so ".5" and "5." are accepted while "."
  // and a lone sign are not.
  size_t i = (!t.empty() && (t[0] == '+' || t[0] == '-')) ? 1 : 0;
  size_t digits = 0;
  for (; i < t.size() && std::isdigit(static_cast<unsigned char>(t[i])); ++i) ++digits;
  if (i < t.size() && t[i] == '.')
    for (++i; i < t.size() && std::isdigit(static_cast<unsigned char>(t[i])); ++i) ++digits;
  if (digits == 0)
    return false;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E'))
  {
    size_t e = i + 1;
    if (e < t.size() && (t[e] == '+' || t[e] == '-'))
      ++e;
    const size_t first = e;
    while (e < t.size() && std::isdigit(static_cast<unsigned char>(t[e])))
      ++e;
    // An exponent mark needs at least one digit after it: "1e" and "1e+" are refused.
    if (e == first)
      return false;
    i = e;
  }
  // Anything left over, such as the unit in "6 dB", makes this a text and not a number.
  if (i != t.size())
    return false;
  const double v = std::strtod(t.c_str(), nullptr);
  // Well-formed input can still overflow: "1e999" becomes infinity here and is refused.
  if (!std::isfinite(v))
    return false;
  *value = v;
  return true;
}

// Half a unit of the last digit shown, plus a small relative margin for floating-point error. For
// v = -6 shown with one decimal this is 0.05 + 0.000000006; with no decimals the first part is
// 0.5.
double Tolerance(int decimals, double v)
{
  return 0.5 * std::pow(10.0, -decimals) + 1e-9 * std::max(1.0, std::fabs(v));
}

} // namespace

// --- guarded buffers ---

template <typename T>
void GuardedChannels<T>::Allocate(int channels, int frames)
{
  channels = std::max(channels, 1); // a valid pointer array even for zero channels
  // An unchanged shape keeps the buffers as they are, samples included, so calling this again does
  // not silence an input already filled in.
  if (channels == int(mStore.size()) && frames == mFrames)
    return;
  mFrames = frames;
  // Each channel holds kGuard samples, then the audio, then kGuard samples more.
  mStore.assign(size_t(channels), std::vector<T>(size_t(frames + 2 * kGuard), T(0)));
  mPointers.resize(size_t(channels));
  for (int c = 0; c < channels; ++c)
  {
    std::fill(mStore[c].begin(), mStore[c].begin() + kGuard, GuardValue<T>());
    std::fill(mStore[c].end() - kGuard, mStore[c].end(), GuardValue<T>());
    // The plug-in gets a pointer past the lower guard, so a write at index -1 lands in the guard.
    // These pointers go stale as soon as a channel's vector is reallocated, so they are renewed
    // together with the store.
    mPointers[c] = mStore[c].data() + kGuard;
  }
}

// Returns how many guard samples changed since the last check and restores them, so one stray
// write is counted once and not again after every later block. The upper guard starts after
// mFrames samples, not after the length of a shorter block.
template <typename T>
int GuardedChannels<T>::CheckGuards()
{
  const T guard = GuardValue<T>();
  int faults = 0;
  for (auto& ch : mStore)
  {
    for (int i = 0; i < kGuard; ++i)
    {
      T* lo = &ch[size_t(i)];
      // Walks inwards from the channel's last sample, so both guards are covered by the same loop.
      T* hi = &ch[ch.size() - 1 - size_t(i)];
      if (std::memcmp(lo, &guard, sizeof(T)) != 0)
      {
        ++faults;
        *lo = guard;
      }
      if (std::memcmp(hi, &guard, sizeof(T)) != 0)
      {
        ++faults;
        *hi = guard;
      }
    }
  }
  return faults;
}

// Zeroes the first frames samples of each channel, at most mFrames, and leaves the guards alone.
template <typename T>
void GuardedChannels<T>::Clear(int frames)
{
  for (auto& ch : mStore)
    std::fill(ch.begin() + kGuard, ch.begin() + kGuard + std::min(frames, mFrames), T(0));
}

// The member templates are defined only in this source file, so the two sample types must be
// instantiated here for other sources to link.
template class GuardedChannels<float>;
template class GuardedChannels<double>;

// --- loading and lifecycle ---

VstHost::VstHost() { mCalls.reserve(kMaxCalls); }

VstHost::~VstHost() { Unload(); }

// Lets go of the current plug-in first, even if the new one then fails to load. On failure it
// returns false with the reason in mError and no library left open.
bool VstHost::Load(const std::string& path)
{
  Unload();
  mError.clear();
  // dlopen looks a name without a slash up on the library path; a file of that name in the
  // working folder is what a user naming it means.
  const bool here = path.find('/') == std::string::npos && access(path.c_str(), F_OK) == 0;
  // RTLD_NOW resolves every symbol at once, so a missing one fails here with a message and not in
  // the middle of a later call. RTLD_LOCAL keeps the plug-in's symbols from serving libraries
  // loaded afterwards.
  mLibrary = dlopen((here ? "./" + path : path).c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!mLibrary)
  {
    const char* why = dlerror();
    mError = std::string("cannot load plug-in: ") + (why ? why : path);
    return false;
  }
  // VSTPluginMain is the preferred entry name; "main" is tried for plug-ins that export only that.
  void* sym = dlsym(mLibrary, "VSTPluginMain");
  if (!sym)
    sym = dlsym(mLibrary, "main");
  if (!sym)
  {
    mError = "not a VST 2.4 plug-in: " + path + " exports neither VSTPluginMain nor main";
    Unload();
    return false;
  }
  VstPluginMainProc entry;
  static_assert(sizeof entry == sizeof sym, "function pointer size");
  // Copies the address because dlsym returns an object pointer, which standard C++ does not
  // promise can be cast to a function pointer.
  std::memcpy(&entry, &sym, sizeof entry);
  // Set only around the entry call, so that HostCallback can reach this object while resvd1 is
  // still empty. mEffect is null during that time, and answers that use it must allow for this.
  tLoadingHost = this;
  AEffect* effect = entry(&VstHost::HostCallback);
  tLoadingHost = nullptr;
  if (!effect)
  {
    mError = "the plug-in " + path + " refused to create an instance";
    Unload();
    return false;
  }
  if (effect->magic != kEffectMagic)
  {
    char buf[128];
    std::snprintf(buf, sizeof buf, "not a VST 2.4 plug-in: wrong magic 0x%08X in ", unsigned(effect->magic));
    mError = buf + path;
    Unload(); // an unknown record: never call through it
    return false;
  }
  // From here on callbacks find the host through the record. It holds this object's address, so
  // the object must not move while the plug-in is loaded.
  effect->resvd1 = reinterpret_cast<intptr_t>(this);
  mEffect = effect;
  return true;
}

// Gives 0 when there is no effect or no dispatcher, which callers read as "not answered".
intptr_t VstHost::Dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
  if (!mEffect || !mEffect->dispatcher)
    return 0;
  return mEffect->dispatcher(mEffect, opcode, index, value, ptr, opt);
}

void VstHost::Open(double sampleRate, int32_t maxBlock)
{
  if (!mEffect)
    return;
  // Stored before effOpen because the plug-in may ask for the rate or block size during any of the
  // calls below. mMaxBlock later sizes the buffers and limits each block.
  mSampleRate = sampleRate;
  mMaxBlock = maxBlock;
  Dispatch(effOpen);
  mOpen = true;
  Dispatch(effSetSampleRate, 0, 0, nullptr, float(sampleRate));
  Dispatch(effSetBlockSize, 0, maxBlock);
}

void VstHost::Resume()
{
  if (!mEffect || mResumed)
    return;
  // Channel counts may change while the plug-in adapts to the host: size the buffers now.
  mFloatIn.Allocate(mEffect->numInputs, mMaxBlock);
  mFloatOut.Allocate(mEffect->numOutputs, mMaxBlock);
  mDoubleIn.Allocate(mEffect->numInputs, mMaxBlock);
  mDoubleOut.Allocate(mEffect->numOutputs, mMaxBlock);
  // Mains go on before processing starts, and Suspend undoes the two in reverse. mResumed is still
  // false here, so a time query from inside these calls does not report a playing transport.
  Dispatch(effMainsChanged, 0, 1);
  Dispatch(effStartProcess);
  mSamplePos = 0;
  mFirstBlock = true;
  mResumed = true;
}

void VstHost::Suspend()
{
  if (!mEffect || !mResumed)
    return;
  // Cleared before the plug-in is told, so process calls are already refused and time queries no
  // longer say playing while it winds down.
  mResumed = false;
  Dispatch(effStopProcess);
  Dispatch(effMainsChanged, 0, 0);
}

void VstHost::Close()
{
  if (!mEffect)
    return;
  Suspend();
  // Also sent to an instance that was loaded but never opened. The plug-in may free its record in
  // this call, so the pointer is dropped right after it.
  Dispatch(effClose);
  mEffect = nullptr;
  mOpen = false;
}

void VstHost::Unload()
{
  // The plug-in must be closed while its code is still mapped; after dlclose a call through
  // mEffect would jump into unmapped memory. If loading failed before mEffect was set, Close does
  // nothing and only the library is released.
  Close();
  if (mLibrary)
  {
    dlclose(mLibrary);
    mLibrary = nullptr;
  }
}

// --- texts and parameters ---

std::string VstHost::TextCall(int32_t opcode, int32_t index)
{
  char buf[512] = {}; // plug-ins often write more than the standard's nominal sizes
  Dispatch(opcode, index, 0, buf);
  // Ends the text even if the plug-in filled the buffer without a terminator. As the buffer starts
  // zeroed, an unanswered call gives an empty string.
  buf[sizeof buf - 1] = '\0';
  return buf;
}

std::string VstHost::EffectName() { return TextCall(effGetEffectName, 0); }
std::string VstHost::VendorString() { return TextCall(effGetVendorString, 0); }
std::string VstHost::ProductString() { return TextCall(effGetProductString, 0); }

// Returns false and leaves both outputs untouched when the plug-in does not answer. Either output
// may be null.
bool VstHost::PinLabel(bool input, int index, std::string* label, int32_t* flags)
{
  VstPinProperties props = {};
  if (!Dispatch(input ? effGetInputProperties : effGetOutputProperties, index, 0, &props))
    return false;
  props.label[sizeof props.label - 1] = '\0';
  if (label)
    *label = props.label;
  if (flags)
    *flags = props.flags;
  return true;
}

std::string VstHost::ParamName(int index) { return TextCall(effGetParamName, index); }
std::string VstHost::ParamLabel(int index) { return TextCall(effGetParamLabel, index); }
std::string VstHost::ParamDisplay(int index) { return TextCall(effGetParamDisplay, index); }

float VstHost::GetParam(int index)
{
  return mEffect && mEffect->getParameter ? mEffect->getParameter(mEffect, index) : 0.f;
}

void VstHost::SetParam(int index, float normalized)
{
  if (mEffect && mEffect->setParameter)
    mEffect->setParameter(mEffect, index, normalized);
}

// Looks through all names for an exact match before trying a looser one, so "gain" finds "gain"
// even if "Gain" has a lower index. Among equal names the lowest index wins; -1 means none.
int VstHost::FindParam(const std::string& name)
{
  for (int i = 0; i < NumParams(); ++i)
    if (ParamName(i) == name)
      return i;
  for (int i = 0; i < NumParams(); ++i)
    if (SameNoCase(Trim(ParamName(i)), Trim(name)))
      return i;
  return -1;
}

bool VstHost::StringToParam(int index, const std::string& text)
{
  // The dispatcher takes a writable pointer, so the plug-in gets a terminated copy and not the
  // caller's string.
  std::vector<char> buf(text.begin(), text.end());
  buf.push_back('\0');
  return Dispatch(effString2Parameter, index, 0, buf.data()) != 0;
}

std::string VstHost::DisplayOfNormalized(int index, float normalized)
{
  char buf[512] = {};
  // The host-extension query (effVendorSpecific with effGetParamDisplay) leaves the value alone.
  if (Dispatch(effVendorSpecific, effGetParamDisplay, index, buf, normalized) == kHostExtensionAnswer)
  {
    buf[sizeof buf - 1] = '\0';
    return buf;
  }
  // Without the extension the value has to be set to be seen, so the plug-in really holds it for a
  // moment before the old one is put back.
  const float old = GetParam(index);
  SetParam(index, normalized);
  std::string text = ParamDisplay(index);
  SetParam(index, old);
  return text;
}

// Tries for a finer value than the display shows. If the middle displays as the mean of the two
// ends, the range is taken as linear: with ends -60 and 0 and a middle of "-30.0", a normalised
// 0.25 gives -60 + 60 * 0.25 = -45.
bool VstHost::PlainOfNormalized(int index, float normalized, double* plain)
{
  double lo, hi, mid, v;
  int dMid = 0;
  if (ParseDisplay(DisplayOfNormalized(index, 0.f), &lo) && ParseDisplay(DisplayOfNormalized(index, 1.f), &hi) &&
      std::isfinite(lo) && std::isfinite(hi) && ParseDisplay(DisplayOfNormalized(index, 0.5f), &mid, &dMid) &&
      std::fabs(mid - 0.5 * (lo + hi)) <= Tolerance(dMid, mid))
  {
    *plain = lo + (hi - lo) * double(normalized);
    return true;
  }
  // A curved range, or one with an infinite end, falls back to the display itself, so the result
  // is only as fine as its digits.
  if (!ParseDisplay(DisplayOfNormalized(index, normalized), &v))
    return false;
  *plain = v;
  return true;
}

// Sets a parameter from typed text. A decimal number goes through the plug-in's own parser and
// then a search for a matching display; other text is matched against the displays. Success is
// reported only after the display has confirmed the result.
bool VstHost::SetParamFromText(int index, const std::string& rawText, std::string* error)
{
  const std::string text = Trim(rawText);
  const std::string name = ParamName(index);
  const float old = GetParam(index);
  // The attempts below move the parameter, so each failure leaves through here to restore the
  // value it had on entry.
  auto fail = [&](const std::string& why) {
    SetParam(index, old);
    if (error)
      *error = why;
    return false;
  };

  double v;
  if (ParseDecimal(text, &v))
  {
    // An enumerated parameter (the plug-in says so through the host extension) takes only
    // the values it shows: one between them is refused, not rounded to a neighbour.
    if (Dispatch(effVendorSpecific, kHostExtensionIntParam, index) == kHostExtensionAnswer)
    {
      std::vector<std::string> values;
      bool known = false;
      for (int k = 0; k <= 1000; ++k)
      {
        const std::string d = Trim(DisplayOfNormalized(index, float(k) / 1000.f));
        // Steps through 1001 positions and keeps a display only when it differs from the previous
        // one, which leaves each run of equal displays in the list once.
        if (!values.empty() && values.back() == d)
          continue;
        values.push_back(d);
        double dv;
        known = known || (ParseDisplay(d, &dv) && std::fabs(dv - v) <= 1e-9 * std::max(1.0, std::fabs(v)));
      }
      if (!known)
      {
        std::string list;
        for (size_t i = 0; i < values.size(); ++i)
        {
          // A list of more than 12 values is shortened to the first five and the last. The index
          // jumps to size - 2 and the loop's increment then lands on the final entry.
          if (values.size() > 12 && i == 5)
          {
            list += ", ...";
            i = values.size() - 2;
            continue;
          }
          list += (i ? ", " : "") + values[i];
        }
        return fail(name + " has no value " + text + " (it takes " + list + ")");
      }
    }
    const std::string loText = DisplayOfNormalized(index, 0.f), hiText = DisplayOfNormalized(index, 1.f);
    double lo, hi;
    int dLo = 0, dHi = 0;
    const bool ranged = ParseDisplay(loText, &lo, &dLo) && ParseDisplay(hiText, &hi, &dHi);
    if (ranged)
    {
      // The end with more decimals sets the margin: for a range up to "0.0", 0.04 is still
      // accepted and 0.06 is not. An end that reads as "-inf" rules out nothing on its side.
      const double tol = Tolerance(std::max(dLo, dHi), v);
      if (v < std::min(lo, hi) - tol || v > std::max(lo, hi) + tol)
      {
        const std::string label = ParamLabel(index);
        return fail("value " + text + " for " + name + " is out of range (" + Trim(lo < hi ? loText : hiText) +
                    " .. " + Trim(lo < hi ? hiText : loText) + (label.empty() ? "" : " " + label) + ")");
      }
    }
    // Judges the value the parameter holds now by what it shows: "-6.0" matches a request for
    // -6.04, as the gap is within half a tenth. The number shown is passed back even when it does
    // not match.
    auto displayMatches = [&](double* shown) {
      double d;
      int dec = 0;
      if (!ParseDisplay(ParamDisplay(index), &d, &dec))
        return false;
      if (shown)
        *shown = d;
      return std::fabs(d - v) <= Tolerance(dec, v);
    };
    // The plug-in's own parser first; its result must show the value asked for.
    if (StringToParam(index, text) && displayMatches(nullptr))
      return true;
    // The plug-in's parser may have moved the parameter to a value that does not match, so the
    // search starts again from the old one.
    SetParam(index, old);
    // Endpoints such as "-inf" still bisect: only the order of the ends matters.
    if (!ranged || lo == hi)
      return fail("cannot set " + name + " to " + text + ": its display is not a number");
    // Bisection over the normalised range through the display (monotonic parameters):
    // the values that display v lie between two boundaries; take the middle of them, so a
    // display rounded to a step ("-6.0") gets the plain value itself, not a step edge.
    const bool rising = hi > lo;
    const double eps = 1e-9 * std::max(1.0, std::fabs(v));
    // Halves the range, keeping a on the "before" side and b beyond it. The lower boundary returns
    // b, the first position found that shows v or later; the upper returns a, the last found that
    // does not go past v.
    auto boundary = [&](bool upper) {
      float a = 0.f, b = 1.f;
      for (int i = 0; i < 40; ++i)
      {
        const float m = 0.5f * (a + b);
        // Stops once no float lies between the two ends, as further halving would not move them.
        if (m <= a || m >= b)
          break;
        double d;
        if (!ParseDisplay(DisplayOfNormalized(index, m), &d))
          break;
        // "before" the boundary: below v (lower), or not above v (upper), for a rising display.
        const bool before = rising ? (upper ? d <= v + eps : d < v - eps) : (upper ? d >= v - eps : d > v + eps);
        if (before)
          a = m;
        else
          b = m;
      }
      return upper ? a : b;
    };
    // For a linear -60 to 0 range shown with one decimal, "-6.0" covers about 0.8992 to 0.9008,
    // and the middle of that is 0.9, which is exactly -6.
    const float nLow = boundary(false), nHigh = boundary(true);
    double best = 0.0, bestErr = INFINITY;
    float bestN = nLow;
    // The middle goes first and a later candidate must be strictly closer to replace it, so a tie
    // keeps the middle.
    for (float n : {0.5f * (nLow + nHigh), nLow, nHigh})
    {
      double d;
      if (ParseDisplay(DisplayOfNormalized(index, n), &d) && std::fabs(d - v) < bestErr)
      {
        bestErr = std::fabs(d - v);
        best = d;
        bestN = n;
      }
    }
    SetParam(index, bestN);
    // Starts from the best display found, so the message below has a number to give even if the
    // current display cannot be read.
    double shown = best;
    if (displayMatches(&shown))
      return true;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%g", shown);
    return fail("bad value " + text + " for " + name + ": the nearest it takes is " + buf);
  }

  // A display text ("READ", "On"): find the normalised values that show it.
  // Passes: exact, any case, and displays cut to the standard's 7 characters ("Externa").
  for (int pass = 0; pass < 3; ++pass)
  {
    const int steps = 1000;
    int first = -1, last = -1;
    for (int k = 0; k <= steps; ++k)
    {
      const std::string d = Trim(DisplayOfNormalized(index, float(k) / steps));
      const bool match = pass == 0   ? d == text
                         : pass == 1 ? SameNoCase(d, text)
                                     : d.size() == kVstMaxParamStrLen - 1 && text.compare(0, d.size(), d) == 0;
      if (match)
      {
        if (first < 0)
          first = k;
        // Only the first unbroken run of matching positions is used; the scan ends when that run
        // does.
        last = k;
      }
      else if (first >= 0)
        break;
    }
    if (first >= 0)
    {
      // Aims for the middle of the run, away from the step edges: if "On" shows from position 500
      // to 1000, the parameter is set to 0.75. Should the middle show something else once set, the
      // start of the run is tried, and then the next pass.
      const std::string wanted = Trim(DisplayOfNormalized(index, float(first) / steps));
      SetParam(index, float(first + last) * 0.5f / steps);
      if (Trim(ParamDisplay(index)) == wanted)
        return true;
      SetParam(index, float(first) / steps);
      if (Trim(ParamDisplay(index)) == wanted)
        return true;
    }
  }
  return fail("bad value \"" + text + "\" for " + name + ": not a number, and no value displays as it");
}

// --- processing ---

void VstHost::Before(int32_t frames)
{
  // The probe is armed last here and disarmed first in After, so the host's own bookkeeping stays
  // out of the measured stretch. Callbacks answered during the block fall inside it, which is why
  // Record must not allocate.
  mInBlock = true;
  if (mProbe)
    mProbe->Enter();
  (void)frames;
}

void VstHost::After(int32_t frames)
{
  if (mProbe)
    mProbe->Leave();
  mInBlock = false;
  // The flag and the position change only after the block, so each time query made during it sees
  // the block's start, and throughout the first block the transport reads as changed.
  mFirstBlock = false;
  mSamplePos += frames;
}

void VstHost::ProcessFloat(int32_t frames)
{
  if (!mEffect || !mResumed || !mEffect->processReplacing)
    return;
  // The buffers hold mMaxBlock samples per channel, so a request for 600 with a maximum of 512
  // runs 512, and a negative one runs 0.
  frames = std::max(0, std::min(frames, mMaxBlock));
  // Clears the previous block's output, which would otherwise pass for new output if the plug-in
  // wrote nothing.
  mFloatOut.Clear(frames);
  Before(frames);
  mEffect->processReplacing(mEffect, mFloatIn.Pointers(), mFloatOut.Pointers(), frames);
  After(frames);
  // Faults add up over blocks. The inputs are checked as well, since the plug-in gets writable
  // pointers to them.
  mGuardFaults += mFloatIn.CheckGuards() + mFloatOut.CheckGuards();
}

// Follows the same steps as ProcessFloat on the double buffers and adds to the same fault count.
// Without a double callback it returns before anything changes, so the sample position stays put.
void VstHost::ProcessDouble(int32_t frames)
{
  if (!mEffect || !mResumed || !mEffect->processDoubleReplacing)
    return;
  frames = std::max(0, std::min(frames, mMaxBlock));
  mDoubleOut.Clear(frames);
  Before(frames);
  mEffect->processDoubleReplacing(mEffect, mDoubleIn.Pointers(), mDoubleOut.Pointers(), frames);
  After(frames);
  mGuardFaults += mDoubleIn.CheckGuards() + mDoubleOut.CheckGuards();
}

// --- the host callback ---

intptr_t VstHost::HostCallback(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
  VstHost* host = effect && effect->resvd1 ? reinterpret_cast<VstHost*>(effect->resvd1) : tLoadingHost;
  // With no host to ask, the version is still answered, because a plug-in may check it before
  // anything else and give up on a 0.
  if (!host)
    return opcode == audioMasterVersion ? kVstVersion : 0;
  return host->Answer(opcode, index, value, ptr, opt);
}

void VstHost::FillTimeInfo()
{
  const double pos = double(mSamplePos);
  // A fallback rate keeps the divisions below from dividing by zero when no rate has been set.
  const double rate = mSampleRate > 0 ? mSampleRate : 44100.0;
  VstTimeInfo& t = mTimeInfo;
  t = VstTimeInfo{};
  t.samplePos = pos;
  t.sampleRate = rate;
  t.nanoSeconds = pos / rate * 1e9;
  t.tempo = mTransport.tempo;
  // Position in quarter notes: 48000 samples at 48000 Hz are one second, which at tempo 120 is 2
  // quarters.
  t.ppqPos = pos / rate * mTransport.tempo / 60.0;
  // Bar length in quarter notes: 6/8 gives 6 * 4 / 8 = 3. At position 7.5 the bar therefore starts
  // at floor(7.5 / 3) * 3 = 6.
  const double barQuarters = mTransport.numerator * 4.0 / std::max(1, mTransport.denominator);
  t.barStartPos = barQuarters > 0 ? std::floor(t.ppqPos / barQuarters) * barQuarters : 0.0;
  t.timeSigNumerator = mTransport.numerator;
  t.timeSigDenominator = mTransport.denominator;
  t.flags = kVstNanosValid | kVstPpqPosValid | kVstTempoValid | kVstBarsValid | kVstTimeSigValid |
            mTransport.extraFlags;
  if (mTransport.playing && mResumed)
    t.flags |= kVstTransportPlaying;
  if (mFirstBlock)
    t.flags |= kVstTransportChanged;
}

void VstHost::Record(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
  std::lock_guard<std::mutex> lock(mCallsMutex);
  // Counted before the returns below, so the counts include calls that are not stored and go on
  // rising once the log is full.
  if (opcode >= 0 && opcode < 64)
    ++mCounts[opcode];
  // These queries can come many times per block and would use up the log's fixed room, so they are
  // only counted.
  if (opcode == audioMasterGetTime || opcode == audioMasterGetCurrentProcessLevel)
    return;
  if (mCalls.size() >= kMaxCalls)
  {
    ++mDroppedCalls;
    return;
  }
  HostCall c;
  c.opcode = opcode;
  c.index = index;
  c.value = value;
  c.opt = opt;
  c.samplePos = mSamplePos;
  if (opcode == audioMasterCanDo && ptr)
  {
    // The text is copied because the pointer belongs to the caller and need not outlive the call.
    std::strncpy(c.text, static_cast<const char*>(ptr), sizeof c.text - 1);
  }
  mCalls.push_back(c); // within the reserved capacity: no allocation
}

intptr_t VstHost::Answer(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
  // Recorded before the switch, so opcodes the host does not support show up in the log too.
  Record(opcode, index, value, ptr, opt);
  switch (opcode)
  {
  case audioMasterVersion:
    return kVstVersion;
  case audioMasterPinConnected: // 0 means connected
    return mEffect && index < (value ? mEffect->numOutputs : mEffect->numInputs) ? 0 : 1; // value 0: an input
  case audioMasterGetTime:
    FillTimeInfo();
    // The plug-in reads the result after this call returns, so it lives in a member; the next time
    // query overwrites it.
    return reinterpret_cast<intptr_t>(&mTimeInfo);
  case audioMasterIOChanged:
  case audioMasterSizeWindow:
  case audioMasterUpdateDisplay:
  case audioMasterBeginEdit:
  case audioMasterEndEdit:
  case audioMasterNeedIdle:
    // Accepted without further action; the entry in the log is what a test can look at.
    return 1;
  case audioMasterGetSampleRate:
    return intptr_t(mSampleRate);
  case audioMasterGetBlockSize:
    return mMaxBlock;
  case audioMasterGetCurrentProcessLevel:
    // Outside a block the host reports the user level, except that an offline level is reported at
    // all times.
    if (mInBlock || mProcessLevel == kVstProcessLevelOffline)
      return mProcessLevel;
    return kVstProcessLevelUser;
  case audioMasterGetAutomationState:
    return 1; // off: the host plays back no automation of its own
  case audioMasterGetVendorString:
    CopyText(ptr, mIdentity.vendor, kVstMaxVendorStrLen);
    return ptr ? 1 : 0;
  case audioMasterGetProductString:
    CopyText(ptr, mIdentity.product, kVstMaxProductStrLen);
    return ptr ? 1 : 0;
  case audioMasterGetVendorVersion:
    return mIdentity.vendorVersion;
  case audioMasterGetLanguage:
    return 1; // English
  case audioMasterCanDo:
  {
    if (!ptr)
      return 0;
    static const char* const kYes[] = {"sendVstTimeInfo", "sizeWindow", "startStopProcess", "acceptIOChanges"};
    for (const char* q : kYes)
      if (std::strcmp(static_cast<const char*>(ptr), q) == 0)
        return 1;
    // Names must match exactly, including case. In VST 2.4 a 0 means "don't know", which differs
    // from a refusal of -1.
    return 0;
  }
  default:
    (void)value;
    (void)opt;
    return 0;
  }
}

// --- the record ---

std::vector<HostCall> VstHost::Calls() const
{
  std::lock_guard<std::mutex> lock(mCallsMutex);
  // The copy is complete before the lock is released, so the caller can read it while the plug-in
  // goes on calling.
  return mCalls;
}

std::vector<HostCall> VstHost::CallsOf(int32_t opcode) const
{
  std::lock_guard<std::mutex> lock(mCallsMutex);
  std::vector<HostCall> out;
  for (const HostCall& c : mCalls)
    if (c.opcode == opcode)
      out.push_back(c);
  return out;
}

// Can exceed the number of entries CallsOf returns, since time queries, dropped calls and calls
// already taken are counted too. An opcode outside 0 to 63 gives 0.
int64_t VstHost::CallCount(int32_t opcode) const
{
  std::lock_guard<std::mutex> lock(mCallsMutex);
  return opcode >= 0 && opcode < 64 ? mCounts[opcode] : 0;
}

// Appends to what out already holds and empties the log, making room for new entries. The counts
// and the dropped total carry on; ClearCalls resets those.
void VstHost::TakeCalls(std::vector<HostCall>* out)
{
  std::lock_guard<std::mutex> lock(mCallsMutex);
  out->insert(out->end(), mCalls.begin(), mCalls.end());
  mCalls.clear(); // keeps the capacity
}

int64_t VstHost::DroppedCalls() const
{
  std::lock_guard<std::mutex> lock(mCallsMutex);
  return mDroppedCalls;
}

void VstHost::ClearCalls()
{
  std::lock_guard<std::mutex> lock(mCallsMutex);
  mCalls.clear();
  std::fill(std::begin(mCounts), std::end(mCounts), 0);
  mDroppedCalls = 0;
}

} // namespace testhost
