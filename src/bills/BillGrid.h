#pragma once

#include "bills/BillLines.h"

#include <QAbstractTableModel>
#include <QSet>
#include <QTableView>
#include <functional>

// The lines of a bill as the grid shows them: the lines stay the bill's, the
// model shows them in the display formats and tells the view when they change.
class BillLinesModel : public QAbstractTableModel {
    Q_OBJECT
public:
    BillLinesModel(BillLines::Lines& lines, BillKinds::Layout layout, std::function<BillLines::Formats()> formats,
                   QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // Every cell may take an editor; the grid decides which columns do.
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    QString text(int row, int column) const;
    // Writes a cell as text: numbers are read (unreadable text empties the
    // cell), other columns take the text.
    void setText(int row, int column, const QString& text);
    void setTitles(const QStringList& titles);
    void setTitle(int column, const QString& title);
    QStringList titles() const { return titles_; }

    // After the lines were changed in place.
    void refresh();
    // `rows` empty lines numbered 1, 2, 3 ...
    void resetLines(int rows);
    void removeLine(int row);
    void appendLine(int number);

private:
    BillLines::Lines& lines_;
    BillKinds::Layout layout_;
    std::function<BillLines::Formats()> formats_;
    QStringList titles_;
};

// The line grid of a bill-entry screen: a fixed header row, the line number
// in column 0 and the bill's lines. Which columns take typing, and which of
// those take numbers only, is the bill's choice. A typed value goes to
// `onCellEdited` instead of straight into the line, so the bill can refuse
// it or read it as a number.
class TBillGrid : public QTableView {
    Q_OBJECT
public:
    TBillGrid(BillLinesModel* model, QWidget* parent = nullptr);

    // Typed text of a cell, committed by Enter or by leaving the cell; return
    // false to refuse it (the cell keeps what it had).
    std::function<bool(int row, int column, const QString& text, bool byEnter)> onCellEdited;

    BillLinesModel* lines() const { return model_; }
    int rowCount() const { return model_->rowCount(); }
    int columnCount() const { return model_->columnCount(); }
    int currentRow() const { return currentIndex().row(); }
    int currentColumn() const { return currentIndex().column(); }
    void setCurrentCell(int row, int column);

    void setEditableColumns(const QSet<int>& columns) { editable_ = columns; }
    const QSet<int>& editableColumns() const { return editable_; }
    void setNumericColumns(const QSet<int>& columns) { numeric_ = columns; }
    bool isNumericColumn(int column) const { return numeric_.contains(column); }
    bool isEditableColumn(int column) const { return editable_.contains(column); }
    // View mode: nothing is typed and the current line is not marked.
    void setReadOnly(bool on);
    bool isReadOnly() const { return readOnly_; }

    QString cellText(int row, int column) const { return model_->text(row, column); }
    void setCellText(int row, int column, const QString& text);
    // The header titles, column 0 included.
    QStringList titles() const { return model_->titles(); }
    QString title(int column) const { return model_->titles().value(column); }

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
    // The current cell moved.
    void currentCellChanged();
    // A key was released on the grid or in an editor.
    void keyReleased();

protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    friend class TBillGridDelegate;
    void emitEnterLater();

    BillLinesModel* model_;
    QSet<int> editable_;
    QSet<int> numeric_;
    bool readOnly_ = false;
};
