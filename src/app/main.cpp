// 禾岚进销存普及版 — program entry.

#include "app/Startup.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    return Startup::run(application);
}
