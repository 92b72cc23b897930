#pragma once

// What a template prints, independent of where it came from: the header row
// of the data source "主表", the rows of "从表", variables in named
// categories and the user functions templates may call. The print screen
// fills one from its data sets (reportDataFromDataSets); tests fill one by
// hand.

#include "data/fb/Value.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class DataSet;
namespace fb {
class Row;
}

// The names by which templates refer to the two data sources.
inline const QString kMasterSource = QStringLiteral("主表");
inline const QString kDetailSource = QStringLiteral("从表");
// The variable categories the print screen fills.
inline const QString kUserVariables = QStringLiteral("用户变量");
inline const QString kCompanyVariables = QStringLiteral("公司信息");

// One row of named values; names compare ignoring letter case, as the
// database's column names do.
class ReportRecord {
public:
    void set(const QString& name, const fb::Value& value);
    const fb::Value* find(QStringView name) const;
    const QStringList& names() const { return names_; }
    bool isEmpty() const { return names_.isEmpty(); }

    static ReportRecord fromRow(const fb::Row& row);

private:
    QStringList names_;
    std::vector<fb::Value> values_;
    QHash<QString, int> byUpperName_;
};

// Variables in categories ("用户变量", "公司信息"). A name is looked up in the
// categories in the order they were first defined; names and categories
// compare ignoring letter case.
class ReportVariables {
public:
    void clear();
    // Defines or replaces `name` in `category`. The value is a value, not an
    // expression: a company name with quotes in it needs no quoting.
    void define(const QString& category, const QString& name, const fb::Value& value);
    const fb::Value* find(QStringView name) const;
    const fb::Value* find(QStringView category, QStringView name) const;
    bool hasCategory(QStringView category) const;
    QStringList categories() const;
    QStringList names(QStringView category) const;

private:
    struct Category {
        QString name;
        ReportRecord values;
    };
    const Category* category(QStringView name) const;
    std::vector<Category> categories_;
};

// A function a template may call: takes the evaluated arguments, returns a
// value; throw ReportError for a call it cannot answer.
using ReportFunction = std::function<fb::Value(const std::vector<fb::Value>& args)>;

class ReportFunctions {
public:
    struct Entry {
        QString name;
        QString signature; // shown in the designer, e.g. "GetDepotName(DepotID: Integer): string"
        int arity = 0;
        ReportFunction call;
    };
    // Registers or replaces a function; calls match `name` ignoring case.
    void define(const QString& name, int arity, ReportFunction call, const QString& signature = {});
    const Entry* find(QStringView name) const;
    const std::vector<Entry>& entries() const { return entries_; }
    void clear() { entries_.clear(); }

private:
    std::vector<Entry> entries_;
};

struct ReportData {
    ReportRecord master;               // the current row of "主表"
    std::vector<ReportRecord> details; // every row of "从表"
    ReportVariables variables;
    ReportFunctions functions;

    // Registers GetDepotName(DepotID) answering through `lookup` (the data
    // module's GetDepotName).
    void setDepotNameLookup(std::function<QString(qint64 depotId)> lookup);
};

// The row `currentRow` of `master` and every row of `detail`; either may be
// null (left empty). Passing the same data set twice serves reports whose one
// data set is both sources.
ReportData reportDataFromDataSets(const DataSet* master, int currentRow, const DataSet* detail);
