#pragma once
// Where the files that ship with the program are found.
#include <QString>
#include <QStringList>

// The places a file that lies "beside the program" is looked for, in order:
// the executable's folder (a build), the data folder relative to it
// (../share/roavix for an installed program, ../../share/roavix for a helper
// program in libexec/roavix, wherever it was installed), then the data folder
// of the prefix configured at build time.
QStringList ProgramFileCandidates(const QString& fileName);

// The first candidate that exists, else the path in the executable's folder.
QString BesideProgram(const QString& fileName);

// "NAME is missing (looked in: A, B, C)", for a file BesideProgram did not
// find.
QString MissingProgramFileMessage(const QString& fileName);

// The places a helper program (one that users do not start themselves) is
// looked for, in order: the executable's folder (a build), the helper folder
// relative to it (../libexec/roavix for an installed program), then the
// helper folder of the prefix configured at build time.
QStringList HelperProgramCandidates(const QString& programName);

// The folder the running executable lies in.
QString ProgramFolder();
