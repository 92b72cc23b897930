#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

// The cloud key a shop pastes into the cloud settings: Base64 of a line of
// blank-separated fields, of which field 3 (from 0) is the cloud host and
// field 4 the database password.
struct CloudTarget {
    QString host;
    QString password;
};

inline std::optional<CloudTarget> decodeCloudKey(const QString& key)
{
    const QStringList fields =
        QString::fromUtf8(QByteArray::fromBase64(key.trimmed().toLatin1())).split(QLatin1Char(' '));
    if (fields.size() < 5 || fields[3].trimmed().isEmpty())
        return std::nullopt;
    return CloudTarget{fields[3].trimmed(), fields[4].trimmed()};
}
