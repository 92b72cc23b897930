#pragma once

#include "data/Decimal.h"

#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

class Tdm;

// One goods record (ZLSPINFO) as the goods dialog writes it: texts trimmed,
// prices and limits already rounded to their display formats.
struct GoodsRecord {
    QString code;
    QString sn;
    QString name;
    QString kg;
    QString pinPai;
    QString color;
    QString dw;
    QString note;
    QString imCode;
    int classId = 0;
    Decimal inPrice;
    Decimal outPrice;
    Decimal hi;
    Decimal low;
    bool inUse = true;
};

// The goods rules without widgets: saving, the usage test that guards
// deletion, deletion, the change of a code across every table that refers to
// it, and the batch updates of the list. Each call is one transaction; a
// database error is thrown (fb::Error) after everything was rolled back.
namespace GoodsRules {

// Inserts the record with INPUTDATE = LASTDATE = now and OPERMAN =
// `operMan`.
void insert(Tdm& dm, const GoodsRecord& goods, const QString& operMan);

// Updates the goods row (all but its code and INPUTDATE) and, in the same
// transaction, the copies of its descriptive columns in STOCKINFO: either
// both change or neither does.
void update(Tdm& dm, const GoodsRecord& goods, const QString& operMan);

// Whether a bill line or a stock row (even of quantity 0) refers to any of
// the codes.
bool inUse(Tdm& dm, const QStringList& codes);

// Deletes the goods of `codes` together, or none of them when one is in use
// (tested inside the same transaction).
enum class [[nodiscard]] DeleteResult{Deleted, InUse};
DeleteResult remove(Tdm& dm, const QStringList& codes);

// Moves every bill line, every stock row and the goods row from `oldCode` to
// `newCode`, all in one transaction. CodeTaken when `newCode` already exists.
enum class [[nodiscard]] CodeChange{Changed, CodeTaken};
CodeChange changeCode(Tdm& dm, const QString& oldCode, const QString& newCode);

// Batch updates over a list of codes, one parameter set per code. Every code
// must still exist, or nothing changes.
void setState(Tdm& dm, const QStringList& codes, bool inUse);
void setUpperLimit(Tdm& dm, const QStringList& codes, const Decimal& limit);
void setLowerLimit(Tdm& dm, const QStringList& codes, const Decimal& limit);
void setClass(Tdm& dm, const QStringList& codes, int classId);

// IMCODE := the pinyin short code of the name, for each (code, name).
void writePinyinCodes(Tdm& dm, const std::vector<std::pair<QString, QString>>& codesAndNames);

} // namespace GoodsRules
