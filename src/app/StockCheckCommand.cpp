/*
 * Runs the headless stock check. It turns the single argument into an account-set file, loads
 * SysSettings from the program folder, and lets StockCheck::checkFile check that file for the
 * local user. Each outcome becomes an exit code: the differences and a summary go to out, and
 * every failure is one sentence on err.
 */
#include "app/StockCheckCommand.h"

#include "data/SysSettings.h"
#include "reports/stock/StockCheck.h"

#include <QFileInfo>
#include <QTextStream>

namespace StockCheckCommand {

int run(const QStringList& arguments, const QString& programDir, QTextStream& out, QTextStream& err)
{
    // Exactly one non-blank argument is accepted; none, several or only spaces print the usage
    // line and give exit code 2.
    if (arguments.size() != 1 || arguments.front().trimmed().isEmpty()) {
        err << "用法：holmsale " << kOption << " <账套文件或账套名称>\n";
        return 2;
    }
    QString file = arguments.front().trimmed();
    // A name is joined straight onto programDir with no separator added, e.g. programDir
    // "/opt/holm/" and "shop" give "/opt/holm/Data/shop.FDB".
    if (!QFileInfo(file).isFile())
        file = programDir + QStringLiteral("Data/") + file + QStringLiteral(".FDB");
    if (!QFileInfo(file).isFile()) {
        err << "账套文件不存在：" << file << '\n';
        return 2;
    }
    SysSettings settings;
    // Settings that cannot be read stop the check before the account set is touched.
    try {
        settings = SysSettings::load(programDir);
    } catch (const std::exception&) {
        err << "无法读取程序文件夹中的设置文件 SysSet.ini，请检查文件的访问权限。\n";
        return 2;
    }
    using Outcome = StockCheck::FileCheck::Outcome;
    // Only Checked goes on to the report; every other outcome is a readable-failure case with exit
    // code 2.
    const StockCheck::FileCheck check = StockCheck::checkFile(file, settings.localUser);
    switch (check.outcome) {
    case Outcome::Checked: break;
    case Outcome::Unreadable: err << "无法读取账套文件，请检查文件的访问权限：" << file << '\n'; return 2;
    case Outcome::InUse: err << "账套正在使用中，请先退出打开它的程序再核对：" << file << '\n'; return 2;
    case Outcome::NotAnAccountSet: err << "这个文件不是本程序的账套：" << file << '\n'; return 2;
    case Outcome::Damaged:
        err << "账套文件已损坏，无法核对库存，请用备份恢复账套：" << file << '\n';
        return 2;
    case Outcome::NoRoom: err << "无法在临时文件夹中复制账套，请检查磁盘空间后再试。\n"; return 2;
    }
    for (const StockCheck::Difference& d : check.found)
        out << StockCheck::describe(d) << '\n';
    // For example, three differences print three lines, then "共3条…" and the hint, and return 1.
    if (check.found.empty()) {
        out << "库存与已审核单据相符。\n";
        return 0;
    }
    out << "共" << check.found.size() << "条库存记录与已审核单据不符。\n"
        << kRecomputeHint << '\n';
    return 1;
}

} // namespace StockCheckCommand
