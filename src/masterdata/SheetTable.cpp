#include "masterdata/SheetTable.h"

#include "common/WorkbookReader.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace SheetFiles {

namespace {

// A .csv is told by its name: it has no signature of its own.
bool isCsv(const QString& file)
{
    return QFileInfo(file).suffix().compare(QStringLiteral("csv"), Qt::CaseInsensitive) == 0;
}

// Larger than any list a shop keeps; stops us reading a wrong file whole.
constexpr qint64 kMaxCsvBytes = qint64(256) << 20;

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

QString tooManyRows()
{
    return QStringLiteral("工作表的行数超过 %1 行，请分成几个文件后再导入。").arg(kMaxRows);
}

QString tooManyColumns()
{
    return QStringLiteral("工作表的列数超过 %1 列，请删去不用的列后再导入。").arg(kMaxColumns);
}

// UTF-8 when the bytes are valid UTF-8 (a BOM is dropped), else GBK, which
// is what Chinese Excel saves as "CSV".
QString decodeCsv(const QByteArray& bytes)
{
    QByteArray body = bytes;
    if (body.startsWith("\xEF\xBB\xBF"))
        body.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(body);
    if (!utf8.hasError())
        return text;
    QStringDecoder gbk("GB18030");
    if (gbk.isValid())
        return gbk.decode(body);
    return text;
}

// RFC 4180 fields: quoted ones may hold the separator, doubled quotes and
// line breaks. Stops (returns false) once more than kMaxRows + 1 lines came.
bool parseCsv(const QString& text, std::vector<QStringList>* lines, std::vector<int>* lineRows)
{
    // A file from a European Excel may use semicolons; tabs come from "文本文件".
    QChar separator = u',';
    const qsizetype firstEnd = text.indexOf(u'\n');
    const QStringView first = QStringView(text).left(firstEnd < 0 ? text.size() : firstEnd);
    if (!first.contains(u',')) {
        if (first.contains(u'\t'))
            separator = u'\t';
        else if (first.contains(u';'))
            separator = u';';
    }

    QStringList record;
    QString field;
    bool quoted = false;
    bool fieldStarted = false;
    int row = 1;
    int recordRow = 1;
    auto endField = [&] {
        record << field;
        field.clear();
        fieldStarted = false;
    };
    auto endRecord = [&] {
        endField();
        lines->push_back(record);
        lineRows->push_back(recordRow);
        record.clear();
        recordRow = row;
        return static_cast<int>(lines->size()) <= kMaxRows + 1;
    };
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == u'"') {
                if (i + 1 < n && text.at(i + 1) == u'"') {
                    field += u'"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                if (c == u'\n')
                    ++row;
                field += c;
            }
            continue;
        }
        if (c == u'"' && !fieldStarted) {
            quoted = true;
            fieldStarted = true;
        } else if (c == separator) {
            endField();
        } else if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n')
                ++i;
            ++row;
            if (!endRecord())
                return false;
        } else {
            field += c;
            fieldStarted = true;
        }
    }
    if (fieldStarted || !field.isEmpty() || !record.isEmpty())
        return endRecord();
    return true;
}

std::optional<SheetTable> loadCsv(const QString& file, QString* error)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        setError(error, QStringLiteral("无法打开文件“%1”：%2").arg(QFileInfo(file).fileName(), f.errorString()));
        return std::nullopt;
    }
    if (f.size() > kMaxCsvBytes) {
        setError(error, QStringLiteral("文件“%1”太大，不像是一张资料表。").arg(QFileInfo(file).fileName()));
        return std::nullopt;
    }
    std::vector<QStringList> lines;
    std::vector<int> lineRows;
    if (!parseCsv(decodeCsv(f.readAll()), &lines, &lineRows)) {
        setError(error, tooManyRows());
        return std::nullopt;
    }
    SheetTable table;
    qsizetype width = 0;
    for (const QStringList& l : lines)
        width = std::max(width, l.size());
    if (width > kMaxColumns) {
        setError(error, tooManyColumns());
        return std::nullopt;
    }
    for (qsizetype c = 0; c < width; ++c) {
        const QString caption = lines.empty() ? QString() : lines.front().value(c).trimmed();
        table.columns << (caption.isEmpty() ? QStringLiteral("列%1").arg(c + 1) : caption);
    }
    for (std::size_t r = 1; r < lines.size(); ++r) {
        QStringList cells = lines[r];
        bool blank = true;
        for (const QString& cell : cells)
            blank = blank && cell.trimmed().isEmpty();
        if (blank)
            continue;
        while (cells.size() < width)
            cells << QString();
        table.rows.push_back(cells);
        table.numbers.push_back(QStringList(width, QString()));
        table.sheetRows.push_back(lineRows[r]);
    }
    return table;
}

std::optional<SheetTable> loadWorkbook(const QString& file, int sheetIndex, QString* error)
{
    QString reason;
    std::optional<SheetData> sheet = ReadSheet(file, sheetIndex, &reason);
    if (!sheet) {
        setError(error, reason);
        return std::nullopt;
    }
    if (sheet->rows.size() > static_cast<std::size_t>(kMaxRows) + 1) {
        setError(error, tooManyRows());
        return std::nullopt;
    }
    std::size_t width = 0;
    for (const auto& row : sheet->rows)
        width = std::max(width, row.size());
    if (width > static_cast<std::size_t>(kMaxColumns)) {
        setError(error, tooManyColumns());
        return std::nullopt;
    }
    SheetTable table;
    for (std::size_t c = 0; c < width; ++c) {
        const QString caption = sheet->cell(0, c).text.trimmed();
        table.columns << (caption.isEmpty() ? QStringLiteral("列%1").arg(c + 1) : caption);
    }
    for (std::size_t r = 1; r < sheet->rows.size(); ++r) {
        const auto& row = sheet->rows[r];
        QStringList texts;
        QStringList numbers;
        bool blank = true;
        for (std::size_t c = 0; c < width; ++c) {
            const SheetCell& cell = c < row.size() ? row[c] : sheet->cell(r, c);
            texts << cell.text;
            numbers << (cell.kind == SheetCellKind::Number ? cell.number : QString());
            blank = blank && cell.text.trimmed().isEmpty();
        }
        if (blank)
            continue;
        table.rows.push_back(texts);
        table.numbers.push_back(numbers);
        table.sheetRows.push_back(static_cast<int>(r) + 1);
    }
    return table;
}

} // namespace

std::optional<QStringList> sheetNames(const QString& file, QString* error)
{
    if (isCsv(file)) {
        if (!QFileInfo(file).isFile()) {
            setError(error, QStringLiteral("找不到文件“%1”。").arg(file));
            return std::nullopt;
        }
        return QStringList{QFileInfo(file).completeBaseName()};
    }
    QString reason;
    std::optional<Workbook> book = ReadWorkbook(file, &reason);
    if (!book) {
        setError(error, reason);
        return std::nullopt;
    }
    return book->sheetNames;
}

std::optional<SheetTable> load(const QString& file, int sheetIndex, QString* error)
{
    if (isCsv(file)) {
        if (sheetIndex != 0) {
            setError(error, QStringLiteral("CSV 文件只有一张工作表。"));
            return std::nullopt;
        }
        return loadCsv(file, error);
    }
    return loadWorkbook(file, sheetIndex, error);
}

} // namespace SheetFiles
