/*
 * A table widget built from a QTableView over a DataGridModel, with a totals footer below it, a
 * check-box vertical header for multi-selection and an "empty" label over the viewport. Rows live
 * in two spaces: data rows index the data set and view rows follow the model's sorting.
 * model_->viewRow and dataRow translate between them, and public row arguments and results are
 * data rows. Every change of data or column definitions goes through resetModel: it saves widths,
 * visibility and visual order, applies the change, restores the layout and emits currentRowChanged
 * once. Width and visibility are mirrored into the model with rememberLayout, so a hidden column
 * keeps its width.
 */
#include "framework/DataGrid.h"

#include "data/AppContext.h"
#include "data/DataSet.h"

#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <set>

// The totals row: one cell under each visible column, drawn at the column's
// current position, so it follows resizing, moving, hiding and scrolling.
class TDataGridFooter : public QWidget {
public:
    explicit TDataGridFooter(TDataGrid* grid) : QWidget(grid), grid_(grid)
    {
        setAccessibleName(QStringLiteral("合计"));
        setFixedHeight(fontMetrics().height() + 8);
    }

    // The header's section positions are relative to the viewport, so the viewport's x within the
    // grid, less the footer's own x, is added. Hidden or out-of-range columns give an empty rect,
    // which paintEvent skips.
    QRect cellRect(int index) const
    {
        const QHeaderView* header = grid_->header();
        if (index < 0 || index >= header->count() || header->isSectionHidden(index))
            return {};
        const QWidget* viewport = grid_->view()->viewport();
        const int left = viewport->mapTo(grid_, QPoint(0, 0)).x() - x();
        return QRect(left + header->sectionViewportPosition(index), 0, header->sectionSize(index), height());
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().window());
        p.setPen(palette().mid().color());
        p.drawLine(0, 0, width(), 0);
        const QWidget* viewport = grid_->view()->viewport();
        const int left = viewport->mapTo(grid_, QPoint(0, 0)).x() - x();
        // Clips to the viewport's span, so cells scrolled off the left and the strip beside the
        // scroll area are not painted.
        p.setClipRect(QRect(left, 0, viewport->width(), height()));
        // Cells are computed at paint time, which is why every header or scroll change only needs
        // an update(). Each cell gets a right border and right-aligned text with 4 pixels of
        // padding.
        for (int index : grid_->columnsInVisualOrder()) {
            const QRect r = cellRect(index);
            if (r.isEmpty())
                continue;
            p.setPen(palette().mid().color());
            p.drawLine(r.topRight(), r.bottomRight());
            p.setPen(palette().windowText().color());
            p.drawText(r.adjusted(4, 0, -4, 0), Qt::AlignRight | Qt::AlignVCenter, grid_->footerText(index));
        }
    }

private:
    TDataGrid* grid_;
};

// The check-box column of multi-selection: the vertical header, one box per
// row, ticked while its row is selected. A click on a box adds or removes
// that row alone, as a check list does, without Ctrl or Shift.
class TDataGridCheckHeader : public QHeaderView {
public:
    TDataGridCheckHeader(TDataGrid* grid, QWidget* parent) : QHeaderView(Qt::Vertical, parent), grid_(grid)
    {
        setAccessibleName(QStringLiteral("选择"));
        setSectionsClickable(false);
        setHighlightSections(false);
    }

    QSize sizeHint() const override
    {
        // Wide enough for one check indicator plus 12 pixels of margin.
        return {indicatorSize().width() + 12, QHeaderView::sizeHint().height()};
    }

protected:
    void paintSection(QPainter* painter, const QRect& rect, int viewRow) const override
    {
        if (!rect.isValid())
            return;
        painter->save();
        painter->fillRect(rect, palette().base());
        painter->setPen(palette().mid().color());
        painter->drawLine(rect.topRight(), rect.bottomRight());
        painter->drawLine(rect.bottomLeft(), rect.bottomRight());
        QStyleOptionButton box;
        box.initFrom(this);
        box.rect = QStyle::alignedRect(layoutDirection(), Qt::AlignCenter, indicatorSize(), rect);
        // viewRow is the header section, i.e. a view row; rowAt turns it into the data row that
        // isRowChecked expects. The tick mirrors the selection model, not a separate state.
        box.state = QStyle::State_Enabled
                    | (grid_->isRowChecked(grid_->rowAt(viewRow)) ? QStyle::State_On : QStyle::State_Off);
        style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, this);
        painter->restore();
    }

    // The event is accepted and the base class is never called, so the default header never
    // selects rows its own way.
    void mousePressEvent(QMouseEvent* event) override { toggleAt(event); }
    // The second click of a quick pair arrives as a double click.
    void mouseDoubleClickEvent(QMouseEvent* event) override { toggleAt(event); }

private:
    QSize indicatorSize() const
    {
        return {style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this),
                style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, this)};
    }

    void toggleAt(QMouseEvent* event)
    {
        event->accept();
        if (event->button() != Qt::LeftButton)
            return;
        // -1 below the last row, and that is ignored.
        const int viewRow = logicalIndexAt(event->position().toPoint());
        if (viewRow >= 0)
            grid_->toggleRowCheck(grid_->rowAt(viewRow));
    }

    TDataGrid* grid_;
};

TDataGrid::TDataGrid(QWidget* parent)
    : QWidget(parent), model_(new DataGridModel(this)), view_(new QTableView(this)), footer_(new TDataGridFooter(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(view_);
    layout->addWidget(footer_);

    // Replaces the table's default vertical header, so the row header is the check column.
    checks_ = new TDataGridCheckHeader(this, view_);
    view_->setVerticalHeader(checks_);
    view_->setCornerButtonEnabled(false);
    view_->setModel(model_);
    // Read-only and row-wise; single selection until setMultiSelect widens it.
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->setWordWrap(false);
    view_->setTabKeyNavigation(false);
    // by pixels, so that a column can be brought into view exactly
    view_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Hidden until setCheckColumn shows it. The Fixed mode keeps every row at the default size
    // that applyFontSize sets.
    view_->verticalHeader()->hide();
    view_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);

    QHeaderView* h = header();
    h->setSectionsMovable(true);
    h->setSectionsClickable(true);
    h->setSectionResizeMode(QHeaderView::Interactive);
    h->setStretchLastSection(false);
    h->setHighlightSections(false);
    h->setSortIndicatorShown(true);
    // -1 shows no sort arrow at first.
    h->setSortIndicator(-1, Qt::AscendingOrder);
    h->setDefaultSectionSize(100);

    // A child of the viewport that lets the mouse through to the view. Its geometry follows the
    // viewport through the event filter installed below.
    empty_ = new QLabel(emptyText(), view_->viewport());
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setAttribute(Qt::WA_TransparentForMouseEvents);
    empty_->setForegroundRole(QPalette::PlaceholderText);
    view_->viewport()->installEventFilter(this);

    // Clicks sort; every change in section geometry, scroll position, footer values or titles
    // repaints the footer.
    connect(h, &QHeaderView::sectionClicked, this, &TDataGrid::onHeaderClicked);
    connect(h, &QHeaderView::sectionResized, this, &TDataGrid::updateFooter);
    connect(h, &QHeaderView::sectionMoved, this, &TDataGrid::updateFooter);
    connect(h, &QHeaderView::geometriesChanged, this, &TDataGrid::updateFooter);
    connect(view_->horizontalScrollBar(), &QScrollBar::valueChanged, this, &TDataGrid::updateFooter);
    connect(model_, &DataGridModel::footerChanged, this, &TDataGrid::updateFooter);
    connect(model_, &QAbstractItemModel::headerDataChanged, this, &TDataGrid::updateFooter);
    // The lambda's view row is dropped; onCurrentChanged re-reads currentRow, which is a data row.
    connect(view_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { onCurrentChanged(current.row()); });
    // Repaints the check boxes, since their ticks are read from the selection.
    connect(view_->selectionModel(), &QItemSelectionModel::selectionChanged, checks_->viewport(),
            qOverload<>(&QWidget::update));
    connect(view_, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            emit rowDoubleClicked(model_->dataRow(index.row()));
    });

    applyFontSize();
    updateEmptyText();
}

TDataGrid::~TDataGrid() = default;

// --------------------------------------------------------------------- data

void TDataGrid::setDataSet(DataSet* data)
{
    // keepOrder is true: the user's column arrangement survives new data.
    resetModel([&] { model_->setDataSet(data); }, true);
}

DataSet* TDataGrid::dataSet() const
{
    return model_->dataSet();
}

void TDataGrid::refresh()
{
    resetModel([&] { model_->reload(); }, true);
}

int TDataGrid::rowCount() const
{
    return model_->rowCount();
}

void TDataGrid::resetModel(const std::function<void()>& change, bool keepOrder)
{
    // Before the change can replace the columns, each one's live width and visibility go into the
    // model, and the field names are recorded in visual order.
    QStringList visualFields;
    for (int index : columnsInVisualOrder()) {
        model_->rememberLayout(index, columnWidth(index), isColumnVisible(index));
        visualFields << model_->column(index).field;
    }
    // While set, onCurrentChanged stays silent, so the intermediate current-row changes of the
    // reset are not reported; emitCurrent(true) reports once at the end.
    resetting_ = true;
    change();
    // Without keepOrder an empty list is passed, and the columns take the model's own order.
    applyLayout(keepOrder ? visualFields : QStringList());
    header()->setSortIndicator(-1, Qt::AscendingOrder);
    // As a freshly opened query stands on its first record, the first row is
    // the current one; screens that follow the cursor (the lines of the bill
    // under it) are told even when the row number did not change.
    setCurrentRow(rowCount() > 0 ? model_->dataRow(0) : -1);
    resetting_ = false;
    // Layout first, then widening, then scrolling: the key-column scroll depends on the final
    // widths.
    widenToWholeValues();
    bringKeyColumnsIntoView();
    updateEmptyText();
    updateFooter();
    emitCurrent(true);
}

void TDataGrid::applyLayout(const QStringList& visualFields)
{
    QHeaderView* h = header();
    const int n = columnCount();
    for (int i = 0; i < n; ++i) {
        const GridColumn& c = model_->column(i);
        h->resizeSection(i, c.width);
        h->setSectionHidden(i, !c.visible);
    }
    // Widths and hidden flags come from the model's definitions, which include what rememberLayout
    // stored.
    if (visualFields.isEmpty())
        return;
    // Columns known before take the places the user gave them; a column that
    // is new to this data set keeps its own position among them.
    std::vector<int> known;
    std::vector<bool> placed(n, false);
    // Fields match case-insensitively and each column is claimed once, so duplicate field names
    // pair off in order. Remembered fields that no longer exist are dropped.
    for (const QString& field : visualFields) {
        for (int i = 0; i < n; ++i) {
            if (!placed[i] && model_->column(i).field.compare(field, Qt::CaseInsensitive) == 0) {
                placed[i] = true;
                known.push_back(i);
                break;
            }
        }
    }
    std::vector<int> desired = known;
    // Example: remembered [B, A] with model columns A, B, C gives known = [1, 0]. C (index 2) is
    // inserted at min(2, 2) = 2, so desired = [1, 0, 2].
    for (int i = 0; i < n; ++i)
        if (!placed[i])
            desired.insert(desired.begin() + std::min<int>(i, static_cast<int>(desired.size())), i);
    // Slots are filled from the left. Once slot v holds its column, later moves only shift
    // sections after it, so earlier slots stay right.
    for (int v = 0; v < n; ++v)
        if (h->visualIndex(desired[v]) != v)
            h->moveSection(h->visualIndex(desired[v]), v);
}

// ------------------------------------------------------------------ columns

void TDataGrid::setColumns(std::vector<GridColumn> columns)
{
    // keepOrder is false: new definitions take their own order.
    resetModel([&] { model_->setColumnDefinitions(std::move(columns)); }, false);
}

void TDataGrid::addColumn(const QString& field, const QString& title, int width, GridFormat format)
{
    GridColumn c;
    c.field = field;
    c.title = title;
    c.width = width;
    c.format = format;
    addColumn(c);
}

void TDataGrid::addColumn(const GridColumn& column)
{
    // The list is rebuilt with live widths and visibility from column(); without explicit
    // definitions, only the new column is passed.
    std::vector<GridColumn> columns;
    if (model_->hasColumnDefinitions())
        for (int i = 0; i < columnCount(); ++i)
            columns.push_back(this->column(i));
    columns.push_back(column);
    QStringList visualFields;
    for (int index : columnsInVisualOrder())
        visualFields << model_->column(index).field;
    resetModel([&] { model_->setColumnDefinitions(std::move(columns)); }, false);
    // the columns already there stay where the user put them
    if (!visualFields.isEmpty())
        applyLayout(visualFields);
}

void TDataGrid::clearColumns()
{
    resetModel([&] { model_->setColumnDefinitions({}); }, false);
}

int TDataGrid::columnCount() const
{
    return model_->columnCount();
}

bool TDataGrid::validColumn(int index) const
{
    return index >= 0 && index < columnCount();
}

int TDataGrid::columnIndex(QStringView field) const
{
    return model_->columnOf(field);
}

GridColumn TDataGrid::column(int index) const
{
    if (!validColumn(index))
        return {};
    // The model's definition, overlaid with the header's live width and visibility.
    GridColumn c = model_->column(index);
    c.width = columnWidth(index);
    c.visible = isColumnVisible(index);
    return c;
}

QString TDataGrid::columnField(int index) const
{
    return validColumn(index) ? model_->column(index).field : QString();
}

QString TDataGrid::columnTitle(int index) const
{
    return validColumn(index) ? model_->column(index).title : QString();
}

void TDataGrid::setColumnTitle(int index, const QString& title)
{
    model_->setColumnTitle(index, title);
}

int TDataGrid::columnWidth(int index) const
{
    if (!validColumn(index))
        return 0;
    // A hidden section reports size 0, so the width remembered in the model is used instead.
    return header()->isSectionHidden(index) ? model_->column(index).width : header()->sectionSize(index);
}

void TDataGrid::setColumnWidth(int index, int width)
{
    if (!validColumn(index))
        return;
    const bool visible = isColumnVisible(index);
    // Stored even while hidden, so the width applies when the column is shown.
    model_->rememberLayout(index, width, visible);
    if (visible)
        header()->resizeSection(index, width);
}

bool TDataGrid::isColumnVisible(int index) const
{
    return validColumn(index) && !header()->isSectionHidden(index);
}

void TDataGrid::setColumnVisible(int index, bool visible)
{
    if (!validColumn(index) || isColumnVisible(index) == visible)
        return;
    // Read before hiding, while the live size is still available. On showing, the remembered width
    // is reapplied because the hidden section lost its size.
    const int width = columnWidth(index);
    model_->rememberLayout(index, width, visible);
    header()->setSectionHidden(index, !visible);
    if (visible)
        header()->resizeSection(index, width);
    updateFooter();
}

GridFormat TDataGrid::columnFormat(int index) const
{
    return validColumn(index) ? model_->column(index).format : GridFormat::Auto;
}

void TDataGrid::setColumnFormat(int index, GridFormat format)
{
    model_->setColumnFormat(index, format);
}

bool TDataGrid::columnFooterSum(int index) const
{
    return validColumn(index) && model_->column(index).footerSum;
}

void TDataGrid::setColumnFooterSum(int index, bool on)
{
    model_->setColumnFooterSum(index, on);
}

int TDataGrid::visualIndex(int index) const
{
    return validColumn(index) ? header()->visualIndex(index) : -1;
}

int TDataGrid::columnAt(int visualIndex) const
{
    // No range check here; the header returns -1 for an out-of-range visual index.
    return header()->logicalIndex(visualIndex);
}

void TDataGrid::moveColumn(int fromVisual, int toVisual)
{
    const int n = columnCount();
    if (fromVisual < 0 || fromVisual >= n || toVisual < 0 || toVisual >= n)
        return;
    header()->moveSection(fromVisual, toVisual);
}

std::vector<int> TDataGrid::columnsInVisualOrder() const
{
    std::vector<int> out;
    const QHeaderView* h = header();
    // the header may not have caught up with the model inside a reset
    const int n = std::min(h->count(), columnCount());
    // Logical indexes the model no longer has are skipped.
    for (int v = 0; v < h->count(); ++v) {
        const int index = h->logicalIndex(v);
        if (index >= 0 && index < n)
            out.push_back(index);
    }
    return out;
}

void TDataGrid::AutoFitColumns()
{
    const QFontMetrics cells(view_->font());
    const QFontMetrics titles(header()->font());
    const QFontMetrics totals(footer_->font());
    // Width is the widest of the title, every cell text and the footer text, plus 20. Example:
    // title 60, widest cell 84, footer 40 gives 104. Hidden columns get the width remembered.
    for (int i = 0; i < columnCount(); ++i) {
        int widest = titles.horizontalAdvance(columnTitle(i));
        for (int r = 0; r < rowCount(); ++r)
            widest = std::max(widest, cells.horizontalAdvance(model_->text(r, i)));
        widest = std::max(widest, totals.horizontalAdvance(footerText(i)));
        setColumnWidth(i, widest + 20);
    }
}

// Uses the same measure as AutoFitColumns, for one column.
int TDataGrid::contentWidth(int index) const
{
    int widest = QFontMetrics(header()->font()).horizontalAdvance(columnTitle(index));
    const QFontMetrics cells(view_->font());
    for (int r = 0; r < rowCount(); ++r)
        widest = std::max(widest, cells.horizontalAdvance(model_->text(r, index)));
    widest = std::max(widest, QFontMetrics(footer_->font()).horizontalAdvance(footerText(index)));
    return widest + 20;
}

bool TDataGrid::holdsWholeValues(int index) const
{
    const QString field = columnField(index).trimmed().toUpper();
    // Codes, serial and bill numbers and barcodes are judged by name or title. Other columns are
    // judged by the first non-null value in view order: numbers, dates and timestamps count. With
    // no rows, or only nulls, the result is false.
    if (field.endsWith(QLatin1String("CODE")) || field == QLatin1String("SPSN"))
        return true;
    for (const char16_t* word : {u"编号", u"编码", u"单号", u"条形码"})
        if (columnTitle(index).contains(QStringView(word)))
            return true;
    for (int r = 0; r < rowCount(); ++r) {
        const fb::Value v = model_->value(r, index);
        if (v.isNull())
            continue;
        using K = fb::Value::Kind;
        return v.kind() == K::Int || v.kind() == K::Decimal || v.kind() == K::Double || v.kind() == K::Date
               || v.kind() == K::Timestamp;
    }
    return false;
}

void TDataGrid::fitColumnsToContent()
{
    for (int i = 0; i < columnCount(); ++i) {
        // Columns holding whole values get their full content width. Others are capped at
        // kTextWidth; with no rows, only the current width is capped.
        if (holdsWholeValues(i))
            setColumnWidth(i, contentWidth(i));
        else if (rowCount() > 0)
            setColumnWidth(i, std::min(contentWidth(i), kTextWidth));
        else
            setColumnWidth(i, std::min(columnWidth(i), kTextWidth));
    }
}

void TDataGrid::widenToWholeValues()
{
    // Only widens; a column already wider than its content is left alone.
    for (int i = 0; i < columnCount(); ++i)
        if (holdsWholeValues(i) && columnWidth(i) < contentWidth(i))
            setColumnWidth(i, contentWidth(i));
}

void TDataGrid::setKeyColumns(const QStringList& fields)
{
    keyColumns_ = fields;
    bringKeyColumnsIntoView();
}

void TDataGrid::bringKeyColumnsIntoView()
{
    const QHeaderView* h = header();
    int left = -1, right = -1;
    // Collects the span from the left edge of the leftmost visible key column to the right edge of
    // the rightmost, in header coordinates, which ignore scrolling.
    for (const QString& field : keyColumns_) {
        const int index = columnIndex(field);
        if (index < 0 || !isColumnVisible(index))
            continue;
        const int start = h->sectionPosition(index);
        left = left < 0 ? start : std::min(left, start);
        right = std::max(right, start + h->sectionSize(index));
    }
    if (left < 0)
        return;
    QScrollBar* bar = view_->horizontalScrollBar();
    const int width = view_->viewport()->width();
    // the view sets the same range on its next layout; the value needs it now
    bar->setRange(0, std::max(0, h->length() - width));
    if (left >= bar->value() && right <= bar->value() + width)
        return;
    // the right edge of the last key column at the right, unless that hides the first
    bar->setValue(std::max(0, std::min(left, right - width)));
}

// ------------------------------------------------------------------- footer

void TDataGrid::setFooterVisible(bool visible)
{
    footer_->setVisible(visible);
}

bool TDataGrid::isFooterVisible() const
{
    // isHidden rather than isVisible: true until explicitly hidden, even before the grid itself is
    // shown.
    return !footer_->isHidden();
}

QString TDataGrid::footerText(int index) const
{
    return model_->footerText(index);
}

std::optional<Decimal> TDataGrid::footerSum(int index) const
{
    // A sum only for columns marked for footer sums; others give nullopt.
    return columnFooterSum(index) ? model_->columnSum(index) : std::nullopt;
}

QStringList TDataGrid::footerTexts() const
{
    QStringList out;
    // The visible columns in the same order the footer paints them.
    for (int index : columnsInVisualOrder())
        if (isColumnVisible(index))
            out << footerText(index);
    return out;
}

QRect TDataGrid::footerCellRect(int index) const
{
    return footer_->cellRect(index);
}

QWidget* TDataGrid::footer() const
{
    return footer_;
}

void TDataGrid::updateFooter()
{
    footer_->update();
}

// --------------------------------------------------------- rows, selection

int TDataGrid::currentRow() const
{
    const QModelIndex current = view_->selectionModel()->currentIndex();
    // The current index is a view row and is mapped to its data row.
    return current.isValid() ? model_->dataRow(current.row()) : -1;
}

void TDataGrid::setCurrentRow(int row)
{
    QItemSelectionModel* selection = view_->selectionModel();
    const int viewRow = model_->viewRow(row);
    // A row not in the view (-1, or not found) clears the current index. In multi-select the ticks
    // stay.
    if (viewRow < 0) {
        if (!multiSelect_)
            selection->clearSelection();
        selection->clearCurrentIndex();
        return;
    }
    int column = 0;
    // The first visible column in visual order, so the target cell can be shown; 0 when none is
    // visible.
    for (int index : columnsInVisualOrder())
        if (isColumnVisible(index)) {
            column = index;
            break;
        }
    const QModelIndex target = model_->index(viewRow, column);
    // In a picker moving the cursor must not drop what the user ticked.
    selection->setCurrentIndex(target, multiSelect_ ? QItemSelectionModel::NoUpdate
                                                    : QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    view_->scrollTo(target);
}

void TDataGrid::onCurrentChanged(int)
{
    // Reports only outside a reset; emitCurrent also drops repeats of the same row.
    if (!resetting_)
        emitCurrent(false);
}

void TDataGrid::emitCurrent(bool always)
{
    const int row = currentRow();
    // always is used after a reset, so listeners hear about the first row even when its number did
    // not change.
    if (!always && row == lastCurrent_)
        return;
    lastCurrent_ = row;
    emit currentRowChanged(row);
}

void TDataGrid::setMultiSelect(bool on)
{
    multiSelect_ = on;
    view_->setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    // Without multi-select there is nothing to tick, so the check column goes too.
    if (!on)
        setCheckColumn(false);
}

void TDataGrid::setCheckColumn(bool on)
{
    // The check column can only be on together with multi-select.
    checkColumn_ = on && multiSelect_;
    checks_->setVisible(checkColumn_);
}

bool TDataGrid::hasCheckColumn() const
{
    return checkColumn_;
}

bool TDataGrid::isRowChecked(int row) const
{
    const int viewRow = model_->viewRow(row);
    return viewRow >= 0 && view_->selectionModel()->isRowSelected(viewRow, QModelIndex());
}

void TDataGrid::toggleRowCheck(int row)
{
    const int viewRow = model_->viewRow(row);
    if (!checkColumn_ || viewRow < 0 || columnCount() == 0)
        return;
    // Covers the whole row from first to last column. Select or Deselect adds or removes only this
    // row and leaves the other ticks alone.
    const QItemSelection line(model_->index(viewRow, 0), model_->index(viewRow, columnCount() - 1));
    view_->selectionModel()->select(line, isRowChecked(row) ? QItemSelectionModel::Deselect
                                                            : QItemSelectionModel::Select);
}

bool TDataGrid::isMultiSelect() const
{
    return multiSelect_;
}

std::vector<int> TDataGrid::selectedRows() const
{
    std::set<int> viewRows;
    // Overlapping ranges merge into a sorted, unique set of view rows. The result is therefore in
    // display order, and rows that map to no data row are dropped.
    for (const QItemSelectionRange& range : view_->selectionModel()->selection())
        for (int r = range.top(); r <= range.bottom(); ++r)
            viewRows.insert(r);
    std::vector<int> out;
    for (int r : viewRows)
        if (const int row = model_->dataRow(r); row >= 0)
            out.push_back(row);
    return out;
}

void TDataGrid::setSelectedRows(const std::vector<int>& rows)
{
    QItemSelectionModel* selection = view_->selectionModel();
    selection->clearSelection();
    // In single selection only the last row counts; setCurrentRow both selects it and makes it
    // current.
    if (!multiSelect_) {
        if (!rows.empty())
            setCurrentRow(rows.back());
        return;
    }
    QItemSelection wanted;
    for (int row : rows) {
        // In multi-select, rows not in the view are skipped and the current row is not moved.
        const int viewRow = model_->viewRow(row);
        if (viewRow >= 0 && columnCount() > 0)
            wanted.select(model_->index(viewRow, 0), model_->index(viewRow, columnCount() - 1));
    }
    selection->select(wanted, QItemSelectionModel::Select);
}

QString TDataGrid::cellText(int row, int index) const
{
    // The model's text takes a view row, so the data row is translated first.
    return model_->text(model_->viewRow(row), index);
}

int TDataGrid::rowAt(int viewRow) const
{
    return model_->dataRow(viewRow);
}

int TDataGrid::viewRowOf(int row) const
{
    return model_->viewRow(row);
}

// ------------------------------------------------------------------ sorting

void TDataGrid::sortByColumn(int index, Qt::SortOrder order)
{
    if (index >= columnCount())
        return;
    // Any negative index is passed as -1. The indicator then shows the column the model reports as
    // sorted.
    model_->sort(std::max(index, -1), order);
    header()->setSortIndicator(model_->sortColumn(), order);
    const QModelIndex current = view_->selectionModel()->currentIndex();
    if (current.isValid())
        view_->scrollTo(current);
}

void TDataGrid::onHeaderClicked(int index)
{
    // A second click on an ascending column sorts it descending; any other click sorts ascending,
    // so a descending column flips back.
    const bool again = model_->sortColumn() == index && model_->sortOrder() == Qt::AscendingOrder;
    sortByColumn(index, again ? Qt::DescendingOrder : Qt::AscendingOrder);
}

int TDataGrid::sortColumn() const
{
    return model_->sortColumn();
}

Qt::SortOrder TDataGrid::sortOrder() const
{
    return model_->sortOrder();
}

// -------------------------------------------------------------------- looks

void TDataGrid::applyFontSize()
{
    const int size = appContext().settings.fontSize;
    // A size of 0 or less keeps the default font.
    if (size <= 0)
        return;
    QFont f = view_->font();
    f.setPointSize(size);
    view_->setFont(f);
    footer_->setFont(f);
    // Rows and footer are the font height plus 8. The minimum section size is lowered when needed,
    // so a small font can get rows that short.
    const int rowHeight = QFontMetrics(f).height() + 8;
    view_->verticalHeader()->setMinimumSectionSize(std::min(view_->verticalHeader()->minimumSectionSize(), rowHeight));
    view_->verticalHeader()->setDefaultSectionSize(rowHeight);
    footer_->setFixedHeight(rowHeight);
}

void TDataGrid::setMarkUnconfirmed(bool on)
{
    model_->setMarkUnconfirmed(on);
}

bool TDataGrid::markUnconfirmed() const
{
    return model_->markUnconfirmed();
}

void TDataGrid::setCaption(const QString& caption)
{
    view_->setAccessibleName(caption);
}

QString TDataGrid::caption() const
{
    return view_->accessibleName();
}

QString TDataGrid::emptyText()
{
    return QStringLiteral("暂无数据显示");
}

bool TDataGrid::isEmptyTextShown() const
{
    return !empty_->isHidden();
}

void TDataGrid::updateEmptyText()
{
    empty_->setGeometry(view_->viewport()->rect());
    // Shown only while there are no rows.
    empty_->setVisible(rowCount() == 0);
}

bool TDataGrid::eventFilter(QObject* watched, QEvent* event)
{
    // Keeps the label covering the resized viewport and re-checks the key columns against the new
    // width. The event is passed on, not consumed.
    if (watched == view_->viewport() && event->type() == QEvent::Resize) {
        empty_->setGeometry(view_->viewport()->rect());
        bringKeyColumnsIntoView();
    }
    return QWidget::eventFilter(watched, event);
}

TableSnapshot TDataGrid::snapshot(const QString& sheetName) const
{
    TableSnapshot s;
    s.sheetName = sheetName;
    std::vector<int> shown;
    // Visible columns in visual order; each row's text and number are taken in view order, i.e. as
    // sorted on screen.
    for (int index : columnsInVisualOrder())
        if (isColumnVisible(index)) {
            shown.push_back(index);
            s.headers << columnTitle(index);
        }
    s.rows.reserve(rowCount());
    for (int r = 0; r < rowCount(); ++r) {
        std::vector<SnapshotCell> cells;
        cells.reserve(shown.size());
        for (int index : shown)
            cells.push_back({model_->text(r, index), model_->number(r, index)});
        s.rows.push_back(std::move(cells));
    }
    return s;
}

QHeaderView* TDataGrid::header() const
{
    // Column indexes throughout are logical indexes of this horizontal header.
    return view_->horizontalHeader();
}
