// The plug-in made inside the test or benchmark program through the entry point's creation
// path, for a host that answers only the version query (no transport, no automation), with
// the instance at hand for what the effect record does not show.
#pragma once

#include "framework/PluginCreation.h"
#include "plugin/Vorandel.h"

namespace inprocess
{
inline intptr_t QuietHost(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float)
{
  return opcode == audioMasterVersion ? 2400 : 0;
}

inline Vorandel*& LastMade()
{
  static Vorandel* made = nullptr;
  return made;
}

inline IPlugVST* MakeVorandel(audioMasterCallback hostCallback)
{
  LastMade() = new Vorandel(hostCallback);
  return LastMade();
}

// The effect record (null on failure) and, in *plug, the instance behind it.
inline AEffect* CreateVorandel(Vorandel** plug)
{
  AEffect* e = CreatePluginInstance(&QuietHost, &MakeVorandel);
  if (plug) *plug = e ? LastMade() : nullptr;
  return e;
}
} // namespace inprocess
