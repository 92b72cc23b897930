#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

// The search rules of the list screens, without widgets: the keyword
// condition of master-data lists, the search state of bill lists with its
// year and month shortcuts, and the condition bill lists build from it.

// Which bills a list shows by confirmation state.
enum class TBillState { bsComfir, bsCancel, bsAll, bsOver, bsNotOver };

// One entry of a search-field list: the column used in the condition and the
// caption the user sees.
struct TFieldObj {
    TFieldObj() = default;
    TFieldObj(QString enName, QString chName, QString trueText = {}, QString falseText = {})
        : FEnName(std::move(enName)), FChName(std::move(chName)), FTrueText(std::move(trueText)),
          FFalseText(std::move(falseText))
    {
    }

    QString FEnName;
    QString FChName;
    // A BOOLEAN column is searched by the words the list shows for its two
    // values ("在职" / "离职"), never by LIKE, which the engine refuses on it.
    QString FTrueText;
    QString FFalseText;
};

// The search state of a bill list.
struct TSearchObj {
    QDate FBeginDate;
    QDate FEndDate;
    QString FFieldName;
    QString FFieldValue;
    bool FLike = false;
    TBillState FBs = TBillState::bsAll;

    // The current month, no keyword, every bill.
    static TSearchObj currentMonth(const QDate& today);
};

namespace ListSearch {

// Dates travel to the database as "yyyy-mm-dd" literals.
QString dateLiteral(const QDate& date);

// The condition of a master-data keyword search: empty for an empty key;
// nothing (after the warning "日期非法，请重新输入。格式如：2011-01-01")
// when a date field gets a key that is no date. A BOOLEAN field takes the
// value whose word equals the key (exact) or contains it; a key naming
// neither is refused with a warning saying both words.
std::optional<QString> keywordCondition(const TFieldObj& field, const QString& key, bool exact);

// Year list entries: "上一年", "下一年", "前年", "去年", "今年".
inline const QStringList kYearEntries = {QStringLiteral("上一年"), QStringLiteral("下一年"), QStringLiteral("前年"),
                                         QStringLiteral("去年"), QStringLiteral("今年")};
// Month list entries: "1月份" … "12月份", "全年", "上半年", "下半年".
QStringList monthEntries();

// The range an entry selects; false for an unknown entry.
bool applyYear(TSearchObj& search, const QString& entry, const QDate& today);
bool applyMonth(TSearchObj& search, const QString& entry);
// "3月份" for March: the entry the month list shows for a date.
QString monthEntryOf(const QDate& date);

// The condition of a bill list: its business-date range, the keyword when
// both field and value are given, and the confirmation state.
QString billCondition(const QString& dateColumn, const TSearchObj& search);

} // namespace ListSearch
