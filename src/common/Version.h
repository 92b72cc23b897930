#pragma once

#include <QString>

// The program's version as the status bar and the about box show it. The
// version is compiled in (there is no version resource in the executable
// here); other files have none, so they give an empty text.

// "1.0.0.0" for the program's own executable (or an empty file name).
QString GetFileVersionText(const QString& file = {});
// "1.0": major and minor of the same version.
QString GetMajorMinorVersion(const QString& file = {});
