#include "masterdata/SheetTable.h"

#include "common/WorkbookReader.h"

#include <QFile>
#include <QFileInfo>
#include <QStringConverter>
#include <QStringDecoder>

namespace SheetFiles {

namespace {

// A .csv is told by its name: it has no signature of its own.
bool isCsv(const QString& file)
{
    return QFileInfo(file).suffix().compare(QStringLiteral("csv"), Qt::CaseInsensitive) == 0;
}

// Larger than any list a shop keeps; stops us reading a wrong file whole.
constexpr qint64 kMaxCsvBytes = qint64(64) << 20;

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

// `limits.rows` counts the caption row; the user counts the rows below it.
QString tooManyRows(const WorkbookLimits& limits)
{
    return QStringLiteral("工作表的行数超过 %1 行，请分成几个文件后再导入。").arg(limits.rows - 1);
}

QString tooManyColumns(const WorkbookLimits& limits)
{
    return QStringLiteral("工作表的列数超过 %1 列，请删去不用的列后再导入。").arg(limits.columns);
}

QString tooManyCells(qint64 limit)
{
    return QStringLiteral("工作表的单元格太多（行数乘列数超过 %1 个），请分成几个文件或删去不用的列后再导入。")
        .arg(limit);
}

// A byte order mark decides (UTF-8, UTF-16 as Excel's "Unicode text"
// writes, UTF-32); else UTF-8 when the bytes are valid UTF-8, else GBK,
// which is what Chinese Excel saves as "CSV".
QString decodeCsv(const QByteArray& bytes)
{
    if (const std::optional<QStringConverter::Encoding> marked = QStringConverter::encodingForData(bytes)) {
        QStringDecoder decoder(*marked); // the mark itself is dropped
        return decoder.decode(bytes);
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    QStringDecoder gbk("GB18030");
    if (gbk.isValid())
        return gbk.decode(bytes);
    return text;
}

// RFC 4180 fields: quoted ones may hold the separator, doubled quotes and
// line breaks. Stops with a message as soon as the lines cross a limit.
std::optional<QString> parseCsv(const QString& text, const WorkbookLimits& limits, std::vector<QStringList>* lines,
                                std::vector<int>* lineRows)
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
    qsizetype width = 0;
    std::optional<QString> refusal;
    auto endField = [&] {
        record << field;
        field.clear();
        fieldStarted = false;
        if (record.size() > limits.columns)
            refusal = tooManyColumns(limits);
    };
    auto endRecord = [&] {
        endField();
        width = std::max(width, record.size());
        lines->push_back(record);
        lineRows->push_back(recordRow);
        record.clear();
        recordRow = row;
        if (static_cast<qint64>(lines->size()) > limits.rows)
            refusal = tooManyRows(limits);
        else if (static_cast<qint64>(lines->size()) * width > limits.cells)
            refusal = tooManyCells(limits.cells);
    };
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n && !refusal; ++i) {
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
            endRecord();
        } else {
            field += c;
            fieldStarted = true;
        }
    }
    if (!refusal && (fieldStarted || !field.isEmpty() || !record.isEmpty()))
        endRecord();
    return refusal;
}

std::optional<SheetTable> loadCsv(const QString& file, const WorkbookLimits& limits, QString* error)
{
    QFile f(file);
    // Only a plain file: opening a pipe or a device would wait for a writer.
    if (!QFileInfo(file).isFile()) {
        setError(error, QStringLiteral("“%1”不是一个普通文件。").arg(QFileInfo(file).fileName()));
        return std::nullopt;
    }
    if (!f.open(QIODevice::ReadOnly)) {
        setError(error, QStringLiteral("无法打开文件“%1”：%2").arg(QFileInfo(file).fileName(), f.errorString()));
        return std::nullopt;
    }
    if (f.size() > kMaxCsvBytes) {
        setError(error, QStringLiteral("文件“%1”太大，不像是一张资料表。").arg(QFileInfo(file).fileName()));
        return std::nullopt;
    }
    QString text = decodeCsv(f.read(kMaxCsvBytes));
    f.close();
    std::vector<QStringList> lines;
    std::vector<int> lineRows;
    if (const std::optional<QString> refusal = parseCsv(text, limits, &lines, &lineRows)) {
        setError(error, *refusal);
        return std::nullopt;
    }
    text.clear();
    SheetTable table;
    qsizetype width = 0;
    for (const QStringList& l : lines)
        width = std::max(width, l.size());
    for (qsizetype c = 0; c < width; ++c) {
        const QString caption = lines.empty() ? QString() : lines.front().value(c).trimmed();
        table.columns << (caption.isEmpty() ? QStringLiteral("列%1").arg(c + 1) : caption);
    }
    for (std::size_t r = 1; r < lines.size(); ++r) {
        QStringList cells = std::move(lines[r]);
        bool blank = true;
        for (const QString& cell : cells)
            blank = blank && cell.trimmed().isEmpty();
        if (blank)
            continue;
        while (cells.size() < width)
            cells << QString();
        table.rows.push_back(std::move(cells));
        table.numbers.push_back(QStringList(width, QString()));
        table.sheetRows.push_back(lineRows[r]);
    }
    return table;
}

// The rows come from the reader one by one and go straight into the table;
// the sheet is never held a second time.
std::optional<SheetTable> loadWorkbook(const QString& file, int sheetIndex, const WorkbookLimits& limits,
                                       QString* error)
{
    SheetTable table;
    QStringList captions;
    qsizetype width = 0;
    int lastRow = -1;
    const SheetRowSink sink = [&](int row, std::vector<SheetCell>& cells, QString* reason, WorkbookLimit* crossed) {
        if (row <= lastRow) {
            // Every program writes rows in order; a file that does not is
            // not one a shop made.
            *reason = QStringLiteral("文件已损坏（工作表的第 %1 行不在顺序里）。").arg(row + 1);
            return false;
        }
        lastRow = row;
        width = std::max(width, static_cast<qsizetype>(cells.size()));
        if (row == 0) {
            for (const SheetCell& cell : cells)
                captions << cell.text.trimmed();
            return true;
        }
        QStringList texts;
        QStringList numbers;
        texts.reserve(static_cast<qsizetype>(cells.size()));
        bool blank = true;
        bool anyNumber = false;
        for (const SheetCell& cell : cells) {
            texts << cell.text;
            blank = blank && cell.text.trimmed().isEmpty();
            anyNumber = anyNumber || cell.kind == SheetCellKind::Number;
        }
        if (blank)
            return true;
        if (anyNumber) {
            for (const SheetCell& cell : cells)
                numbers << (cell.kind == SheetCellKind::Number ? cell.number : QString());
        }
        table.rows.push_back(std::move(texts));
        table.numbers.push_back(std::move(numbers));
        table.sheetRows.push_back(row + 1);
        // Each row is made as wide as the widest at the end.
        if (static_cast<qint64>(table.rows.size()) * width > limits.cells) {
            *reason = tooManyCells(limits.cells);
            *crossed = WorkbookLimit::Cells;
            return false;
        }
        return true;
    };
    // The reader counts the caption row too; the table does not hold it.
    WorkbookLimits reading = limits;
    reading.cells += limits.columns;
    QString reason;
    WorkbookLimit crossed = WorkbookLimit::None;
    if (!ReadSheetRows(file, sheetIndex, reading, sink, &reason, &crossed)) {
        switch (crossed) {
        case WorkbookLimit::Rows: setError(error, tooManyRows(limits)); break;
        case WorkbookLimit::Columns: setError(error, tooManyColumns(limits)); break;
        case WorkbookLimit::Cells: setError(error, tooManyCells(limits.cells)); break;
        default: setError(error, reason); break;
        }
        return std::nullopt;
    }
    for (qsizetype c = 0; c < width; ++c) {
        const QString caption = captions.value(c);
        table.columns << (caption.isEmpty() ? QStringLiteral("列%1").arg(c + 1) : caption);
    }
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        while (table.rows[r].size() < width)
            table.rows[r] << QString();
        QStringList& numbers = table.numbers[r];
        while (numbers.size() < width)
            numbers << QString();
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

WorkbookLimits importLimits()
{
    WorkbookLimits limits;
    limits.rows = kMaxRows + 1; // the captions and kMaxRows rows
    limits.columns = kMaxColumns;
    limits.cells = kMaxCells;
    limits.sharedStrings = 1'000'000;
    limits.sharedStringChars = qint64(16) << 20;
    limits.partBytes = qint64(256) << 20;
    return limits;
}

std::optional<SheetTable> load(const QString& file, int sheetIndex, QString* error)
{
    return load(file, sheetIndex, importLimits(), error);
}

std::optional<SheetTable> load(const QString& file, int sheetIndex, const WorkbookLimits& limits, QString* error)
{
    if (isCsv(file)) {
        if (sheetIndex != 0) {
            setError(error, QStringLiteral("CSV 文件只有一张工作表。"));
            return std::nullopt;
        }
        return loadCsv(file, limits, error);
    }
    return loadWorkbook(file, sheetIndex, limits, error);
}

} // namespace SheetFiles
