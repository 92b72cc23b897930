/*
 * Imports the rows of a SheetTable into the table of an ImportKinds::Kind. guessColumns proposes a
 * mapping from sheet columns to fields by caption, and missingChoice checks the request before any
 * row is read. run then works in two phases: first it checks and converts every row into bound
 * parameters, stopping at the first problem. Then, in one transaction, it refuses codes the table
 * already holds and inserts all rows in batches, committing only when every row was written. Every
 * failure returns zero imported rows; doneText words the success.
 */
#include "masterdata/SpreadsheetImport.h"

#include "common/BillQueries.h"
#include "common/Common.h"
#include "common/Pinyin.h"
#include "data/Decimal.h"
#include "data/fb/Error.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"

#include <QDate>
#include <QRegularExpression>
#include <QSet>

namespace SpreadsheetImport {

using ImportKinds::Field;
using ImportKinds::Kind;

namespace {

// How often the screen hears of a long check or write, and how many rows go
// to the engine in one executeBatch call.
constexpr int kProgressStep = 500;
// Codes looked up in the table per statement (Firebird allows 1500 in an IN list).
constexpr int kLookupChunk = 500;

// Drops all whitespace and case-folds, so the captions "Unit Price" and "unitprice" compare equal
// in guessColumns.
QString normalized(const QString& caption)
{
    QString out;
    for (const QChar c : caption)
        if (!c.isSpace())
            out += c;
    return out.toCaseFolded();
}

// The message names the sheet's own row number and the column caption as the sheet shows it.
Failure badCell(int sheetRow, const QString& column, const QString& why)
{
    return {Failure::Kind::BadCell,
            QStringLiteral("导入资料失败：第%1行“%2”列%3").arg(sheetRow).arg(column, why), {}};
}

// Used only to turn a field's maxLength into its byte budget in run.
constexpr int kBytesPerCharacter = 3;

// Characters as the user counts them: an emoji or a rare CJK character
// outside the basic plane is one, though it takes two UTF-16 units.
qsizetype characterCount(const QString& text)
{
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A surrogate pair counts once: for "a😀" the loop sees three UTF-16 units and returns 2.
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        ++count;
    }
    return count;
}

// The first control character of `text` (NUL, a line break, ESC ...); in
// other text than codes and names, TAB and line breaks are allowed.
std::optional<char16_t> controlCharacter(const QString& text, bool codeOrName)
{
    for (const QChar c : text) {
        // Only Unicode category Cc counts, so format characters such as a zero-width space pass
        // this test.
        if (c.category() != QChar::Other_Control)
            continue;
        // Outside codes and names, TAB, LF and CR pass, so a note may span several lines.
        if (!codeOrName && (c == u'\t' || c == u'\n' || c == u'\r'))
            continue;
        return c.unicode();
    }
    return std::nullopt;
}

// The duplicate message of the kind, naming the first code found twice.
Failure duplicateOf(const Kind& kind, const QString& code)
{
    QString message = kind.duplicate;
    // An empty code, as firstTakenCode gives when its lookup fails, leaves only the kind's own
    // duplicate message.
    if (!code.isEmpty())
        message += QStringLiteral("重复的%1：%2").arg(kind.codeField().caption, code);
    return {Failure::Kind::Duplicate, message, {}};
}

// Days since 1899-12-30: what an .xlsx stores for a date. Excel's range
// stops at 9999-12-31.
std::optional<QDate> fromSerial(const QString& number)
{
    const std::optional<Decimal> value = Decimal::tryParse(number);
    if (!value || value->sign() <= 0)
        return std::nullopt;
    // raw() / kOne keeps whole days and drops the fraction that holds the time of day: 45356.75
    // gives 45356 days.
    const qint64 days = value->raw() / Decimal::kOne;
    // Day 0 and anything negative are refused as well; serial 1 would be 1899-12-31.
    if (days < 1 || days > 2958465)
        return std::nullopt;
    return QDate(1899, 12, 30).addDays(days);
}

std::optional<QDate> dateFromText(const QString& text)
{
    // Accepts 2024-3-5, 2024/03/05, 2024.3.5 and 2024年3月5日, with spaces around the separators and
    // an optional time part after a space or a T.
    static const QRegularExpression ymd(
        QStringLiteral(R"(^(\d{4})\s*[-/.年]\s*(\d{1,2})\s*[-/.月]\s*(\d{1,2})\s*日?(?:[ T].*)?$)"));
    // Eight digits with no separator, as in 20240305.
    static const QRegularExpression compact(QStringLiteral(R"(^(\d{4})(\d{2})(\d{2})$)"));
    QRegularExpressionMatch m = ymd.match(text);
    if (!m.hasMatch())
        m = compact.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    // A month of 13 or a 30th of February gives an invalid QDate, which is refused rather than
    // rolled over.
    if (!d.isValid())
        return std::nullopt;
    return d;
}

// A sheet cell of one row, already trimmed; empty where the column is absent.
struct RowCells {
    const SheetTable& sheet;
    std::size_t row;

    QString text(int column) const
    {
        const QStringList& cells = sheet.rows[row];
        return column >= 0 && column < cells.size() ? cells[column].trimmed() : QString();
    }
    QString number(int column) const
    {
        // A sheet may carry fewer number rows than text rows; in that case every number is empty.
        if (row >= sheet.numbers.size())
            return {};
        const QStringList& cells = sheet.numbers[row];
        return column >= 0 && column < cells.size() ? cells[column] : QString();
    }
};

// The checked rows, ready for the insert. codes keeps the sheet order, so the first duplicate can
// be named as the user sees it.
struct Prepared {
    QStringList columns; // table columns, in the order of `values`
    std::vector<fb::Params> rows;
    QStringList codes;
};

// Builds INSERT INTO table (A, B) VALUES (:A, :B), with one named parameter per column key.
QString insertSql(const Kind& kind, const QStringList& columns)
{
    QStringList marks;
    for (const QString& c : columns)
        marks << QLatin1Char(':') + c;
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(kind.table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
}

// The codes of `codes` the table already has.
QStringList existingCodes(fb::Transaction& tr, const Kind& kind, const QStringList& codes)
{
    QStringList found;
    if (codes.isEmpty())
        return found;
    const QString column = kind.codeField().key;
    // The statement is prepared once for a full chunk of kLookupChunk parameters. A short chunk is
    // padded by repeating its last code, which can repeat a match but never adds a new one.
    QStringList first = codes.mid(0, kLookupChunk);
    while (first.size() < kLookupChunk)
        first << first.back();
    fb::Params params;
    const QString marks = BillQueries::bindList(params, QStringLiteral("c"), first);
    // One statement for every chunk: the last one is padded with its own last code.
    fb::Statement lookup(tr.database(),
                         QStringLiteral("SELECT %1 FROM %2 WHERE %1 IN (%3)").arg(column, kind.table, marks));
    // For 1200 codes the loop runs at 0, 500 and 1000; the last chunk holds 200 codes plus 300
    // copies of the 1200th.
    for (qsizetype at = 0; at < codes.size(); at += kLookupChunk) {
        QStringList chunk = codes.mid(at, kLookupChunk);
        while (chunk.size() < kLookupChunk)
            chunk << chunk.back();
        params.clear();
        // params is rebuilt for each chunk under the same prefix the statement was prepared with.
        BillQueries::bindList(params, QStringLiteral("c"), chunk);
        lookup.set(params);
        for (const fb::Row& r : lookup.fetchAll(tr))
            found << r[0].toString();
    }
    return found;
}

// The first of `codes`, in sheet order, that `taken` holds.
QString firstOf(const QStringList& codes, const QStringList& taken)
{
    // The loop walks codes rather than taken, so the answer follows sheet order and not the order
    // in which the engine returned rows.
    const QSet<QString> held(taken.cbegin(), taken.cend());
    for (const QString& code : codes)
        if (held.contains(code))
            return code;
    return {};
}

// After a key violation: the first of `codes` the table holds now, empty
// when none can be read.
QString firstTakenCode(fb::Database& db, const Kind& kind, const QStringList& codes)
{
    // Uses its own read-only transaction because the failed one is gone. A database error here
    // yields an empty code, so the caller still gets its duplicate message.
    try {
        fb::Transaction tr(db, fb::TransactionOptions().setAccess(fb::Access::ReadOnly));
        const QStringList taken = existingCodes(tr, kind, codes);
        tr.commit();
        return firstOf(codes, taken);
    } catch (const fb::Error&) {
        return {};
    }
}

} // namespace

QHash<QString, int> guessColumns(const Kind& kind, const QStringList& columns)
{
    // Each field takes at most one column, and each column serves at most one field.
    QHash<QString, int> mapping;
    QList<QString> names;
    for (const QString& c : columns)
        names << normalized(c);
    QSet<int> used;
    auto take = [&](const Field& f, const QStringList& captions) {
        if (mapping.contains(f.key))
            return;
        // Captions are tried in the order given; for each caption the leftmost unused column with
        // that normalized text wins.
        for (const QString& caption : captions) {
            const QString wanted = normalized(caption);
            for (int i = 0; i < names.size(); ++i)
                if (!used.contains(i) && names[i] == wanted) {
                    mapping.insert(f.key, i);
                    used.insert(i);
                    return;
                }
        }
    };
    // Exact captions first, so a template always maps back whole.
    for (const Field& f : kind.fields)
        take(f, {f.caption});
    // Aliases only fill the fields the exact pass left unmapped, and only from the columns it left
    // free.
    for (const Field& f : kind.fields)
        take(f, f.aliases);
    return mapping;
}

std::optional<Failure> missingChoice(const Kind& kind, const Request& request)
{
    // Keys are checked in kind.checkOrder, so the first item reported follows that order. CLASSID
    // is tested on the request. A field key needs a mapped column only when the field is required.
    // Any other key must have a chosen value among its choice's options.
    for (const QString& key : kind.checkOrder) {
        if (key == QLatin1String("CLASSID")) {
            if (request.classId < 0)
                return Failure{Failure::Kind::MissingChoice, kind.missingClass, key};
            continue;
        }
        if (const Field* f = kind.field(key)) {
            if (f->required && request.columns.value(key, -1) < 0)
                return Failure{Failure::Kind::MissingChoice, f->missingColumn, key};
            continue;
        }
        // A key that is neither CLASSID, nor a field, nor a choice passes without a check.
        for (const ImportKinds::Choice& c : kind.choices)
            if (c.key == key && !c.options.contains(request.choices.value(key)))
                return Failure{Failure::Kind::MissingChoice, c.missingChoice, key};
    }
    return std::nullopt;
}

Outcome run(fb::Database& db, const Kind& kind, const SheetTable& sheet, const Request& request,
            const std::function<bool(int done, int total)>& progress)
{
    // A missing choice is reported before the progress callback is ever called.
    if (std::optional<Failure> missing = missingChoice(kind, request))
        return {0, missing};
    const int total = static_cast<int>(sheet.rows.size());
    // A null progress never cancels; a callback that returns false does.
    auto cancelled = [&](int done) { return progress && !progress(done, total); };
    // An empty sheet returns a default Outcome without opening a transaction.
    if (total == 0)
        return {};

    const int priceDecimals = Decimal::decimalsOf(request.priceFormat);
    const int countDecimals = Decimal::decimalsOf(request.countFormat);
    const QString now = NowText();
    const QDate today = QDate::currentDate();
    // An unmapped column is -1, which RowCells::text turns into an empty string.
    const int codeColumn = request.columns.value(kind.codeField().key, -1);
    const int nameColumn = request.columns.value(kind.nameField().key, -1);

    Prepared prepared;
    // The column list holds every field, then every choice, then the bookkeeping columns. YSMONEY
    // and YFMONEY are added only for kinds with advances, the same kinds for which fixed holds
    // them.
    for (const Field& f : kind.fields)
        prepared.columns << f.key;
    for (const ImportKinds::Choice& c : kind.choices)
        prepared.columns << c.key;
    prepared.columns << QStringLiteral("CLASSID") << QStringLiteral("INPUTDATE") << QStringLiteral("LASTDATE")
                     << QStringLiteral("OPERMAN") << QStringLiteral("IMCODE");
    if (kind.advances)
        prepared.columns << QStringLiteral("YSMONEY") << QStringLiteral("YFMONEY");

    fb::Params fixed;
    // These values are the same for every row and are computed once. A choice with a trueOption is
    // stored as a boolean of whether that option was chosen; any other choice is stored as its
    // stored text.
    for (const ImportKinds::Choice& c : kind.choices) {
        const QString chosen = request.choices.value(c.key);
        fixed.emplace_back(c.key, c.trueOption.isEmpty() ? fb::Value(c.storedText(chosen))
                                                         : fb::Value(chosen == c.trueOption));
    }
    fixed.emplace_back(QStringLiteral("CLASSID"), request.classId);
    // Both dates take the one NowText read at the start, so every imported row carries the same
    // timestamp.
    fixed.emplace_back(QStringLiteral("INPUTDATE"), now);
    fixed.emplace_back(QStringLiteral("LASTDATE"), now);
    fixed.emplace_back(QStringLiteral("OPERMAN"), request.operatorName);
    if (kind.advances) {
        fixed.emplace_back(QStringLiteral("YSMONEY"), Decimal());
        fixed.emplace_back(QStringLiteral("YFMONEY"), Decimal());
    }

    // The check: every row in sheet order, before anything is written.
    prepared.rows.reserve(sheet.rows.size());
    QSet<QString> seen;
    for (std::size_t r = 0; r < sheet.rows.size(); ++r) {
        // Cancel is checked at rows 0, 500, 1000 and so on; a cancel here has written nothing.
        if (r % kProgressStep == 0 && cancelled(static_cast<int>(r)))
            return {0, Failure{Failure::Kind::Cancelled, {}, {}}};
        const RowCells cells{sheet, r};
        // Without sheetRows, the row number assumes one caption row and no skipped blank rows:
        // index 0 becomes sheet row 2.
        const int sheetRow = r < sheet.sheetRows.size() ? sheet.sheetRows[r] : static_cast<int>(r) + 2;
        const QString code = cells.text(codeColumn);
        // An empty code or name stops the whole import, and this message does not name the row.
        if (code.isEmpty())
            return {0, Failure{Failure::Kind::EmptyCode, ImportKinds::kEmptyCode, {}}};
        const QString name = cells.text(nameColumn);
        if (name.isEmpty())
            return {0, Failure{Failure::Kind::EmptyName, kind.emptyName, {}}};

        fb::Params values;
        values.reserve(prepared.columns.size());
        for (const Field& f : kind.fields) {
            const int column = request.columns.value(f.key, -1);
            const QString text = cells.text(column);
            // Messages use the caption the sheet shows, or the field's own caption when the column
            // is unmapped.
            const QString caption = column >= 0 && column < sheet.columns.size() ? sheet.columns[column] : f.caption;
            switch (f.value) {
            case ImportKinds::Value::Text: {
                const bool codeOrName = f.key == kind.codeField().key || f.key == kind.nameField().key;
                if (const std::optional<char16_t> control = controlCharacter(text, codeOrName))
                    return {0, badCell(sheetRow, caption,
                                       QStringLiteral("含有不可见的控制字符（U+%1），请删去后再导入。")
                                           .arg(QString::number(*control, 16).toUpper().rightJustified(
                                               4, QLatin1Char('0'))))};
                const qsizetype length = characterCount(text);
                // Length counts user characters. Ten emoji under a maxLength of 10 pass this test,
                // but their 40 UTF-8 bytes exceed the 30-byte budget, so the next test refuses
                // them.
                if (length > f.maxLength)
                    return {0, badCell(sheetRow, caption,
                                       QStringLiteral("的内容有%1个字符，超过了“%2”最多%3个字符的长度。")
                                           .arg(length)
                                           .arg(f.caption)
                                           .arg(f.maxLength))};
                // The columns are UNICODE_FSS: VARCHAR(n) holds 3n bytes of
                // UTF-8, and a character beyond the basic plane takes four.
                if (text.toUtf8().size() > qsizetype(kBytesPerCharacter) * f.maxLength)
                    return {0, badCell(sheetRow, caption,
                                       QStringLiteral("的内容有%1个字符，其中的表情符号或生僻字占用更多空间，"
                                                      "超过了“%2”能保存的长度。")
                                           .arg(length)
                                           .arg(f.caption))};
                values.emplace_back(f.key, text);
                break;
            }
            case ImportKinds::Value::Price:
            case ImportKinds::Value::Quantity: {
                Decimal amount;
                // An empty cell keeps the default Decimal, the same value that fixed uses for the
                // balances.
                if (!text.isEmpty()) {
                    // The value the file holds, not the one its format shows.
                    std::optional<Decimal> parsed = Decimal::tryParse(cells.number(column));
                    // When the file holds no number for the cell, as in a .csv, the shown text is
                    // parsed instead.
                    if (!parsed)
                        parsed = Decimal::tryParse(text);
                    if (!parsed)
                        return {0, badCell(sheetRow, caption, QStringLiteral("的“%1”不是数字。").arg(text))};
                    amount = *parsed;
                }
                const int decimals = f.value == ImportKinds::Value::Price ? priceDecimals : countDecimals;
                // Rounds half away from zero to the request's price or count format. With two
                // decimals, 2.345 becomes 2.35 and -2.345 becomes -2.35.
                values.emplace_back(f.key, amount.roundedHalfAway(decimals));
                break;
            }
            case ImportKinds::Value::Date: {
                // An empty date cell becomes today's date.
                QDate day = today;
                if (!text.isEmpty()) {
                    std::optional<QDate> parsed;
                    const QString number = cells.number(column);
                    // A number cell is read as a serial and its text is ignored; only a text cell
                    // goes through the text patterns.
                    parsed = number.isEmpty() ? dateFromText(text) : fromSerial(number);
                    if (!parsed)
                        return {0, badCell(sheetRow, caption, QStringLiteral("的“%1”不是日期。").arg(text))};
                    day = *parsed;
                }
                values.emplace_back(f.key, day);
                break;
            }
            }
        }
        values.insert(values.end(), fixed.begin(), fixed.end());
        // IMCODE depends on each row's name, which is why it is not in fixed.
        values.emplace_back(QStringLiteral("IMCODE"), MakePinyinCode(name, 2, 255));
        // A duplicate is found only after its row passes the cell checks, so a bad cell in that
        // row is reported instead of the duplicate.
        if (seen.contains(code))
            return {0, duplicateOf(kind, code)};
        seen.insert(code);
        prepared.codes << code;
        prepared.rows.push_back(std::move(values));
    }

    try {
        fb::TransactionOptions options;
        // The table reservation, when the kind asks for one, is set in the options before the
        // transaction starts.
        if (kind.reserveTable)
            options.reserveForWriting(kind.table);
        fb::Transaction tr(db, options);
        // The existence test runs inside the write transaction. A matching code that another
        // workstation commits after this test shows up as a unique violation below.
        const QStringList taken = existingCodes(tr, kind, prepared.codes);
        if (!taken.isEmpty()) {
            tr.rollback();
            return {0, duplicateOf(kind, firstOf(prepared.codes, taken))};
        }
        fb::Statement insert(db, insertSql(kind, prepared.columns));
        qint64 written = 0;
        // Rows go to the engine 500 per batch, with a cancel check before each batch. A cancel
        // rolls back every batch already sent.
        for (std::size_t at = 0; at < prepared.rows.size(); at += kProgressStep) {
            if (cancelled(static_cast<int>(at))) {
                tr.rollback();
                return {0, Failure{Failure::Kind::Cancelled, {}, {}}};
            }
            const std::size_t end = std::min(prepared.rows.size(), at + kProgressStep);
            // The slice is copied into its own vector, the form executeBatch takes.
            const std::vector<fb::Params> chunk(prepared.rows.begin() + at, prepared.rows.begin() + end);
            written += insert.executeBatch(tr, chunk);
        }
        // Every row must be counted as written; any shortfall undoes all of them.
        if (written != total) {
            tr.rollback();
            return {0, Failure{Failure::Kind::Database,
                               QStringLiteral("导入资料失败：写入了%1条记录，表格中有%2条，已全部撤销。")
                                   .arg(written)
                                   .arg(total),
                               {}}};
        }
        tr.commit();
        // The final report comes only after the commit, and its answer is ignored, so a late
        // cancel cannot undo the committed rows.
        if (progress)
            progress(total, total);
    } catch (const fb::Error& e) {
        // The transaction rolled back on its way out.
        if (e.isUniqueViolation()) {
            // Another workstation stored one of the codes in the meantime:
            // name the first one it holds now.
            return {0, duplicateOf(kind, firstTakenCode(db, kind, prepared.codes))};
        }
        // Tested after the unique violation, so a duplicate code takes priority over the lock
        // message.
        if (e.isLockConflict())
            return {0, Failure{Failure::Kind::Database,
                               QStringLiteral("导入资料失败：另一台电脑正在保存同样的资料，请稍后再试。"), {}}};
        return {0, Failure{Failure::Kind::Database, QStringLiteral("导入资料失败：") + e.message(), {}}};
    } catch (const std::exception& e) {
        // Other exceptions are reported the same way, with their what() read as UTF-8.
        return {0, Failure{Failure::Kind::Database, QStringLiteral("导入资料失败：") + QString::fromUtf8(e.what()), {}}};
    }
    // Success reports the number of sheet rows, which the check above made equal to the number
    // written.
    return {total, std::nullopt};
}

QString doneText(int imported)
{
    // The count is appended as plain digits, with no thousands separators.
    return QStringLiteral("本次导入操作已完成。共计已导入 ") + QString::number(imported) + QStringLiteral(" 条记录");
}

} // namespace SpreadsheetImport
