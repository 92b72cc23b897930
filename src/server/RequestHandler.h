#pragma once

#include "server/AccountSetAccess.h"
#include "server/RequestWork.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>
#include <optional>

class DownloadFile;
class QTcpSocket;
class QThreadPool;
class RequestLog;
struct ServiceSettings;

// Serves one connection on the service's main thread, driven by the event
// loop, so that no number of silent or slow peers keeps the others waiting:
//
//   "dir"                    -> DataDir
//   "bak<name>" + AUTH line  -> one line for the user
//   "DBK<name>" + AUTH line  -> N, then a chunk for every offset line, until "END"
//
// The request and AUTH lines must arrive within a few seconds of connecting.
// What waits for the Firebird server runs on a worker thread (RequestWork);
// the handler lives at least until that work has answered. A download is
// sent from its file a chunk at a time, the next one only when the last has
// left. The handler deletes itself when the connection is over.
class RequestHandler : public QObject {
    Q_OBJECT
public:
    RequestHandler(qintptr socketDescriptor, const ServiceSettings& settings, RequestLog& log, QThreadPool& workers,
                   QObject* parent);
    ~RequestHandler() override;

    // Call once the finished() signal is connected.
    void start();

    bool waitsForRequest() const { return state_ == State::Request; }
    // Ends a connection that has not asked anything yet, to make room.
    void drop(const QString& reason);
    // The service stops: a backup being taken is finished and answered;
    // anything else ends now.
    void stop();

signals:
    // Once, when the connection is over.
    void finished();

private:
    enum class State {
        Request,     // the request line
        Credentials, // the AUTH line after "bak" or "DBK"
        Working,     // RequestWork runs
        Transfer,    // offset lines of a download
        AwaitEnd,    // "END" after a refused download
        Closing,     // the last bytes leave
        Done,
    };

    void readLines();
    void onLine(const QByteArray& line);
    // The line the state waits for did not come (deadline, closed, too long).
    void onNoLine();
    void onRequest(const QByteArray& line);
    void startWork(std::optional<Credentials> credentials);
    void onBackupDone(const QString& reply);
    void onDownloadReady(const RequestWork::Download& download);
    void onOffset(const QByteArray& line);
    void onBytesWritten();
    void onDisconnected();
    void onDeadline();

    void writeLine(const QString& line);
    void await(State state, int timeoutMs);
    void closeGracefully();
    void finish();
    void log(const QString& kind, const QString& result);
    QString transferResult() const;

    const ServiceSettings& settings_;
    RequestLog& log_;
    QThreadPool& workers_;
    QTcpSocket* socket_;
    QTimer deadline_;
    QString peer_;
    State state_ = State::Request;
    bool stopping_ = false;

    bool download_ = false; // "DBK" rather than "bak"
    QString accountSet_;
    std::shared_ptr<DownloadFile> file_;
    qint64 sent_ = 0;    // the end of the furthest chunk sent
    int chunksLeft_ = 0; // chunk requests this download may still make
};
