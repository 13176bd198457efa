// vorandel-host info PLUGIN: the effect record, names, I/O and every parameter.
#include "tools/vorandel-host/Commands.h"

#include "tests/host/VstHost.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace
{

// Takes the highest byte first and shows unprintable ones as dots, so 0x41420043 reads "AB.C".
std::string FourCC(int32_t v)
{
  std::string s;
  for (int shift = 24; shift >= 0; shift -= 8)
  {
    const char c = char((uint32_t(v) >> shift) & 0xFF);
    s += (c >= 32 && c < 127) ? c : '.';
  }
  return s;
}

// Bits without an entry in the table add nothing here; they still show in the hexadecimal value
// printed beside the names.
std::string FlagNames(int32_t flags)
{
  static const struct
  {
    int32_t bit;
    const char* name;
  } kNames[] = {{effFlagsHasEditor, "has editor"},
                {effFlagsCanMono, "can mono"},
                {effFlagsCanReplacing, "replacing"},
                {effFlagsProgramChunks, "program chunks"},
                {effFlagsIsSynth, "synth"},
                {effFlagsNoSoundInStop, "no sound in stop"},
                {effFlagsCanDoubleReplacing, "double replacing"}};
  std::string out;
  for (const auto& n : kNames)
    if (flags & n.bit)
      out += (out.empty() ? "" : ", ") + std::string(n.name);
  return out;
}

const char* CategoryName(intptr_t c)
{
  // The position in this table is the VST category number, so the order must not change: 2 gives
  // "synth". Numbers outside the table give "?".
  static const char* const kNames[] = {"unknown", "effect", "synth", "analysis", "mastering", "spacializer",
                                       "room fx", "surround fx", "restoration", "offline process", "shell",
                                       "generator"};
  return c >= 0 && c < intptr_t(sizeof kNames / sizeof kNames[0]) ? kNames[c] : "?";
}

// Pins that report no label are left out, so the list can be shorter than count, and the
// parentheses disappear when no pin has one.
void PrintPins(testhost::VstHost& host, bool input, int count)
{
  std::printf("%-13s%d", input ? "inputs" : "outputs", count);
  std::string list;
  for (int i = 0; i < count; ++i)
  {
    std::string label;
    if (host.PinLabel(input, i, &label, nullptr))
      list += (list.empty() ? "" : ", ") + label;
  }
  if (!list.empty())
    std::printf(" (%s)", list.c_str());
  std::printf("\n");
}

} // namespace

int RunInfo(const std::vector<std::string>& args)
{
  std::string path;
  std::string product;
  for (size_t i = 0; i < args.size(); ++i)
  {
    if (args[i] == "--product" && i + 1 < args.size())
      product = args[++i];
    else if (!args[i].empty() && args[i][0] == '-')
      return Misuse("unknown option " + args[i] + " for info");
    else if (path.empty())
      path = args[i];
    else
      return Misuse("info takes one plug-in");
  }
  if (path.empty())
    return Misuse("info needs a plug-in");

  testhost::VstHost host;
  // A plug-in can ask for the host's product name as soon as its entry point runs, so the identity
  // is set before Load.
  if (!product.empty())
  {
    testhost::HostIdentity id;
    id.product = product;
    host.SetIdentity(id);
  }
  if (!host.Load(path))
    return Fail(host.Error());
  AEffect* e = host.Effect();
  // Nothing is processed here. Latency and displays are what the plug-in reports at 44100 Hz with
  // blocks of 1024, and may differ at other settings.
  host.Open(44100.0, 1024);

  std::printf("%-13s%s\n", "plug-in", path.c_str());
  std::printf("%-13s%s\n", "effect", host.EffectName().c_str());
  std::printf("%-13s%s\n", "vendor", host.VendorString().c_str());
  std::printf("%-13s%s\n", "product", host.ProductString().c_str());
  std::printf("%-13s%ld\n", "vendor ver.", long(host.VendorVersion()));
  const intptr_t category = host.Category();
  std::printf("%-13s%ld (%s)\n", "category", long(category), CategoryName(category));
  std::printf("%-13s%ld\n", "VST version", long(host.PluginVstVersion()));
  std::printf("%-13s'%s' (0x%08X)\n", "magic", FourCC(e->magic).c_str(), unsigned(e->magic));
  std::printf("%-13s'%s' (0x%08X, %d)\n", "unique ID", FourCC(e->uniqueID).c_str(), unsigned(e->uniqueID),
              e->uniqueID);
  std::printf("%-13s%d\n", "version", e->version);
  std::printf("%-13s0x%X (%s)\n", "flags", unsigned(e->flags), FlagNames(e->flags).c_str());
  std::printf("%-13s%d\n", "programs", e->numPrograms);
  PrintPins(host, true, e->numInputs);
  PrintPins(host, false, e->numOutputs);
  std::printf("%-13s%d samples\n", "latency", e->initialDelay);
  std::printf("%-13s%g\n", "io ratio", double(e->ioRatio));
  std::printf("%-13s%d\n", "parameters", e->numParams);

  // The starting widths are the lengths of the headings "name", "display" and "label", so a column
  // is never narrower than its title.
  size_t nameWidth = 4, displayWidth = 7, labelWidth = 5;
  struct Row
  {
    std::string name, label, display;
    float normalized;
  };
  // All rows are gathered before any is printed, because the widths depend on the longest text in
  // each column.
  std::vector<Row> rows;
  for (int i = 0; i < e->numParams; ++i)
  {
    // The initialisers follow the field order of Row, label before display, while the table prints
    // display first.
    Row r{host.ParamName(i), host.ParamLabel(i), host.ParamDisplay(i), host.GetParam(i)};
    nameWidth = std::max(nameWidth, r.name.size());
    labelWidth = std::max(labelWidth, r.label.size());
    displayWidth = std::max(displayWidth, r.display.size());
    rows.push_back(r);
  }
  // The * in each format takes its width as an int argument, hence the casts from size_t. A
  // plug-in without parameters gets no heading.
  if (!rows.empty())
    std::printf("  %3s  %-*s  %-*s  %-*s  %s\n", "#", int(nameWidth), "name", int(displayWidth), "display",
                int(labelWidth), "label", "normalised");
  for (size_t i = 0; i < rows.size(); ++i)
    std::printf("  %3zu  %-*s  %-*s  %-*s  %.6f\n", i, int(nameWidth), rows[i].name.c_str(), int(displayWidth),
                rows[i].display.c_str(), int(labelWidth), rows[i].label.c_str(), double(rows[i].normalized));
  // The plug-in goes only after the last query; e must not be used beyond this point.
  host.Unload();
  return 0;
}
