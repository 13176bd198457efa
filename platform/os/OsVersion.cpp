/*
 * Reads up to three dotted numbers from a release text and packs their decimal digits into
 * four-bit fields.
 */
#include "platform/os/OsVersion.h"

#include <cctype>
#include <sys/utsname.h>

namespace
{
int ReadNumber(const char** p)
{
  int v = 0;
  while (std::isdigit(static_cast<unsigned char>(**p)))
  {
    // Growth stops once v reaches 1000, so a long run of digits cannot overflow, yet it is still
    // consumed to its end.
    if (v < 1000) v = v * 10 + (**p - '0');
    ++*p;
  }
  return v;
}
}

int OsVersionCodeFromRelease(const char* release)
{
  if (!release || !std::isdigit(static_cast<unsigned char>(*release))) return 0;
  const char* p = release;
  int parts[3] = {0, 0, 0};
  for (int i = 0; i < 3; ++i)
  {
    parts[i] = ReadNumber(&p);
    // A dot counts only with a digit behind it: "6.1.x" stops after 1.
    if (*p != '.' || !std::isdigit(static_cast<unsigned char>(p[1]))) break;
    ++p;
  }
  const int major = parts[0] > 99 ? 99 : parts[0];
  const int minor = parts[1] > 9 ? 9 : parts[1];
  const int patch = parts[2] > 9 ? 9 : parts[2];
  // 12.3.4 becomes 1, 2, 3 and 4 in turn: 0x1234.
  return (major / 10) << 12 | (major % 10) << 8 | minor << 4 | patch;
}

int OsVersionCode()
{
  utsname u;
  if (uname(&u) != 0) return 0;
  return OsVersionCodeFromRelease(u.release);
}
