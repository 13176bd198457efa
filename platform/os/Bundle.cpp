/*
 * Three ways to name the folder are tried in ObjectFolder: the loader's absolute path, the
 * loader's recorded origin, then /proc/self/exe. The folder functions build on that result, and
 * BundleResourceFile in turn on BundleResourceFolder. BundleExecutablePath stands apart and hands
 * on the name from dladdr as it is, which may be relative. Results are put together in locals
 * first, so out is written only on success.
 */
#include "platform/os/Bundle.h"

#include <climits>
#include <cstring>
#include <dlfcn.h>
#include <link.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Any function of this unit: its address lies inside the object we are linked into.
__attribute__((noinline)) void AnchorInThisObject() {}

// Keeps the slash of the root: "/x/y.so" gives "/x", but "/y.so" gives "/" and not an empty text.
bool DirectoryOf(const std::string& path, std::string* dir)
{
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return false;
  *dir = slash == 0 ? std::string("/") : path.substr(0, slash);
  return true;
}

bool ObjectFolder(std::string* folder)
{
  Dl_info info;
  struct link_map* map = nullptr;
  if (!dladdr1(reinterpret_cast<void*>(&AnchorInThisObject), &info, reinterpret_cast<void**>(&map),
               RTLD_DL_LINKMAP) ||
      !map)
    return false;

  // An absolute name already tells the folder; an empty name is what the loader gives the main
  // program, which is handled last.
  const char* name = map->l_name;
  if (name && name[0] == '/') return DirectoryOf(name, folder);

  if (name && name[0] != '\0')
  {
    // Loaded through a relative path: the loader fixed the absolute origin when it
    // loaded the object, so a later change of directory does not move it.
    char origin[PATH_MAX + 1] = {};
    if (dlinfo(map, RTLD_DI_ORIGIN, origin) != 0 || origin[0] != '/') return false;
    *folder = origin;
    return true;
  }

  // Linked into the executable itself (the test programs).
  char exe[PATH_MAX + 1] = {};
  ssize_t n = readlink("/proc/self/exe", exe, PATH_MAX);
  if (n <= 0) return false;
  // readlink adds no terminator. The buffer is one byte longer than the limit passed, so index n
  // is in range even for a full read.
  exe[n] = '\0';
  return DirectoryOf(exe, folder);
}
} // namespace

bool BundleExecutablePath(WDL_String* out)
{
  Dl_info info;
  if (!out || !dladdr(reinterpret_cast<void*>(&AnchorInThisObject), &info) || !info.dli_fname || !*info.dli_fname)
    return false;
  out->Set(info.dli_fname);
  return true;
}

bool BundleFolder(WDL_String* out)
{
  std::string folder;
  if (!out || !ObjectFolder(&folder)) return false;
  out->Set(folder.c_str());
  return true;
}

bool BundleContainerFolder(WDL_String* out)
{
  std::string folder, parent;
  if (!out || !ObjectFolder(&folder) || !DirectoryOf(folder, &parent)) return false;
  // The root already ends in a slash: "/x/b" leads to "/x" and then "/x/", while "/b" leads to "/"
  // and stays so.
  if (parent.empty() || parent.back() != '/') parent += '/';
  out->Set(parent.c_str());
  return true;
}

bool BundleResourceFolder(WDL_String* out)
{
  std::string folder;
  if (!out || !ObjectFolder(&folder)) return false;
  if (folder.back() != '/') folder += '/';
  folder += "Resources";
  out->Set(folder.c_str());
  return true;
}

bool BundleResourceFile(const char* fileName, WDL_String* out)
{
  if (!fileName || !out) return false;
  const char* base = std::strrchr(fileName, '/');
  base = base ? base + 1 : fileName;
  // A name ending in "/" leaves an empty component; it and the two dot names would point at a
  // folder.
  if (base[0] == '\0' || std::strcmp(base, ".") == 0 || std::strcmp(base, "..") == 0) return false;

  WDL_String folder;
  if (!BundleResourceFolder(&folder)) return false;
  std::string path = std::string(folder.Get()) + "/" + base;
  struct stat st;
  // stat follows symbolic links, so a link to a regular file is accepted.
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  out->Set(path.c_str());
  return true;
}
