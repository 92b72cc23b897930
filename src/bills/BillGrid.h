#pragma once

#include "bills/BillLines.h"

#include <QSet>
#include <QTableWidget>
#include <functional>

// The line grid of a bill-entry screen: a fixed header row, the line number
// in column 0 and 200 lines of display text. Which columns take typing, and
// which of those take numbers only, is the bill's choice. A typed value goes
// to `onCellEdited` instead of straight into the cell, so the bill can refuse
// it or show it in its own format.
class TBillGrid : public QTableWidget {
    Q_OBJECT
public:
    TBillGrid(int columns, QWidget* parent = nullptr);

    // Typed text of a cell, committed by Enter or by leaving the cell; return
    // false to refuse it (the cell keeps what it had).
    std::function<bool(int row, int column, const QString& text, bool byEnter)> onCellEdited;

    void setEditableColumns(const QSet<int>& columns) { editable_ = columns; }
    const QSet<int>& editableColumns() const { return editable_; }
    void setNumericColumns(const QSet<int>& columns) { numeric_ = columns; }
    bool isNumericColumn(int column) const { return numeric_.contains(column); }
    bool isEditableColumn(int column) const { return editable_.contains(column); }
    // View mode: nothing is typed and the current line is not marked.
    void setReadOnly(bool on);
    bool isReadOnly() const { return readOnly_; }

    QString cellText(int row, int column) const;
    void setCellText(int row, int column, const QString& text);
    // Appends a line numbered `number`.
    void appendLine(int number);
    // The header titles, column 0 included.
    QStringList titles() const;

    // Puts the current cell's editor on, when the cell takes typing.
    void startEditing();
    // Commits an open editor (and closes it).
    void finishEditing();
    // Closes an open editor, dropping what was typed in it.
    void cancelEditing();

    // Places a small button at the lower right corner of a cell.
    void placeAtCell(QWidget* button, int row, int column);

signals:
    // Enter on a cell, after any editor was committed.
    void enterPressed(int row, int column);
    // Double click on a cell, also inside its editor.
    void cellActivated(int row, int column);
    // A key was released on the grid or in an editor.
    void keyReleased();

protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    friend class TBillGridDelegate;
    void emitEnterLater();

    QSet<int> editable_;
    QSet<int> numeric_;
    bool readOnly_ = false;
};

// The grid's cells as the line rules read and write them.
class GridCells : public BillLines::Cells {
public:
    explicit GridCells(TBillGrid& grid) : grid_(grid) {}
    int rowCount() const override { return grid_.rowCount(); }
    int columnCount() const override { return grid_.columnCount(); }
    QString text(int row, int column) const override { return grid_.cellText(row, column); }
    void setText(int row, int column, const QString& text) override { grid_.setCellText(row, column, text); }

private:
    TBillGrid& grid_;
};
