// A stand-in bundle for the bundle lookup test: a module built from the same lookup code
// as the plug-in, asked from outside where it thinks it lies.
#include "platform/os/Bundle.h"

#include <cstring>

namespace
{
int Answer(bool ok, const WDL_String& text, char* out, int size)
{
  if (!ok || size <= 0) return 0;
  std::strncpy(out, text.Get(), size_t(size) - 1);
  out[size - 1] = '\0';
  return 1;
}
} // namespace

extern "C" __attribute__((visibility("default"))) int BundleProbeFolder(char* out, int size)
{
  WDL_String s;
  return Answer(BundleFolder(&s), s, out, size);
}

extern "C" __attribute__((visibility("default"))) int BundleProbeResourceFolder(char* out, int size)
{
  WDL_String s;
  return Answer(BundleResourceFolder(&s), s, out, size);
}

extern "C" __attribute__((visibility("default"))) int BundleProbeResourceFile(const char* name, char* out, int size)
{
  WDL_String s;
  return Answer(BundleResourceFile(name, &s), s, out, size);
}
