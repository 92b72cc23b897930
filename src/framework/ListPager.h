#pragma once

#include <QString>

// Paging of a list: which page is shown and how many rows a page holds. The
// page size is one setting shared by every list (iPageSize), so a change on
// one screen applies to all of them.
class ListPager {
public:
    int pageIndex() const { return pageIndex_; }
    static int pageSize();

    // "第1页", "每页50条"
    QString pageLabel() const;
    static QString sizeLabel();

    void reset() { pageIndex_ = 0; }
    // "下一页>>": only when the page shown has rows; true when it moved.
    bool next(bool pageHasRows);
    // "<<上一页": not before the first page; true when it moved.
    bool previous();

    // "修改每页行数": asks for the new size, checks it, stores it in the
    // settings file and the running settings, and starts again at page 1.
    // True when the size changed.
    bool askPageSize();

private:
    int pageIndex_ = 0;
};
