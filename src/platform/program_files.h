#pragma once
// Where the files that ship with the program are found.
#include <QString>

// The path of a file that lies "beside the program": the executable's folder
// first, then the installed data folder. Gives the first candidate that
// exists, else the path in the executable's folder.
QString BesideProgram(const QString& fileName);

// The folder the running executable lies in.
QString ProgramFolder();
