// Start-up of the real program (build/app/holmsale), run off-screen from a
// program folder of its own with a freshly created local account set: the
// time from process start to the account-set screen, from pressing 登陆 as
// admin with an empty password to the main window, and the resident memory
// with the main menu's ten tab screens open (and a sales bill entry over
// them). The probe plugin (StartupProbe.cpp) steps the program through and
// reports each screen's first paint. Prints a Markdown table of medians.
//
//   bench_startup [runs]   (default 5)

#include "app/AccountSets.h"
#include "data/TemplateBuilder.h"
#include "support/ScriptedHost.h"
#include "support/TestProgramFolder.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <unistd.h>
#include <vector>

namespace {

const QString kAccountSet = QStringLiteral("bench");

struct Mark {
    double ms = 0; // since the process was started
    double mb = 0; // resident
};
using Run = std::map<QString, Mark>;

long long steadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The program folder as shipped (template and catalogue in Data/), with one
// account set made the way the account-set screen makes it.
void prepare(const TestProgramFolder& folder)
{
    const QString templateCopy = folder.dataDir() + QString::fromLatin1(TemplateBuilder::kTemplateFileName);
    if (!QFile::copy(TestProgramFolder::templateFile(), templateCopy))
        throw std::runtime_error("cannot copy the template; was it built?");
    QFile::setPermissions(templateCopy, QFile::ReadOwner | QFile::WriteOwner);

    ScriptedHost ui;
    AppContext app;
    app.programDir = folder.path();
    app.settings = SysSettings::readDefaults(folder.path());
    app.dbType = app.settings.dbType;
    fb::Database catalogue = AccountSets::openCatalogue(app);
    (void)AccountSets::create(catalogue, app, kAccountSet, QStringLiteral("启动测量"));
    const auto message = ui.takeMessage();
    if (!message || message->text != QStringLiteral("建立账套成功。"))
        throw std::runtime_error("the account set was not created");
}

// The executable's own folder is the program folder, so it goes in there.
void placeProgram(const QString& folder)
{
    const QString target = folder + QStringLiteral("holmsale");
    if (::link(HOLM_PROGRAM_BINARY, QFile::encodeName(target).constData()) != 0
        && !QFile::copy(QStringLiteral(HOLM_PROGRAM_BINARY), target))
        throw std::runtime_error("cannot place the program in its folder");
}

Run runOnce()
{
    TestProgramFolder folder;
    prepare(folder);
    placeProgram(folder.path());

    // The off-screen default of 800x600 would bring the small-screen notice.
    const QString screen = folder.path() + QStringLiteral("screen.json");
    QFile json(screen);
    if (!json.open(QIODevice::WriteOnly)
        || json.write(R"({"screens":[{"name":"bench","x":0,"y":0,"width":1920,"height":1080,)"
                      R"("logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})")
               < 0)
        throw std::runtime_error("cannot write the screen description");
    json.close();

    // A runtime folder of its own: the single-instance lock of another
    // running copy does not stop this one.
    QTemporaryDir runtime;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + screen);
    env.insert(QStringLiteral("QT_PLUGIN_PATH"), QStringLiteral(HOLM_PROBE_PLUGIN_DIR));
    env.insert(QStringLiteral("QT_QPA_GENERIC_PLUGINS"), QStringLiteral("holmstartupprobe:") + kAccountSet);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());

    QProcess program;
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(folder.path());
    const long long started = steadyNs();
    program.start(folder.path() + QStringLiteral("holmsale"), {});
    if (!program.waitForFinished(120000)) {
        program.kill();
        program.waitForFinished();
    }

    Run run;
    QString failure;
    for (const QByteArray& line : program.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> f = line.trimmed().split(' ');
        if (f.value(0) == "probe" && f.size() == 4)
            run[QString::fromLatin1(f[1])] = {static_cast<double>(f[2].toLongLong() - started) / 1e6,
                                              static_cast<double>(f[3].toLongLong()) / 1024.0};
        else if (f.value(0) == "probe-failed")
            failure = QString::fromUtf8(line.mid(13));
    }
    if (!run.count(QStringLiteral("entry"))) {
        std::fprintf(stderr, "%s\n", program.readAllStandardError().constData());
        throw std::runtime_error(
            ("the run did not get through: " + (failure.isEmpty() ? QStringLiteral("(no reason given)") : failure))
                .toStdString());
    }
    return run;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

    std::vector<Run> all;
    try {
        for (int i = 0; i < runs; ++i)
            all.push_back(runOnce());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_startup: %s\n", e.what());
        return 1;
    }

    const auto row = [&](const char* label, const char* unit, const char* target, auto value) {
        std::vector<double> v;
        for (const Run& r : all)
            v.push_back(value(r));
        const int decimals = QByteArray(unit) == "ms" ? 0 : 1;
        std::printf("| %s | %.*f %s | %.*f–%.*f | %s |\n", label, decimals, median(v), unit, decimals,
                    *std::min_element(v.begin(), v.end()), decimals, *std::max_element(v.begin(), v.end()), target);
    };
    const auto at = [](const char* step) { return QString::fromLatin1(step); };
    const auto ms = [&](const char* from, const char* to) {
        return [=](const Run& r) { return r.at(at(to)).ms - (from ? r.at(at(from)).ms : 0.0); };
    };
    const auto mb = [&](const char* step) { return [=](const Run& r) { return r.at(at(step)).mb; }; };

    std::printf("%d runs, median (min–max)\n\n", runs);
    std::printf("| figure | median | range | target |\n|---|---|---|---|\n");
    row("process start → 选择账套 screen painted", "ms", "under 1 s", ms(nullptr, "account-sets"));
    row("登陆 pressed → main window painted", "ms", "", ms("login", "main"));
    row("ten tab screens opened, one after another", "ms", "", ms("main", "screens"));
    row("resident memory, 选择账套 screen", "MB", "", mb("account-sets"));
    row("resident memory, main window", "MB", "", mb("main"));
    row("resident memory, ten screens open", "MB", "under 150 MB", mb("screens"));
    row("resident memory, ten screens and a sales bill entry", "MB", "", mb("entry"));
    return 0;
}
