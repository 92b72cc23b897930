// The data module's services on screens. The grid dressing never stops a
// screen: any failure leaves the grid as it is.
#include "framework/DmScreens.h"

#include "common/UiHost.h"
#include "data/UnitDm.h"
#include "data/fb/Error.h"
#include "framework/DataGrid.h"
#include "framework/GridLayout.h"

#include <QAction>
#include <QFileInfo>
#include <QWidget>

namespace {

// The width a restored column gets when it exceeds kWidestRestored.
constexpr int kDefaultWidth = 100;
// A restored column wider than this was stretched by accident (or the file
// is damaged); it would push every other column off the screen.
constexpr int kWidestRestored = 800;

// A grid without a data set counts as closed.
bool dataOpen(const TDataGrid& grid)
{
    return grid.dataSet() && grid.dataSet()->isOpen();
}

} // namespace

// Nothing is written without open data or with a blank name. Any exception from capture or write
// is swallowed.
void SaveDBGridCol(Tdm&, const QString& name, TDataGrid& grid)
{
    try {
        if (!dataOpen(grid) || name.trimmed().isEmpty())
            return;
        GridLayout::write(GridLayout::filePath(appContext().programDir, name), GridLayout::capture(grid));
    } catch (...) {
        // a layout that cannot be stored is simply not stored
    }
}

void GetDBGridCol(Tdm&, const QString& name, TDataGrid& grid)
{
    try {
        bool restored = false;
        const QString path = GridLayout::filePath(appContext().programDir, name);
        if (dataOpen(grid) && !name.trimmed().isEmpty() && QFileInfo::exists(path)) {
            // The layout is read against the grid's current column keys. A nullopt result counts
            // as not restored, the same as a missing file.
            if (const auto layout = GridLayout::read(path, GridLayout::keysOf(grid))) {
                GridLayout::apply(grid, *layout);
                restored = true;
            }
        }
        // Without a restored layout the columns are fitted to their content, and the width cap
        // below is skipped.
        if (!restored) {
            grid.fitColumnsToContent();
            return;
        }
        // Only widths over 800 are reset. A saved width of 1200 becomes 100, while 800 stays as it
        // is.
        for (int i = 0; i < grid.columnCount(); ++i)
            if (grid.columnWidth(i) > kWidestRestored)
                grid.setColumnWidth(i, kDefaultWidth);
        // This runs after the cap, so it works on the capped widths.
        grid.widenToWholeValues();
    } catch (...) {
    }
}

// Captions "数量, ,金额" give the list [数量, 金额]; blank pieces are dropped. Titles are matched trimmed
// and in any letter case. The footer is shown even when no title matches, and sum flags are only
// turned on, never off.
void DBGridEhSum(Tdm&, TDataGrid& grid, const QString& captions, const QString& kind)
{
    try {
        // Only totals exist in this program's footers; another kind changes nothing.
        if (kind.trimmed().compare(QLatin1String("sum"), Qt::CaseInsensitive) != 0)
            return;
        QStringList wanted;
        for (const QString& piece : captions.split(QLatin1Char(',')))
            if (!piece.trimmed().isEmpty())
                wanted << piece.trimmed();
        grid.setFooterVisible(true);
        for (int i = 0; i < grid.columnCount(); ++i)
            if (wanted.contains(grid.columnTitle(i).trimmed(), Qt::CaseInsensitive))
                grid.setColumnFooterSum(i, true);
    } catch (...) {
    }
}

void GetFieldInfo(Tdm& dm, TDataGrid& grid, const QString& filter)
{
    try {
        // Each matching caption row is looked up by its trimmed field; rows naming no column are
        // skipped. A later row for the same column overwrites the title of an earlier one.
        for (const FieldCaption* row : dm.captions().matching(filter)) {
            const int index = grid.columnIndex(row->field.trimmed());
            if (index >= 0)
                grid.setColumnTitle(index, row->showName.trimmed());
        }
    } catch (...) {
    }
}

// ---------------------------------------------------------------- rights

void ModuleIfTrue(const Tdm& dm, const QString& moduleName, QWidget* screen)
{
    // The rights check is the same as Tdm::ModuleIfTrue, with the rows read through dm.rights().
    if (!screen || dm.isAdministrator())
        return;
    int screenKey = 0;
    for (const Tdm::RightRow& r : dm.rights()) {
        if (r.moduleEnName.compare(moduleName.trimmed(), Qt::CaseInsensitive) == 0) {
            screenKey = r.mainKey;
            break;
        }
    }
    for (const Tdm::RightRow& r : dm.rights()) {
        if (r.upKey != screenKey || r.canPop != 0)
            continue;
        const QString name = r.moduleEnName.toLower();
        for (QWidget* w : screen->findChildren<QWidget*>())
            if (w->objectName().toLower() == name)
                w->setEnabled(false);
        for (QAction* a : screen->findChildren<QAction*>())
            if (a->objectName().toLower() == name)
                a->setEnabled(false);
    }
}

void MenuPop(const Tdm& dm, const QList<QAction*>& secondLevelItems)
{
    if (dm.isAdministrator())
        return;
    for (QAction* item : secondLevelItems) {
        for (const Tdm::RightRow& r : dm.rights()) {
            if (r.ifForm == 1 && r.moduleEnName.toUpper() == item->objectName().toUpper())
                item->setEnabled(r.canPop == 1);
        }
    }
}

// ---------------------------------------------------------------- data services told to the user

int PageQuery(Tdm& dm, DataSet& query, int pageIndex)
{
    // The wait window lasts for the whole function and closes when it returns. Only fb::Error is
    // caught and shown; any other exception passes to the caller.
    WaitWindow wait(QStringLiteral("正在载入数据，请稍后......"));
    try {
        dm.openPage(query, pageIndex);
    } catch (const fb::Error& e) {
        ShowError(e.message());
    }
    return pageIndex;
}

QString GetAutoCode(Tdm& dm, const QString& table, const QString& column, const QString& prefix)
{
    // When the data module gives no code, the user is told and the empty result lets the caller
    // tell the failure apart.
    if (const auto code = dm.GetAutoCode(table, column, prefix))
        return *code;
    ShowInfo(Tdm::kAutoCodeFailed);
    return {};
}

DataModuleWait::DataModuleWait(Tdm& dm) : dm_(dm)
{
    // The lambda captures this, so the wait object must outlive every call of showStep; the
    // destructor clears it. Each later step pairs beginWait with endWait, which leaves only the
    // first beginWait for the destructor to close.
    dm_.showStep = [this](const QString& step) {
        // The first step opens the window; each later one replaces its text.
        if (depth_ == 0) {
            uiHost().beginWait(step);
            depth_ = 1;
        } else {
            uiHost().beginWait(step);
            uiHost().endWait();
        }
    };
}

DataModuleWait::~DataModuleWait()
{
    // The hook is cleared before the window closes, so no later step calls into this object.
    // endWait runs only if a step opened the window.
    dm_.showStep = nullptr;
    if (depth_ > 0)
        uiHost().endWait();
}
