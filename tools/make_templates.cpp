// Generates Data/HolmSale.FDB (with the starting print templates of the
// second folder given) and Data/MUTILDB.FDB in the folder given on the
// command line. Run by the build; no database file is kept in the sources.

#include "data/SysSettings.h"
#include "data/TemplateBuilder.h"
#include "data/fb/Error.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: make_templates <Data folder> [<report templates folder>]\n");
        return 2;
    }
    const QDir dataDir(QString::fromLocal8Bit(argv[1]));
    if (!dataDir.exists() && !QDir().mkpath(dataDir.path())) {
        std::fprintf(stderr, "make_templates: cannot create %s\n", argv[1]);
        return 1;
    }
    // The embedded engine's user is a setting like every built-in value.
    const QString user = SysSettings::readDefaults(dataDir.absolutePath() + QLatin1Char('/')).localUser;
    try {
        const QString reports = argc == 3 ? QString::fromLocal8Bit(argv[2]) : QString();
        TemplateBuilder::createAccountSetTemplate(
            dataDir.filePath(QString::fromLatin1(TemplateBuilder::kTemplateFileName)), user, reports);
        TemplateBuilder::createCatalogue(dataDir.filePath(QString::fromLatin1(TemplateBuilder::kCatalogueFileName)),
                                         user);
    } catch (const fb::Error& e) {
        std::fprintf(stderr, "make_templates: %s\n", e.message().toUtf8().constData());
        return 1;
    }
    return 0;
}
