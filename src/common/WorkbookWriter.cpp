#include "common/WorkbookWriter.h"

#include "common/Pinyin.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#if !defined(_WIN32)
#include <locale.h>
#endif

namespace {

// Excel's limits for one worksheet.
constexpr std::size_t kMaxRows = 1048576;
constexpr std::size_t kMaxColumns = 16384;
constexpr int kMaxSheetNameLength = 31;
// Widest column we make, in characters: enough for a long name or address
// while a remark of several hundred characters does not hide the rest.
constexpr double kMaxColumnWidth = 100;

bool Fail(QString* error, const QString& message)
{
    if (error)
        *error = message;
    return false;
}

// libxlsxwriter prints numbers (cell values, column widths) into the sheet
// XML with printf, which follows LC_NUMERIC, and QCoreApplication sets the
// C library locale from the environment on Unix. In a locale with a decimal
// comma the sheet would hold "12,5", which Excel rejects as a damaged file.
// This switches the calling thread (only) to the C number format while the
// workbook is made. On Windows Qt leaves the C runtime in its "C" locale,
// so there is nothing to switch.
class CNumericLocale {
public:
    CNumericLocale()
    {
#if !defined(_WIN32)
        // newlocale consumes the copy on success and leaves it on failure.
        const locale_t current = duplocale(uselocale(locale_t(nullptr)));
        if (!current)
            return;
        m_c = newlocale(LC_NUMERIC_MASK, "C", current);
        if (m_c)
            m_previous = uselocale(m_c);
        else
            freelocale(current);
#endif
    }
    ~CNumericLocale()
    {
#if !defined(_WIN32)
        if (m_c) {
            uselocale(m_previous);
            freelocale(m_c);
        }
#endif
    }
    CNumericLocale(const CNumericLocale&) = delete;
    CNumericLocale& operator=(const CNumericLocale&) = delete;

private:
#if !defined(_WIN32)
    locale_t m_c = nullptr;
    locale_t m_previous = nullptr;
#endif
};

// Frees a workbook that is abandoned before workbook_close (which frees it
// itself).
class OpenWorkbook {
public:
    explicit OpenWorkbook(lxw_workbook* workbook) : m_workbook(workbook) {}
    ~OpenWorkbook()
    {
        if (m_workbook)
            lxw_workbook_free(m_workbook);
    }
    OpenWorkbook(const OpenWorkbook&) = delete;
    OpenWorkbook& operator=(const OpenWorkbook&) = delete;

    lxw_workbook* get() const { return m_workbook; }
    lxw_error close()
    {
        lxw_workbook* workbook = m_workbook;
        m_workbook = nullptr;
        return workbook_close(workbook);
    }

private:
    lxw_workbook* m_workbook;
};

// Columns a character takes in a spreadsheet cell: two for the East Asian
// wide and full-width ranges (Han, kana, hangul, full-width forms and CJK
// punctuation), one for everything else.
int CharacterWidth(char32_t c)
{
    const bool wide = (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) || (c >= 0x3041 && c <= 0x33FF)
                      || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF)
                      || (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F)
                      || (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1F64F)
                      || (c >= 0x20000 && c <= 0x3FFFD);
    return wide ? 2 : 1;
}

int DisplayWidth(const QString& text)
{
    int width = 0;
    for (char32_t c : text.toUcs4())
        width += CharacterWidth(c);
    return width;
}

// The number format that shows a value the way `shown` shows it: as many
// decimals as the text has after its point, thousands separators when the
// text has them. A numeric cell with no shown digits (an empty text) keeps
// the decimals of the value itself.
QString NumberFormatFor(const QString& shown, const Decimal& value)
{
    const bool hasDigit = std::any_of(shown.begin(), shown.end(), [](QChar c) { return c.isDigit(); });
    const QString text = hasDigit ? shown : value.toString();
    int decimals = 0;
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    if (point >= 0) {
        for (qsizetype i = point + 1; i < text.size() && text.at(i).isDigit(); ++i)
            ++decimals;
    }
    QString format = text.contains(QLatin1Char(',')) ? QStringLiteral("#,##0") : QStringLiteral("0");
    if (decimals > 0)
        format += QLatin1Char('.') + QString(decimals, QLatin1Char('0'));
    return format;
}

QString LibraryError(lxw_error code)
{
    return QString::fromUtf8(lxw_strerror(code));
}

} // namespace

QString ValidWorksheetName(const QString& name)
{
    QString valid;
    valid.reserve(name.size());
    for (QChar c : name) {
        switch (c.unicode()) {
        case u'[':
        case u']':
        case u':':
        case u'*':
        case u'?':
        case u'/':
        case u'\\': valid += QLatin1Char('_'); break;
        default: valid += c;
        }
    }
    while (valid.startsWith(QLatin1Char('\'')))
        valid.remove(0, 1);
    while (valid.endsWith(QLatin1Char('\'')))
        valid.chop(1);

    // Excel counts UTF-16 units; a character outside the BMP that would
    // straddle the limit goes as a whole.
    if (valid.size() > kMaxSheetNameLength) {
        valid.truncate(valid.at(kMaxSheetNameLength - 1).isHighSurrogate() ? kMaxSheetNameLength - 1
                                                                           : kMaxSheetNameLength);
        while (valid.endsWith(QLatin1Char('\'')))
            valid.chop(1);
    }

    if (valid.compare(QLatin1String("History"), Qt::CaseInsensitive) == 0)
        valid += QLatin1Char('_');
    if (valid.isEmpty())
        valid = QStringLiteral("Sheet1");
    return valid;
}

QString WorksheetNameFor(const QString& caption)
{
    return ValidWorksheetName(MakePinyinCode(caption, kPinyinMarkUnmapped, 255));
}

bool WriteWorkbook(const QString& file, const TableSnapshot& table, QString* error)
{
    const QFileInfo target(file);
    const QString shownName = QDir::toNativeSeparators(target.absoluteFilePath());
    const auto fail = [&](const QString& reason) {
        return Fail(error, QStringLiteral("无法导出到“%1”：%2").arg(shownName, reason));
    };

    if (target.fileName().isEmpty())
        return fail(QStringLiteral("没有给出文件名。"));
    const QDir folder = target.absoluteDir();
    if (!folder.exists())
        return fail(QStringLiteral("文件夹“%1”不存在。").arg(QDir::toNativeSeparators(folder.absolutePath())));
    if (target.isDir())
        return fail(QStringLiteral("这是一个文件夹。"));

    std::size_t columns = static_cast<std::size_t>(table.headers.size());
    for (const auto& row : table.rows)
        columns = std::max(columns, row.size());
    if (table.rows.size() + 1 > kMaxRows)
        return fail(
            QStringLiteral("表格有 %1 行，超过了 Excel 工作表的上限 %2 行。").arg(table.rows.size()).arg(kMaxRows - 1));
    if (columns > kMaxColumns)
        return fail(QStringLiteral("表格有 %1 列，超过了 Excel 工作表的上限 %2 列。").arg(columns).arg(kMaxColumns));

    // The workbook goes to a hidden name beside the target and replaces it
    // only once complete.
    QTemporaryFile temporary(folder.filePath(QStringLiteral(".%1.XXXXXX").arg(target.fileName())));
    if (!temporary.open())
        return fail(QStringLiteral("无法在文件夹中创建文件（%1）。").arg(temporary.errorString()));
    temporary.close();

    const CNumericLocale cNumbers;
    OpenWorkbook workbook(workbook_new(QFile::encodeName(temporary.fileName()).constData()));
    if (!workbook.get())
        return fail(QStringLiteral("无法创建工作簿。"));

    const QByteArray sheetName = WorksheetNameFor(table.sheetName).toUtf8();
    lxw_worksheet* sheet = workbook_add_worksheet(workbook.get(), sheetName.constData());
    if (!sheet)
        return fail(QStringLiteral("无法创建工作表“%1”。").arg(QString::fromUtf8(sheetName)));

    lxw_format* headerFormat = workbook_add_format(workbook.get());
    format_set_bold(headerFormat);
    QHash<QString, lxw_format*> numberFormats;
    const auto numberFormat = [&](const QString& code) {
        lxw_format*& format = numberFormats[code];
        if (!format) {
            format = workbook_add_format(workbook.get());
            format_set_num_format(format, code.toUtf8().constData());
        }
        return format;
    };

    std::vector<int> widths(columns, 0);
    const auto writeFailed = [&](lxw_error code, std::size_t row, std::size_t column) {
        return fail(
            QStringLiteral("第 %1 行第 %2 列无法写入（%3）。").arg(row + 1).arg(column + 1).arg(LibraryError(code)));
    };

    for (qsizetype c = 0; c < table.headers.size(); ++c) {
        const QString& header = table.headers.at(c);
        widths[c] = std::max(widths[c], DisplayWidth(header));
        if (header.isEmpty())
            continue;
        const lxw_error result =
            worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(c), header.toUtf8().constData(), headerFormat);
        if (result != LXW_NO_ERROR)
            return writeFailed(result, 0, c);
    }

    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        const auto row = static_cast<lxw_row_t>(r + 1);
        const auto& cells = table.rows[r];
        for (std::size_t c = 0; c < cells.size(); ++c) {
            const SnapshotCell& cell = cells[c];
            const auto column = static_cast<lxw_col_t>(c);
            lxw_error result = LXW_NO_ERROR;
            if (cell.number) {
                const QString shown = cell.text.isEmpty() ? cell.number->toString() : cell.text;
                widths[c] = std::max(widths[c], DisplayWidth(shown));
                result = worksheet_write_number(sheet, row, column, cell.number->toString().toDouble(),
                                                numberFormat(NumberFormatFor(cell.text, *cell.number)));
            } else if (!cell.text.isEmpty()) {
                widths[c] = std::max(widths[c], DisplayWidth(cell.text));
                result = worksheet_write_string(sheet, row, column, cell.text.toUtf8().constData(), nullptr);
            }
            if (result != LXW_NO_ERROR)
                return writeFailed(result, r + 1, c);
        }
    }

    for (std::size_t c = 0; c < columns; ++c) {
        // Two characters of margin, which also covers the bold header
        // being a little wider than its character count.
        const double width = std::min(kMaxColumnWidth, widths[c] + 2.0);
        const lxw_error result =
            worksheet_set_column(sheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c), width, nullptr);
        if (result != LXW_NO_ERROR)
            return fail(QStringLiteral("无法设置第 %1 列的宽度（%2）。").arg(c + 1).arg(LibraryError(result)));
    }
    worksheet_freeze_panes(sheet, 1, 0);

    const lxw_error closed = workbook.close();
    if (closed != LXW_NO_ERROR)
        return fail(QStringLiteral("写入工作簿时出错（%1）。").arg(LibraryError(closed)));

    // A replaced export keeps who may read it; a new one gets the usual
    // rights of a document instead of the owner-only ones of a temporary
    // file.
    const QFile::Permissions permissions = QFileInfo::exists(target.absoluteFilePath())
                                               ? QFile::permissions(target.absoluteFilePath())
                                               : (QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser
                                                  | QFile::WriteUser | QFile::ReadGroup | QFile::ReadOther);
    QFile::setPermissions(temporary.fileName(), permissions);

    // std::filesystem::rename replaces an existing target in one step (on
    // Windows too), which QFile::rename refuses to do.
    std::error_code renameError;
    std::filesystem::rename(QFileInfo(temporary.fileName()).filesystemAbsoluteFilePath(),
                            target.filesystemAbsoluteFilePath(), renameError);
    if (renameError)
        return fail(QStringLiteral("无法保存文件（%1）。").arg(QString::fromLocal8Bit(renameError.message())));
    temporary.setAutoRemove(false);
    return true;
}
