#pragma once

#include "data/fb/Value.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace fb {

// Column labels of a result, shared by all its rows. Lookup by name ignores
// letter case: the engine reports unquoted names in upper case, the code
// spells them as the schema does (`SpCode`, `SPCODE`).
class Columns {
public:
    explicit Columns(QStringList names);

    int count() const { return static_cast<int>(names_.size()); }
    const QString& name(int index) const { return names_.at(index); }
    const QStringList& names() const { return names_; }
    int indexOf(QStringView name) const; // -1 when absent

private:
    QStringList names_;
    QHash<QString, int> byUpperName_;
};

class Row {
public:
    Row(std::shared_ptr<const Columns> columns, std::vector<Value> values);

    int size() const { return static_cast<int>(values_.size()); }
    const Columns& columns() const { return *columns_; }
    const std::shared_ptr<const Columns>& sharedColumns() const { return columns_; }
    bool has(QStringView name) const { return columns_->indexOf(name) >= 0; }

    const Value& operator[](int index) const { return values_.at(index); }
    // Throws fb::Error naming the column when the result has no such column.
    const Value& operator[](QStringView name) const;

    const std::vector<Value>& values() const { return values_; }

private:
    std::shared_ptr<const Columns> columns_;
    std::vector<Value> values_;
};

} // namespace fb
