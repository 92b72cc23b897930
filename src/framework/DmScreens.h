#pragma once

#include <QList>
#include <QString>

class DataSet;
class QAction;
class QWidget;
class TDataGrid;
class Tdm;

// The data module's services on screens: saved column layouts, footer
// totals, the user's own column captions, the operator's rights on controls
// and menus, and the data services whose outcome the user is shown (paged
// lists behind the wait window, automatic codes).

// Stores the grid's column layout (order, widths, visibility) as
// GridDB/<name>.db; only while its data is open. Errors are ignored.
void SaveDBGridCol(Tdm& dm, const QString& name, TDataGrid& grid);
// Restores it; no restored column is wider than 800, and none cuts a code,
// a number or a date it shows. Without data or file the columns fit their
// content (TDataGrid::fitColumnsToContent).
void GetDBGridCol(Tdm& dm, const QString& name, TDataGrid& grid);
// Footer totals ("sum") under the columns whose titles are listed,
// comma-separated.
void DBGridEhSum(Tdm& dm, TDataGrid& grid, const QString& captions, const QString& kind = QStringLiteral("sum"));
// Applies the custom captions matching the filter to the grid's columns.
void GetFieldInfo(Tdm& dm, TDataGrid& grid, const QString& filter);

// Disables the controls of `screen` (widgets and menu commands, by object
// name) that the operator may not use under the screen module. Errors leave
// the screen as designed.
void ModuleIfTrue(const Tdm& dm, const QString& moduleName, QWidget* screen);
// Enables or disables the main-menu items (second level, by object name) by
// the operator's screen rights; items without a row keep their state.
void MenuPop(const Tdm& dm, const QList<QAction*>& secondLevelItems);

// Re-opens `query` on page `pageIndex` (iPageSize rows) behind the wait
// window; errors are shown. Returns the page index unchanged.
int PageQuery(Tdm& dm, DataSet& query, int pageIndex);
// The next automatic code; when the stored codes leave none, tells the user
// and gives an empty text.
QString GetAutoCode(Tdm& dm, const QString& table, const QString& column, const QString& prefix);

// Shows the wait window while the data module works through a long load,
// with the text of the step it is at.
class DataModuleWait {
public:
    explicit DataModuleWait(Tdm& dm);
    ~DataModuleWait();
    DataModuleWait(const DataModuleWait&) = delete;
    DataModuleWait& operator=(const DataModuleWait&) = delete;

private:
    Tdm& dm_;
    int depth_ = 0;
};
