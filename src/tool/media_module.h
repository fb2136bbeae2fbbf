#pragma once
// The module of the media commands (play, defog), loaded on demand.
#include <QString>
#include <QStringList>

// Loads the module once, which registers its commands. The places looked in:
// the tool's folder, then the library folder beside it (../lib/roavix), then
// the installed one. On failure, error names them and the loader's reason.
bool LoadMediaModule(QString* error = nullptr);
