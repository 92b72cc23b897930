/*
 * Builds a throw-away program folder in a temporary directory, with the catalogue copied into its
 * Data/, and adds account sets as copies of the template. Both sources are read from
 * HOLM_TEMPLATE_DIR, so the template build must have run first. The open methods attach to these
 * copies through the embedded engine as the local user from the default settings.
 */
#include "support/TestProgramFolder.h"

#include "data/SysSettings.h"
#include "data/TemplateBuilder.h"

#include <QDir>
#include <QFile>
#include <stdexcept>

TestProgramFolder::TestProgramFolder()
{
    // QTemporaryDir removes the folder and everything in it when the object is destroyed.
    if (!dir_.isValid())
        throw std::runtime_error("cannot create a temporary program folder");
    QDir root(dir_.path());
    for (const char* sub : {"Data", "Backup", "GridDB", "Reports", "Excel"})
        root.mkpath(QString::fromLatin1(sub));
    if (!QFile::copy(catalogueFile(), dataDir() + QString::fromLatin1(TemplateBuilder::kCatalogueFileName)))
        throw std::runtime_error("cannot copy the catalogue; was the template built?");
    // QFile::copy keeps the source's permissions; setting owner read/write lets the engine open
    // the copy for writing even when the built file is read-only.
    QFile::setPermissions(dataDir() + QString::fromLatin1(TemplateBuilder::kCatalogueFileName),
                          QFile::ReadOwner | QFile::WriteOwner);
}

QString TestProgramFolder::path() const
{
    return dir_.path() + QLatin1Char('/');
}

QString TestProgramFolder::dataDir() const
{
    return path() + QStringLiteral("Data/");
}

QString TestProgramFolder::templateFile()
{
    return QStringLiteral(HOLM_TEMPLATE_DIR "/") + QString::fromLatin1(TemplateBuilder::kTemplateFileName);
}

QString TestProgramFolder::catalogueFile()
{
    return QStringLiteral(HOLM_TEMPLATE_DIR "/") + QString::fromLatin1(TemplateBuilder::kCatalogueFileName);
}

QString TestProgramFolder::embeddedUser()
{
    // Reads the defaults with an empty program folder, so only built-in values apply.
    return SysSettings::readDefaults(QString()).localUser;
}

QString TestProgramFolder::addAccountSet(const QString& name)
{
    const QString file = dataDir() + name + QStringLiteral(".FDB");
    // QFile::copy does not overwrite, so adding an account set whose file already exists throws.
    if (!QFile::copy(templateFile(), file))
        throw std::runtime_error("cannot copy the template database; was it built?");
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    return file;
}

fb::Database TestProgramFolder::openAccountSet(const QString& name)
{
    QString file = dataDir() + name + QStringLiteral(".FDB");
    // Reuses an existing copy; on a fresh folder the template is copied first, so opening any name
    // always finds a file.
    if (!QFile::exists(file))
        file = addAccountSet(name);
    return fb::Database::attach(fb::ConnectionParams::embedded(file, embeddedUser()));
}

fb::Database TestProgramFolder::openCatalogue()
{
    return fb::Database::attach(fb::ConnectionParams::embedded(
        dataDir() + QString::fromLatin1(TemplateBuilder::kCatalogueFileName), embeddedUser()));
}
