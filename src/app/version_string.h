#pragma once
#include <QString>

// A value of the program's version information by key: "FileVersion" and
// "ProductVersion" give the build's version, "ProductName" gives "Roavix";
// other keys give an empty text.
QString GetVersionString(const QString& key);
