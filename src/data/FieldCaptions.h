#pragma once

#include <QString>
#include <optional>
#include <vector>

// The user's own column captions (SYSFIELDINFO), kept in memory after the
// settings load. Screens look captions up with a filter text in the form
//   FTABLENAME='ZLSPINFO' AND FFIELDNAME='SPCODE' [AND FLAG='SXCH']
// whose names and values compare without regard to letter case.
struct FieldCaption {
    QString table;    // FTABLENAME
    QString field;    // FFIELDNAME
    QString showName; // SHOWNAME
    QString flag;     // FLAG
};

class FieldCaptions {
public:
    void replaceAll(std::vector<FieldCaption> rows) { rows_ = std::move(rows); }
    void add(const FieldCaption& row) { rows_.push_back(row); }
    const std::vector<FieldCaption>& rows() const { return rows_; }

    // Every row matching the filter, in load order. A filter that cannot be
    // read matches nothing.
    std::vector<const FieldCaption*> matching(const QString& filter) const;
    // SHOWNAME of the first match, untrimmed.
    std::optional<QString> first(const QString& filter) const;

private:
    std::vector<FieldCaption> rows_;
};
