#pragma once

#include "data/fb/Error.h"

#include <QString>

// Shared by the master-data stores: an update or delete that finds its row
// gone (another workstation deleted it) is a failure the user must see, not
// a silent success.
inline void requireRow(qint64 affected)
{
    if (affected < 1)
        throw fb::Error(QStringLiteral("该记录已不存在，可能已被其他用户删除。"));
}
