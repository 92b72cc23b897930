#pragma once

#include <QString>
#include <utility>
#include <vector>

class Tdm;

// One partner (customer or supplier, ZLCUSTOM) as the partner dialog writes
// it, texts trimmed. The two balances are not part of it: they start at zero
// and only the money bills change them.
struct PartnerRecord {
    QString code;
    QString name;
    QString man;
    QString phone;
    QString addr;
    QString fax;
    QString email;
    QString url;
    QString bank;
    QString accNo;
    QString taxNo;
    QString note;
    QString imCode;
    int classId = 0;
    bool inUse = true;
};

// The partner rules without widgets. Each call is one transaction; database
// errors are thrown after everything was rolled back.
namespace PartnerRules {

// Inserts the partner with both balances 0, INPUTDATE = LASTDATE = now and
// OPERMAN = the current operator.
void insert(Tdm& dm, const PartnerRecord& partner, const QString& operMan);

// Updates everything but the code, INPUTDATE and the two balances.
void update(Tdm& dm, const PartnerRecord& partner, const QString& operMan);

// Whether a trade or stock bill, an opening balance, an advance or a receipt
// or payment refers to the partner.
bool inUse(Tdm& dm, const QString& code);

// Deletes the partner unless it is in use (tested in the same transaction).
enum class [[nodiscard]] DeleteResult{Deleted, InUse};
DeleteResult remove(Tdm& dm, const QString& code);

// Moves the bills, opening balances, advances, receipts and payments and the
// partner row from `oldCode` to `newCode` in one transaction. CodeTaken when
// `newCode` already exists.
enum class [[nodiscard]] CodeChange{Changed, CodeTaken};
CodeChange changeCode(Tdm& dm, const QString& oldCode, const QString& newCode);

// IMCODE := the pinyin short code of the name, for each (code, name).
void writePinyinCodes(Tdm& dm, const std::vector<std::pair<QString, QString>>& codesAndNames);

} // namespace PartnerRules
