// Writes the demo account set to a file: a copy of the account-set template
// filled with a year of the demo shop's business, for the pictures in docs/
// and for a look at the program without the account-set screen.
// Usage: make_demo_account_set <template .FDB> <new .FDB> [last day yyyy-mm-dd]

#include "data/SysSettings.h"
#include "data/fb/Database.h"
#include "data/fb/Error.h"
#include "demo/DemoAccountSet.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: make_demo_account_set <template .FDB> <new .FDB> [last day yyyy-mm-dd]\n");
        return 2;
    }
    const QString source = QString::fromLocal8Bit(argv[1]);
    const QString target = QString::fromLocal8Bit(argv[2]);
    DemoAccountSet::Options options;
    if (argc == 4) {
        options.lastDay = QDate::fromString(QString::fromLatin1(argv[3]), Qt::ISODate);
        if (!options.lastDay.isValid()) {
            std::fprintf(stderr, "not a date: %s\n", argv[3]);
            return 2;
        }
    }
    if (QFile::exists(target)) {
        std::fprintf(stderr, "%s exists; not overwritten\n", argv[2]);
        return 1;
    }
    const QString building = target + QStringLiteral(".building");
    QFile::remove(building);
    if (!QFile::copy(source, building)) {
        std::fprintf(stderr, "cannot copy %s\n", argv[1]);
        return 1;
    }
    QFile::setPermissions(building, QFile::ReadOwner | QFile::WriteOwner);
    QElapsedTimer timer;
    timer.start();
    try {
        fb::Database db = fb::Database::attach(
            fb::ConnectionParams::embedded(building, SysSettings::readDefaults(QString()).localUser));
        int shown = -1;
        DemoAccountSet::fill(db, options, [&](int done, int total) {
            const int percent = total ? done * 100 / total : 100;
            if (percent / 10 != shown / 10)
                std::fprintf(stderr, "%d%%\n", percent);
            shown = percent;
            return true;
        });
        db.detach();
    } catch (const std::exception& e) {
        const auto* fbError = dynamic_cast<const fb::Error*>(&e);
        std::fprintf(stderr, "failed: %s\n", fbError ? qPrintable(fbError->message()) : e.what());
        QFile::remove(building);
        return 1;
    }
    if (!QFile::rename(building, target)) {
        std::fprintf(stderr, "cannot rename to %s\n", argv[2]);
        QFile::remove(building);
        return 1;
    }
    std::printf("%s written in %.1f s\n", argv[2], timer.elapsed() / 1000.0);
    return 0;
}
