#pragma once

#include "bills/BillLines.h"

#include <QAbstractTableModel>
#include <QSet>
#include <QTableView>
#include <functional>

// The rows of a bill as its grid shows them, as text, with titled columns and
// the row numbers in column 0. The rows stay the bill's; a model shows them
// and tells the view when they change. Goods lines and the documents of a
// receipt are two such models.
class BillRowsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // Every cell may take an editor; the grid decides which columns do.
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    virtual QString text(int row, int column) const = 0;
    // Writes a cell as text: numbers are read (unreadable text empties the
    // cell), other columns take the text.
    virtual void setText(int row, int column, const QString& text) = 0;
    void setTitles(const QStringList& titles);
    void setTitle(int column, const QString& title);
    QStringList titles() const { return titles_; }

    // After the rows were changed in place.
    void refresh();
    // `rows` empty rows numbered 1, 2, 3 ...
    virtual void resetLines(int rows) = 0;
    virtual void removeLine(int row) = 0;
    virtual void appendLine(int number) = 0;
    // Every row emptied and numbered 1, 2, 3 ...
    virtual void clearRows() = 0;
    // The number of the last row; 0 without rows.
    virtual int lastNumber() const = 0;
    // The rows in use.
    virtual int filledRows() const = 0;
    // "复制表格信息": the titles and the rows in use, tab-separated.
    virtual QString copyText() const = 0;

private:
    QStringList titles_;
};

// The goods lines of a bill.
class BillLinesModel : public BillRowsModel {
    Q_OBJECT
public:
    BillLinesModel(BillLines::Lines& lines, BillKinds::Layout layout, std::function<BillLines::Formats()> formats,
                   QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QString text(int row, int column) const override;
    void setText(int row, int column, const QString& text) override;
    void resetLines(int rows) override;
    void removeLine(int row) override;
    void appendLine(int number) override;
    void clearRows() override;
    int lastNumber() const override;
    int filledRows() const override;
    QString copyText() const override;

private:
    BillLines::Lines& lines_;
    BillKinds::Layout layout_;
    std::function<BillLines::Formats()> formats_;
};

// The line grid of a bill-entry screen: a fixed header row, the line number
// in column 0 and the bill's lines. Which columns take typing, and which of
// those take numbers only, is the bill's choice. A typed value goes to
// `onCellEdited` instead of straight into the line, so the bill can refuse
// it or read it as a number.
class TBillGrid : public QTableView {
    Q_OBJECT
public:
    TBillGrid(BillRowsModel* model, QWidget* parent = nullptr);
    // Shows other rows (a bill whose rows are not goods lines).
    void setRows(BillRowsModel* model);

    // Typed text of a cell, committed by Enter or by leaving the cell; return
    // false to refuse it (the cell keeps what it had).
    std::function<bool(int row, int column, const QString& text, bool byEnter)> onCellEdited;
    // As keys are typed into a cell's editor, before it is committed, so the
    // bill can show what the line comes to; `onEditClosed` once the editor
    // has gone, `cancelled` when nothing was committed (Esc): what the keys
    // showed is then taken back.
    std::function<void(int row, int column, const QString& text)> onCellTyping;
    std::function<void(int row, int column, bool cancelled)> onEditClosed;

    BillRowsModel* lines() const { return model_; }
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
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    friend class TBillGridDelegate;
    void emitEnterLater();

    void typed(const QModelIndex& index, const QString& text);

    BillRowsModel* model_;
    bool typing_ = false; // the open editor's own keys are being shown in the line
    QSet<int> editable_;
    QSet<int> numeric_;
    bool readOnly_ = false;
};
