/*
 * Serves the rows of a DataSet to a Qt table view as a read-only table model, with a permutation
 * (order_) from view rows to data-set rows that sorting rearranges while the data set itself stays
 * untouched. Columns are either the data set's own, rebuilt on each reload with settings carried
 * over by name, or an explicit list. resolveSources maps each column to a field position (source_)
 * and finds the ISSH field. Every cell read goes through cell(), which bounds-checks against the
 * data set's current rows, and displayText then formats it by the column's format and the
 * settings' patterns. Footer totals add up every loaded row exactly in Decimal.
 */
#include "framework/DataGridModel.h"

#include "data/AppContext.h"
#include "data/DataSet.h"

#include <QBrush>
#include <QColor>
#include <QDateTime>
#include <algorithm>
#include <numeric>

namespace {

bool isNumeric(fb::Value::Kind kind)
{
    using K = fb::Value::Kind;
    return kind == K::Int || kind == K::Decimal || kind == K::Double;
}

bool isDateLike(fb::Value::Kind kind)
{
    using K = fb::Value::Kind;
    return kind == K::Date || kind == K::Timestamp;
}

// Needs only operator<, so it serves Decimal, QDateTime, QTime and byte arrays alike; equal means
// neither side is less than the other.
template <typename T>
int threeWay(const T& a, const T& b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Gives a double for comparisons that involve a Double; a Decimal contributes its raw integer
// divided by kOne, and non-numeric kinds give 0.
double approximate(const fb::Value& v)
{
    switch (v.kind()) {
    case fb::Value::Kind::Int: return static_cast<double>(v.toInt());
    case fb::Value::Kind::Decimal: return static_cast<double>(v.toDecimal().raw()) / Decimal::kOne;
    case fb::Value::Kind::Double: return v.toDouble();
    default: return 0.0;
    }
}

// Two Ints compare exactly, any Double turns both sides into doubles, and every other pair goes
// through Decimal.
int compareNumbers(const fb::Value& a, const fb::Value& b)
{
    using K = fb::Value::Kind;
    if (a.kind() == K::Int && b.kind() == K::Int)
        return threeWay(a.toInt(), b.toInt());
    if (a.kind() == K::Double || b.kind() == K::Double)
        return threeWay(approximate(a), approximate(b));
    // Int against Decimal: exact while the integer fits a Decimal; one that
    // does not is beyond every Decimal, so its sign decides.
    auto exact = [](const fb::Value& v) -> std::optional<Decimal> {
        try {
            return v.toDecimal();
        } catch (const std::exception&) {
            return std::nullopt;
        }
    };
    const auto da = exact(a);
    const auto db = exact(b);
    if (da && db)
        return threeWay(*da, *db);
    // Both sides overflow, so both are Ints and compare as plain integers.
    if (!da && !db)
        return threeWay(a.toInt(), b.toInt());
    // Example: a is a huge positive Int that fits no Decimal and b is 5.00, so the result is 1;
    // when b is the one that overflows the signs flip, and a negative b makes a the larger.
    return !da ? (a.toInt() < 0 ? -1 : 1) : (b.toInt() < 0 ? 1 : -1);
}

} // namespace

DataGridModel::DataGridModel(QObject* parent) : QAbstractTableModel(parent) {}

// The pointer is not owned; reload resets the model at once, so views pick up the new set's rows
// and columns.
void DataGridModel::setDataSet(DataSet* data)
{
    data_ = data;
    reload();
}

void DataGridModel::reload()
{
    beginResetModel();
    rebuild();
    endResetModel();
    // Emitted after the reset so that totals are recomputed for the new rows.
    emit footerChanged();
}

void DataGridModel::rebuild()
{
    // Explicit columns stay as given. Otherwise the columns come from the data set's names, each
    // taking over the whole earlier definition (title, width, visibility, format, footer flag) of
    // a column with that name, letter case aside.
    if (!explicit_) {
        std::vector<GridColumn> previous = std::move(columns_);
        columns_.clear();
        const auto names = data_ && data_->columns() ? data_->columns()->names() : QStringList();
        std::vector<bool> reused(previous.size(), false);
        for (const QString& name : names) {
            GridColumn column{name, name};
            // A repeated label (two NAME columns of a join) takes the next
            // unused column of that name, so each keeps its own settings.
            for (std::size_t i = 0; i < previous.size(); ++i) {
                if (!reused[i] && previous[i].field.compare(name, Qt::CaseInsensitive) == 0) {
                    column = previous[i];
                    // Keeps the data set's spelling of the name while every other setting comes
                    // from the earlier definition.
                    column.field = name;
                    reused[i] = true;
                    break;
                }
            }
            columns_.push_back(column);
        }
    }
    resolveSources();
    // order_ becomes the identity permutation, so view row v shows data row v, and any sort is
    // cleared on every rebuild.
    order_.resize(data_ ? static_cast<std::size_t>(data_->rowCount()) : 0);
    std::iota(order_.begin(), order_.end(), 0);
    sortColumn_ = -1;
    sortOrder_ = Qt::AscendingOrder;
}

void DataGridModel::setColumnDefinitions(std::vector<GridColumn> columns)
{
    beginResetModel();
    // An empty list turns explicit mode off, so rebuild falls back to the data set's columns.
    explicit_ = !columns.empty();
    columns_ = std::move(columns);
    for (GridColumn& c : columns_) {
        if (c.title.isEmpty())
            c.title = c.field;
        // A footer sum requested on a non-additive column (a price, or JK) is dropped here.
        c.footerSum = c.footerSum && isAdditive(c.field, c.format);
    }
    rebuild();
    endResetModel();
    emit footerChanged();
}

void DataGridModel::resolveSources()
{
    // A column whose field is not found keeps -1, and cell() then shows it empty.
    source_.assign(columns_.size(), -1);
    issh_ = -1;
    if (!data_ || !data_->columns())
        return;
    const fb::Columns& names = *data_->columns();
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        const QString& field = columns_[i].field;
        // with repeated labels the n-th column of a name shows the n-th field
        int seen = 0;
        for (std::size_t j = 0; j < i; ++j)
            if (columns_[j].field.compare(field, Qt::CaseInsensitive) == 0)
                ++seen;
        for (int k = 0; k < names.count(); ++k) {
            if (names.name(k).compare(field, Qt::CaseInsensitive) == 0 && seen-- == 0) {
                source_[i] = k;
                break;
            }
        }
    }
    // isUnconfirmed treats a negative issh_ as "no such field".
    issh_ = names.indexOf(u"ISSH");
}

int DataGridModel::columnOf(QStringView field) const
{
    // Both sides are trimmed and compared without letter case, so " qty " finds a column of field
    // QTY; the first match wins.
    const QString wanted = field.trimmed().toString();
    for (std::size_t i = 0; i < columns_.size(); ++i)
        if (columns_[i].field.trimmed().compare(wanted, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

void DataGridModel::setColumnTitle(int index, const QString& title)
{
    if (index < 0 || index >= columnCount())
        return;
    columns_[index].title = title;
    emit headerDataChanged(Qt::Horizontal, index, index);
}

void DataGridModel::setColumnFormat(int index, GridFormat format)
{
    if (index < 0 || index >= columnCount())
        return;
    columns_[index].format = format;
    // A format that makes the column non-additive (Price) switches its footer sum off, and
    // switching back does not turn it on again.
    columns_[index].footerSum = columns_[index].footerSum && isAdditive(columns_[index].field, format);
    if (rowCount() > 0)
        emit dataChanged(this->index(0, index), this->index(rowCount() - 1, index), {Qt::DisplayRole});
    emit footerChanged();
}

void DataGridModel::setBoolTexts(const QString& field, const QString& yes, const QString& no)
{
    // Keyed by the upper-cased field, matching the upper-cased lookup in displayText, so every
    // column showing that field uses these texts.
    boolTexts_.insert(field.toUpper(), {yes, no});
    if (!columns_.empty() && rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::DisplayRole});
}

void DataGridModel::setColumnFooterSum(int index, bool on)
{
    if (index < 0 || index >= columnCount())
        return;
    columns_[index].footerSum = on && isAdditive(columns_[index].field, columns_[index].format);
    emit footerChanged();
}

// Only stores the width and visibility, emitting nothing; rebuild's reuse of definitions by name
// carries them across a model reset.
void DataGridModel::rememberLayout(int index, int width, bool visible)
{
    if (index < 0 || index >= columnCount())
        return;
    columns_[index].width = width;
    columns_[index].visible = visible;
}

int DataGridModel::dataRow(int viewRow) const
{
    if (viewRow < 0 || viewRow >= rowCount())
        return -1;
    return order_[viewRow];
}

int DataGridModel::viewRow(int dataRow) const
{
    // Linear search of the permutation, costing one pass over the rows per call.
    const auto it = std::find(order_.begin(), order_.end(), dataRow);
    return it == order_.end() ? -1 : static_cast<int>(it - order_.begin());
}

const fb::Value* DataGridModel::cell(int dataRow, int column) const
{
    // The data set may have been reopened or closed since the last refresh;
    // until the grid refreshes, rows that are gone show nothing.
    if (!data_ || dataRow < 0 || dataRow >= data_->rowCount() || column < 0 || column >= columnCount())
        return nullptr;
    const int source = source_[column];
    const fb::Row& row = data_->row(dataRow);
    // A row shorter than the field index, or a field not found (-1), reads as no value.
    if (source < 0 || source >= row.size())
        return nullptr;
    return &row[source];
}

fb::Value DataGridModel::value(int viewRow, int column) const
{
    const fb::Value* v = cell(dataRow(viewRow), column);
    return v ? *v : fb::Value();
}

QString DataGridModel::text(int viewRow, int column) const
{
    return displayText(value(viewRow, column), column);
}

std::optional<Decimal> DataGridModel::number(int viewRow, int column) const
{
    return toNumber(value(viewRow, column));
}

GridFormat DataGridModel::defaultFormat(QStringView field)
{
    const QString name = field.trimmed().toString().toUpper();
    // Rules checked in this order on the upper-cased name: UNITPRICE gives Price, QTYOUT or
    // SPLOW/SPHI gives Count, and anything else, e.g. AMOUNT, gives Money. QTYPRICE gives Price
    // because PRICE is tested first.
    if (name.contains(QLatin1String("PRICE")))
        return GridFormat::Price;
    if (name.contains(QLatin1String("QTY")) || name == QLatin1String("SPLOW") || name == QLatin1String("SPHI"))
        return GridFormat::Count;
    return GridFormat::Money;
}

bool DataGridModel::isAdditive(QStringView field, GridFormat format)
{
    const QString name = field.trimmed().toString().toUpper();
    // JK is never summed, whatever its format; otherwise only Price columns are left out, with
    // Auto judged by the name rule.
    if (name == QLatin1String("JK"))
        return false;
    return format == GridFormat::Auto ? defaultFormat(name) != GridFormat::Price : format != GridFormat::Price;
}

GridFormat DataGridModel::formatFor(int column, const fb::Value& value) const
{
    if (column < 0 || column >= columnCount())
        return GridFormat::Plain;
    const GridFormat set = columns_[column].format;
    if (set != GridFormat::Auto)
        return set;
    // Only NUMERIC values follow the name rule: counters and keys (INTEGER)
    // are whole numbers that must not grow ".00".
    return value.kind() == fb::Value::Kind::Decimal ? defaultFormat(columns_[column].field) : GridFormat::Plain;
}

QString DataGridModel::pattern(GridFormat format)
{
    const SysSettings& s = appContext().settings;
    switch (format) {
    case GridFormat::Price: return s.priceSet;
    case GridFormat::Count: return s.countSet;
    case GridFormat::Money: return s.moneySet;
    case GridFormat::Auto:
    case GridFormat::Plain: break;
    }
    return {};
}

std::optional<Decimal> DataGridModel::toNumber(const fb::Value& value)
{
    try {
        switch (value.kind()) {
        case fb::Value::Kind::Int:
        case fb::Value::Kind::Decimal: return value.toDecimal();
        // A Double passes through its text with kScale decimal places, so it is rounded to the
        // Decimal's scale before parsing.
        case fb::Value::Kind::Double: return Decimal::tryParse(QString::number(value.toDouble(), 'f', Decimal::kScale));
        default: return std::nullopt;
        }
    } catch (const std::exception&) {
        return std::nullopt; // an integer too large for a Decimal
    }
}

QString DataGridModel::displayText(const fb::Value& value, int column) const
{
    using K = fb::Value::Kind;
    switch (value.kind()) {
    case K::Null: return {};
    // "是"/"否" rather than a check mark: the same text reads aloud, prints
    // and exports without a special glyph.
    case K::Bool: {
        // A field given its own texts by setBoolTexts uses them; an out-of-range column uses the
        // default pair.
        const auto own = column >= 0 && column < static_cast<int>(columns_.size())
                             ? boolTexts_.constFind(columns_[column].field.toUpper())
                             : boolTexts_.constEnd();
        if (own != boolTexts_.constEnd())
            return value.toBool() ? own->first : own->second;
        return value.toBool() ? QStringLiteral("是") : QStringLiteral("否");
    }
    case K::Int:
    case K::Decimal:
    case K::Double: {
        // Plain shows the value's own text. Every other format goes through an exact Decimal and
        // the settings' pattern, falling back to the plain text for an integer that fits no
        // Decimal.
        const GridFormat format = formatFor(column, value);
        if (format == GridFormat::Plain)
            return value.toString();
        if (const auto n = toNumber(value))
            return n->format(pattern(format));
        return value.toString();
    }
    default: return value.toString(); // dates yyyy-MM-dd, timestamps with the time
    }
}

std::optional<Decimal> DataGridModel::columnSum(int column) const
{
    if (!data_ || column < 0 || column >= columnCount())
        return std::nullopt;
    // Adds up every loaded data-set row, whatever the view's sort, skipping empty and non-numeric
    // cells. A DecimalError thrown while adding turns the whole total into nullopt.
    Decimal sum;
    try {
        for (int r = 0; r < data_->rowCount(); ++r) {
            if (const fb::Value* v = cell(r, column))
                if (const auto n = toNumber(*v))
                    sum += *n;
        }
    } catch (const DecimalError&) {
        return std::nullopt;
    }
    return sum;
}

QString DataGridModel::footerText(int column) const
{
    if (column < 0 || column >= columnCount() || !columns_[column].footerSum)
        return {};
    const auto sum = columnSum(column);
    if (!sum)
        return {};
    // The total is shown like the cells above it: a NUMERIC column in its
    // display format, a column of whole numbers as a whole number.
    // An empty page shows 0 in the format the column's NUMERIC cells would have.
    bool wholeNumbers = false;
    // Example: Int cells 3, 4 and NULL leave wholeNumbers true, so the total is shown as a whole
    // number; one NUMERIC or Double cell anywhere ends the scan with false.
    if (data_)
        for (int r = 0; r < data_->rowCount(); ++r)
            if (const fb::Value* v = cell(r, column)) {
                if (v->kind() == fb::Value::Kind::Decimal || v->kind() == fb::Value::Kind::Double) {
                    wholeNumbers = false;
                    break;
                }
                wholeNumbers = wholeNumbers || v->kind() == fb::Value::Kind::Int;
            }
    // An Int-kind value makes formatFor choose Plain for an Auto column; the sum's own value
    // applies the name rule when its kind is Decimal.
    const GridFormat format = formatFor(column, wholeNumbers ? fb::Value(0) : fb::Value(*sum));
    return format == GridFormat::Plain ? sum->toString() : sum->format(pattern(format));
}

void DataGridModel::setMarkUnconfirmed(bool on)
{
    // An unchanged flag emits nothing; otherwise only the foreground role of every cell is
    // refreshed.
    if (markUnconfirmed_ == on)
        return;
    markUnconfirmed_ = on;
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::ForegroundRole});
}

bool DataGridModel::isUnconfirmed(int dataRow) const
{
    if (!data_ || issh_ < 0 || dataRow < 0 || dataRow >= data_->rowCount())
        return false;
    const fb::Row& row = data_->row(dataRow);
    if (issh_ >= row.size())
        return false;
    const fb::Value& v = row[issh_];
    // A bill is confirmed only once ISSH was set true; NULL never was.
    return v.kind() != fb::Value::Kind::Bool || !v.toBool();
}

int DataGridModel::compare(const fb::Value& a, const fb::Value& b)
{
    using K = fb::Value::Kind;
    // Nulls sort before every value: two nulls are equal, and a null is less than anything else.
    if (a.isNull() || b.isNull())
        return threeWay(!a.isNull(), !b.isNull());
    if (isNumeric(a.kind()) && isNumeric(b.kind()))
        return compareNumbers(a, b);
    if (isDateLike(a.kind()) && isDateLike(b.kind()))
        return threeWay(a.toDateTime(), b.toDateTime());
    // Kinds that are neither both numeric nor both dates are ordered by the kind's enum value, so
    // the values of each kind sit together.
    if (a.kind() != b.kind())
        return threeWay(static_cast<int>(a.kind()), static_cast<int>(b.kind()));
    switch (a.kind()) {
    case K::Bool: return threeWay(a.toBool(), b.toBool());
    case K::Time: return threeWay(a.toTime(), b.toTime());
    case K::Bytes: return threeWay(a.toBytes(), b.toBytes());
    // The remaining kinds compare by their text, with letter case significant.
    default: return a.toString().compare(b.toString(), Qt::CaseSensitive);
    }
}

void DataGridModel::sort(int column, Qt::SortOrder order)
{
    // A column of -1 restores the data set's order without sorting.
    if (column >= columnCount())
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const std::vector<int> before = order_;
    // Starting from the identity each time lets the stable sort break ties by data-set row, so
    // equal values keep the data set's order rather than the previous sort's.
    std::iota(order_.begin(), order_.end(), 0);
    if (column >= 0) {
        std::stable_sort(order_.begin(), order_.end(), [&](int x, int y) {
            const fb::Value* a = cell(x, column);
            const fb::Value* b = cell(y, column);
            const int c = compare(a ? *a : fb::Value(), b ? *b : fb::Value());
            return order == Qt::AscendingOrder ? c < 0 : c > 0;
        });
    }
    sortColumn_ = column;
    sortOrder_ = order;
    // The cursor and the selection stay on the same rows of the data set.
    std::vector<int> newViewRow(order_.size());
    for (std::size_t v = 0; v < order_.size(); ++v)
        newViewRow[order_[v]] = static_cast<int>(v);
    const QModelIndexList persistent = persistentIndexList();
    QModelIndexList moved;
    moved.reserve(persistent.size());
    for (const QModelIndex& idx : persistent) {
        // An index whose row falls outside the old order becomes invalid.
        const int data = idx.row() < static_cast<int>(before.size()) ? before[idx.row()] : -1;
        moved << (data >= 0 && data < static_cast<int>(newViewRow.size()) ? index(newViewRow[data], idx.column())
                                                                          : QModelIndex());
    }
    changePersistentIndexList(persistent, moved);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

int DataGridModel::rowCount(const QModelIndex& parent) const
{
    // Flat table: a valid parent has no children.
    return parent.isValid() ? 0 : static_cast<int>(order_.size());
}

int DataGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant DataGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    // The tooltip repeats the display text, so a cut cell can still be read whole.
    case Qt::ToolTipRole: return text(index.row(), index.column());
    case Qt::TextAlignmentRole: {
        const fb::Value v = value(index.row(), index.column());
        // Numbers align right; everything else, null included, aligns left.
        const Qt::Alignment horizontal = isNumeric(v.kind()) ? Qt::AlignRight : Qt::AlignLeft;
        return QVariant::fromValue(horizontal | Qt::AlignVCenter);
    }
    case Qt::ForegroundRole:
        // Red only while marking is on and the row's ISSH is not true.
        if (markUnconfirmed_ && isUnconfirmed(dataRow(index.row())))
            return QBrush(QColor(Qt::red));
        return {};
    default: return {};
    }
}

QVariant DataGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (role) {
    case Qt::DisplayRole: return columns_[section].title;
    // the first click on a title sorts ascending
    case Qt::InitialSortOrderRole: return QVariant::fromValue(int(Qt::AscendingOrder));
    default: return {};
    }
}

Qt::ItemFlags DataGridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Without ItemIsEditable the cells can be selected but never edited.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}
