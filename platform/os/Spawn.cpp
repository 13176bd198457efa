#include "platform/os/Spawn.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace
{
// Full path of an executable named on PATH; empty when there is none.
std::string FindOnPath(const char* program)
{
  if (std::strchr(program, '/')) return access(program, X_OK) == 0 ? std::string(program) : std::string();
  const char* path = std::getenv("PATH");
  std::string dirs = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
  size_t start = 0;
  while (start <= dirs.size())
  {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string dir = dirs.substr(start, end - start);
    if (dir.empty()) dir = ".";
    std::string candidate = dir + "/" + program;
    struct stat st;
    if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(candidate.c_str(), X_OK) == 0)
      return candidate;
    start = end + 1;
  }
  return std::string();
}

// What a child needs to exec, prepared before the fork: after it, only async-signal-safe calls.
struct ExecPlan
{
  std::string exe;
  std::vector<char*> argv;
  int maxFd = 4096;
};

bool PlanExec(const char* program, const char* const* args, int numArgs, ExecPlan* plan)
{
  if (!program || !*program || numArgs < 0) return false;
  plan->exe = FindOnPath(program);
  if (plan->exe.empty()) return false;
  plan->argv.push_back(const_cast<char*>(program));
  for (int i = 0; i < numArgs; ++i) plan->argv.push_back(const_cast<char*>(args[i]));
  plan->argv.push_back(nullptr);
  long openMax = sysconf(_SC_OPEN_MAX);
  plan->maxFd = openMax > 0 && openMax < INT_MAX ? int(openMax) : 4096;
  return true;
}

// In the child only async-signal-safe calls are made.
void CloseDescriptorsFrom(int first, int maxFd)
{
#ifdef SYS_close_range
  if (syscall(SYS_close_range, (unsigned) first, ~0U, 0) == 0) return;
#endif
  for (int fd = first; fd < maxFd; ++fd) close(fd);
}
}

bool SpawnDetached(const char* program, const char* const* args, int numArgs)
{
  ExecPlan plan;
  if (!PlanExec(program, args, numArgs, &plan)) return false;

  // The grandchild reports a failed exec through this pipe; a successful exec closes it.
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return false;

  pid_t child = fork();
  if (child < 0)
  {
    close(report[0]);
    close(report[1]);
    return false;
  }
  if (child == 0)
  {
    setsid();
    pid_t grandchild = fork();
    if (grandchild < 0) _exit(1);
    if (grandchild > 0) _exit(0);
    // Out of the way of the standard streams first (the host may have closed them).
    int reportFd = fcntl(report[1], F_DUPFD_CLOEXEC, 3);
    if (reportFd < 0) _exit(126);
    int devnull = open("/dev/null", O_RDWR);
    if (devnull >= 0)
    {
      dup2(devnull, 0);
      dup2(devnull, 1);
      dup2(devnull, 2);
    }
    if (reportFd != 3)
    {
      dup2(reportFd, 3);  // dup2 clears close-on-exec: set it again
      fcntl(3, F_SETFD, FD_CLOEXEC);
    }
    CloseDescriptorsFrom(4, plan.maxFd);
    execve(plan.exe.c_str(), plan.argv.data(), environ);
    int err = errno;
    ssize_t ignored = write(3, &err, sizeof(err));
    (void) ignored;
    _exit(127);
  }

  close(report[1]);
  int status = 0;
  pid_t r;
  do r = waitpid(child, &status, 0);
  while (r < 0 && errno == EINTR);
  // ECHILD: the host reaps children itself; the pipe still tells the outcome.
  bool forked = (r == child && WIFEXITED(status) && WEXITSTATUS(status) == 0) || (r < 0 && errno == ECHILD);

  int err = 0;
  ssize_t n;
  do n = read(report[0], &err, sizeof(err));
  while (n < 0 && errno == EINTR);
  close(report[0]);
  return forked && n == 0;
}

bool RunForOutput(const char* program, const char* const* args, int numArgs, std::string* output,
                  SpawnStop* shouldStop, size_t maxBytes)
{
  if (output) output->clear();
  ExecPlan plan;
  if (!PlanExec(program, args, numArgs, &plan)) return false;

  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) return false;
  pid_t child = fork();
  if (child < 0)
  {
    close(out[0]);
    close(out[1]);
    return false;
  }
  if (child == 0)
  {
    // Only async-signal-safe calls from here.
    int writeFd = fcntl(out[1], F_DUPFD, 3);
    if (writeFd < 0) _exit(126);
    int devnull = open("/dev/null", O_RDWR);
    if (devnull >= 0)
    {
      dup2(devnull, 0);
      dup2(devnull, 2);
    }
    dup2(writeFd, 1);
    CloseDescriptorsFrom(3, plan.maxFd);
    execve(plan.exe.c_str(), plan.argv.data(), environ);
    _exit(127);
  }
  close(out[1]);
  bool stopped = false;
  std::string collected;
  for (;;)
  {
    pollfd pfd = {out[0], POLLIN, 0};
    int r = poll(&pfd, 1, 100);
    if (r < 0 && errno == EINTR) continue;
    if (r == 0)
    {
      if (shouldStop && shouldStop->ShouldStop())
      {
        stopped = true;
        kill(child, SIGTERM);
        break;
      }
      continue;
    }
    char buf[4096];
    ssize_t n = read(out[0], buf, sizeof(buf));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // the program closed its output: it has ended (or soon will)
    if (collected.size() < maxBytes)
      collected.append(buf, size_t(n) < maxBytes - collected.size() ? size_t(n) : maxBytes - collected.size());
  }
  close(out[0]);
  int status = 0;
  pid_t r;
  do r = waitpid(child, &status, 0);
  while (r < 0 && errno == EINTR);
  if (stopped) return false;
  // ECHILD: the host reaps children itself and the status is lost; an answer counts as success.
  const bool ok = r == child ? (WIFEXITED(status) && WEXITSTATUS(status) == 0) : (r < 0 && !collected.empty());
  if (ok && output) output->swap(collected);
  return ok;
}

bool OpenFileWithDesktop(const char* path)
{
  if (!path || !*path) return false;
  char resolved[PATH_MAX];
  if (!realpath(path, resolved)) return false;
  struct stat st;
  if (stat(resolved, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  const char* args[] = {resolved};
  return SpawnDetached("xdg-open", args, 1);
}

bool OpenUrlWithDesktop(const char* url)
{
  if (!url) return false;
  if (std::strncmp(url, "http://", 7) != 0 && std::strncmp(url, "https://", 8) != 0) return false;
  const char* args[] = {url};
  return SpawnDetached("xdg-open", args, 1);
}
