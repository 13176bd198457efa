#include "framework/PluginCreation.h"

#include "framework/IPlugVST.h"

#include <cxxabi.h>

namespace
{
// Made on first use (thread-safe one-time initialisation), destroyed at process exit.
// Serialises the construction of instances, whose set-up writes process-wide tables.
WDL_Mutex& CreationMutex()
{
  static WDL_Mutex mutex;
  return mutex;
}
} // namespace

AEffect* CreatePluginInstance(audioMasterCallback hostCallback, PluginFactory factory)
{
  if (!factory) return nullptr;
  try
  {
    WDL_MutexLock lock(&CreationMutex());
    IPlugVST* plug = factory(hostCallback); // a throwing constructor frees its memory
    if (!plug) return nullptr;
    try
    {
      plug->FillEmptyPresets();
      AEffect* effect = plug->GetAEffect();
      if (effect->numPrograms < 1) effect->numPrograms = 1;
      return effect;
    }
    catch (abi::__forced_unwind&)
    {
      delete plug;
      throw;
    }
    catch (...)
    {
      delete plug;
      return nullptr;
    }
  }
  catch (abi::__forced_unwind&)
  {
    throw;
  }
  catch (...)
  {
    return nullptr;
  }
}
