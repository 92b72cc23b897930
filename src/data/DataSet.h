#pragma once

#include "data/fb/Database.h"
#include "data/fb/Row.h"
#include "data/fb/Statement.h"

#include <functional>
#include <memory>
#include <vector>

// A query and the rows it loaded: what a list, a report or a picker shows.
// It may be limited to a window of rows (one page) and may carry calculated
// columns that are computed from each row whenever it is opened.
class DataSet {
public:
    using Calculation = std::function<fb::Value(const fb::Row&)>;

    DataSet() = default;
    explicit DataSet(QString sql, fb::Params params = {});

    const QString& sql() const { return sql_; }
    void setSql(const QString& sql) { sql_ = sql; }
    const fb::Params& params() const { return params_; }
    void setParams(fb::Params params) { params_ = std::move(params); }

    // Rows to skip and the most rows to load; maxRows 0 loads every row.
    void setWindow(qint64 skip, qint64 maxRows);
    qint64 skip() const { return skip_; }
    qint64 maxRows() const { return maxRows_; }

    // A column computed from every loaded row, appended after the query's own.
    void setCalculatedField(const QString& name, Calculation calc);

    // Runs the query in a read-only transaction of its own and keeps the rows.
    // On failure the data set is left closed and the error is thrown.
    void open(fb::Database& db);
    void close();

    bool isOpen() const { return open_; }
    bool isEmpty() const { return rows_.empty(); }
    int rowCount() const { return static_cast<int>(rows_.size()); }
    const std::vector<fb::Row>& rows() const { return rows_; }
    const fb::Row& row(int index) const { return rows_.at(index); }
    std::shared_ptr<const fb::Columns> columns() const { return columns_; }

private:
    void calculate();

    QString sql_;
    fb::Params params_;
    qint64 skip_ = 0;
    qint64 maxRows_ = 0;
    std::vector<std::pair<QString, Calculation>> calculated_;
    bool open_ = false;
    std::vector<fb::Row> rows_;
    std::shared_ptr<const fb::Columns> columns_;
};
