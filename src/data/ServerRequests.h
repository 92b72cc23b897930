#pragma once

// The program's side of the server service that runs beside the Firebird
// server of the LAN and cloud kinds. Every request is one TCP connection:
// text lines in UTF-8 ending with "\r\n", closed when the answer is in.
//
//   "dir"         -> the server's data folder, ending with "/"
//   "bak" + name  -> a text for the user about the backup the server took
//   "DBK" + name  -> the byte count N; then, while fewer than N bytes have
//                    arrived, the count received so far as a line, answered
//                    by the next chunk; finally "END"
//
// "bak" and "DBK" are followed by one more line carrying the database
// credentials, "AUTH <user> <Base64 of the UTF-8 password>": the service
// takes backups only for someone who could open the databases anyway.
//
// The calls block (with time-outs) and throw ServerRequestError when the
// service cannot be reached or answers out of turn.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <stdexcept>

class ServerRequestError : public std::runtime_error {
public:
    explicit ServerRequestError(const QString& message);
    const QString& message() const { return message_; }

private:
    QString message_;
};

// The size of the chunks of a download; both sides must agree on it because
// the client reads exactly this many bytes (fewer for the last chunk).
inline constexpr qint64 kServerChunkSize = 64 * 1024;

// The line that carries the credentials after a "bak" or "DBK" request.
QByteArray ServerAuthLine(const QString& user, const QString& password);

QString RequestServerDir(const QString& host, quint16 port);

// The reply is returned as it came, refusals included: the program shows it
// to the user unchanged.
QString RequestServerBackup(const QString& host, quint16 port, const QString& accountSet, const QString& user,
                            const QString& password);

// Returns the body of a ".fbz" backup (see CompressStream); the caller
// inflates it. progress, if given, is called with (0, N) once N is known and
// after every chunk. A refusal by the service is thrown with its text.
QByteArray DownloadServerBackup(const QString& host, quint16 port, const QString& accountSet, const QString& user,
                                const QString& password,
                                std::function<void(qint64 received, qint64 total)> progress = {});
