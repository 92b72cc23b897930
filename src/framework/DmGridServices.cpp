// The data module's services for grids: saved column layouts, footer totals
// and the user's own column captions. Like the rest of the screen dressing
// they never stop a screen: any failure leaves the grid as it is.

#include "data/UnitDm.h"
#include "framework/DataGrid.h"
#include "framework/GridLayout.h"

#include <QFileInfo>

namespace {

constexpr int kDefaultWidth = 100;
// A restored column wider than this was stretched by accident (or the file
// is damaged); it would push every other column off the screen.
constexpr int kWidestRestored = 800;

bool dataOpen(const TDataGrid& grid)
{
    return grid.dataSet() && grid.dataSet()->isOpen();
}

} // namespace

void Tdm::SaveDBGridCol(const QString& name, TDataGrid& grid)
{
    try {
        if (!dataOpen(grid) || name.trimmed().isEmpty())
            return;
        GridLayout::write(GridLayout::filePath(appContext().programDir, name), GridLayout::capture(grid));
    } catch (...) {
        // a layout that cannot be stored is simply not stored
    }
}

void Tdm::GetDBGridCol(const QString& name, TDataGrid& grid)
{
    try {
        bool restored = false;
        const QString path = GridLayout::filePath(appContext().programDir, name);
        if (dataOpen(grid) && !name.trimmed().isEmpty() && QFileInfo::exists(path)) {
            if (const auto layout = GridLayout::read(path, GridLayout::keysOf(grid))) {
                GridLayout::apply(grid, *layout);
                restored = true;
            }
        }
        for (int i = 0; i < grid.columnCount(); ++i)
            if (!restored || grid.columnWidth(i) > kWidestRestored)
                grid.setColumnWidth(i, kDefaultWidth);
    } catch (...) {
    }
}

void Tdm::DBGridEhSum(TDataGrid& grid, const QString& captions, const QString& kind)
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

void Tdm::GetFieldInfo(TDataGrid& grid, const QString& filter)
{
    try {
        for (const FieldCaption* row : captions_.matching(filter)) {
            const int index = grid.columnIndex(row->field.trimmed());
            if (index >= 0)
                grid.setColumnTitle(index, row->showName.trimmed());
        }
    } catch (...) {
    }
}
