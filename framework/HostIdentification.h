// The host identifier found from the host's product string. -1: not asked yet; 0: no
// entry matched; positive values name a host.
#pragma once

enum HostKind
{
  kHostNotAsked = -1,
  kHostUnknown = 0,
  kHostReaper = 1,
  kHostProTools = 2,
  kHostCubase = 3,
  kHostNuendo = 4,
  kHostSonar = 5,
  kHostVegas = 6,
  kHostFL = 7,
  kHostSamplitude = 8,
  kHostAbletonLive = 9,
  kHostTracktion = 10,
  kHostNTracks = 11,
  kHostMelodyneStudio = 12,
  kHostVSTScanner = 13,
  kHostAULab = 14,
  kHostForte = 15,
  kHostChainer = 16,
  kHostAudition = 17,
  kHostOrion = 18,
  kHostBias = 19,
  kHostSAWStudio = 20,
  kHostLogic = 21,
  kHostGarageBand = 22,
  kHostDigitalPerformer = 23,
  kHostStandalone = 24,
  kHostAudioMulch = 25,
  kHostStudioOne = 26,
  kHostVST3TestHost = 27,
  kHostArdour = 28,
  kHostRenoise = 29,
  kHostOpenMPT = 30,
  kHostMixcraft = 31
};

// The HostKind for a product string (lower-cased, searched for each name in a fixed
// order; the first that occurs anywhere wins). Null or "" gives 0. Only the first 263
// characters are looked at.
int HostKindFromName(const char* productString);

// The display name of a HostKind; out holds at least kHostDisplayNameSize bytes.
constexpr int kHostDisplayNameSize = 19;
void HostDisplayName(int hostKind, char* out);
