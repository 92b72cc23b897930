#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// The ".fbz" body of one download (see CompressStream), kept in the
// temporary folder while it is sent. It is written block by block from the
// restored database and read back chunk by chunk, so the service's memory
// does not grow with the account set or with the number of downloads.
// The file is readable by the service's user only and deleted with this
// object, however the download ends.
class DownloadFile {
public:
    // Creates "<folder><stem>.fbz" (or "<stem>_2.fbz", ...) and compresses
    // the database file into it. Throws std::runtime_error.
    DownloadFile(const QString& folder, const QString& stem, const QString& database);
    ~DownloadFile();
    DownloadFile(const DownloadFile&) = delete;
    DownloadFile& operator=(const DownloadFile&) = delete;

    qint64 size() const { return size_; }
    // Fewer bytes than asked for only when the file cannot be read.
    QByteArray read(qint64 offset, qint64 length);

private:
    void compress(const QString& database);

    QFile file_;
    qint64 size_ = 0;
};
