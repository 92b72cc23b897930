#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

class LineSocket;
class RequestLog;
struct Credentials;
struct ServiceSettings;

// Serves one connection: reads the request line, answers it, logs it.
//
//   "dir"                    -> DataDir
//   "bak<name>" + AUTH line  -> one line for the user
//   "DBK<name>" + AUTH line  -> N, then a chunk for every offset line, until "END"
class RequestHandler {
public:
    RequestHandler(LineSocket& socket, const ServiceSettings& settings, RequestLog& log);

    void run();

private:
    void answerDir();
    void answerBackup(const QString& accountSet);
    void answerDownload(const QString& accountSet);

    // Reads the AUTH line and checks it together with the name. Returns the
    // refusal text, or nothing when the request may go on.
    std::optional<QString> refusal(const QString& kind, const QString& accountSet, bool forDownload,
                                   std::optional<Credentials>& credentials);

    // Sends the chunks the client asks for until "END"; returns the log result.
    QString transfer(const QByteArray& body);
    // After a refused download the client still sends "END"; wait for it so
    // that closing does not discard the reply.
    void awaitEnd();

    void log(const QString& kind, const QString& accountSet, const QString& result);

    LineSocket& socket_;
    const ServiceSettings& settings_;
    RequestLog& log_;
    QString peer_;
};
