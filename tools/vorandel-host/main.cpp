// vorandel-host: renders audio files through a VST 2.4 plug-in and inspects plug-ins.
#include "tools/vorandel-host/Commands.h"

#include <cstdio>
#include <cstring>
#include <exception>

namespace
{

// Shared by two paths in main: a call without a command sends it to stderr with status 2, a
// request for help sends it to stdout with status 0.
const char kUsage[] =
  "usage:\n"
  "  vorandel-host info PLUGIN [--product NAME]\n"
  "  vorandel-host render PLUGIN --in main.wav [--sidechain sc.wav] --out out.wav\n"
  "                [--set NAME=VALUE ...] [--block N] [--rate HZ] [--double|--float]\n"
  "                [--state FILE] [--save-state FILE] [--automation gain.csv]\n"
  "                [--gain-csv FILE] [--editor] [--product NAME] [--no-latency-compensation]\n"
  "  vorandel-host render PLUGIN --demo --out out.wav [options as above]\n"
  "  vorandel-host editor PLUGIN [--screenshot FILE.png] [--after SECONDS]\n"
  "\n"
  "Inputs 1-2 get the main signal, 3-4 the side-chain (silence without one); a mono file\n"
  "fills both channels. Files are WAV or FLAC; the sample rate is the file's (--rate only\n"
  "with --demo). Parameters are set by name in plain units (ScGain=3, Mode=READ, Mode=1).\n"
  "--gain-csv samples the \"Gain\" parameter after every block (seconds, dB), headless;\n"
  "--automation records the \"Gain\" automation the plug-in sends (CW Vorandel sends it from\n"
  "its editor: add --editor, which needs a display and renders in real time).\n";

} // namespace

// Declared by hand here, so a changed parameter list in the definition would show up only at link
// time.
int RunEditor(const std::vector<std::string>& args); // EditorCommand.cpp

// Returns status 1 so that callers can print and leave in one statement; Misuse keeps 2 for a
// wrong command line, which lets scripts tell the two apart.
int Fail(const std::string& message)
{
  // The message goes in as an argument, not as the format, so a percent sign in it prints
  // literally.
  std::fprintf(stderr, "vorandel-host: %s\n", message.c_str());
  return 1;
}

int Misuse(const std::string& message)
{
  std::fprintf(stderr, "vorandel-host: %s (see vorandel-host --help)\n", message.c_str());
  return 2;
}

int main(int argc, char** argv)
{
  // argc counts the program name too, so this must come before argv[1] is read.
  if (argc < 2)
  {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const std::string command = argv[1];
  if (command == "--help" || command == "-h" || command == "help")
  {
    std::fputs(kUsage, stdout);
    return 0;
  }
  // Drops the program name and the command: "vorandel-host info X" has argc 3 and leaves just "X".
  // With argc 2 both pointers are equal and the list is empty.
  const std::vector<std::string> args(argv + 2, argv + argc);
  try
  {
    if (command == "info")
      return RunInfo(args);
    if (command == "render")
      return RunRender(args);
    if (command == "editor")
      return RunEditor(args);
  }
  catch (const std::exception& e)
  {
    // Whatever slipped through still ends in one line and a failure status, not an abort.
    return Fail(e.what());
  }
  // Reached only when no name matched, since each branch and the handler return.
  return Misuse("unknown command \"" + command + "\"");
}
