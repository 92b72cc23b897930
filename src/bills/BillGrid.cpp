/*
 * A bill's line grid: TBillGridDelegate paints the cells and makes the line editors, BillRowsModel
 * and BillLinesModel expose a bill's rows as text, and TBillGrid is the view that decides which
 * cells may be edited. Each key typed in an editor goes through TBillGrid::typed to onCellTyping
 * while typing_ is set, and setEditorData reads that flag so the refresh it triggers leaves the
 * editor alone. A commit, by Enter or by leaving the cell, goes through setModelData to
 * onCellEdited, or straight to the model when no callback is set. Enter inside an editor commits
 * and closes it, then enterPressed is posted to run once the editor is gone.
 */
#include "bills/BillGrid.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>
#include <QTimer>

namespace {

// kBorder and kHeader repeat the rgb values written into the header style sheet in the TBillGrid
// constructor.
const QColor kBorder(215, 215, 215);
const QColor kHeader(243, 243, 243);
const QColor kCurrentLine(255, 250, 219);
const QColor kOddLine(250, 250, 250);

// Both the main Return key and the keypad Enter count.
bool isEnter(const QKeyEvent* e)
{
    return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
}

} // namespace

// Draws the cells and makes their editors.
class TBillGridDelegate : public QStyledItemDelegate {
public:
    explicit TBillGridDelegate(TBillGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QRect r = option.rect;
        // Stripes: row 0 gives (0+1)%2 == 1, so it takes kOddLine; row 1 stays white. A model
        // colour replaces the stripe, and the current line's colour replaces both unless the grid
        // is read-only.
        QColor back = (index.row() + 1) % 2 == 1 ? kOddLine : QColor(Qt::white);
        // A model may colour its cells (the typed columns of a receipt).
        if (const QVariant own = index.data(Qt::BackgroundRole); own.canConvert<QColor>())
            back = own.value<QColor>();
        if (!grid_->isReadOnly() && index.row() == grid_->currentRow())
            back = kCurrentLine;
        p->save();
        p->fillRect(r, back);
        p->setPen(kBorder);
        // Starting the frame one pixel up and left lets neighbouring cells draw their shared edges
        // on the same pixels.
        p->drawRect(r.adjusted(-1, -1, 0, 0));
        if (option.state & QStyle::State_HasFocus && !grid_->isReadOnly()) {
            p->setPen(QColor(90, 140, 220));
            p->drawRect(r.adjusted(0, 0, -1, -1));
        }
        const QVariant pen = index.data(Qt::ForegroundRole);
        p->setPen(pen.canConvert<QColor>() ? pen.value<QColor>() : QColor(Qt::black));
        p->setFont(option.font);
        // A 2-pixel inset; text too wide for the cell is cut with an ellipsis at the right.
        const QRect text = r.adjusted(2, 2, -2, 0);
        p->drawText(text, Qt::AlignLeft | Qt::AlignTop,
                    option.fontMetrics.elidedText(index.data().toString(), Qt::ElideRight, text.width()));
        p->restore();
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        auto* edit = new QLineEdit(parent);
        edit->setFrame(false);
        // The validator accepts only digits, '.' and '-', in any order, so "1-.2" still gets
        // through; the value is read only when the cell is committed.
        if (grid_->isNumericColumn(index.column()))
            edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.\\-]*")), edit));
        // A persistent index follows row removals and turns invalid if its row goes away, so keys
        // typed after that are dropped.
        const QPersistentModelIndex at(index);
        QObject::connect(edit, &QLineEdit::textEdited, grid_, [grid = grid_, at](const QString& text) {
            if (at.isValid())
                grid->typed(at, text);
        });
        return edit;
    }

    // The lines are shown again after every change, which puts the cell's text
    // back into its open editor: the same text leaves what the user has
    // selected or typed alone; a new one (a picker filled the line) comes
    // selected, so that typing replaces it.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        // The cast holds because createEditor only ever makes QLineEdit editors.
        auto* edit = static_cast<QLineEdit*>(editor);
        const QString text = index.data(Qt::EditRole).toString();
        // Example: typing "12" into a quantity calls onCellTyping, whose refresh comes back here
        // while typing_ is set; rewriting the text then would undo the cursor and the selection.
        if (edit->text() == text || (grid_->typing_ && index == grid_->currentIndex()))
            return;
        edit->setText(text);
        edit->selectAll();
    }

    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override
    {
        const QString text = static_cast<QLineEdit*>(editor)->text();
        // An unchanged cell commits nothing, so leaving it never calls onCellEdited.
        if (text == index.data().toString())
            return;
        // A refusal shows a message box, which takes the focus from the
        // editor and would commit it a second time.
        if (committing_)
            return;
        committing_ = true;
        // byEnter_ tells the bill whether Enter made this commit; without onCellEdited the text
        // goes straight into the model.
        if (grid_->onCellEdited)
            grid_->onCellEdited(index.row(), index.column(), text, byEnter_);
        else
            grid_->setCellText(index.row(), index.column(), text);
        committing_ = false;
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        auto* editor = qobject_cast<QWidget*>(object);
        // Taking the Enter here keeps it from reaching TBillGrid::keyPressEvent, so enterPressed
        // fires once, from emitEnterLater, after the editor is gone.
        if (editor && event->type() == QEvent::KeyPress && isEnter(static_cast<QKeyEvent*>(event))) {
            byEnter_ = true;
            emit commitData(editor);
            byEnter_ = false;
            emit closeEditor(editor, QAbstractItemDelegate::NoHint);
            grid_->emitEnterLater();
            return true;
        }
        // Only a plain F2; F2 with modifiers is handled as usual.
        if (editor && event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F2
            && static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier) {
            editInPlace(editor);
            return true;
        }
        // Keys released inside an editor don't reach the grid's keyReleaseEvent, so the signal is
        // sent from here.
        if (editor && event->type() == QEvent::KeyRelease)
            emit grid_->keyReleased();
        // A double click inside an open editor doesn't produce the view's doubleClicked, so
        // cellActivated is sent here for the current cell.
        if (editor && event->type() == QEvent::MouseButtonDblClick) {
            editInPlace(editor);
            const QModelIndex index = grid_->currentIndex();
            emit grid_->cellActivated(index.row(), index.column());
            return true;
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    // F2 and a double click edit the value instead of replacing it.
    static void editInPlace(QWidget* editor)
    {
        if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
            edit->deselect();
            edit->end(false);
        }
    }

    // The grid is also the delegate's QObject parent, so it owns the delegate.
    TBillGrid* grid_;
    mutable bool committing_ = false;
    // Set only while commitData is being sent for an Enter in eventFilter.
    bool byEnter_ = false;
};

// Holds a reference to the bill's lines, which must outlive the model; formats_ is called each
// time a cell's text is built, so format changes show at the next repaint.
BillLinesModel::BillLinesModel(BillLines::Lines& lines, BillKinds::Layout layout,
                               std::function<BillLines::Formats()> formats, QObject* parent)
    : BillRowsModel(parent), lines_(lines), layout_(layout), formats_(std::move(formats))
{
}

int BillLinesModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(lines_.size());
}

int BillLinesModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : BillLines::columnCount(layout_);
}

QString BillLinesModel::text(int row, int column) const
{
    if (row < 0 || row >= rowCount())
        return {};
    // Rows out of range give an empty string rather than touching the vector.
    return BillLines::cellText(lines_[static_cast<size_t>(row)], column, layout_, formats_());
}

QVariant BillRowsModel::data(const QModelIndex& index, int role) const
{
    // Display and edit roles get the same text; the empty answer for other roles leaves the
    // delegate its defaults.
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return text(index.row(), index.column());
}

QVariant BillRowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // value() gives an empty title for a column without one.
    return titles_.value(section);
}

Qt::ItemFlags BillRowsModel::flags(const QModelIndex& index) const
{
    // The model allows an editor on every cell; TBillGrid::edit decides per column.
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable : Qt::NoItemFlags;
}

void BillLinesModel::setText(int row, int column, const QString& text)
{
    if (row < 0 || row >= rowCount())
        return;
    BillLines::Line& line = lines_[static_cast<size_t>(row)];
    // Columns holding a figure get the text parsed into their Decimal; any other column keeps the
    // text as typed.
    if (std::optional<Decimal>* value = BillLines::figure(line, column, layout_))
        *value = Decimal::tryParse(text);
    else
        BillLines::setText(line, column, layout_, text);
    emit dataChanged(index(row, column), index(row, column));
}

void BillRowsModel::setTitles(const QStringList& titles)
{
    titles_ = titles;
    emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

void BillRowsModel::setTitle(int column, const QString& title)
{
    // Pads with empty titles: setting column 3 on a one-title list appends three, then sets index
    // 3.
    while (titles_.size() <= column)
        titles_ << QString();
    titles_[column] = title;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

void BillRowsModel::refresh()
{
    // Repaints every cell without a model reset, so the current cell and any open editor stay;
    // with no rows there is no valid range to signal.
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void BillLinesModel::resetLines(int rows)
{
    // A reset, because the whole vector is replaced: views drop their current index and editors.
    beginResetModel();
    lines_ = BillLines::emptyLines(rows);
    endResetModel();
}

void BillLinesModel::removeLine(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    // Out-of-range rows are ignored; the numbers of the rows that follow are kept as they are.
    beginRemoveRows({}, row, row);
    lines_.erase(lines_.begin() + row);
    endRemoveRows();
}

void BillLinesModel::appendLine(int number)
{
    const int row = rowCount();
    beginInsertRows({}, row, row);
    BillLines::Line line;
    // The row takes the number it is given, whatever the last row's number is.
    line.no = number;
    lines_.push_back(line);
    endInsertRows();
}

void BillLinesModel::clearRows()
{
    // Lines are emptied in place and the row count stays, so a refresh is enough.
    BillLines::clearLines(lines_);
    refresh();
}

int BillLinesModel::lastNumber() const
{
    // The number stored in the last line, not the row count.
    return lines_.empty() ? 0 : lines_.back().no;
}

int BillLinesModel::filledRows() const
{
    return BillLines::lineCount(lines_);
}

QString BillLinesModel::copyText() const
{
    return BillLines::copyText(lines_, layout_, formats_(), titles());
}

// The edit triggers open an editor as soon as a cell becomes current, on a click of the selected
// cell or on any key; edit() then turns away columns that take no typing.
TBillGrid::TBillGrid(BillRowsModel* model, QWidget* parent) : QTableView(parent), model_(model)
{
    setObjectName(QStringLiteral("strGrid"));
    setAccessibleName(QStringLiteral("单据明细"));
    setModel(model);
    setItemDelegate(new TBillGridDelegate(this));
    setShowGrid(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(30);
    horizontalHeader()->setFixedHeight(35);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignTop);
    horizontalHeader()->setStyleSheet(
        QStringLiteral("QHeaderView::section { background-color: rgb(243,243,243); padding-left: 6px; "
                       "padding-top: 8px; border: 1px solid rgb(215,215,215); }"));
    horizontalHeader()->setHighlightSections(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::SelectedClicked
                    | QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed);
    // Double clicks outside an editor; those inside one are reported by the delegate.
    connect(this, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& index) { emit cellActivated(index.row(), index.column()); });
}

// The grid doesn't take ownership of the new model and leaves the old one in place.
void TBillGrid::setRows(BillRowsModel* model)
{
    model_ = model;
    setModel(model);
}

void TBillGrid::setCurrentCell(int row, int column)
{
    setCurrentIndex(model_->index(row, column));
}

void TBillGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    // The current line is drawn in its own colour.
    viewport()->update();
    emit currentCellChanged();
}

void TBillGrid::setReadOnly(bool on)
{
    readOnly_ = on;
    viewport()->update();
}

void TBillGrid::setCellText(int row, int column, const QString& text)
{
    // Goes straight to the model, past onCellEdited.
    model_->setText(row, column, text);
    // An editor open on the cell would write its old text back on closing.
    if (state() == QAbstractItemView::EditingState && currentIndex() == model_->index(row, column))
        if (auto* editor = qobject_cast<QLineEdit*>(indexWidget(currentIndex())))
            editor->setText(model_->text(row, column));
}

void TBillGrid::startEditing()
{
    const QModelIndex index = currentIndex();
    // A null event makes edit() select the whole text, as when the cell is reached by Tab.
    if (index.isValid() && state() != QAbstractItemView::EditingState)
        edit(index, QAbstractItemView::EditKeyPressed, nullptr);
}

void TBillGrid::finishEditing()
{
    if (state() != QAbstractItemView::EditingState)
        return;
    if (QWidget* editor = indexWidget(currentIndex())) {
        // commitData runs the delegate's setModelData, so onCellEdited is called as on leaving the
        // cell.
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void TBillGrid::cancelEditing()
{
    if (state() != QAbstractItemView::EditingState)
        return;
    if (QWidget* editor = indexWidget(currentIndex()))
        closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
}

void TBillGrid::placeAtCell(QWidget* button, int row, int column)
{
    // The size is capped at 22×22 and the button's lower right corner meets the cell's; visualRect
    // is in viewport coordinates.
    const QRect r = visualRect(model()->index(row, column));
    const QSize s = button->sizeHint().boundedTo(QSize(22, 22));
    button->resize(s);
    button->move(r.right() - s.width() + 1, r.bottom() - s.height() + 1);
    button->raise();
}

bool TBillGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    // Covers every trigger, including a cell merely becoming current, so read-only, disabled and
    // non-editable cells never open an editor.
    if (readOnly_ || !isEnabled() || !editable_.contains(index.column()))
        return false;
    // Read before the base call, after which the editor exists.
    const bool opening = state() != QAbstractItemView::EditingState || indexWidget(index) == nullptr;
    if (!QTableView::edit(index, trigger, event))
        return false;
    // As in a spreadsheet: a cell reached by click, Tab, Enter or the arrows
    // is replaced by what is typed; F2 edits it in place. A key that opened
    // the editor has already replaced the selection by now.
    if (auto* editor = qobject_cast<QLineEdit*>(indexWidget(index)); editor && opening && trigger != AnyKeyPressed) {
        // F2 comes with its key event; startEditing passes none and so gets the whole text
        // selected.
        if (trigger == EditKeyPressed && event) {
            editor->deselect();
            editor->end(false);
        } else {
            editor->selectAll();
        }
    }
    return true;
}

void TBillGrid::typed(const QModelIndex& index, const QString& text)
{
    if (!onCellTyping)
        return;
    // While set, setEditorData leaves the current cell's editor alone during the refresh the
    // callback causes.
    typing_ = true;
    onCellTyping(index.row(), index.column(), text);
    typing_ = false;
}

void TBillGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    // The cell is found before the base call closes the editor, from the centre of the editor's
    // geometry.
    const QModelIndex index = editor ? indexAt(editor->geometry().center()) : QModelIndex();
    QTableView::closeEditor(editor, hint);
    if (onEditClosed && index.isValid())
        onEditClosed(index.row(), index.column(), hint == QAbstractItemDelegate::RevertModelCache);
}

void TBillGrid::keyPressEvent(QKeyEvent* event)
{
    // Enter with no editor open; Enter inside an editor is handled by the delegate's filter.
    if (isEnter(event) && event->modifiers() == Qt::NoModifier) {
        emit enterPressed(currentRow(), currentColumn());
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void TBillGrid::keyReleaseEvent(QKeyEvent* event)
{
    QTableView::keyReleaseEvent(event);
    emit keyReleased();
}

// The zero-delay timer runs once the current event is done and the editor has closed, and is
// dropped if the grid is destroyed; the current cell is read at that point, not when Enter was
// pressed.
void TBillGrid::emitEnterLater()
{
    // After the editor has gone: Enter may open a picker or save the bill.
    QTimer::singleShot(0, this, [this] { emit enterPressed(currentRow(), currentColumn()); });
}
