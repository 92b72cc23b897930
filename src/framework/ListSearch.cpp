/*
 * Turns list-screen search inputs into SQL WHERE fragments and date ranges. keywordCondition
 * builds a master-data condition according to the field's kind. applyYear and applyMonth set a
 * TSearchObj's range from list entries; applyMonth uses the year of FBeginDate, so the year choice
 * decides which year a month lands in. billCondition combines the range, an optional keyword and
 * the confirmation state. Values are quoted through QuotedStr or QuotedLike, while column names
 * are inserted exactly as given.
 */
#include "framework/ListSearch.h"

#include "common/Common.h"
#include "common/UiHost.h"

// Whatever the day of today, the range runs from the 1st of its month to that month's last day as
// given by LastDayOfMonth.
TSearchObj TSearchObj::currentMonth(const QDate& today)
{
    TSearchObj s;
    s.FBeginDate = QDate(today.year(), today.month(), 1);
    s.FEndDate = LastDayOfMonth(s.FBeginDate);
    return s;
}

namespace ListSearch {

QString dateLiteral(const QDate& date)
{
    return QuotedStr(date.toString(QStringLiteral("yyyy-MM-dd")));
}

// An empty key gives an empty condition rather than nullopt, so callers can tell "no filter" apart
// from a refused key. For a BOOLEAN field with the words "在职"/"离职", the key "在" gives "= TRUE".
// The non-exact key "职" is contained in both words and gives "IS NOT NULL".
std::optional<QString> keywordCondition(const TFieldObj& field, const QString& key, bool exact)
{
    const QString value = key.trimmed();
    if (value.isEmpty())
        return QString();
    if (!field.FTrueText.isEmpty()) {
        const auto names = [&](const QString& word) { return exact ? word == value : word.contains(value); };
        const bool onTrue = names(field.FTrueText);
        const bool onFalse = names(field.FFalseText);
        if (!onTrue && !onFalse) {
            ShowWarning(QStringLiteral("请输入“%1”或“%2”。").arg(field.FTrueText, field.FFalseText));
            return std::nullopt;
        }
        if (onTrue && onFalse)
            return QStringLiteral(" WHERE ") + field.FEnName + QStringLiteral(" IS NOT NULL");
        return QStringLiteral(" WHERE ") + field.FEnName + (onTrue ? QStringLiteral(" = TRUE") : QStringLiteral(" = FALSE"));
    }
    // A date field is recognised by its caption containing "日期". The single date is used as both
    // ends of the BETWEEN.
    if (field.FChName.contains(QStringLiteral("日期"))) {
        if (!IsValidDate(value)) {
            ShowWarning(QStringLiteral("日期非法，请重新输入。格式如：2011-01-01"));
            return std::nullopt;
        }
        return QStringLiteral(" WHERE ") + field.FEnName + QStringLiteral(" BETWEEN ") + QuotedStr(value)
               + QStringLiteral(" AND ") + QuotedStr(value);
    }
    // Exact searches compare with "="; otherwise LIKE is used with the value quoted by QuotedLike.
    if (exact)
        return QStringLiteral(" WHERE ") + field.FEnName + QStringLiteral(" = ") + QuotedStr(value);
    return QStringLiteral(" WHERE ") + field.FEnName + QStringLiteral(" LIKE ") + QuotedLike(value);
}

QStringList monthEntries()
{
    QStringList entries;
    for (int m = 1; m <= 12; ++m)
        entries << QStringLiteral("%1月份").arg(m);
    entries << QStringLiteral("全年") << QStringLiteral("上半年") << QStringLiteral("下半年");
    return entries;
}

QString monthEntryOf(const QDate& date)
{
    return QStringLiteral("%1月份").arg(date.month());
}

// "上一年" and "下一年" step from the year currently in FBeginDate, while "前年", "去年" and "今年" count back
// from today. Each selects January 1 to December 31 of the resulting year.
bool applyYear(TSearchObj& search, const QString& entry, const QDate& today)
{
    int year = 0;
    if (entry == QStringLiteral("上一年"))
        year = search.FBeginDate.year() - 1;
    else if (entry == QStringLiteral("下一年"))
        year = search.FBeginDate.year() + 1;
    else if (entry == QStringLiteral("前年"))
        year = today.year() - 2;
    else if (entry == QStringLiteral("去年"))
        year = today.year() - 1;
    else if (entry == QStringLiteral("今年"))
        year = today.year();
    else
        return false;
    search.FBeginDate = QDate(year, 1, 1);
    search.FEndDate = QDate(year, 12, 31);
    return true;
}

bool applyMonth(TSearchObj& search, const QString& entry)
{
    const int year = search.FBeginDate.year();
    if (entry == QStringLiteral("全年")) {
        search.FBeginDate = QDate(year, 1, 1);
        search.FEndDate = QDate(year, 12, 31);
        return true;
    }
    if (entry == QStringLiteral("上半年")) {
        search.FBeginDate = QDate(year, 1, 1);
        search.FEndDate = QDate(year, 6, 30);
        return true;
    }
    if (entry == QStringLiteral("下半年")) {
        search.FBeginDate = QDate(year, 7, 1);
        search.FEndDate = QDate(year, 12, 31);
        return true;
    }
    // The first twelve entries of monthEntries are the months, so position + 1 is the month
    // number. The half-year entries were handled above, and an unknown entry gives indexOf -1,
    // which becomes 0 and returns false.
    const int month = monthEntries().indexOf(entry) + 1;
    if (month < 1 || month > 12)
        return false;
    search.FBeginDate = QDate(year, month, 1);
    search.FEndDate = LastDayOfMonth(search.FBeginDate);
    return true;
}

QString billCondition(const QString& dateColumn, const TSearchObj& search)
{
    QString condition = QStringLiteral(" WHERE ") + dateColumn + QStringLiteral(" BETWEEN ")
                        + dateLiteral(search.FBeginDate) + QStringLiteral(" AND ") + dateLiteral(search.FEndDate);
    // The keyword is added only when both the field name and the value are non-blank after
    // trimming; the field name goes into the SQL unquoted.
    if (!search.FFieldName.trimmed().isEmpty() && !search.FFieldValue.trimmed().isEmpty()) {
        condition += QStringLiteral(" AND ") + search.FFieldName;
        condition += search.FLike ? QStringLiteral(" LIKE ") + QuotedLike(search.FFieldValue.trimmed())
                                  : QStringLiteral("=") + QuotedStr(search.FFieldValue.trimmed());
    }
    // Only bsComfir and bsCancel add a state term; bsAll, bsOver and bsNotOver add nothing here.
    if (search.FBs == TBillState::bsComfir)
        condition += QStringLiteral(" AND IsSH=TRUE ");
    else if (search.FBs == TBillState::bsCancel)
        condition += QStringLiteral(" AND IsSH=FALSE ");
    return condition;
}

} // namespace ListSearch
