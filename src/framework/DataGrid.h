#pragma once

#include "common/TableSnapshot.h"
#include "framework/DataGridModel.h"

#include <QRect>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class DataSet;
class QHeaderView;
class QLabel;
class QTableView;
class TDataGridCheckHeader;
class TDataGridFooter;

// The one read-only grid of every list, report and picker: the loaded rows of
// a DataSet (not owned) with a footer row of totals under them.
//
// Row numbers in this interface are always row indexes of the data set, never
// positions on screen: sorting by a column title only changes the view, so a
// screen that asks for the current or the selected rows gets rows it can read
// from its data set. Column numbers are the columns' own (definition order);
// where the user moved a column to is its visual index.
class TDataGrid : public QWidget {
    Q_OBJECT
public:
    explicit TDataGrid(QWidget* parent = nullptr);
    ~TDataGrid() override;

    // --- data
    void setDataSet(DataSet* data);
    DataSet* dataSet() const;
    // Shows the rows the data set holds now; call after (re)opening or
    // closing it. Column settings stay with their field names, the order goes
    // back to the data set's, and the first row becomes the current one.
    void refresh();
    int rowCount() const;

    // --- columns
    // Explicit columns replace the data set's own; without them every column
    // of the data set shows with its field name as title.
    void setColumns(std::vector<GridColumn> columns);
    void addColumn(const QString& field, const QString& title = QString(), int width = 100,
                   GridFormat format = GridFormat::Auto);
    void addColumn(const GridColumn& column);
    // Back to every column of the data set.
    void clearColumns();

    int columnCount() const;
    // First column showing `field` (any letter case), -1 when none.
    int columnIndex(QStringView field) const;
    // The definition with the column's current title, width and visibility.
    GridColumn column(int index) const;
    QString columnField(int index) const;
    QString columnTitle(int index) const;
    void setColumnTitle(int index, const QString& title);
    // A hidden column keeps its width and gets it back when shown.
    int columnWidth(int index) const;
    void setColumnWidth(int index, int width);
    bool isColumnVisible(int index) const;
    void setColumnVisible(int index, bool visible);
    GridFormat columnFormat(int index) const;
    void setColumnFormat(int index, GridFormat format);
    bool columnFooterSum(int index) const;
    void setColumnFooterSum(int index, bool on);

    // Where the user put the columns.
    int visualIndex(int index) const;
    int columnAt(int visualIndex) const;
    void moveColumn(int fromVisual, int toVisual);
    // Column numbers from left to right, hidden ones included.
    std::vector<int> columnsInVisualOrder() const;

    // Every column as wide as its widest text (title or cell) plus 20 pixels.
    void AutoFitColumns();
    // The first look of a grid without a saved layout: codes, numbers and
    // dates as wide as their widest text, free text (names, notes, addresses)
    // too but at most kTextWidth, so that one long note does not push the
    // figures off the screen. Without rows text columns keep their width.
    void fitColumnsToContent();
    static constexpr int kTextWidth = 160;
    // Widens every column of codes, numbers or dates that would cut a value
    // it shows: a cut bill number ("XS.20261201-…") names no bill. Every
    // refresh does it; a screen that sets widths afterwards calls it again.
    void widenToWholeValues();
    // Columns a screen cannot do without (the stock's quantity, cost and
    // value): after a refresh or a resize that leaves them out of view, the
    // grid scrolls sideways to them. The column order stays the user's.
    void setKeyColumns(const QStringList& fields);

    // --- footer
    void setFooterVisible(bool visible);
    bool isFooterVisible() const;
    // What the footer shows under a column; empty for columns without a sum.
    QString footerText(int index) const;
    // The exact total under a column (nullopt without a sum or on overflow).
    std::optional<Decimal> footerSum(int index) const;
    // The footer texts of the visible columns from left to right.
    QStringList footerTexts() const;
    // A footer cell in footer coordinates, lined up with the column above it;
    // empty for a hidden column.
    QRect footerCellRect(int index) const;

    // --- rows and selection
    // The data-set row under the cursor, -1 when none.
    int currentRow() const;
    void setCurrentRow(int row);
    // Pickers let the user select several rows.
    void setMultiSelect(bool on);
    bool isMultiSelect() const;
    // A check box in front of every row, ticked while the row is selected;
    // a click on it adds or removes that row alone (no Ctrl or Shift). Only
    // with multi-selection; off again with setMultiSelect(false).
    void setCheckColumn(bool on);
    bool hasCheckColumn() const;
    bool isRowChecked(int row) const;
    // As a click on the row's box does.
    void toggleRowCheck(int row);
    // Selected data-set rows, in the order the list shows them.
    std::vector<int> selectedRows() const;
    void setSelectedRows(const std::vector<int>& rows);
    // The text shown in a cell of a data-set row.
    QString cellText(int row, int index) const;
    // Data-set row shown at a position of the list, and back (-1 when none).
    int rowAt(int viewRow) const;
    int viewRowOf(int row) const;

    // --- sorting (a click on a title: ascending, then descending)
    // Column -1 goes back to the data set's order.
    void sortByColumn(int index, Qt::SortOrder order);
    int sortColumn() const;
    Qt::SortOrder sortOrder() const;

    // --- looks
    // The grid font size of the settings (FontSize), grid and footer alike;
    // the row height follows the font.
    void applyFontSize();
    // Bill lists: unconfirmed bills (ISSH not true) in red.
    void setMarkUnconfirmed(bool on);
    bool markUnconfirmed() const;
    // The screen's caption, read out as the name of the table.
    void setCaption(const QString& caption);
    QString caption() const;
    static QString emptyText(); // "暂无数据显示"
    bool isEmptyTextShown() const;

    // What the grid shows, for export: visible columns in visual order, rows
    // in list order.
    TableSnapshot snapshot(const QString& sheetName) const;

    QTableView* view() const { return view_; }
    QHeaderView* header() const;
    DataGridModel* model() const { return model_; }
    QWidget* footer() const;

signals:
    void currentRowChanged(int row);
    void rowDoubleClicked(int row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Rebuilds the model with `change`, carrying widths and visibility (kept
    // in the model's columns) and, with keepOrder, the user's column order
    // across the reset, which would otherwise lose them.
    void resetModel(const std::function<void()>& change, bool keepOrder);
    void applyLayout(const QStringList& visualFields);
    void onHeaderClicked(int index);
    void onCurrentChanged(int viewRow);
    void emitCurrent(bool always);
    void updateEmptyText();
    void updateFooter();
    bool validColumn(int index) const;
    // The width a column needs for its title, loaded cells and total.
    int contentWidth(int index) const;
    // Codes, numbers and dates, read whole or not at all.
    bool holdsWholeValues(int index) const;
    void bringKeyColumnsIntoView();

    DataGridModel* model_;
    QTableView* view_;
    TDataGridFooter* footer_;
    TDataGridCheckHeader* checks_;
    QLabel* empty_;
    QStringList keyColumns_;
    bool multiSelect_ = false;
    bool checkColumn_ = false;
    bool resetting_ = false;
    int lastCurrent_ = -1;
};
