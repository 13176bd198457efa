// The parameter table is the one place the seven parameters are written: the plug-in's
// definitions follow it index by index, and the README's table says the same.
#include "framework/IParam.h"
#include "plugin/Vorandel.h"
#include "plugin/VorandelParams.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{
intptr_t NoHost(AEffect*, int32_t, int32_t, intptr_t, void*, float)
{
  return 0;
}

std::string Number(double v)
{
  char text[32];
  std::snprintf(text, sizeof(text), "%g", v);
  return text;
}

// The cells of the README's row for a parameter, trimmed; empty when there is no row.
std::vector<std::string> ReadmeRow(const std::string& readme, const char* name)
{
  std::istringstream lines(readme.substr(readme.find("## Parameters")));
  std::string line;
  while (std::getline(lines, line))
  {
    if (line.rfind("| " + std::string(name) + " |", 0) != 0) continue;
    std::vector<std::string> cells;
    std::istringstream row(line.substr(1));
    std::string cell;
    while (std::getline(row, cell, '|'))
    {
      const size_t from = cell.find_first_not_of(' '), to = cell.find_last_not_of(' ');
      cells.push_back(from == std::string::npos ? "" : cell.substr(from, to - from + 1));
    }
    return cells;
  }
  return {};
}
} // namespace

TEST(ParameterTable, TheDefinitionsFollowItIndexByIndex)
{
  std::unique_ptr<Vorandel> plug(new Vorandel(&NoHost));
  ASSERT_EQ(plug->NParams(), kNumParams);
  for (int i = 0; i < kNumParams; ++i)
  {
    const VorandelParamSpec& s = kVorandelParams[i];
    SCOPED_TRACE(s.name);
    const IParam* p = plug->GetParam(i);
    EXPECT_STREQ(p->NameText(), s.name);
    EXPECT_STREQ(p->LabelText(), s.label);
    EXPECT_EQ(p->Type(), s.kind == VorandelParamSpec::kInt ? IParam::kTypeInt : IParam::kTypeDouble);
    EXPECT_EQ(p->Minimum(), s.minimum);
    EXPECT_EQ(p->Maximum(), s.maximum);
    EXPECT_EQ(p->DefaultValue(), s.defaultValue);
    EXPECT_EQ(p->Value(), s.defaultValue);
    EXPECT_EQ(p->Step(), s.step);
  }
}

TEST(ParameterTable, TheReadmeListsEveryRow)
{
  std::ifstream file(VORANDEL_SOURCE_DIR "/README.md");
  ASSERT_TRUE(file.good());
  std::stringstream readme;
  readme << file.rdbuf();
  for (const VorandelParamSpec& s : kVorandelParams)
  {
    SCOPED_TRACE(s.name);
    const std::vector<std::string> cells = ReadmeRow(readme.str(), s.name);
    ASSERT_EQ(cells.size(), 4u) << "name | unit | range | default";
    EXPECT_EQ(cells[1], s.label);
    // "Mode" shows its values by their names: "BYPASS/WRITE (0), READ (1)".
    if (cells[2].find('(') != std::string::npos)
    {
      EXPECT_NE(cells[2].find("(" + Number(s.minimum) + ")"), std::string::npos);
      EXPECT_NE(cells[2].find("(" + Number(s.maximum) + ")"), std::string::npos);
    }
    else
      EXPECT_EQ(cells[2], Number(s.minimum) + ".." + Number(s.maximum));
    EXPECT_EQ(cells[3], Number(s.defaultValue));
  }
}
