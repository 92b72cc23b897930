// 禾岚进销存普及版 — program entry.

#include "app/ProgramApplication.h"
#include "app/StockCheckCommand.h"
#include "app/Startup.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    // The stock check runs without a window, so without a display too.
    if (argc >= 2 && std::strcmp(argv[1], StockCheckCommand::kOption) == 0) {
        QCoreApplication core(argc, argv);
        QTextStream out(stdout), err(stderr);
        return StockCheckCommand::run(core.arguments().mid(2),
                                      QDir(QCoreApplication::applicationDirPath()).absolutePath() + QLatin1Char('/'),
                                      out, err);
    }
    ProgramApplication application(argc, argv);
    return Startup::run(application);
}
