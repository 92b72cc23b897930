#include "support/FirebirdServer.h"

#include "support/TestProgramFolder.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <stdexcept>

namespace {

// Fixed locations of an installed Firebird 3.0 engine, its system security database, its server
// binary and isql. They must exist on the machine that runs the tests.
const QString kEngineRoot = QStringLiteral("/usr/lib/x86_64-linux-gnu/firebird/3.0");
const QString kSystemSecurityDb = QStringLiteral("/var/lib/firebird/3.0/system/security3.fdb");
const QString kServerBinary = QStringLiteral("/usr/sbin/firebird");
const QString kIsql = QStringLiteral("/usr/bin/isql-fb");

// Listening on port 0 makes the system choose a free port, and the probe releases it on return so
// the server can bind it.
int freeLoopbackPort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        throw std::runtime_error("no free loopback port");
    return probe.serverPort();
}

void fail(const QString& what)
{
    throw std::runtime_error(what.toStdString());
}

} // namespace

FirebirdServer::FirebirdServer()
{
    if (!root_.isValid())
        fail(QStringLiteral("cannot create the server root folder"));
    const QDir root(root_.path());
    root.mkpath(QStringLiteral("lock"));
    root.mkpath(QStringLiteral("data"));
    // Links, not copies: the engine files are shared with the installation, while the
    // configuration, security database and lock folder stay private to this root.
    for (const char* entry : {"plugins", "intl", "firebird.msg", "lib", "UDF", "plugins.conf"})
        QFile::link(kEngineRoot + QLatin1Char('/') + QLatin1String(entry), root.filePath(QLatin1String(entry)));
    const QString securityDb = root.filePath(QStringLiteral("security3.fdb"));
    if (!QFile::copy(kSystemSecurityDb, securityDb))
        fail(QStringLiteral("cannot copy %1").arg(kSystemSecurityDb));
    // Owner read and write access, because both isql and the server write to this security
    // database.
    QFile::setPermissions(securityDb, QFile::ReadOwner | QFile::WriteOwner);

    port_ = freeLoopbackPort();
    QFile conf(root.filePath(QStringLiteral("firebird.conf")));
    if (!conf.open(QIODevice::WriteOnly))
        fail(QStringLiteral("cannot write firebird.conf"));
    // The chained arg() calls fill %1 with the port and %2 with the path of the private security
    // database.
    conf.write(QStringLiteral("RemoteBindAddress = 127.0.0.1\n"
                              "RemoteServicePort = %1\n"
                              "SecurityDatabase = %2\n"
                              "ServerMode = Super\n")
                   .arg(port_)
                   .arg(securityDb)
                   .toUtf8());
    conf.close();

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FIREBIRD"), root_.path());
    env.insert(QStringLiteral("FIREBIRD_LOCK"), root.filePath(QStringLiteral("lock")));

    // A password of its own, set through the embedded engine on the copy.
    password_ = QStringLiteral("t%1").arg(QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0'));
    // isql opens the security database file directly through the embedded engine that the
    // environment points to, so no password is given. The statement arrives on standard input, and
    // closing the channel lets isql read through to EXIT.
    QProcess isql;
    isql.setProcessEnvironment(env);
    isql.start(kIsql, {QStringLiteral("-q"), QStringLiteral("-user"), QStringLiteral("SYSDBA"), securityDb});
    isql.write(QStringLiteral("CREATE OR ALTER USER SYSDBA PASSWORD '%1' USING PLUGIN Srp; COMMIT; EXIT;\n")
                   .arg(password_)
                   .toUtf8());
    isql.closeWriteChannel();
    // Fails when isql does not finish within 30 s or exits non-zero, and puts isql's merged output
    // in the message.
    if (!isql.waitForFinished(30000) || isql.exitCode() != 0)
        fail(QStringLiteral("setting the SYSDBA password failed: ") + QString::fromUtf8(isql.readAll()));

    // Stored only after the password is set, so start() and every later restart() run the server
    // with this same environment.
    env_ = env;
    start();
}

void FirebirdServer::start()
{
    process_.setProcessEnvironment(env_);
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.start(kServerBinary, {});
    if (!process_.waitForStarted(10000))
        fail(QStringLiteral("cannot start %1").arg(kServerBinary));

    const QDeadlineTimer deadline(15000);
    // The server counts as ready once its port accepts a connection. Each try waits up to 200 ms,
    // then pauses 50 ms. The loop fails after 15 s, or as soon as the process is no longer
    // running, and includes the server's output in the message.
    for (;;) {
        QTcpSocket probe;
        probe.connectToHost(host(), static_cast<quint16>(port_));
        if (probe.waitForConnected(200))
            break;
        if (deadline.hasExpired() || process_.state() != QProcess::Running)
            fail(QStringLiteral("the server did not start listening: ") + QString::fromUtf8(process_.readAll()));
        QThread::msleep(50);
    }
}

FirebirdServer::~FirebirdServer()
{
    stop();
}

void FirebirdServer::stop()
{
    if (process_.state() == QProcess::NotRunning)
        return;
    process_.terminate();
    // Allows 10 s after SIGTERM before killing the process, then waits up to 5 s more for it to
    // end.
    if (!process_.waitForFinished(10000)) {
        process_.kill();
        process_.waitForFinished(5000);
    }
}

// port_ and env_ stay the same, so parameters built before the restart remain valid. Connections
// open before it are dropped.
void FirebirdServer::restart()
{
    stop();
    start();
}

QString FirebirdServer::dataDir() const
{
    return root_.path() + QStringLiteral("/data/");
}

// fileName is relative to the data folder; for example, "总店.FDB" becomes a path under data/
// reached over TCP.
fb::ConnectionParams FirebirdServer::params(const QString& fileName) const
{
    return fb::ConnectionParams::server(host(), port(), dataDir() + fileName, user(), password());
}

QString FirebirdServer::addAccountSet(const QString& name)
{
    // QFile::copy does not overwrite, so adding the same name twice fails and throws.
    const QString file = dataDir() + name + QStringLiteral(".FDB");
    if (!QFile::copy(TestProgramFolder::templateFile(), file))
        fail(QStringLiteral("cannot copy the template to %1").arg(file));
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    return file;
}
