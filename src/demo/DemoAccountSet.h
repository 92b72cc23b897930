#pragma once

#include <QDate>
#include <QString>
#include <functional>
#include <stdexcept>

namespace fb {
class Database;
}

// The demo account set: a believable small shop with a year of business, for
// someone trying the program out. Its goods, partners, people, warehouses and
// accounts are written by the master-data rules; its bills are saved and
// confirmed day by day through the same stores and postings the entry
// screens and lists use, so stock, costs and balances come out as a real
// shop's would.
namespace DemoAccountSet {

// The name the account-set screen gives it (a number follows when taken).
inline const QString kName = QStringLiteral("演示账套");

struct Options {
    QDate lastDay = QDate::currentDate(); // the last day with bills
    int months = 12;                      // calendar months up to and including lastDay's
    QString operatorName = QStringLiteral("admin");
};

// The first day with bills: the 1st of the earliest month.
QDate firstDay(const Options& options);

// The fill was stopped through the progress callback.
class Cancelled : public std::runtime_error {
public:
    Cancelled() : std::runtime_error("demo fill cancelled") {}
};

// Told how far the fill is (days done of all); returning false stops it.
using Progress = std::function<bool(int done, int total)>;

// Fills `db`, a fresh copy of the account-set template. The same options
// always give the same account set. Throws fb::Error (and DecimalError,
// Cancelled); what was written before stays, so callers build into a file
// they throw away on failure.
void fill(fb::Database& db, const Options& options, const Progress& progress = {});

// Writes the demo account set as the new file `target` through the embedded
// engine as `user`: a copy of `templateFile` filled under a temporary name
// and renamed once complete, never over an existing file. Throws fb::Error
// (its message for the user) or another std::exception; nothing is left
// behind then.
void writeFile(const QString& templateFile, const QString& target, const QString& user, const Options& options,
               const Progress& progress = {});

// Removes from `folder` the unfinished builds that no running process owns
// any more (the program was killed while building); returns how many.
int removeAbandonedBuilds(const QString& folder);

} // namespace DemoAccountSet
