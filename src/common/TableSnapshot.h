#pragma once

#include "data/Decimal.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// What a grid shows, taken out of the grid: the titles of its visible
// columns in the order the user arranged them, and per loaded row the text
// each of those cells shows. Numeric cells also keep their exact value, so a
// spreadsheet can hold them as numbers.
struct SnapshotCell {
    QString text;
    std::optional<Decimal> number;
};

struct TableSnapshot {
    QString sheetName; // the screen's caption
    QStringList headers;
    std::vector<std::vector<SnapshotCell>> rows;
};
