/*
 * Saves and restores a grid's column layout in an INI file whose keys are column field names.
 * keysOf builds one key per column, and capture, apply and read all use those keys, so a layout
 * written from one grid finds the same columns on a later grid with the same fields. capture takes
 * each column's visual position, width and visibility, and write stores them as
 * "order,width,visible" values in one section. read fetches and parses only the keys it is asked
 * for. apply sets widths and visibility, then moves the columns into the stored order.
 */
#include "framework/GridLayout.h"

#include "data/IniFile.h"
#include "framework/DataGrid.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <stdexcept>

namespace GridLayout {

namespace {

QString section()
{
    return QString::fromLatin1(kSection);
}

// The value must be exactly three comma-separated integers; a non-number, a negative order or a
// negative width gives nullopt, and read then drops the entry. For example, "2, 240 ,1" gives
// order 2, width 240, visible, while "2,240" gives nullopt. Any nonzero third number counts as
// visible.
std::optional<ColumnLayout> parse(const QString& key, const QString& text)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 3)
        return std::nullopt;
    bool okOrder = false;
    bool okWidth = false;
    bool okVisible = false;
    ColumnLayout c;
    c.key = key;
    c.order = parts[0].trimmed().toInt(&okOrder);
    c.width = parts[1].trimmed().toInt(&okWidth);
    const int visible = parts[2].trimmed().toInt(&okVisible);
    if (!okOrder || !okWidth || !okVisible || c.order < 0 || c.width < 0)
        return std::nullopt;
    c.visible = visible != 0;
    return c;
}

} // namespace

QString filePath(const QString& programDir, const QString& name)
{
    return programDir + QStringLiteral("GridDB/") + name.trimmed() + QStringLiteral(".db");
}

// Counts the earlier columns whose trimmed field matches this one without regard to letter case,
// so fields A, a, A give the keys "A", "a#2", "A#3". The suffix keeps each column's own spelling.
QStringList keysOf(const TDataGrid& grid)
{
    QStringList keys;
    for (int i = 0; i < grid.columnCount(); ++i) {
        const QString field = grid.columnField(i).trimmed();
        int earlier = 0;
        for (int j = 0; j < i; ++j)
            if (grid.columnField(j).trimmed().compare(field, Qt::CaseInsensitive) == 0)
                ++earlier;
        keys << (earlier == 0 ? field : field + QStringLiteral("#%1").arg(earlier + 1));
    }
    return keys;
}

// order is the visual index, so hidden columns take up positions too.
std::vector<ColumnLayout> capture(const TDataGrid& grid)
{
    const QStringList keys = keysOf(grid);
    std::vector<ColumnLayout> out;
    out.reserve(keys.size());
    for (int i = 0; i < grid.columnCount(); ++i)
        out.push_back({keys[i], grid.visualIndex(i), grid.columnWidth(i), grid.isColumnVisible(i)});
    return out;
}

void apply(TDataGrid& grid, const std::vector<ColumnLayout>& layout)
{
    const QStringList keys = keysOf(grid);
    // Each pair holds a stored order and the matching column. The stable sort below keeps file
    // order among entries with equal orders.
    std::vector<std::pair<int, int>> known; // (stored order, column)
    for (const ColumnLayout& c : layout) {
        const int index = static_cast<int>(keys.indexOf(c.key));
        if (index < 0) {
            // keys match without regard to letter case, as the file's do
            auto it = std::find_if(keys.begin(), keys.end(),
                                   [&](const QString& k) { return k.compare(c.key, Qt::CaseInsensitive) == 0; });
            if (it == keys.end())
                continue;
            known.emplace_back(c.order, static_cast<int>(it - keys.begin()));
        } else {
            known.emplace_back(c.order, index);
        }
        // Width and visibility are set for every matched entry, so a column matched twice takes
        // the values of the later entry.
        const int column = known.back().second;
        grid.setColumnWidth(column, c.width);
        grid.setColumnVisible(column, c.visible);
    }
    std::stable_sort(known.begin(), known.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

    std::vector<int> desired;
    // placed keeps only the first, lowest-order slot of a column listed twice, and marks which
    // columns the layout knows.
    std::vector<bool> placed(grid.columnCount(), false);
    for (const auto& [order, column] : known) {
        if (!placed[column]) {
            placed[column] = true;
            desired.push_back(column);
        }
    }
    // Each unknown column is inserted at its current visual position, capped at the end of
    // desired. For example, with columns 0,1,2 now in that order and stored orders putting 2
    // before 0, desired is [2,0]; column 1 goes in at min(1,2)=1, giving [2,1,0].
    const std::vector<int> now = grid.columnsInVisualOrder();
    for (std::size_t v = 0; v < now.size(); ++v)
        if (!placed[now[v]])
            desired.insert(desired.begin() + static_cast<std::ptrdiff_t>(std::min(v, desired.size())), now[v]);
    // Positions below v already hold desired[0..v-1], so the column for slot v sits at v or to its
    // right. Moving it left to v never disturbs the slots already fixed.
    for (int v = 0; v < static_cast<int>(desired.size()); ++v)
        if (grid.visualIndex(desired[v]) != v)
            grid.moveColumn(grid.visualIndex(desired[v]), v);
}

// If the folder cannot be created, this throws std::runtime_error naming the folder in native form
// before any file is touched.
void write(const QString& path, const std::vector<ColumnLayout>& layout)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        throw std::runtime_error(
            QStringLiteral("无法建立文件夹 %1").arg(QDir::toNativeSeparators(folder)).toStdString());
    // Not loaded first: the whole section is replaced, so columns the screen
    // no longer has do not linger in the file.
    IniFile ini(path);
    for (const ColumnLayout& c : layout)
        ini.setValue(section(), c.key, QStringLiteral("%1,%2,%3").arg(c.order).arg(c.width).arg(c.visible ? 1 : 0));
    ini.save();
}

// Returns nullopt for a missing or unloadable file, and an empty vector when the file exists but
// holds none of the keys. Only the given keys are looked up, so stored entries for columns the
// grid no longer has are ignored.
std::optional<std::vector<ColumnLayout>> read(const QString& path, const QStringList& keys)
{
    IniFile ini(path);
    if (!ini.exists() || !ini.load())
        return std::nullopt;
    std::vector<ColumnLayout> out;
    for (const QString& key : keys)
        if (const auto text = ini.value(section(), key))
            if (const auto c = parse(key, *text))
                out.push_back(*c);
    return out;
}

} // namespace GridLayout
