/*
 * Turns the host's product string into a HostKind number, and a HostKind number into a short
 * display name. The first step lower-cases a bounded copy of the string and looks for each table
 * entry in it; the second is a plain switch. The two share only the HostKind values, hold no state
 * and can be called in either order. A kind found by the search need not have a display name of
 * its own.
 */
#include "framework/HostIdentification.h"

#include "framework/TextTimeUtils.h"

#include <cstdio>
#include <cstring>

namespace
{
struct HostName
{
  // Must be written in lower case: it is compared with text that has already been lower-cased, so
  // a capital letter here would never match.
  const char* substring;
  int kind;
};

// Searched in this order; the first substring found anywhere wins, so the order decides
// ties ("cubase" before "nuendo" and "reaper"; "live" matches inside other words and
// comes early on purpose).
constexpr HostName kHostNames[] = {
  {"cubase", kHostCubase},         {"reaper", kHostReaper},
  {"nuendo", kHostNuendo},         {"cakewalk", kHostSonar},
  {"samplitude", kHostSamplitude}, {"fruity", kHostFL},
  {"live", kHostAbletonLive},      {"melodyne", kHostMelodyneStudio},
  {"vstmanlib", kHostVSTScanner},  {"aulab", kHostAULab},
  {"garageband", kHostGarageBand}, {"forte", kHostForte},
  {"chainer", kHostChainer},       {"audition", kHostAudition},
  {"orion", kHostOrion},           {"sawstudio", kHostSAWStudio},
  {"logic", kHostLogic},           {"digital", kHostDigitalPerformer},
  {"audiomulch", kHostAudioMulch}, {"presonus", kHostStudioOne},
  {"vst3plugintesthost", kHostVST3TestHost},
  {"protools", kHostProTools},     {"ardour", kHostArdour},
  {"openmpt", kHostOpenMPT},       {"renoise", kHostRenoise},
  {"standalone", kHostStandalone}, {"mixcraft", kHostMixcraft},
};
} // namespace

int HostKindFromName(const char* productString)
{
  if (!productString) return kHostUnknown;
  // A longer text than the host's 256-byte buffer can hold is cut, never overrun.
  char bounded[264];
  std::snprintf(bounded, sizeof bounded, "%s", productString);
  // Same size as the bounded copy, because LowerCaseCopy is given no size to stop at.
  char lower[264];
  LowerCaseCopy(lower, bounded);
  // For example, "Ableton Live 11" becomes "ableton live 11", passes the entries above "live"
  // without a match and returns kHostAbletonLive.
  for (const HostName& h : kHostNames)
    if (std::strstr(lower, h.substring)) return h.kind;
  return kHostUnknown;
}

void HostDisplayName(int hostKind, char* out)
{
  const char* name = "Unknown";
  switch (hostKind)
  {
    case kHostReaper: name = "Reaper"; break;
    case kHostProTools: name = "ProTools"; break;
    case kHostCubase: name = "Cubase"; break;
    case kHostNuendo: name = "Nuendo"; break;
    case kHostSonar: name = "Sonar"; break;
    case kHostVegas: name = "Vegas"; break;
    case kHostFL: name = "FLStudio"; break;
    case kHostSamplitude: name = "Samplitude"; break;
    case kHostAbletonLive: name = "Live"; break;
    case kHostVSTScanner: name = "VSTScanner"; break;
    case kHostAULab: name = "AULab"; break;
    case kHostForte: name = "Forte"; break;
    case kHostChainer: name = "Chainer"; break;
    case kHostAudition: name = "Audition"; break;
    case kHostOrion: name = "Orion"; break;
    case kHostSAWStudio: name = "SAWStudio"; break;
    case kHostLogic: name = "Logic"; break;
    case kHostGarageBand: name = "GarageBand"; break;
    case kHostDigitalPerformer: name = "DigitalPerformer"; break;
    case kHostStandalone: name = "Standalone"; break;
    case kHostAudioMulch: name = "AudioMulch"; break;
    case kHostStudioOne: name = "StudioOne"; break;
    case kHostVST3TestHost: name = "VST3PluginTestHost"; break;
    case kHostArdour: name = "Ardour"; break;
    case kHostRenoise: name = "Renoise"; break;
    case kHostOpenMPT: name = "OpenMPT"; break;
    default: break; // 10, 11, 12, 19, 31, 0 and every other value
  }
  // The longest name, "VST3PluginTestHost", has 18 characters, so with its terminator it fills the
  // 19 bytes exactly. A longer name would be cut unless kHostDisplayNameSize grows with it.
  std::snprintf(out, kHostDisplayNameSize, "%s", name);
}
