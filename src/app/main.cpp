// 禾岚进销存普及版 — program entry.

#include "app/ProgramApplication.h"
#include "app/Startup.h"

int main(int argc, char** argv)
{
    ProgramApplication application(argc, argv);
    return Startup::run(application);
}
