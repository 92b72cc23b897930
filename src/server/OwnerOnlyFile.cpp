#include "server/OwnerOnlyFile.h"

#include <stdexcept>

QString CreateOwnerOnlyFile(QFile& file, const QString& folder, const QString& stem, const QString& suffix,
                            QIODevice::OpenMode mode)
{
    for (int n = 1;; ++n) {
        const QString path = folder + stem + (n == 1 ? QString() : QStringLiteral("_%1").arg(n)) + suffix;
        file.setFileName(path);
        if (file.open(mode | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            return path;
        // Anything but a taken name (a missing or read-only folder) would
        // fail for every number.
        if (!QFile::exists(path))
            throw std::runtime_error(QStringLiteral("无法创建文件 %1：%2").arg(path, file.errorString()).toStdString());
    }
}
