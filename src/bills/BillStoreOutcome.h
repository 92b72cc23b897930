#pragma once

#include "data/Decimal.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDate>
#include <QString>
#include <algorithm>
#include <vector>

// What storing or deleting a bill came to, whatever its tables.
namespace BillStore {

enum class [[nodiscard]] Outcome{
    Saved,
    NotSaved,  // no line to write, or not every line was written: nothing kept
    Confirmed, // edit: another workstation confirmed the bill meanwhile
    Missing,   // edit: the bill is gone
};

enum class [[nodiscard]] Removal{
    Removed,
    Confirmed, // another workstation confirmed it meanwhile: left as it is
    Missing,   // nothing stored under that code (any stray lines are gone)
};

// The content of a bill as a store keeps it, boiled down to a digest: what a
// screen saved is compared with what is stored when it confirms, so a bill
// changed by another workstation in between is never posted unseen. Texts
// count trimmed; the state, the operators and the times never count.
class Fingerprint {
public:
    Fingerprint& text(const QString& value)
    {
        append(value.trimmed().toUtf8());
        return *this;
    }
    Fingerprint& number(const Decimal& value)
    {
        append(QByteArray::number(static_cast<qlonglong>(value.raw())));
        return *this;
    }
    Fingerprint& date(const QDate& value)
    {
        append(value.isValid() ? QByteArray::number(value.toJulianDay()) : QByteArray("-"));
        return *this;
    }
    Fingerprint& integer(qint64 value)
    {
        append(QByteArray::number(static_cast<qlonglong>(value)));
        return *this;
    }
    Fingerprint& flag(bool value)
    {
        append(value ? QByteArray("1") : QByteArray("0"));
        return *this;
    }
    // The lines, each its own Fingerprint: the same set in any order is the
    // same bill (the store reads them back by their numbers).
    Fingerprint& lines(std::vector<QByteArray> each)
    {
        std::sort(each.begin(), each.end());
        integer(static_cast<qint64>(each.size()));
        for (const QByteArray& line : each)
            append(line);
        return *this;
    }
    const QByteArray& bytes() const { return data_; }
    QByteArray digest() const { return QCryptographicHash::hash(data_, QCryptographicHash::Sha256); }

private:
    // Length first, so no two contents run together the same way.
    void append(const QByteArray& value)
    {
        data_ += QByteArray::number(value.size());
        data_ += ':';
        data_ += value;
    }
    QByteArray data_;
};

} // namespace BillStore
