#include "framework/HostIdentification.h"
#include "framework/TextTimeUtils.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
struct NameCase
{
  const char* product;
  int kind;
};

// One line per substring of the table, plus the cases where order or spelling decide.
const NameCase kNameCases[] = {
  {"REAPER64", kHostReaper},
  {"Logic Pro X", kHostLogic},
  {"GarageBand", kHostGarageBand},
  {"Audition 3.0", kHostAudition},
  {"Cubase Pro 12", kHostCubase},
  {"Nuendo", kHostNuendo},
  {"Cakewalk by BandLab", kHostSonar},
  {"Samplitude Pro X", kHostSamplitude},
  {"Fruity Wrapper", kHostFL},
  {"Ableton Live 11", kHostAbletonLive},
  {"Melodyne", kHostMelodyneStudio},
  {"vstmanlib", kHostVSTScanner},
  {"AULab", kHostAULab},
  {"Forte 4", kHostForte},
  {"Chainer", kHostChainer},
  {"Orion", kHostOrion},
  {"SAWStudio", kHostSAWStudio},
  {"Digital Performer", kHostDigitalPerformer},
  {"AudioMulch", kHostAudioMulch},
  {"PreSonus Studio One", kHostStudioOne},
  {"VST3PluginTestHost", kHostVST3TestHost},
  {"ProTools", kHostProTools},
  {"Ardour", kHostArdour},
  {"OpenMPT", kHostOpenMPT},
  {"Renoise", kHostRenoise},
  {"Standalone", kHostStandalone},
  {"Mixcraft", kHostMixcraft},
  // Order decides ties.
  {"cubase and nuendo", kHostCubase},
  {"Nuendo with Cubase inside", kHostCubase}, // cubase is looked for first, wherever it is
  {"reaper nuendo", kHostReaper},
  {"Deliverance", kHostAbletonLive},          // "live" inside a word
  {"Live Logic", kHostAbletonLive},
  {"Logic Live", kHostAbletonLive},           // "live" comes before "logic" in the search
  {"Pro Tools", kHostUnknown},                // the blank breaks "protools"
  {"", kHostUnknown},
  {"Bitwig Studio", kHostUnknown},
};
} // namespace

TEST(HostIdentification, KindFromNameTable)
{
  for (const NameCase& c : kNameCases)
    EXPECT_EQ(HostKindFromName(c.product), c.kind) << '"' << c.product << '"';
}

TEST(HostIdentification, NullAndOverlongNames)
{
  EXPECT_EQ(HostKindFromName(nullptr), kHostUnknown);
  // Only the first 263 characters count; a longer text is cut, never overrun.
  const std::string pad(257, 'x');
  EXPECT_EQ(HostKindFromName((pad + "reaper").c_str()), kHostReaper);   // ends at 263
  EXPECT_EQ(HostKindFromName((pad + "xreaper").c_str()), kHostUnknown); // one past
  EXPECT_EQ(HostKindFromName(std::string(10000, 'a').c_str()), kHostUnknown);
}

TEST(HostIdentification, DisplayNames)
{
  struct
  {
    int kind;
    const char* name;
  } cases[] = {{kHostReaper, "Reaper"},      {kHostSonar, "Sonar"},
               {kHostVegas, "Vegas"},        {kHostFL, "FLStudio"},
               {kHostAbletonLive, "Live"},   {kHostVSTScanner, "VSTScanner"},
               {kHostLogic, "Logic"},        {kHostDigitalPerformer, "DigitalPerformer"},
               {kHostStudioOne, "StudioOne"}, {kHostVST3TestHost, "VST3PluginTestHost"},
               {kHostOpenMPT, "OpenMPT"},    {kHostMelodyneStudio, "Unknown"},
               {kHostMixcraft, "Unknown"},   {kHostBias, "Unknown"},
               {10, "Unknown"},              {11, "Unknown"},
               {0, "Unknown"},               {-1, "Unknown"},
               {32, "Unknown"}};
  for (const auto& c : cases)
  {
    char out[kHostDisplayNameSize + 8];
    std::memset(out, '#', sizeof out);
    HostDisplayName(c.kind, out);
    EXPECT_STREQ(out, c.name) << c.kind;
    EXPECT_EQ(out[kHostDisplayNameSize], '#'); // never writes past its size
  }
  // Every kind from 1 to 31 has some display name.
  for (int kind = 1; kind <= 31; ++kind)
  {
    char out[kHostDisplayNameSize];
    HostDisplayName(kind, out);
    EXPECT_GT(std::strlen(out), 0u);
  }
}

TEST(HostIdentification, LowerCaseCopy)
{
  char out[32];
  LowerCaseCopy(out, "REAPER64");
  EXPECT_STREQ(out, "reaper64");
  std::memset(out, 'x', sizeof out);
  LowerCaseCopy(out, "");
  EXPECT_STREQ(out, "");
  LowerCaseCopy(out, "\xC9t\xE9 AbC"); // bytes above 127 pass the C library untouched
  EXPECT_STREQ(out, "\xC9t\xE9 abc");
}
