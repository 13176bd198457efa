// Starting another program without a shell: the arguments go to it exactly as given (one
// argv entry each, nothing is parsed or expanded), it gets no descriptor of ours but
// /dev/null for its standard streams, and it is reaped at once (it runs on as a grandchild
// that init adopts), so the host never collects a zombie of ours.
#pragma once

#include <string>

// Starts program (looked up on PATH when it holds no "/") with args[0..numArgs-1] after the
// program name. True when the program was started; false when it was not found, could not be
// executed or the fork failed.
bool SpawnDetached(const char* program, const char* const* args, int numArgs);

// Runs program with args (looked up and passed as SpawnDetached does) and waits for it to end,
// collecting what it writes on its standard output (at most maxBytes; its standard input and
// error are /dev/null). shouldStop, asked about every 100 ms while it runs, may end the wait:
// the program is then terminated. True when it ran to the end with exit status 0.
struct SpawnStop
{
  virtual ~SpawnStop() {}
  virtual bool ShouldStop() = 0;
};
bool RunForOutput(const char* program, const char* const* args, int numArgs, std::string* output,
                  SpawnStop* shouldStop = nullptr, size_t maxBytes = 65536);

// Opens a document with the desktop's default application (`xdg-open PATH`), only when the
// path names an existing regular file. The path is made absolute first, so it can never be
// read as an option.
bool OpenFileWithDesktop(const char* path);

// Opens a web address (`xdg-open URL`); only http and https addresses are handed on.
bool OpenUrlWithDesktop(const char* url);
