/*
 * Tracks which page of a list is shown and, once counted, the row total of the whole list. The
 * page size comes from the shared running settings and falls back to 50 when it is zero or
 * negative. next, previous and clampToLast move pageIndex_ within the bounds the total allows.
 * askPageSize changes the shared size and returns to page 1. countRows supplies the total by
 * running COUNT over the list's own SQL.
 */
#include "framework/ListPager.h"

#include "common/UiHost.h"
#include "data/AppContext.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"

#include <QStringList>
#include <algorithm>

int ListPager::pageSize()
{
    const int size = appContext().settings.iPageSize;
    return size > 0 ? size : 50;
}

QString ListPager::pageLabel() const
{
    return QStringLiteral("第%1页").arg(pageIndex_ + 1);
}

QString ListPager::sizeLabel()
{
    return QStringLiteral("每页%1条").arg(pageSize());
}

int ListPager::pageCount() const
{
    if (total_ < 0)
        return 0;
    // Ceiling division with a minimum of one page. For example, 7 rows at 3 per page gives (7+2)/3
    // = 3 pages, and 0 rows gives 1 page.
    return static_cast<int>(std::max<qint64>(1, (total_ + pageSize() - 1) / pageSize()));
}

QString ListPager::totalLabel() const
{
    if (total_ < 0)
        return {};
    return QStringLiteral("共 %1 条，第 %2/%3 页").arg(total_).arg(pageIndex_ + 1).arg(pageCount());
}

bool ListPager::next(bool pageHasRows)
{
    // Uncounted, a partly filled page still allows one step onto an empty
    // page; from there the button does nothing.
    if (!pageHasRows || (total_ >= 0 && pageIndex_ + 1 >= pageCount()))
        return false;
    ++pageIndex_;
    return true;
}

bool ListPager::clampToLast()
{
    // Clamps only once the list is counted. For example, at index 3 with a new total of 4 and a
    // page size of 3, pageCount is 2, so the index becomes 1.
    if (total_ < 0 || pageIndex_ < pageCount())
        return false;
    pageIndex_ = pageCount() - 1;
    return true;
}

bool ListPager::previous()
{
    if (pageIndex_ == 0)
        return false;
    --pageIndex_;
    return true;
}

bool ListPager::askPageSize()
{
    const auto answer = uiHost().askText(
        QStringLiteral("修改页记录"),
        QStringLiteral(
            "请输入每页显示的行数,视个人电脑网络环境而定\n\r建议取值500以下，大于此数值容易造成加载过慢或死机等"),
        QString::number(pageSize()));
    if (!answer || answer->trimmed().isEmpty())
        return false;
    bool ok = false;
    const int size = answer->trimmed().toInt(&ok);
    if (!ok) {
        ShowError(QStringLiteral("设置错误：") + QStringLiteral("“%1”不是有效的整数。").arg(answer->trimmed()));
        return false;
    }
    // Zero and negative sizes are refused; 1 and above are accepted.
    if (size <= 0) {
        ShowInfo(QStringLiteral("请输入一个大于1的整数"));
        return false;
    }
    AppContext& app = appContext();
    try {
        // The settings file is written before the running settings change, so a failed write
        // leaves both the old size and the current page in place.
        SysSettings::writeKey(app.programDir, SettingKeys::SysSet, SettingKeys::iPageSize, QString::number(size));
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("设置错误：") + QString::fromUtf8(e.what()));
        return false;
    }
    app.settings.iPageSize = size;
    pageIndex_ = 0;
    return true;
}

qint64 ListPager::countRows(fb::Database& db, const QString& sql, const fb::Params& params)
{
    // Trailing semicolons are stripped because the statement becomes a derived table inside the
    // COUNT.
    QString base = sql.trimmed();
    while (base.endsWith(QLatin1Char(';')))
        base.chop(1);
    fb::Transaction tr(db, fb::TransactionOptions().setAccess(fb::Access::ReadOnly));
    // A derived table needs distinct column names, which a join's "a.*, b.*"
    // has not got: the count names the columns itself.
    fb::Statement list(db, base);
    // The list statement is prepared only to learn its column count, so the derived table can be
    // given the names C1..Cn; three columns give "LISTED (C1,C2,C3)".
    const int columns = list.columns(tr)->count();
    QStringList names;
    for (int i = 1; i <= columns; ++i)
        names << QStringLiteral("C%1").arg(i);
    fb::Statement count(db, QStringLiteral("SELECT COUNT(*) FROM (") + base + QStringLiteral("\n) LISTED (")
                                + names.join(QLatin1Char(',')) + QLatin1Char(')'));
    count.set(params);
    const std::optional<fb::Row> row = count.fetchOne(tr);
    tr.commit();
    // A missing row counts as 0. The read-only transaction is committed only after the fetch has
    // finished.
    return row ? (*row)[0].toInt() : 0;
}
