#pragma once

#include <QString>
#include <QStringList>

class QTextStream;

// `holmsale --check-stock <account-set file or name>`: compares the stock of
// a local account set with its confirmed bills and prints the differences,
// without a window, for support and scripts. A name is looked up in the
// program folder's Data/. Exit code 0: no difference; 1: differences listed;
// 2: the account set could not be read.
namespace StockCheckCommand {

inline constexpr auto kOption = "--check-stock";

int run(const QStringList& arguments, const QString& programDir, QTextStream& out, QTextStream& err);

} // namespace StockCheckCommand
