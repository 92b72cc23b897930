#pragma once

#include "data/Decimal.h"

#include <QByteArray>
#include <QString>

#include <vector>

// The text file a hand-held counting device writes: one counted item a line,
// its barcode and the quantity, split by a comma or a TAB. Blanks, control
// characters, and under the TAB choice commas, also end a field, so a file of
// either kind reads the same whichever separator the user picked; a field
// may be quoted.
// The file comes from outside: GBK or UTF-8, CRLF or LF, blank lines.
namespace CountDeviceFile {

enum class Separator { Comma, Tab };

struct Row {
    QString barcode;
    Decimal qty;
};

struct Result {
    std::vector<Row> rows; // rows placed, at most `room`
    QString error;         // empty when the whole file was read; else a Chinese message naming the line
};

// No counting device writes a file this big; a bigger one is the wrong file.
inline constexpr qint64 kMaxFileBytes = 10 * 1024 * 1024;

// Reads at most `room` rows; lines beyond are dropped without a word, as the
// import grid holds a fixed number of rows. Reading stops at the first line
// without a barcode and a quantity, or with an unreadable quantity: the rows
// before it are in `rows` and `error` names the line.
Result read(const QString& path, Separator separator, int room);
// The same over the bytes of a file.
Result parse(const QByteArray& bytes, Separator separator, int room);

} // namespace CountDeviceFile
