/*
 * Runs the command line parser over a table of cases, with /home/u as the folder that relative
 * paths start from, and checks the action, the paths and the error text.
 */
#include <gtest/gtest.h>

#include "app/command_line.h"

namespace {

TEST(CommandLine, PathsBecomeAbsoluteInOrderAndOptionsAnswerAlone) {
  using A = CommandLine::Action;
  struct Case {
    QStringList arguments;
    A action;
    QStringList paths;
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
  };
  for (const Case& c : cases) {
    const CommandLine parsed = ParseCommandLine(c.arguments, "/home/u");
    EXPECT_EQ(parsed.action, c.action) << c.arguments.join(' ').toStdString();
    // Paths are compared for Run alone; the other rows leave theirs empty.
    if (c.action == A::Run) {
      EXPECT_EQ(parsed.paths, c.paths) << c.arguments.join(' ').toStdString();
    }
    if (c.action == A::Error) {
      // The message must name the refused option, which is "-x" in the table's one Error row.
      EXPECT_TRUE(parsed.error.contains("-x"));
    }
  }
  EXPECT_TRUE(CommandLineHelp().startsWith("Usage: roavix [FOLDER|FILE...]"));
}

}  // namespace
