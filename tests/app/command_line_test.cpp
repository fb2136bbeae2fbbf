#include <gtest/gtest.h>

#include "app/command_line.h"

namespace {

TEST(CommandLine, PathsBecomeAbsoluteInOrderAndOptionsAnswerAlone) {
  using A = CommandLine::Action;
  struct Case {
    QStringList arguments;
    A action;
    QStringList paths;
    bool verbose = false;
  } cases[] = {
      {{}, A::Run, {}},
      {{"card", "/media/x/0101123000012.mp4", "../up.avi"}, A::Run,
       {"/home/u/card", "/media/x/0101123000012.mp4", "/home/up.avi"}},
      {{"--version", "card"}, A::Version, {}},
      {{"card", "-h"}, A::Help, {}},
      {{"--help"}, A::Help, {}},
      {{"-x"}, A::Error, {}},
      {{"--", "-odd name.mp4"}, A::Run, {"/home/u/-odd name.mp4"}},
      {{"-"}, A::Run, {"/home/u/-"}},
      {{"--verbose", "card"}, A::Run, {"/home/u/card"}, true},
      // Qt's own options and their values are Qt's, in either form.
      {{"-platform", "xcb", "card", "--display=:1", "-reverse", "-style", "fusion"}, A::Run, {"/home/u/card"}},
      {{"-platform"}, A::Run, {}},
      {{"--platforms"}, A::Error, {}},
  };
  for (const Case& c : cases) {
    const CommandLine parsed = ParseCommandLine(c.arguments, "/home/u");
    EXPECT_EQ(parsed.action, c.action) << c.arguments.join(' ').toStdString();
    if (c.action == A::Run) {
      EXPECT_EQ(parsed.paths, c.paths) << c.arguments.join(' ').toStdString();
      EXPECT_EQ(parsed.verbose, c.verbose) << c.arguments.join(' ').toStdString();
    }
    if (c.action == A::Error) {
      EXPECT_TRUE(parsed.error.contains(c.arguments.first())) << parsed.error.toStdString();
    }
  }
  // Every option of the program is in the help.
  const QString help = CommandLineHelp();
  EXPECT_TRUE(help.startsWith("Usage: roavix [OPTION...] [FOLDER|FILE...]\n"));
  for (const char* option : {"-h, --help", "--version", "--verbose"}) EXPECT_TRUE(help.contains(option)) << option;
  EXPECT_TRUE(help.endsWith('\n'));
  const CommandLine reset = ParseCommandLine({"--reset-settings", "card"}, "/home/u");
  EXPECT_EQ(reset.action, A::Run);
  EXPECT_TRUE(reset.resetSettings);
  EXPECT_EQ(reset.paths, QStringList{"/home/u/card"});
  EXPECT_FALSE(ParseCommandLine({"card"}, "/home/u").resetSettings);
  EXPECT_FALSE(ParseCommandLine({"--", "--reset-settings"}, "/home/u").resetSettings);
  EXPECT_TRUE(CommandLineHelp().contains("--reset-settings"));
}

}  // namespace
