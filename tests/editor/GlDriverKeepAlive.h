// Test helper: keeps the GL vendor library, the X extension library and Mesa's software
// driver mapped for the life of the test process. They are loaded and unloaded with the
// connections that use them; whatever they keep in their own caches then shows up as leaks
// of an unknown module under LeakSanitizer. Pinned, those caches stay reachable, and real
// leaks of ours still show (with names).
#pragma once

#include <dlfcn.h>

inline void KeepGlDriverLoaded()
{
  static bool pinned = false;
  if (pinned) return;
  pinned = true;
  const char* libraries[] = {"libGLX_mesa.so.0", "libXext.so.6", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so",
                             "/usr/lib64/dri/swrast_dri.so", "/usr/lib/dri/swrast_dri.so"};
  for (const char* name : libraries) dlopen(name, RTLD_NOW | RTLD_NODELETE);  // a missing one is fine
}
