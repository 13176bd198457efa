// The subcommands of vorandel-host, one function each; args excludes the program and
// subcommand names. Each returns the process exit code (0 done, 1 failed, 2 misused).
#pragma once

#include <string>
#include <vector>

int RunInfo(const std::vector<std::string>& args);
int RunRender(const std::vector<std::string>& args);

// One-line error on stderr ("vorandel-host: ..."); returns 1.
int Fail(const std::string& message);
// Usage error: the message and a pointer to --help; returns 2.
int Misuse(const std::string& message);
