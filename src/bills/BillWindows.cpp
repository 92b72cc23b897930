/*
 * Keeps the open bill windows in one static list of QPointer, which turns null when its window is
 * destroyed. opened appends, and closed removes the window together with any null entries.
 * openCount prunes the nulls before counting, so a window deleted without a call to closed is
 * never counted.
 */
#include "bills/BillWindows.h"

#include "bills/UnitBaseBillForm.h"

#include <QPointer>
#include <vector>

namespace BillWindows {

namespace {

std::vector<QPointer<TfrmBaseBillForm>>& open()
{
    static std::vector<QPointer<TfrmBaseBillForm>> windows;
    return windows;
}

} // namespace

void opened(TfrmBaseBillForm* bill)
{
    open().emplace_back(bill);
}

void closed(TfrmBaseBillForm* bill)
{
    std::erase_if(open(), [bill](const QPointer<TfrmBaseBillForm>& w) { return w.isNull() || w == bill; });
}

bool closeAll()
{
    // A copy: each close takes its window off the list.
    const std::vector<QPointer<TfrmBaseBillForm>> windows = open();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
        if (!it->isNull() && !(*it)->closeAsking())
            return false;
    return true;
}

int openCount()
{
    std::erase_if(open(), [](const QPointer<TfrmBaseBillForm>& w) { return w.isNull(); });
    return static_cast<int>(open().size());
}

} // namespace BillWindows
