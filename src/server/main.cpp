// holmsale-server: the service beside the Firebird server of the LAN and
// cloud kinds. It tells workstations where the account sets lie ("dir"),
// takes backups on the server ("bak") and sends backups down ("DBK"). With a
// command it manages the account sets instead (AdminCommands.h).
//
//   holmsale-server [--config <file>] [init | add <name> [--note <text>] | remove <name> | list | passwd <name>
//                                      | cloud-key add <customer id> <host> [<name> ...] | cloud-key list]
//   (default settings file: holmsale-server.ini beside the program)

#include "server/AdminCommands.h"
#include "server/RequestListener.h"
#include "server/RequestLog.h"
#include "server/ServiceSettings.h"
#include "server/StopSignals.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <csignal>
#include <cstdio>
#include <exception>
#include <string>

#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {

// A line typed at the terminal without echo, or read from a pipe.
QString readSecret(const QString& prompt)
{
    const bool terminal = ::isatty(STDIN_FILENO);
    termios saved{};
    if (terminal) {
        std::fprintf(stderr, "%s", prompt.toUtf8().constData());
        std::fflush(stderr);
        ::tcgetattr(STDIN_FILENO, &saved);
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    std::string line;
    for (int c = std::getchar(); c != EOF && c != '\n'; c = std::getchar())
        line.push_back(static_cast<char>(c));
    if (terminal) {
        ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        std::fprintf(stderr, "\n");
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return QString::fromStdString(line);
}

int runCommand(const QString& configFile, const QStringList& args)
{
    if (!AdminCommands::isCommand(args)) {
        std::fprintf(stderr, "%s\n", AdminCommands::usage().toUtf8().constData());
        return 2;
    }
    ServiceSettings settings;
    try {
        settings = ServiceSettings::load(configFile, false);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "holmsale-server: %s\n", e.what());
        return 2;
    }
    AdminCommands::Terminal terminal;
    terminal.say = [](const QString& line) {
        std::printf("%s\n", line.toUtf8().constData());
        std::fflush(stdout);
    };
    terminal.warn = [](const QString& line) { std::fprintf(stderr, "%s\n", line.toUtf8().constData()); };
    terminal.ask = readSecret;
    terminal.env = [](const char* name) { return qEnvironmentVariable(name); };
    return AdminCommands::run(settings, args, terminal);
}

} // namespace

int main(int argc, char** argv)
{
    // Backups and the transient copies of downloads hold a shop's data:
    // whatever the service creates is for its own user only.
    ::umask(077);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("holmsale-server"));
    // A client that hangs up mid-reply must cost one request, not the service.
    std::signal(SIGPIPE, SIG_IGN);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("禾岚进销存普及版 服务器服务（dir / bak / DBK）"));
    parser.addHelpOption();
    const QCommandLineOption configOption(QStringLiteral("config"), QStringLiteral("设置文件"), QStringLiteral("file"),
                                          ServiceSettings::defaultPath());
    parser.addOption(configOption);
    parser.addPositionalArgument(QStringLiteral("命令"), QStringLiteral("init、add、remove、list、passwd 或 cloud-key；不带命令时运行服务"));
    // "add 名称 --note 说明": what follows the command is the command's own
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    parser.process(app);
    if (!parser.positionalArguments().isEmpty())
        return runCommand(parser.value(configOption), parser.positionalArguments());

    RequestLog log(stdout);
    ServiceSettings settings;
    try {
        settings = ServiceSettings::load(parser.value(configOption));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "holmsale-server: %s\n", e.what());
        return 2;
    }

    StopSignals stopSignals;
    RequestListener listener(settings, log);
    if (!listener.listen(settings.bindAddress, settings.port)) {
        std::fprintf(stderr, "holmsale-server: 无法监听 %s:%u：%s\n", qPrintable(settings.bindAddress.toString()),
                     unsigned(settings.port), qPrintable(listener.errorString()));
        return 1;
    }
    QObject::connect(&stopSignals, &StopSignals::stopRequested, &app, [&](int signal) {
        log.note(QStringLiteral("收到信号 %1，停止服务").arg(signal));
        listener.stop();
    });
    QObject::connect(&listener, &RequestListener::stopped, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    log.note(QStringLiteral("服务已启动，监听 %1:%2，数据文件夹 %3，Firebird %4/%5")
                 .arg(settings.bindAddress.toString())
                 .arg(settings.port)
                 .arg(settings.dataDir, settings.firebirdHost, settings.firebirdPort));
    const int code = QCoreApplication::exec();
    log.note(QStringLiteral("服务已停止"));
    return code;
}
