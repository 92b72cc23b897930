// holmsale-server: the service beside the Firebird server of the LAN and
// cloud kinds. It tells workstations where the account sets lie ("dir"),
// takes backups on the server ("bak") and sends backups down ("DBK").
//
//   holmsale-server [--config <file>]     (default: holmsale-server.ini beside the program)

#include "server/RequestListener.h"
#include "server/RequestLog.h"
#include "server/ServiceSettings.h"
#include "server/StopSignals.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <csignal>
#include <cstdio>
#include <exception>

#include <sys/stat.h>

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
    parser.process(app);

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
