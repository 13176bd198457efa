// The two entry points a VST 2.4 host looks up by name; nothing else leaves the .so
// (exports.map).
#include "framework/PluginCreation.h"
#include "plugin/Vorandel.h"

namespace
{
IPlugVST* MakeVorandel(audioMasterCallback hostCallback)
{
  return new Vorandel(hostCallback);
}
} // namespace

extern "C" __attribute__((visibility("default"))) AEffect* VSTPluginMain(audioMasterCallback hostCallback)
{
  return CreatePluginInstance(hostCallback, &MakeVorandel);
}

// Older hosts look for "main"; the name cannot be written as a C++ function, so an
// assembler label gives it.
extern "C" __attribute__((visibility("default"))) AEffect* VorandelMainAlias(audioMasterCallback hostCallback)
  __asm__("main");

AEffect* VorandelMainAlias(audioMasterCallback hostCallback)
{
  return VSTPluginMain(hostCallback);
}
