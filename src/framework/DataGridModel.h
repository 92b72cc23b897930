#pragma once

#include "data/Decimal.h"
#include "data/fb/Value.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QString>
#include <optional>
#include <vector>

class DataSet;

// How a numeric column is shown. Auto picks by the field name, the way the
// program has always done it: a name containing PRICE is a price, one
// containing QTY (or the stock limits SPLOW / SPHI) a quantity, any other
// NUMERIC an amount of money. Plain shows the exact value with no padding.
enum class GridFormat { Auto, Plain, Price, Count, Money };

// One column as a screen defines it. width and visible are the column's
// starting layout; once the grid shows it, the user may change both.
struct GridColumn {
    QString field; // column of the data set, any letter case
    QString title; // header text; empty: the field name
    int width = 100;
    bool visible = true;
    GridFormat format = GridFormat::Auto;
    bool footerSum = false; // total of the loaded rows in the footer (additive columns only)
};

// The loaded rows of a DataSet as a read-only table. The model never owns the
// data set and never runs a query: a screen opens its data set, then asks the
// grid to refresh, which rebuilds this model from the rows now loaded.
//
// Rows of the model are in view order. Sorting only changes that order;
// dataRow() maps back to the data set's own row index, which is what screens
// work with (the bill under the cursor, the goods picked).
class DataGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DataGridModel(QObject* parent = nullptr);

    void setDataSet(DataSet* data);
    DataSet* dataSet() const { return data_; }

    // Rebuilds rows and columns from the data set as it is now. Without
    // explicit definitions the columns are the data set's own; a column that
    // was there before keeps its title, format and sum flag (matched by field
    // name). The order goes back to the data set's.
    void reload();

    // Explicit columns: only these show, in this order. An empty list goes
    // back to showing every column of the data set.
    void setColumnDefinitions(std::vector<GridColumn> columns);
    bool hasColumnDefinitions() const { return explicit_; }

    const std::vector<GridColumn>& columns() const { return columns_; }
    const GridColumn& column(int index) const { return columns_.at(index); }
    // First column showing `field` (any letter case), -1 when none.
    int columnOf(QStringView field) const;
    void setColumnTitle(int index, const QString& title);
    // The texts a yes/no column shows instead of "是"/"否" (e.g. 启用/停用),
    // by field name; they stay through reloads and column changes.
    void setBoolTexts(const QString& field, const QString& yes, const QString& no);
    void setColumnFormat(int index, GridFormat format);
    void setColumnFooterSum(int index, bool on);
    // The grid keeps the last known width and visibility here, so that a
    // hidden column remembers how wide it was and a refresh can restore both.
    void rememberLayout(int index, int width, bool visible);

    // View row <-> data-set row; -1 when out of range.
    int dataRow(int viewRow) const;
    int viewRow(int dataRow) const;

    // The cell as stored, NULL for a field the data set does not have.
    fb::Value value(int viewRow, int column) const;
    // The text a cell shows and, for numeric cells, its exact value.
    QString text(int viewRow, int column) const;
    std::optional<Decimal> number(int viewRow, int column) const;
    QString displayText(const fb::Value& value, int column) const;

    // The exact total of the loaded rows of a column (NULLs and texts count
    // as nothing); nullopt when it overflows.
    std::optional<Decimal> columnSum(int column) const;
    // What the footer shows under a column: the total in the column's display
    // format for columns with footerSum, else empty.
    QString footerText(int column) const;

    // Bills whose ISSH is not true (unconfirmed, or never confirmed) are drawn
    // red when the flag is on; data sets without ISSH never are.
    void setMarkUnconfirmed(bool on);
    bool markUnconfirmed() const { return markUnconfirmed_; }
    bool isUnconfirmed(int dataRow) const;

    // Column -1 restores the data set's order. Stable: equal values keep the
    // order they had in the data set.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    int sortColumn() const { return sortColumn_; }
    Qt::SortOrder sortOrder() const { return sortOrder_; }

    // The format used for a value of a column (Auto resolved for this value).
    GridFormat formatFor(int column, const fb::Value& value) const;
    // The display pattern ("0.00", ...) of a format from the current settings;
    // empty for Plain.
    static QString pattern(GridFormat format);
    // The format Auto stands for with a NUMERIC field of this name.
    static GridFormat defaultFormat(QStringView field);
    // Whether the figures of a column add up to something: quantities and
    // amounts do; a price or a discount rate (JK) is per unit, and its total
    // means nothing, so such a column never gets a footer sum.
    static bool isAdditive(QStringView field, GridFormat format);
    // Exact value of a numeric cell; nullopt for other kinds.
    static std::optional<Decimal> toNumber(const fb::Value& value);
    // Order used for sorting: NULL first, numbers by value, dates by date,
    // texts by code point. Negative, zero or positive.
    static int compare(const fb::Value& a, const fb::Value& b);

    // QAbstractTableModel
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    // A footer text may have changed (sum flags, titles, rows).
    void footerChanged();

private:
    void rebuild();
    void resolveSources();
    const fb::Value* cell(int dataRow, int column) const;

    DataSet* data_ = nullptr;
    bool explicit_ = false;
    std::vector<GridColumn> columns_;
    std::vector<int> source_; // per column: index in the data set's row, -1 when absent
    std::vector<int> order_;  // view row -> data-set row
    int issh_ = -1;           // index of ISSH in the data set's rows
    bool markUnconfirmed_ = false;
    QHash<QString, std::pair<QString, QString>> boolTexts_; // upper-case field -> (yes, no)
    int sortColumn_ = -1;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
};
