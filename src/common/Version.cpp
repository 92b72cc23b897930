/*
 * Reports the version compiled in as HOLM_VERSION, split on dots and padded with "0" to four
 * parts, and only for the program's own executable.
 */
#include "common/Version.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>

namespace {

bool isProgram(const QString& file)
{
    if (file.isEmpty())
        return true;
    // Paths are compared in canonical form, so a relative path to the executable also matches;
    // without an application instance nothing matches.
    return QCoreApplication::instance()
           && QFileInfo(file).canonicalFilePath()
                  == QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
}

QStringList versionParts()
{
    QStringList parts = QStringLiteral(HOLM_VERSION).split(QLatin1Char('.'));
    while (parts.size() < 4)
        parts << QStringLiteral("0");
    return parts;
}

} // namespace

QString GetFileVersionText(const QString& file)
{
    return isProgram(file) ? versionParts().mid(0, 4).join(QLatin1Char('.')) : QString();
}

QString GetMajorMinorVersion(const QString& file)
{
    return isProgram(file) ? versionParts().mid(0, 2).join(QLatin1Char('.')) : QString();
}
