// Writes the demo account set to a file: a copy of the account-set template
// filled with a year of the demo shop's business, for a look at the program
// without the account-set screen.
// Usage: make_demo_account_set <template .FDB> <new .FDB> [last day yyyy-mm-dd]

#include "data/SysSettings.h"
#include "data/fb/Error.h"
#include "demo/DemoAccountSet.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: make_demo_account_set <template .FDB> <new .FDB> [last day yyyy-mm-dd]\n");
        return 2;
    }
    DemoAccountSet::Options options;
    if (argc == 4) {
        options.lastDay = QDate::fromString(QString::fromLatin1(argv[3]), Qt::ISODate);
        if (!options.lastDay.isValid()) {
            std::fprintf(stderr, "not a date: %s\n", argv[3]);
            return 2;
        }
    }
    QElapsedTimer timer;
    timer.start();
    int shown = -1;
    try {
        DemoAccountSet::writeFile(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]),
                                  SysSettings::readDefaults(QString()).localUser, options, [&](int done, int total) {
                                      const int percent = total ? done * 100 / total : 100;
                                      if (percent / 10 != shown / 10)
                                          std::fprintf(stderr, "%d%%\n", percent);
                                      shown = percent;
                                      return true;
                                  });
    } catch (const fb::Error& e) {
        std::fprintf(stderr, "failed: %s\n", qPrintable(e.message()));
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "failed: %s\n", e.what());
        return 1;
    }
    std::printf("%s written in %.1f s\n", argv[2], timer.elapsed() / 1000.0);
    return 0;
}
