/*
 * Resolves column labels through one upper-cased map shared by all rows of a result, and gives
 * each row access to its values by position or by label.
 */
#include "data/fb/Row.h"

#include "data/fb/Error.h"

namespace fb {

Columns::Columns(QStringList names) : names_(std::move(names))
{
    for (int i = 0; i < names_.size(); ++i) {
        const QString key = names_.at(i).toUpper();
        if (!byUpperName_.contains(key))
            byUpperName_.insert(key, i); // the first of two equal labels wins
    }
}

int Columns::indexOf(QStringView name) const
{
    // Names not in the map give -1.
    return byUpperName_.value(name.toString().toUpper(), -1);
}

Row::Row(std::shared_ptr<const Columns> columns, std::vector<Value> values)
    : columns_(std::move(columns)), values_(std::move(values))
{
}

const Value& Row::operator[](QStringView name) const
{
    const int index = columns_->indexOf(name);
    // An absent label throws rather than yielding a null value.
    if (index < 0)
        throw Error(QStringLiteral("查询结果中没有字段“%1”。").arg(name));
    return values_[index];
}

} // namespace fb
