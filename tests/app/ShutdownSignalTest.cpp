// The program told to stop by a signal (desktop logout, shutdown, Ctrl+C, a
// closed terminal) ends cleanly: a real copy of the program, in a program
// folder of its own, waiting at the account-set screen with the catalogue open.

#include "data/TemplateBuilder.h"
#include "support/TestProgramFolder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>

namespace {

QString builtProgram()
{
    return QFileInfo(QStringLiteral(HOLM_TEMPLATE_DIR "/../holmsale")).absoluteFilePath();
}

// Whether process `pid` holds a file whose name ends with `name` open.
bool holdsOpen(qint64 pid, const QString& name)
{
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QFileInfo& fd : fds.entryInfoList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System))
        if (fd.symLinkTarget().endsWith(name))
            return true;
    return false;
}

class ShutdownSignal : public ::testing::TestWithParam<int> {};

TEST_P(ShutdownSignal, EndsTheProgramCleanlyAtTheAccountSetScreen)
{
    const int signo = GetParam();
    ASSERT_TRUE(QFile::exists(builtProgram())) << "build the holmsale target first";
    TestProgramFolder folder;
    const QString program = folder.path() + QStringLiteral("holmsale");
    ASSERT_TRUE(QFile::copy(builtProgram(), program));
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QTemporaryDir runtime; // private lock folder: a user's own copy is never touched
    const QString screens = runtime.filePath(QStringLiteral("screens.json"));
    {
        // a screen large enough that no resolution notice comes first
        QFile json(screens);
        ASSERT_TRUE(json.open(QIODevice::WriteOnly));
        json.write(
            R"({"screens":[{"name":"s","x":0,"y":0,"width":1280,"height":1024,"logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})");
    }
    const QString lockFile = runtime.filePath(QStringLiteral("TarnwickApp.lock"));

    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + screens);
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, {});
    ASSERT_TRUE(process.waitForStarted());

    const QString catalogue = QString::fromLatin1(TemplateBuilder::kCatalogueFileName);
    QElapsedTimer clock;
    clock.start();
    while (!holdsOpen(process.processId(), catalogue) && clock.elapsed() < 60000
           && process.state() == QProcess::Running)
        QThread::msleep(50);
    ASSERT_TRUE(holdsOpen(process.processId(), catalogue)) << "the account-set screen never opened";
    ASSERT_TRUE(QFile::exists(lockFile));
    QThread::msleep(1000); // the screen is up and waiting

    ::kill(static_cast<pid_t>(process.processId()), signo);
    const bool ended = process.waitForFinished(30000);
    if (!ended) {
        process.kill();
        process.waitForFinished();
    }
    EXPECT_TRUE(ended) << "the program went on after signal " << signo;
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << "killed by signal " << signo;
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_FALSE(QFile::exists(lockFile)) << "the single-instance lock was left behind";
    EXPECT_NO_THROW(folder.openCatalogue()) << "the catalogue is free again";
}

INSTANTIATE_TEST_SUITE_P(
    Signals, ShutdownSignal, ::testing::Values(SIGTERM, SIGINT, SIGHUP), [](const ::testing::TestParamInfo<int>& info) {
        return std::string(info.param == SIGTERM ? "SIGTERM" : info.param == SIGINT ? "SIGINT" : "SIGHUP");
    });

} // namespace
