// Test helper: keeps the GL vendor library, the X extension library and Mesa's software
// driver mapped for the life of the test process. They are loaded and unloaded with the
// connections that use them; whatever they keep in their own caches then shows up as leaks
// of an unknown module under LeakSanitizer. Pinned, those caches stay reachable, and real
// leaks of ours still show (with names). The vendor library keeps what the GL loader handed
// it when it was first loaded, so the loader and its dispatch stay with it: pinned alone, it
// outlived them, and a plug-in loaded a second time in the process found no visual.
#pragma once

#include <dlfcn.h>

inline void KeepGlDriverLoaded()
{
  static bool pinned = false;
  if (pinned) return;
  pinned = true;
  const char* libraries[] = {"libGLX.so.0",
                             "libGLdispatch.so.0",
                             "libGLX_mesa.so.0",
                             "libXext.so.6",
                             "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so",
                             "/usr/lib64/dri/swrast_dri.so",
                             "/usr/lib/dri/swrast_dri.so"};
  for (const char* name : libraries) dlopen(name, RTLD_NOW | RTLD_NODELETE);  // a missing one is fine
}
