#include "app/StockCheckCommand.h"

#include "data/SysSettings.h"
#include "data/fb/Database.h"
#include "data/fb/Error.h"
#include "reports/stock/StockCheck.h"

#include <QFileInfo>
#include <QTextStream>

namespace StockCheckCommand {

int run(const QStringList& arguments, const QString& programDir, QTextStream& out, QTextStream& err)
{
    if (arguments.size() != 1 || arguments.front().trimmed().isEmpty()) {
        err << "用法：holmsale " << kOption << " <账套文件或账套名称>\n";
        return 2;
    }
    QString file = arguments.front().trimmed();
    if (!QFileInfo(file).isFile())
        file = programDir + QStringLiteral("Data/") + file + QStringLiteral(".FDB");
    if (!QFileInfo(file).isFile()) {
        err << "账套文件不存在：" << file << '\n';
        return 2;
    }
    try {
        const SysSettings settings = SysSettings::load(programDir);
        fb::Database db = fb::Database::attach(fb::ConnectionParams::embedded(file, settings.localUser));
        const std::vector<StockCheck::Difference> found = StockCheck::differences(db);
        for (const StockCheck::Difference& d : found)
            out << StockCheck::describe(d) << '\n';
        if (found.empty()) {
            out << "库存与已审核单据相符。\n";
            return 0;
        }
        out << "共" << found.size() << "条库存记录与已审核单据不符。\n";
        return 1;
    } catch (const fb::Error& e) {
        err << "读取账套失败：" << e.message() << '\n';
    } catch (const std::exception& e) {
        err << "读取账套失败：" << QString::fromUtf8(e.what()) << '\n';
    }
    return 2;
}

} // namespace StockCheckCommand
