// The manual pages and the bash completion against the programs' own --help:
// every option and command the programs name is documented and completed,
// and the pages name none that the programs do not have.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include "support/test_paths.h"
#include "support/test_process.h"

namespace {

QString SourceFile(const QString& path) {
  QFile file(QDir(TestSourceDir()).filePath(path));
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// A manual page's text as the reader sees its words: font changes dropped,
// escaped hyphens as hyphens, no quotes of macro arguments.
QString ManText(const QString& roff) {
  QString text = roff;
  text.replace(QRegularExpression(R"(\\f[BIRP])"), "");
  text.replace("\\-", "-");
  text.replace("\\e", "\\");
  return text;
}

// Every option word (-h, --seek-at) of a text; "roavix-tool" holds none.
QSet<QString> Options(const QString& text) {
  QSet<QString> options;
  static const QRegularExpression option(R"((?<![\w-])(--?[A-Za-z][\w-]*))");
  for (auto it = option.globalMatch(text); it.hasNext();) options << it.next().captured(1);
  return options;
}

// The .SS titles of a page's COMMANDS section, each as "NAME ARGS".
QStringList CommandTitles(const QString& roff) {
  QStringList titles;
  bool inCommands = false;
  for (const QString& line : roff.split('\n')) {
    if (line.startsWith(".SH ")) inCommands = line == ".SH COMMANDS";
    if (inCommands && line.startsWith(".SS ")) titles << ManText(line.mid(4)).remove('"').trimmed();
  }
  return titles;
}

QStringList Sections(const QString& roff) {
  QStringList sections;
  for (const QString& line : roff.split('\n'))
    if (line.startsWith(".SH ")) sections << line.mid(4).remove('"');
  return sections;
}

QString Help(const QString& program, const QStringList& args) {
  const ProcessRun run = RunProgram(TestBinFile(program), args, 60000);
  EXPECT_EQ(run.exitCode, 0) << program.toStdString() << " " << args.join(' ').toStdString() << ": "
                             << run.err.constData();
  return QString::fromUtf8(run.out);
}

// roavix-tool --help: "  NAME USAGE" lines, each followed by its summary.
QMap<QString, QString> ToolUsages() {
  QMap<QString, QString> usages;
  static const QRegularExpression line(R"(^  (\S+)( .*)?$)");
  for (const QString& l : Help("roavix-tool", {"--help"}).split('\n')) {
    const auto m = line.match(l);
    if (m.hasMatch()) usages[m.captured(1)] = (m.captured(1) + m.captured(2)).trimmed();
  }
  return usages;
}

// What a has and b lacks, sorted, for the failure message.
std::string Difference(const QSet<QString>& a, const QSet<QString>& b) {
  QStringList missing = (a - b).values();
  missing.sort();
  return missing.join(' ').toStdString();
}

TEST(ManualPages, EachPageHasTheSectionsOfAManualPage) {
  for (const QString page : {"resources/man/roavix.1", "resources/man/roavix-tool.1"}) {
    const QStringList sections = Sections(SourceFile(page));
    for (const QString wanted : {"NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "EXIT STATUS", "ENVIRONMENT",
                                 "FILES", "SEE ALSO"})
      EXPECT_TRUE(sections.contains(wanted)) << page.toStdString() << " lacks " << wanted.toStdString();
  }
}

// The options of each program's help and the options its page names are the
// same set.
TEST(ManualPages, NameTheOptionsTheProgramsHave) {
  QString toolHelp = Help("roavix-tool", {"--help"});
  for (const QString& name : ToolUsages().keys()) toolHelp += Help("roavix-tool", {name, "--help"});
  const struct {
    const char* page;
    QString help;
  } cases[] = {
      {"resources/man/roavix.1", Help("roavix", {"--help"})},
      {"resources/man/roavix-tool.1", toolHelp},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page);
    const QString roff = SourceFile(c.page);
    ASSERT_FALSE(roff.isEmpty());
    const QSet<QString> inHelp = Options(c.help), inPage = Options(ManText(roff));
    ASSERT_FALSE(inHelp.isEmpty());
    EXPECT_EQ(Difference(inHelp, inPage), "") << "options of --help missing from the page";
    EXPECT_EQ(Difference(inPage, inHelp), "") << "options on the page that the program lacks";
  }
}

// Every command has a subsection whose title is its usage line, word for word.
TEST(ManualPages, ShowEachToolCommandWithItsUsage) {
  const QMap<QString, QString> usages = ToolUsages();
  ASSERT_TRUE(usages.contains("catalogue"));
  QStringList titles = CommandTitles(SourceFile("resources/man/roavix-tool.1"));
  QStringList wanted = usages.values();
  titles.sort();
  wanted.sort();
  EXPECT_EQ(titles.join('\n').toStdString(), wanted.join('\n').toStdString());
}

// What the completion offers after the words typed.
QSet<QString> Completions(const QStringList& words) {
  QStringList quoted;
  for (const QString& w : words) quoted << "'" + w + "'";
  const QString script = QString("source '%1'; COMP_WORDS=(%2); COMP_CWORD=%3; _roavix_tool; "
                                 "printf '%s\\n' \"${COMPREPLY[@]}\"")
                             .arg(QDir(TestSourceDir()).filePath("resources/bash-completion/roavix-tool"),
                                  quoted.join(' '))
                             .arg(words.size() - 1);
  const ProcessRun run = RunProgram("bash", {"-c", script});
  EXPECT_EQ(run.exitCode, 0) << run.err.constData();
  QSet<QString> out;
  for (const QString& line : QString::fromUtf8(run.out).split('\n', Qt::SkipEmptyParts)) out << line;
  return out;
}

TEST(BashCompletion, OffersTheToolsCommandsAndTheirOptions) {
  const QMap<QString, QString> usages = ToolUsages();
  QSet<QString> commands(usages.keyBegin(), usages.keyEnd());
  commands << "help";
  EXPECT_EQ(Difference(commands, Completions({"roavix-tool", ""})), "") << "commands not completed";
  EXPECT_EQ(Difference(Completions({"roavix-tool", ""}), commands), "") << "completed commands that do not exist";
  // The tool's own options: those of its usage lines, above the commands.
  const QSet<QString> own = Options(Help("roavix-tool", {"--help"}).section("commands:", 0, 0)) - QSet<QString>{"-h"};
  EXPECT_EQ(Difference(own, Completions({"roavix-tool", "-"})), "");
  EXPECT_EQ(Difference(Completions({"roavix-tool", "-"}), own), "");
  for (auto it = usages.begin(); it != usages.end(); ++it) {
    SCOPED_TRACE(it.key().toStdString());
    // Every command takes --help (and -h, which the completion leaves out).
    const QSet<QString> options =
        (Options(Help("roavix-tool", {it.key(), "--help"})) | QSet<QString>{"--help"}) - QSet<QString>{"-h"};
    const QSet<QString> completed = Completions({"roavix-tool", it.key(), "--"});
    EXPECT_EQ(Difference(options, completed), "") << "options not completed";
    EXPECT_EQ(Difference(completed, options), "") << "completed options the command lacks";
  }
}

// The values of the options that take one of a few words.
TEST(BashCompletion, OffersTheWordsAnOptionTakes) {
  const struct {
    QStringList words;
    QSet<QString> offered;
  } cases[] = {
      {{"roavix-tool", "catalogue", "card", "--filter", ""}, {"all", "normal", "readonly"}},
      {{"roavix-tool", "catalogue", "card", "--order", "d"}, {"desc"}},
      {{"roavix-tool", "track", "a.mp4", "--format", ""}, {"json", "gpx", "kml", "csv"}},
      {{"roavix-tool", "play", "a.mp4", "--speed", "1/"}, {"1/4", "1/3", "1/2"}},
      {{"roavix-tool", "skin-sheet", "out.png", "--language", "104"}, {"1041", "1042", "1049"}},
      {{"roavix-tool", "play", "a.mp4", "--seconds", ""}, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(Completions(c.words), c.offered) << c.words.join(' ').toStdString();
}

}  // namespace
