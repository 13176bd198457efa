/*
 * Takes the home folder from the password entry of the real user id.
 */
#include "platform/os/Paths.h"

#include <pwd.h>
#include <unistd.h>

bool HomeFolder(WDL_String* out)
{
  const passwd* pw = getpwuid(getuid());
  if (!out || !pw || !pw->pw_dir || !*pw->pw_dir) return false;
  out->Set(pw->pw_dir);
  return true;
}
