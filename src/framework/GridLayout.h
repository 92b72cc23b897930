#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class TDataGrid;

// A grid's column layout as the user left it, kept per screen in
// GridDB/<screen name>.db under the program folder: an INI-format file with
// the section [DBGridParams] and one key per column, named by the column's
// field (a repeated field name gets "#2", "#3" ... for its later columns),
// holding "order,width,visible", e.g.
//
//   [DBGridParams]
//   SPCODE=0,120,1
//   SPNAME=2,240,1
//   SPNOTE=1,100,0
//
// order is the column's position from the left, counting hidden columns.
// Field names rather than column numbers are kept, so a layout still fits a
// screen whose query gained or lost a column.
struct ColumnLayout {
    QString key; // field name, made unique within the grid
    int order = 0;
    int width = 100;
    bool visible = true;
    bool operator==(const ColumnLayout&) const = default;
};

namespace GridLayout {

inline constexpr const char* kSection = "DBGridParams";

// <programDir>GridDB/<name>.db; programDir ends with "/".
QString filePath(const QString& programDir, const QString& name);

// The key of each grid column, in column order.
QStringList keysOf(const TDataGrid& grid);

// The grid's layout now, one entry per column in column order.
std::vector<ColumnLayout> capture(const TDataGrid& grid);
// Widths and visibility of the listed columns, then their order; columns the
// layout does not know keep their place among them.
void apply(TDataGrid& grid, const std::vector<ColumnLayout>& layout);

// Writes the file anew (it holds nothing but this layout), creating GridDB/
// when needed. Throws std::runtime_error or std::invalid_argument on failure.
void write(const QString& path, const std::vector<ColumnLayout>& layout);
// The entries stored for these keys; entries that cannot be read are left
// out. nullopt when there is no file or it cannot be read.
std::optional<std::vector<ColumnLayout>> read(const QString& path, const QStringList& keys);

} // namespace GridLayout
