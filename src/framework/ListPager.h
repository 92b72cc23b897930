#pragma once

#include "data/fb/Statement.h"

#include <QString>

namespace fb {
class Database;
}

// Paging of a list: which page is shown, how many rows a page holds and, once
// counted, how many rows the whole list has. The page size is one setting
// shared by every list (iPageSize), so a change on one screen applies to all
// of them.
class ListPager {
public:
    int pageIndex() const { return pageIndex_; }
    static int pageSize();

    // "第1页", "每页50条"
    QString pageLabel() const;
    static QString sizeLabel();

    // The rows of the whole list at its last count; -1 while not counted.
    void setTotal(qint64 rows) { total_ = rows; }
    qint64 total() const { return total_; }
    // Pages of the whole list (an empty list has one, empty); 0 while not counted.
    int pageCount() const;
    // "共 7 条，第 1/3 页"; empty while not counted.
    QString totalLabel() const;

    void reset() { pageIndex_ = 0; }
    // "下一页>>": only when the page shown has rows and, once the list is
    // counted, not from its last page; true when it moved.
    bool next(bool pageHasRows);
    // "<<上一页": not before the first page; true when it moved.
    bool previous();
    // A page past the last one (rows went away since it was counted) becomes
    // the last; true when it moved.
    bool clampToLast();

    // "修改每页行数": asks for the new size, checks it, stores it in the
    // settings file and the running settings, and starts again at page 1.
    // True when the size changed.
    bool askPageSize();

    // How many rows `sql` with its bound values returns: one COUNT the engine
    // works out over the very statement, never a read of its rows. Throws
    // fb::Error.
    static qint64 countRows(fb::Database& db, const QString& sql, const fb::Params& params);

private:
    int pageIndex_ = 0;
    qint64 total_ = -1;
};
