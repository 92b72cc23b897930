/*
 * Stores rows and variables as named values whose lookup ignores letter case, and holds the
 * function table templates call. ReportRecord keeps names and values in insertion order with a
 * hash from the upper-cased name to the index. ReportVariables searches its categories in the
 * order they were first defined. ReportFunctions is a flat list searched by case-insensitive name.
 * reportDataFromDataSets converts one master row and every detail row into records through
 * ReportRecord::fromRow.
 */
#include "reports/engine/ReportData.h"

#include "data/DataSet.h"

void ReportRecord::set(const QString& name, const fb::Value& value)
{
    // Upper-casing the key is what makes "Qty" and "QTY" the same entry; names_ still keeps the
    // spelling first given.
    const QString key = name.toUpper();
    const auto it = byUpperName_.constFind(key);
    if (it != byUpperName_.cend()) {
        // An existing name keeps its position and its first spelling; only the value is replaced.
        values_[static_cast<size_t>(*it)] = value;
        return;
    }
    // The index is taken before the append, so it points at the slot push_back is about to fill.
    byUpperName_.insert(key, static_cast<int>(names_.size()));
    names_ << name;
    values_.push_back(value);
}

const fb::Value* ReportRecord::find(QStringView name) const
{
    // The lookup key is upper-cased the same way set() builds it, so a miss means no spelling of
    // the name was ever set.
    const auto it = byUpperName_.constFind(name.toString().toUpper());
    return it == byUpperName_.cend() ? nullptr : &values_[static_cast<size_t>(*it)];
}

ReportRecord ReportRecord::fromRow(const fb::Row& row)
{
    ReportRecord record;
    // A row with two columns of the same name (ignoring case) yields one entry holding the later
    // column's value.
    for (int i = 0; i < row.size(); ++i)
        record.set(row.columns().name(i), row[i]);
    return record;
}

void ReportVariables::clear()
{
    categories_.clear();
}

void ReportVariables::define(const QString& category, const QString& name, const fb::Value& value)
{
    // A linear scan: the category keeps the spelling it was first defined with, and a new one is
    // appended at the end.
    for (Category& c : categories_) {
        if (c.name.compare(category, Qt::CaseInsensitive) == 0) {
            c.values.set(name, value);
            return;
        }
    }
    categories_.push_back({category, {}});
    categories_.back().values.set(name, value);
}

const ReportVariables::Category* ReportVariables::category(QStringView name) const
{
    for (const Category& c : categories_)
        if (name.compare(c.name, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

// The first category in definition order that has the name wins, so a user variable defined before
// company info hides a company entry of the same name.
const fb::Value* ReportVariables::find(QStringView name) const
{
    for (const Category& c : categories_)
        if (const fb::Value* v = c.values.find(name))
            return v;
    return nullptr;
}

const fb::Value* ReportVariables::find(QStringView categoryName, QStringView name) const
{
    const Category* c = category(categoryName);
    return c ? c->values.find(name) : nullptr;
}

bool ReportVariables::hasCategory(QStringView name) const
{
    return category(name) != nullptr;
}

QStringList ReportVariables::categories() const
{
    QStringList names;
    for (const Category& c : categories_)
        names << c.name;
    return names;
}

QStringList ReportVariables::names(QStringView categoryName) const
{
    const Category* c = category(categoryName);
    return c ? c->values.names() : QStringList();
}

void ReportFunctions::define(const QString& name, int arity, ReportFunction call, const QString& signature)
{
    // With no signature given, the designer shows the bare name.
    Entry entry{name, signature.isEmpty() ? name : signature, arity, std::move(call)};
    for (Entry& e : entries_) {
        if (e.name.compare(name, Qt::CaseInsensitive) == 0) {
            // Redefining replaces the whole entry in its place in the list, including the name's
            // spelling and the arity.
            e = std::move(entry);
            return;
        }
    }
    entries_.push_back(std::move(entry));
}

const ReportFunctions::Entry* ReportFunctions::find(QStringView name) const
{
    for (const Entry& e : entries_)
        if (name.compare(e.name, Qt::CaseInsensitive) == 0)
            return &e;
    return nullptr;
}

void ReportData::setDepotNameLookup(std::function<QString(qint64 depotId)> lookup)
{
    functions.define(
        QStringLiteral("GetDepotName"), 1,
        [lookup = std::move(lookup)](const std::vector<fb::Value>& args) -> fb::Value {
            // A null DepotID gives an empty string without calling the lookup; so does an unset
            // lookup.
            if (args.front().isNull())
                return QString();
            return lookup ? lookup(args.front().toInt()) : QString();
        },
        QStringLiteral("GetDepotName(DepotID: Integer): string"));
}

ReportData reportDataFromDataSets(const DataSet* master, int currentRow, const DataSet* detail)
{
    ReportData data;
    // A null master or a row outside 0..rowCount()-1 leaves master empty rather than failing.
    if (master && currentRow >= 0 && currentRow < master->rowCount())
        data.master = ReportRecord::fromRow(master->row(currentRow));
    if (detail) {
        data.details.reserve(static_cast<size_t>(detail->rowCount()));
        for (const fb::Row& row : detail->rows())
            data.details.push_back(ReportRecord::fromRow(row));
    }
    return data;
}
