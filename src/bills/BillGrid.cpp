#include "bills/BillGrid.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>
#include <QTimer>

namespace {

const QColor kBorder(215, 215, 215);
const QColor kHeader(243, 243, 243);
const QColor kCurrentLine(255, 250, 219);
const QColor kOddLine(250, 250, 250);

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
        QColor back = (index.row() + 1) % 2 == 1 ? kOddLine : QColor(Qt::white);
        if (!grid_->isReadOnly() && index.row() == grid_->currentRow())
            back = kCurrentLine;
        p->save();
        p->fillRect(r, back);
        p->setPen(kBorder);
        p->drawRect(r.adjusted(-1, -1, 0, 0));
        if (option.state & QStyle::State_HasFocus && !grid_->isReadOnly()) {
            p->setPen(QColor(90, 140, 220));
            p->drawRect(r.adjusted(0, 0, -1, -1));
        }
        p->setPen(Qt::black);
        p->setFont(option.font);
        const QRect text = r.adjusted(2, 2, -2, 0);
        p->drawText(text, Qt::AlignLeft | Qt::AlignTop,
                    option.fontMetrics.elidedText(index.data().toString(), Qt::ElideRight, text.width()));
        p->restore();
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        auto* edit = new QLineEdit(parent);
        edit->setFrame(false);
        if (grid_->isNumericColumn(index.column()))
            edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.\\-]*")), edit));
        return edit;
    }

    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override
    {
        const QString text = static_cast<QLineEdit*>(editor)->text();
        if (text == index.data().toString())
            return;
        // A refusal shows a message box, which takes the focus from the
        // editor and would commit it a second time.
        if (committing_)
            return;
        committing_ = true;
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
        if (editor && event->type() == QEvent::KeyPress && isEnter(static_cast<QKeyEvent*>(event))) {
            byEnter_ = true;
            emit commitData(editor);
            byEnter_ = false;
            emit closeEditor(editor, QAbstractItemDelegate::NoHint);
            grid_->emitEnterLater();
            return true;
        }
        if (editor && event->type() == QEvent::KeyRelease)
            emit grid_->keyReleased();
        if (editor && event->type() == QEvent::MouseButtonDblClick) {
            const QModelIndex index = grid_->currentIndex();
            emit grid_->cellActivated(index.row(), index.column());
            return true;
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    TBillGrid* grid_;
    mutable bool committing_ = false;
    bool byEnter_ = false;
};

TBillGrid::TBillGrid(int columns, QWidget* parent) : QTableWidget(BillLines::kLineCount, columns, parent)
{
    setObjectName(QStringLiteral("strGrid"));
    setAccessibleName(QStringLiteral("单据明细"));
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
    for (int row = 0; row < rowCount(); ++row) {
        for (int column = 0; column < columnCount(); ++column)
            setItem(row, column, new QTableWidgetItem);
        item(row, 0)->setText(QString::number(row + 1));
    }
    // The current line is drawn in its own colour.
    connect(this, &QTableWidget::currentCellChanged, this, [this] { viewport()->update(); });
}

void TBillGrid::setReadOnly(bool on)
{
    readOnly_ = on;
    viewport()->update();
}

QString TBillGrid::cellText(int row, int column) const
{
    const QTableWidgetItem* cell = item(row, column);
    return cell ? cell->text() : QString();
}

void TBillGrid::setCellText(int row, int column, const QString& text)
{
    QTableWidgetItem* cell = item(row, column);
    if (!cell) {
        cell = new QTableWidgetItem;
        setItem(row, column, cell);
    }
    cell->setText(text);
    // An editor open on the cell would write its old text back on closing.
    if (state() == QAbstractItemView::EditingState && currentIndex() == model()->index(row, column))
        if (auto* editor = qobject_cast<QLineEdit*>(indexWidget(currentIndex())))
            editor->setText(text);
}

void TBillGrid::appendLine(int number)
{
    const int row = rowCount();
    insertRow(row);
    for (int column = 0; column < columnCount(); ++column)
        setItem(row, column, new QTableWidgetItem);
    item(row, 0)->setText(QString::number(number));
}

QStringList TBillGrid::titles() const
{
    QStringList out;
    for (int column = 0; column < columnCount(); ++column) {
        const QTableWidgetItem* h = horizontalHeaderItem(column);
        out << (h ? h->text() : QString());
    }
    return out;
}

void TBillGrid::startEditing()
{
    const QModelIndex index = currentIndex();
    if (index.isValid() && state() != QAbstractItemView::EditingState)
        edit(index, QAbstractItemView::EditKeyPressed, nullptr);
}

void TBillGrid::finishEditing()
{
    if (state() != QAbstractItemView::EditingState)
        return;
    if (QWidget* editor = indexWidget(currentIndex())) {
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
    const QRect r = visualRect(model()->index(row, column));
    const QSize s = button->sizeHint().boundedTo(QSize(22, 22));
    button->resize(s);
    button->move(r.right() - s.width() + 1, r.bottom() - s.height() + 1);
    button->raise();
}

bool TBillGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    if (readOnly_ || !isEnabled() || !editable_.contains(index.column()))
        return false;
    return QTableWidget::edit(index, trigger, event);
}

void TBillGrid::keyPressEvent(QKeyEvent* event)
{
    if (isEnter(event) && event->modifiers() == Qt::NoModifier) {
        emit enterPressed(currentRow(), currentColumn());
        event->accept();
        return;
    }
    QTableWidget::keyPressEvent(event);
}

void TBillGrid::keyReleaseEvent(QKeyEvent* event)
{
    QTableWidget::keyReleaseEvent(event);
    emit keyReleased();
}

void TBillGrid::emitEnterLater()
{
    // After the editor has gone: Enter may open a picker or save the bill.
    QTimer::singleShot(0, this, [this] { emit enterPressed(currentRow(), currentColumn()); });
}
