#pragma once

#include <QString>
#include <QStringList>

class QTextStream;

// `holmsale --check-stock <account-set file or name>`: compares the stock of
// a local account set with its confirmed bills and prints the differences,
// without a window, for support and scripts. A name is looked up in the
// program folder's Data/. Exit code 0: no difference; 1: differences listed;
// 2: the account set could not be read (missing, in use, damaged, not an
// account set), said in one sentence on the error stream. The file is left
// byte for byte as it was: the check reads a private copy.
namespace StockCheckCommand {

inline constexpr auto kOption = "--check-stock";
// After the differences: where the program puts them right.
inline constexpr auto kRecomputeHint = "可在“库存查看”的“更多”中用“重新计算当前库存数量”更正。";

int run(const QStringList& arguments, const QString& programDir, QTextStream& out, QTextStream& err);

} // namespace StockCheckCommand
