/*
 * Loads a query's rows into memory, optionally only a window of them, then rebuilds each row with
 * the calculated columns appended. open closes first, reads in its own read-only transaction and
 * only then runs the calculations, so every open recomputes them from freshly fetched rows.
 */
#include "data/DataSet.h"

#include <limits>

DataSet::DataSet(QString sql, fb::Params params) : sql_(std::move(sql)), params_(std::move(params)) {}

void DataSet::setWindow(qint64 skip, qint64 maxRows)
{
    skip_ = std::max<qint64>(skip, 0);
    maxRows_ = std::max<qint64>(maxRows, 0);
}

void DataSet::setCalculatedField(const QString& name, Calculation calc)
{
    for (auto& [existing, fn] : calculated_) {
        if (existing.compare(name, Qt::CaseInsensitive) == 0) {
            fn = std::move(calc);
            return;
        }
    }
    calculated_.emplace_back(name, std::move(calc));
}

void DataSet::open(fb::Database& db)
{
    close();
    fb::Transaction tr(db, fb::TransactionOptions().setAccess(fb::Access::ReadOnly));
    fb::Statement st(db, sql_);
    st.set(params_);
    // With a skip but no row limit, half the int64 range serves as an unbounded page size; with
    // neither, every row is fetched.
    std::vector<fb::Row> rows = maxRows_ > 0 ? st.fetchPage(tr, skip_, maxRows_)
                                : skip_ > 0  ? st.fetchPage(tr, skip_, std::numeric_limits<qint64>::max() / 2)
                                             : st.fetchAll(tr);
    // An empty result has no row to take column names from, so the statement is asked for them.
    columns_ = rows.empty() ? st.columns(tr) : rows.front().sharedColumns();
    tr.commit();
    rows_ = std::move(rows);
    open_ = true;
    calculate();
}

void DataSet::close()
{
    open_ = false;
    rows_.clear();
}

void DataSet::calculate()
{
    if (calculated_.empty())
        return;
    QStringList names = columns_->names();
    // a second open of the same query must not add the columns twice
    for (const auto& [name, fn] : calculated_)
        if (columns_->indexOf(name) < 0)
            names << name;
    auto columns = std::make_shared<const fb::Columns>(names);
    std::vector<fb::Row> rows;
    rows.reserve(rows_.size());
    for (const fb::Row& row : rows_) {
        std::vector<fb::Value> values = row.values();
        // Widening keeps the query's values in place; a calculated name matching an existing
        // column overwrites that column's value.
        values.resize(names.size());
        for (const auto& [name, fn] : calculated_)
            values[columns->indexOf(name)] = fn(row);
        rows.emplace_back(columns, std::move(values));
    }
    rows_ = std::move(rows);
    columns_ = columns;
}
