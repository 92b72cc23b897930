/*
 * Prepares SQL with named or positional parameters on an attachment, binds values into an input
 * message whose layout follows the values' own types, and reads result rows into Values. Statement
 * holds an Impl that prepares on first use and again whenever the Database's generation has moved,
 * so a detach and reattach leaves it usable. Batches are rewritten into EXECUTE BLOCK statements
 * cached on the connection together with what each statement text allows, and fall back to
 * row-by-row runs when a text or its parameter types cannot go into a block. The free functions
 * run one-off statements; the kept() family reuses statements cached on the connection under their
 * text and clears their values at each hand-out.
 */
#include "data/fb/Statement.h"

#include "data/fb/Database_p.h"
#include "data/fb/Error.h"
#include "data/fb/NamedParams.h"

#include <QRegularExpression>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>

using namespace Firebird;

namespace fb {

namespace {

// Counts each successful prepare in the process; preparedCount() reads it, and it only grows.
std::atomic<qint64> preparedStatements{0};
// Process-wide policy that executeBatch reads on every call; setBlockWrites changes it for all
// statements at once.
std::atomic<Statement::BlockWrites> blockWrites{Statement::BlockWrites::ServerOnly};

constexpr unsigned kMaxVarchar = 32765;
constexpr unsigned kBlobSegment = 32768;

// The low bit of an engine type code marks a nullable column; clearing it lets the switches below
// match the bare type, and buildInput sets it again on each parameter it declares.
unsigned baseType(unsigned type)
{
    return type & ~1u;
}

bool isSelect(unsigned statementType)
{
    return statementType == isc_info_sql_stmt_select || statementType == isc_info_sql_stmt_select_for_upd;
}

// How one parameter travels in our input message.
struct Shape {
    unsigned type = 0;
    int subType = 0;
    unsigned length = 0;
    int scale = 0;
    unsigned charset = 0;
    // Compared as a whole: buildInput rebuilds the input metadata only when some position's shape
    // differs from the previous run.
    bool operator==(const Shape&) const = default;
};

// One column of an engine message: its type, and where its value and its null flag sit as offsets
// into the message buffer.
struct Field {
    unsigned type = 0;
    int subType = 0;
    unsigned length = 0;
    int scale = 0;
    unsigned charset = 0;
    unsigned offset = 0;
    unsigned nullOffset = 0;
};

// All getters write to one status that is checked once at the end, so a failure in any of them
// surfaces as a single fb::Error.
Field fieldOf(IMessageMetadata* meta, unsigned i)
{
    detail::Status st;
    Field f;
    f.type = baseType(meta->getType(&st, i));
    f.subType = meta->getSubType(&st, i);
    f.length = meta->getLength(&st, i);
    f.scale = meta->getScale(&st, i);
    f.charset = meta->getCharSet(&st, i);
    f.offset = meta->getOffset(&st, i);
    f.nullOffset = meta->getNullOffset(&st, i);
    st.check();
    return f;
}

// Owns one reference to engine metadata: reset() releases the held one before taking the new one,
// and copying is forbidden so no reference is released twice.
struct MetadataRef {
    IMessageMetadata* p = nullptr;
    MetadataRef() = default;
    explicit MetadataRef(IMessageMetadata* m) : p(m) {}
    ~MetadataRef() { reset(); }
    MetadataRef(const MetadataRef&) = delete;
    MetadataRef& operator=(const MetadataRef&) = delete;
    void reset(IMessageMetadata* m = nullptr)
    {
        if (p)
            p->release();
        p = m;
    }
};

// Calls `code(i)` for each position of `sql` outside string literals, quoted
// names and comments, and `skipped()` once for each of those left out.
template <typename Code, typename Skipped>
void walkCode(const QString& sql, Code code, Skipped skipped)
{
    // For "SELECT ':x' -- ?" followed by a newline and "FROM T", code() sees SELECT, the blanks
    // and FROM T, while skipped() runs twice, once for the literal and once for the comment.
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // a doubled quote inside is an escaped one: skipping pair by pair handles it
            for (++i; i < n && sql[i] != c; ++i) {}
            skipped();
        } else if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            while (i < n && sql[i] != QLatin1Char('\n'))
                ++i;
            skipped();
        } else if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            const qsizetype close = sql.indexOf(QLatin1String("*/"), i + 2);
            i = close < 0 ? n : close + 1;
            skipped();
        } else {
            code(i);
        }
    }
}

// The statement text without literals, quoted names and comments, upper-cased.
QString codeOnly(const QString& sql)
{
    QString code;
    code.reserve(sql.size());
    // Each skipped part becomes one blank so words on either side stay apart, and a literal or
    // comment holding SELECT or RETURNING cannot sway the checks that use this text.
    walkCode(
        sql, [&](qsizetype i) { code += sql[i].toUpper(); }, [&] { code += QLatin1Char(' '); });
    return code;
}

// An INSERT ... VALUES that succeeds has stored exactly one row. Knowing that
// saves asking the engine for the count, a round trip per row on a server.
bool insertsOneRow(unsigned statementType, const QString& sql)
{
    // Only INSERT ... VALUES (...) qualifies: "INSERT INTO T (A) VALUES (?)" gives true, INSERT
    // ... SELECT fails the shape, and SELECT, RETURNING or MATCHING anywhere in the code part rule
    // the text out.
    if (statementType != isc_info_sql_stmt_insert)
        return false;
    static const QRegularExpression shape(QStringLiteral("^\\s*INSERT\\s+INTO\\b.*\\bVALUES\\s*\\("),
                                          QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression other(QStringLiteral("\\b(SELECT|RETURNING|MATCHING)\\b"));
    const QString code = codeOnly(sql);
    return shape.match(code).hasMatch() && !other.match(code).hasMatch();
}

// Every text is decoded as UTF-8; the character set argument is not consulted.
QString decodeText(const char* data, unsigned length, unsigned charset)
{
    Q_UNUSED(charset);
    return QString::fromUtf8(data, static_cast<qsizetype>(length));
}

// Many rows of one INSERT, UPDATE or DELETE travel as one EXECUTE BLOCK: a
// chunk of rows costs one round trip to a server instead of one per row.
// Blocks come in a few sizes, so one prepared block serves every batch up to
// its size (rows beyond the batch are skipped by the block itself); the
// parameter limit keeps a block well below the engine's request size.
constexpr size_t kBlockSizes[] = {4, 16, 64, 128, 256};
// With 10 parameters per row this allows 600 rows, above the largest size, so inserts go 256 at a
// time; with 100 per row it allows 60, so blocks stop at 16 rows.
constexpr size_t kMaxBlockParams = 6000;
// Measured on Firebird 3: a block of more than 128 UPDATEs or DELETEs costs
// the engine some 20 ms a run whatever it changes (128 cost 1 ms), while
// INSERTs stay cheap up to 256.
constexpr size_t kMaxBlockChanges = 128;

// Only INSERT, UPDATE and DELETE without RETURNING qualify, since the block returns nothing but
// the summed ROW_COUNT.
bool blockable(unsigned statementType, const QString& sql)
{
    if (statementType != isc_info_sql_stmt_insert && statementType != isc_info_sql_stmt_update
        && statementType != isc_info_sql_stmt_delete)
        return false;
    static const QRegularExpression returning(QStringLiteral("\\bRETURNING\\b"));
    return !returning.match(codeOnly(sql)).hasMatch();
}

// The declared type of a block parameter standing for a parameter of the
// engine's type; empty for a type the block cannot declare.
QString declaredType(const Field& f)
{
    // The low byte of the character set id picks the set; each name comes with its bytes per
    // character so a byte length turns back into characters, and any other set yields an empty
    // name that makes the type undeclarable.
    const auto charsetName = [](unsigned charset) -> std::pair<QString, unsigned> {
        switch (charset & 0xFF) {
        case 0: return {QStringLiteral("NONE"), 1};
        case 1: return {QStringLiteral("OCTETS"), 1};
        case 2: return {QStringLiteral("ASCII"), 1};
        case 3: return {QStringLiteral("UNICODE_FSS"), 3};
        case 4: return {QStringLiteral("UTF8"), 4};
        default: return {QString(), 0};
        }
    };
    switch (f.type) {
    case SQL_VARYING:
    case SQL_TEXT: {
        const auto [name, bytesPerChar] = charsetName(f.charset);
        if (name.isEmpty())
            return {};
        // The engine reports text lengths in bytes: a UTF8 parameter of 40 bytes is declared
        // VARCHAR(10) CHARACTER SET UTF8, and at least one character is always declared.
        const unsigned chars = std::max<unsigned>(1, f.length / bytesPerChar);
        return QStringLiteral("VARCHAR(%1) CHARACTER SET %2").arg(chars).arg(name);
    }
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
        // A negative scale marks a scaled integer: scale -2 is declared NUMERIC(18, 2) whatever
        // its storage width.
        if (f.scale < 0)
            return QStringLiteral("NUMERIC(18, %1)").arg(-f.scale);
        return f.type == SQL_SHORT  ? QStringLiteral("SMALLINT")
               : f.type == SQL_LONG ? QStringLiteral("INTEGER")
                                    : QStringLiteral("BIGINT");
    case SQL_FLOAT: return QStringLiteral("FLOAT");
    case SQL_DOUBLE: return QStringLiteral("DOUBLE PRECISION");
    case SQL_TIMESTAMP: return QStringLiteral("TIMESTAMP");
    case SQL_TYPE_DATE: return QStringLiteral("DATE");
    case SQL_TYPE_TIME: return QStringLiteral("TIME");
    case SQL_BOOLEAN: return QStringLiteral("BOOLEAN");
    case SQL_BLOB:
        // Subtype 1 is text and needs its character set in the declaration; other subtypes are
        // declared by number alone.
        if (f.subType == 1) {
            const auto [name, bytesPerChar] = charsetName(f.charset);
            return name.isEmpty() ? QString() : QStringLiteral("BLOB SUB_TYPE TEXT CHARACTER SET %1").arg(name);
        }
        return QStringLiteral("BLOB SUB_TYPE %1").arg(f.subType);
    default: return {};
    }
}

// The positions of the "?" markers outside literals, quoted names and comments.
std::vector<qsizetype> markers(const QString& sql)
{
    // blockSql rewrites these positions from the last one back.
    std::vector<qsizetype> at;
    walkCode(
        sql,
        [&](qsizetype i) {
            if (sql[i] == QLatin1Char('?'))
                at.push_back(i);
        },
        [] {});
    return at;
}

// EXECUTE BLOCK running `sql` (positional markers) for up to `rows` rows: the
// first parameter N says how many of them the call fills. CNT returns the
// rows changed.
QString blockSql(const QString& sql, const QStringList& types, size_t rows)
{
    // Trailing semicolons are cut because the statement is placed inside the block, followed by
    // its own "; CNT = ...".
    QString body = sql.trimmed();
    while (body.endsWith(QLatin1Char(';')))
        body.chop(1);
    const std::vector<qsizetype> at = markers(body);
    // For "DELETE FROM T WHERE K = ?" with types {INTEGER} and rows 2, the head declares N, B$0_0
    // and B$1_0, each taking a "?" marker, in the order N then row by row and position by
    // position, which is the 1 + r * perRow + k numbering executeInBlocks sets.
    QString head = QStringLiteral("EXECUTE BLOCK (N INTEGER = ?");
    QString code = QStringLiteral(") RETURNS (CNT BIGINT) AS BEGIN CNT = 0;\n");
    for (size_t r = 0; r < rows; ++r) {
        QString statement = body;
        // From the last marker back, so earlier positions stay valid.
        for (size_t k = at.size(); k-- > 0;)
            statement.replace(at[k], 1, QStringLiteral(":B$%1_%2").arg(r).arg(k));
        // types is indexed by marker position, so it needs one entry per marker of the statement.
        for (size_t k = 0; k < at.size(); ++k)
            head += QStringLiteral(", B$%1_%2 %3 = ?").arg(r).arg(k).arg(types.at(static_cast<qsizetype>(k)));
        // Rows from N on are skipped, so a block prepared for 64 rows serves a batch of 40 with N
        // = 40; each statement's ROW_COUNT goes into CNT, which SUSPEND returns as the only row.
        code += QStringLiteral("IF (N > %1) THEN BEGIN ").arg(r) + statement
                + QStringLiteral("; CNT = CNT + ROW_COUNT; END\n");
    }
    return head + code + QStringLiteral("SUSPEND;\nEND");
}

// The block size for `left` rows: the smallest that takes them all, else the
// largest allowed.
size_t blockSize(size_t left, size_t largest)
{
    // For 10 rows left and largest 128 this picks 16; for 300 rows it stops at 128, since 256
    // exceeds largest.
    size_t chosen = 0;
    for (size_t size : kBlockSizes) {
        if (size > largest)
            break;
        chosen = size;
        if (size >= left)
            break;
    }
    // When largest is below the smallest size nothing is chosen and the block takes one row.
    return std::max<size_t>(chosen, 1);
}

bool isRequestTooLarge(const Error& e)
{
    // Recognized by the engine's message text, not by a code; executeInBlocks then tries again
    // with smaller blocks.
    return e.message().contains(QLatin1String("request size limit"), Qt::CaseInsensitive)
           || e.message().contains(QLatin1String("too many"), Qt::CaseInsensitive);
}
} // namespace

// Everything a Statement holds: the prepared handle, its metadata and column list belong to one
// attachment generation, while the input message is rebuilt from the current values before each
// run.
struct Statement::Impl {
    // May be an unowned handle, as for kept statements and blocks, so the statement need not keep
    // its connection alive.
    Database db;
    // The positional text and one upper-cased name per marker; values has the same length and
    // order.
    NamedParams parsed;
    QString originalSql;
    // An empty slot is a parameter not set since the last clearParams, which buildInput refuses
    // with an error.
    std::vector<std::optional<Value>> values;

    IStatement* statement = nullptr;
    // The Database generation at prepare time; a different current generation means the handle
    // belongs to an earlier attachment.
    int preparedGeneration = 0;
    unsigned statementType = 0;
    // Set at prepare; run then reports 1 changed row without asking the engine.
    bool singleRowInsert = false;
    MetadataRef engineInput; // the parameter types the engine derived
    std::vector<Field> engineFields;
    MetadataRef output;
    std::vector<Field> outFields;
    std::vector<unsigned char> outBuffer;
    // Shared by every Row this statement returns and replaced at each prepare.
    std::shared_ptr<const Columns> columns;

    MetadataRef input; // our message, rebuilt when the value types change
    std::vector<Shape> inputShapes;
    std::vector<Field> inFields;
    std::vector<unsigned char> inBuffer;
    // Per position for the current run: the UTF-8 text or raw bytes that shapeFor sizes and
    // writeParam copies.
    std::vector<QByteArray> encoded; // text parameters as sent

    // A block's unused rows are NULLs; they travel as 4 bytes, not as the
    // declared type.
    bool compactNulls = false;

    ~Impl() { releaseStatement(); }

    void releaseStatement()
    {
        // Clearing inputShapes along with the metadata makes the next buildInput build a fresh
        // input message for the newly prepared statement.
        input.reset();
        inputShapes.clear();
        engineInput.reset();
        output.reset();
        // A handle of the current generation on a live attachment is freed on the engine; one of
        // an earlier attachment, or one whose free failed, only drops its reference.
        if (statement) {
            detail::Status st;
            if (preparedGeneration == db.generation() && db.isAttached())
                statement->free(&st);
            if (st.failed() || preparedGeneration != db.generation() || !db.isAttached())
                statement->release();
            statement = nullptr;
        }
    }

    void prepare(Transaction& tr)
    {
        // The attachment is fetched before the reuse check; a handle of the current generation
        // returns at once, one of an earlier generation is released and prepared again.
        IAttachment* att = db.impl()->requireAttachment();
        if (statement && preparedGeneration == db.generation())
            return;
        releaseStatement();
        const QByteArray sql = parsed.sql.toUtf8();
        detail::Status st;
        // Prepared in dialect 3 under the caller's transaction, with the metadata fetched in the
        // same call.
        statement = att->prepare(&st, tr.handle(), static_cast<unsigned>(sql.size()), sql.constData(), 3,
                                 IStatement::PREPARE_PREFETCH_METADATA);
        st.check();
        ++preparedStatements;
        preparedGeneration = db.generation();
        statementType = statement->getType(&st);
        singleRowInsert = insertsOneRow(statementType, parsed.sql);
        engineInput.reset(statement->getInputMetadata(&st));
        output.reset(statement->getOutputMetadata(&st));
        st.check();

        const unsigned inCount = engineInput.p->getCount(&st);
        // Values are stored by parsed position but bound by engine position, so the two counts
        // must agree; otherwise the statement is refused with its original text.
        if (inCount != static_cast<unsigned>(parsed.names.size()))
            throw Error(QStringLiteral("语句的参数个数与引擎不一致：%1").arg(originalSql));
        engineFields.clear();
        for (unsigned i = 0; i < inCount; ++i)
            engineFields.push_back(fieldOf(engineInput.p, i));

        const unsigned outCount = output.p->getCount(&st);
        outFields.clear();
        QStringList names;
        for (unsigned i = 0; i < outCount; ++i) {
            outFields.push_back(fieldOf(output.p, i));
            const char* alias = output.p->getAlias(&st, i);
            const char* field = output.p->getField(&st, i);
            // A column's label is its alias when it has one, else its field name: "SELECT CODE AS
            // C FROM T" gives C.
            names << QString::fromUtf8(alias && *alias ? alias : field);
        }
        st.check();
        columns = std::make_shared<Columns>(names);
        // A statement without output columns gets an empty buffer, and outputMeta and outputData
        // then pass null.
        outBuffer.assign(outCount ? output.p->getMessageLength(&st) : 0, 0);
        st.check();
    }

    // `bytes` holds the encoded text or bytes of a Text/Bytes value.
    Shape shapeFor(unsigned i, const Value& v, const QByteArray& bytes)
    {
        const Field& engine = engineFields[i];
        // The shape follows the value, not the column: an Int goes as BIGINT and a Decimal as a
        // scaled BIGINT, left for the engine to convert; only NULLs and blob parameters take the
        // engine's own type.
        Shape s;
        auto asBlob = [&] {
            s.type = SQL_BLOB;
            s.subType = engine.subType;
            s.length = sizeof(ISC_QUAD);
        };
        switch (v.kind()) {
        case Value::Kind::Null:
            // Inside a block a NULL goes as a 4-byte integer so the unused rows cost little;
            // elsewhere it takes the engine's declared type.
            s = compactNulls ? Shape{SQL_LONG, 0, 4, 0, 0}
                             : Shape{engine.type, engine.subType, engine.length, engine.scale, engine.charset};
            break;
        case Value::Kind::Int: s = {SQL_INT64, 0, 8, 0, 0}; break;
        case Value::Kind::Decimal: s = {SQL_INT64, 0, 8, -::Decimal::kScale, 0}; break;
        case Value::Kind::Bool: s = {SQL_BOOLEAN, 0, 1, 0, 0}; break;
        case Value::Kind::Date: s = {SQL_TYPE_DATE, 0, 4, 0, 0}; break;
        case Value::Kind::Time: s = {SQL_TYPE_TIME, 0, 4, 0, 0}; break;
        case Value::Kind::Timestamp: s = {SQL_TIMESTAMP, 0, 8, 0, 0}; break;
        case Value::Kind::Double: s = {SQL_DOUBLE, 0, 8, 0, 0}; break;
        case Value::Kind::Text:
        case Value::Kind::Bytes: {
            // Text or bytes bound to a blob parameter travel as a blob id; writeParam writes the
            // content into a new blob.
            if (engine.type == SQL_BLOB) {
                asBlob();
                break;
            }
            if (bytes.size() > static_cast<qsizetype>(kMaxVarchar))
                throw Error(QStringLiteral("参数文本过长（%1 字节）。").arg(bytes.size()));
            // Rounded up so a batch of similar texts reuses one message layout.
            unsigned length = std::max<unsigned>(static_cast<unsigned>(bytes.size()), 1);
            // 10 bytes round to 64 and 70 to 128; 32765 would round to 32768 and is held at
            // kMaxVarchar.
            length = std::min<unsigned>(kMaxVarchar, (length + 63) / 64 * 64);
            s = {SQL_VARYING, 0, length, 0,
                 v.kind() == Value::Kind::Text ? detail::kCharsetUnicodeFss : detail::kCharsetOctets};
            break;
        }
        }
        return s;
    }

    void buildInput(Transaction& tr)
    {
        const unsigned count = static_cast<unsigned>(values.size());
        // Without parameters nothing is built, and inputMeta and inputData pass null.
        if (count == 0)
            return;
        std::vector<Shape> shapes(count);
        encoded.resize(count);
        for (unsigned i = 0; i < count; ++i) {
            // The error names the parameter, or gives its 1-based position when it came from a
            // plain "?".
            if (!values[i]) {
                const QString name = parsed.names.at(i);
                throw Error(name.isEmpty() ? QStringLiteral("第 %1 个参数未赋值。").arg(i + 1)
                                           : QStringLiteral("参数“%1”未赋值。").arg(name));
            }
            const Value& v = *values[i];
            encoded[i] = v.kind() == Value::Kind::Text    ? v.toString().toUtf8()
                         : v.kind() == Value::Kind::Bytes ? v.toBytes()
                                                          : QByteArray();
            shapes[i] = shapeFor(i, v, encoded[i]);
        }
        detail::Status st;
        // The message layout is built from the engine's input through its builder and cached with
        // its shapes, so a batch of similar rows reuses one message and buffer.
        if (!input.p || shapes != inputShapes) {
            IMetadataBuilder* builder = engineInput.p->getBuilder(&st);
            st.check();
            for (unsigned i = 0; i < count; ++i) {
                const Shape& s = shapes[i];
                // Every position is declared nullable so any value may be sent as NULL.
                builder->setType(&st, i, s.type | 1u);
                builder->setSubType(&st, i, s.subType);
                builder->setLength(&st, i, s.length);
                builder->setScale(&st, i, s.scale);
                builder->setCharSet(&st, i, s.charset);
            }
            IMessageMetadata* meta = builder->getMetadata(&st);
            // The builder is released whether or not getMetadata failed; the status is checked
            // only after.
            builder->release();
            st.check();
            input.reset(meta);
            inputShapes = shapes;
            inFields.clear();
            for (unsigned i = 0; i < count; ++i)
                inFields.push_back(fieldOf(meta, i));
            inBuffer.assign(meta->getMessageLength(&st), 0);
            st.check();
        }
        // Zeroed before each run so nothing of an earlier, longer value stays in the message.
        std::fill(inBuffer.begin(), inBuffer.end(), 0);
        for (unsigned i = 0; i < count; ++i)
            writeParam(tr, inFields[i], *values[i], encoded[i]);
    }

    void writeParam(Transaction& tr, const Field& f, const Value& v, const QByteArray& bytes)
    {
        unsigned char* data = inBuffer.data() + f.offset;
        auto* nullFlag = reinterpret_cast<short*>(inBuffer.data() + f.nullOffset);
        // A NULL is marked by -1 in its null flag with the data left zeroed; 0 marks a value
        // present.
        if (v.isNull()) {
            *nullFlag = -1;
            return;
        }
        *nullFlag = 0;
        // Dispatches on the message type shapeFor chose, so Int and Decimal both land in SQL_INT64
        // and text in SQL_VARYING.
        switch (f.type) {
        case SQL_INT64: {
            // A Decimal writes its raw scaled integer, matching the scale its shape declared.
            const int64_t raw = v.kind() == Value::Kind::Decimal ? v.toDecimal().raw() : v.toInt();
            std::memcpy(data, &raw, sizeof raw);
            break;
        }
        case SQL_BOOLEAN: *data = v.toBool() ? FB_TRUE : FB_FALSE; break;
        case SQL_TYPE_DATE: {
            const QDate d = v.toDate();
            const ISC_DATE encoded = detail::util()->encodeDate(d.year(), d.month(), d.day());
            std::memcpy(data, &encoded, sizeof encoded);
            break;
        }
        case SQL_TYPE_TIME: {
            const QTime t = v.toTime();
            // The engine counts time fractions in ten-thousandths of a second, so milliseconds are
            // multiplied by 10; readField divides by 10 on the way back.
            const ISC_TIME encoded = detail::util()->encodeTime(t.hour(), t.minute(), t.second(), t.msec() * 10);
            std::memcpy(data, &encoded, sizeof encoded);
            break;
        }
        case SQL_TIMESTAMP: {
            const QDateTime dt = v.toDateTime();
            ISC_TIMESTAMP ts;
            ts.timestamp_date = detail::util()->encodeDate(dt.date().year(), dt.date().month(), dt.date().day());
            ts.timestamp_time = detail::util()->encodeTime(dt.time().hour(), dt.time().minute(), dt.time().second(),
                                                           dt.time().msec() * 10);
            std::memcpy(data, &ts, sizeof ts);
            break;
        }
        case SQL_DOUBLE: {
            const double d = v.toDouble();
            std::memcpy(data, &d, sizeof d);
            break;
        }
        case SQL_VARYING: {
            // A two-byte length precedes the text; shapeFor has already held it to kMaxVarchar
            // bytes.
            const auto len = static_cast<unsigned short>(bytes.size());
            std::memcpy(data, &len, sizeof len);
            std::memcpy(data + sizeof len, bytes.constData(), len);
            break;
        }
        case SQL_BLOB: {
            const ISC_QUAD id = writeBlob(tr, bytes);
            std::memcpy(data, &id, sizeof id);
            break;
        }
        default: throw Error(QStringLiteral("不支持的参数类型 %1。").arg(f.type));
        }
    }

    ISC_QUAD writeBlob(Transaction& tr, const QByteArray& bytes)
    {
        detail::Status st;
        ISC_QUAD id{};
        // The blob is created in the caller's transaction and written in segments of at most
        // kBlobSegment bytes: 70000 bytes go as 32768, 32768 and 4464, and an empty value writes
        // no segment.
        IBlob* blob = db.impl()->requireAttachment()->createBlob(&st, tr.handle(), &id, 0, nullptr);
        st.check();
        for (qsizetype pos = 0; pos < bytes.size(); pos += kBlobSegment) {
            const auto chunk = static_cast<unsigned>(std::min<qsizetype>(kBlobSegment, bytes.size() - pos));
            blob->putSegment(&st, chunk, bytes.constData() + pos);
            // A failed segment releases the blob before throwing, since it is not closed.
            if (st.failed()) {
                blob->release();
                st.check();
            }
        }
        closeBlob(blob, st);
        return id;
    }

    // close() frees the blob on success only; on failure it must be released.
    static void closeBlob(IBlob* blob, detail::Status& st)
    {
        blob->close(&st);
        if (st.failed()) {
            blob->release();
            st.check();
        }
    }

    QByteArray readBlob(Transaction& tr, const ISC_QUAD& source)
    {
        detail::Status st;
        ISC_QUAD id = source;
        IBlob* blob = db.impl()->requireAttachment()->openBlob(&st, tr.handle(), &id, 0, nullptr);
        st.check();
        QByteArray bytes;
        char buffer[kBlobSegment];
        for (;;) {
            unsigned got = 0;
            const int rc = blob->getSegment(&st, sizeof buffer, buffer, &got);
            // OK and SEGMENT both carry data, SEGMENT a partial one; NO_DATA ends the blob, and
            // any other result releases it and throws.
            if (rc == IStatus::RESULT_OK || rc == IStatus::RESULT_SEGMENT) {
                bytes.append(buffer, got);
                continue;
            }
            if (rc == IStatus::RESULT_NO_DATA)
                break;
            blob->release();
            st.check();
        }
        closeBlob(blob, st);
        return bytes;
    }

    Row readRow(Transaction& tr)
    {
        std::vector<Value> row;
        row.reserve(outFields.size());
        for (const Field& f : outFields) {
            const unsigned char* data = outBuffer.data() + f.offset;
            short isNull = 0;
            std::memcpy(&isNull, outBuffer.data() + f.nullOffset, sizeof isNull);
            // A nonzero null flag yields a null Value without reading the data.
            if (isNull) {
                row.emplace_back();
                continue;
            }
            row.push_back(readField(tr, f, data));
        }
        return Row(columns, std::move(row));
    }

    Value readField(Transaction& tr, const Field& f, const unsigned char* data)
    {
        // With scale 0 an integer column reads as an integer; with a negative scale as a Decimal
        // from the raw value and scale, so raw 12345 at scale -2 is 123.45.
        auto scaled = [&](int64_t v) -> Value {
            if (f.scale == 0)
                return Value(static_cast<long long>(v));
            return Value(::Decimal::fromScaled(v, -f.scale));
        };
        switch (f.type) {
        case SQL_TEXT: {
            // Fixed-width octets come back whole, padding included.
            if (f.charset == detail::kCharsetOctets)
                return Value(QByteArray(reinterpret_cast<const char*>(data), f.length));
            QString text = decodeText(reinterpret_cast<const char*>(data), f.length, f.charset);
            // CHAR values come padded with blanks to their byte length.
            qsizetype end = text.size();
            // "AB  " reads back as "AB", and an all-blank value reads as empty.
            while (end > 0 && text.at(end - 1) == QLatin1Char(' '))
                --end;
            text.truncate(end);
            return Value(text);
        }
        case SQL_VARYING: {
            unsigned short len = 0;
            std::memcpy(&len, data, sizeof len);
            const char* bytes = reinterpret_cast<const char*>(data + sizeof len);
            if (f.charset == detail::kCharsetOctets)
                return Value(QByteArray(bytes, len));
            return Value(decodeText(bytes, len, f.charset));
        }
        case SQL_SHORT: {
            int16_t v;
            std::memcpy(&v, data, sizeof v);
            return scaled(v);
        }
        case SQL_LONG: {
            int32_t v;
            std::memcpy(&v, data, sizeof v);
            return scaled(v);
        }
        case SQL_INT64: {
            int64_t v;
            std::memcpy(&v, data, sizeof v);
            return scaled(v);
        }
        case SQL_FLOAT: {
            float v;
            std::memcpy(&v, data, sizeof v);
            return Value(static_cast<double>(v));
        }
        case SQL_DOUBLE:
        case SQL_D_FLOAT: {
            double v;
            std::memcpy(&v, data, sizeof v);
            return Value(v);
        }
        case SQL_BOOLEAN: return Value(*data != 0);
        case SQL_TYPE_DATE: {
            ISC_DATE d;
            std::memcpy(&d, data, sizeof d);
            unsigned y, m, day;
            detail::util()->decodeDate(d, &y, &m, &day);
            return Value(QDate(static_cast<int>(y), static_cast<int>(m), static_cast<int>(day)));
        }
        case SQL_TYPE_TIME: {
            ISC_TIME t;
            std::memcpy(&t, data, sizeof t);
            unsigned h, mi, s, frac;
            detail::util()->decodeTime(t, &h, &mi, &s, &frac);
            return Value(
                QTime(static_cast<int>(h), static_cast<int>(mi), static_cast<int>(s), static_cast<int>(frac / 10)));
        }
        case SQL_TIMESTAMP: {
            ISC_TIMESTAMP ts;
            std::memcpy(&ts, data, sizeof ts);
            unsigned y, m, d, h, mi, s, frac;
            detail::util()->decodeDate(ts.timestamp_date, &y, &m, &d);
            detail::util()->decodeTime(ts.timestamp_time, &h, &mi, &s, &frac);
            return Value(QDateTime(
                QDate(static_cast<int>(y), static_cast<int>(m), static_cast<int>(d)),
                QTime(static_cast<int>(h), static_cast<int>(mi), static_cast<int>(s), static_cast<int>(frac / 10))));
        }
        case SQL_BLOB: {
            ISC_QUAD id;
            std::memcpy(&id, data, sizeof id);
            const QByteArray bytes = readBlob(tr, id);
            // Only text blobs outside OCTETS become strings; every other blob stays bytes.
            if (f.subType == isc_blob_text && f.charset != detail::kCharsetOctets)
                return Value(QString::fromUtf8(bytes));
            return Value(bytes);
        }
        case SQL_NULL: return Value();
        default: throw Error(QStringLiteral("不支持的字段类型 %1。").arg(f.type));
        }
    }

    IMessageMetadata* inputMeta() { return values.empty() ? nullptr : input.p; }
    unsigned char* inputData() { return values.empty() ? nullptr : inBuffer.data(); }
    IMessageMetadata* outputMeta() { return outFields.empty() ? nullptr : output.p; }
    unsigned char* outputData() { return outFields.empty() ? nullptr : outBuffer.data(); }

    // Opens a cursor, hands each row to `take` until it returns false.
    template <typename Take>
    void fetch(Transaction& tr, Take&& take)
    {
        prepare(tr);
        buildInput(tr);
        detail::Status st;
        // The cursor runs under the caller's transaction with the freshly built input message.
        IResultSet* rs = statement->openCursor(&st, tr.handle(), inputMeta(), inputData(), outputMeta(), 0);
        st.check();
        try {
            for (;;) {
                const int rc = rs->fetchNext(&st, outputData());
                st.check();
                // Any result other than OK, NO_DATA at the end included, stops the loop.
                if (rc != IStatus::RESULT_OK)
                    break;
                if (!take(readRow(tr)))
                    break;
            }
        } catch (...) {
            // On any error, from the engine or from take, the cursor is only released so the first
            // exception reaches the caller.
            rs->release();
            throw;
        }
        // On a normal end, early stop included, the cursor is closed; a failed close releases it
        // and throws.
        rs->close(&st);
        if (st.failed()) {
            rs->release();
            st.check();
        }
    }

    qint64 run(Transaction& tr, std::optional<Row>* returned)
    {
        prepare(tr);
        // A select runs as a cursor even here: every row is fetched to count them, and the first
        // is kept for executeReturning.
        if (isSelect(statementType)) {
            qint64 n = 0;
            fetch(tr, [&](Row row) {
                if (returned && !*returned)
                    *returned = std::move(row);
                ++n;
                return true;
            });
            return n;
        }
        buildInput(tr);
        detail::Status st;
        // Statements with output, such as RETURNING or a block's CNT, fill outBuffer in this call
        // and are read as one row.
        statement->execute(&st, tr.handle(), inputMeta(), inputData(), outputMeta(), outputData());
        st.check();
        if (returned && !outFields.empty())
            *returned = readRow(tr);
        // Skips the round trip getAffectedRecords would cost on a server.
        if (singleRowInsert)
            return 1;
        const ISC_UINT64 affected = statement->getAffectedRecords(&st);
        st.check();
        return static_cast<qint64>(affected);
    }
};

Statement::Statement(const Database& db, const QString& sql) : Statement(db, sql, false) {}

// An invalid Database is refused before anything is parsed.
Statement::Statement(const Database& db, const QString& sql, bool positionalOnly) : impl_(std::make_unique<Impl>())
{
    if (!db.isValid())
        throw Error(QStringLiteral("数据库连接未建立。"));
    impl_->db = db;
    impl_->originalSql = sql;
    // Block text keeps its ":name" as written; only its "?" markers become parameters, each with
    // an empty name.
    if (positionalOnly) {
        // PSQL of our own: its ":name" are the block's variables.
        impl_->parsed.sql = sql;
        // One empty name per marker outside literals and comments, so values gets the same count.
        for (size_t i = markers(sql).size(); i > 0; --i)
            impl_->parsed.names << QString();
    } else {
        impl_->parsed = NamedParams::parse(sql);
    }
    // Every slot starts unset, so every parameter must be set before a run.
    impl_->values.resize(impl_->parsed.names.size());
}

Statement::~Statement() = default;
Statement::Statement(Statement&&) noexcept = default;
Statement& Statement::operator=(Statement&&) noexcept = default;

const QString& Statement::sql() const
{
    return impl_->originalSql;
}
int Statement::paramCount() const
{
    return static_cast<int>(impl_->values.size());
}

// Every position with the upper-cased name is set: ":d" and ":D" used twice both take the value;
// no match throws with the statement text.
Statement& Statement::set(QStringView name, const Value& value)
{
    const QString key = name.toString().toUpper();
    bool found = false;
    for (qsizetype i = 0; i < impl_->parsed.names.size(); ++i) {
        if (impl_->parsed.names.at(i) == key) {
            impl_->values[i] = value;
            found = true;
        }
    }
    if (!found)
        throw Error(QStringLiteral("语句中没有参数“%1”：%2").arg(name, impl_->originalSql));
    return *this;
}

// Positions are 0-based; outside the range the call throws.
Statement& Statement::set(int position, const Value& value)
{
    if (position < 0 || position >= paramCount())
        throw Error(QStringLiteral("参数位置 %1 超出范围：%2").arg(position).arg(impl_->originalSql));
    impl_->values[position] = value;
    return *this;
}

Statement& Statement::set(const Params& params)
{
    // The first unknown name throws after the earlier names have already been set.
    for (const auto& [name, value] : params)
        set(name, value);
    return *this;
}

void Statement::clearParams()
{
    // Unsets every slot, so a run that follows without new values fails naming the first missing
    // parameter.
    for (auto& v : impl_->values)
        v.reset();
}

void Statement::setBlockWrites(BlockWrites policy)
{
    blockWrites = policy;
}

qint64 Statement::preparedCount()
{
    return preparedStatements.load();
}

qint64 Statement::execute(Transaction& tr)
{
    return impl_->run(tr, nullptr);
}

qint64 Statement::executeBatch(Transaction& tr, const std::vector<Params>& batch)
{
    const BlockWrites policy = blockWrites.load();
    // ServerOnly turns blocks on for remote connections only; Always for embedded ones too.
    const bool blocks =
        policy == BlockWrites::Always || (policy == BlockWrites::ServerOnly && !impl_->db.params().isEmbedded());
    // A single row or a statement without parameters gains nothing from a block; an unblockable
    // text makes executeInBlocks return nullopt and falls through to row by row.
    if (blocks && batch.size() >= 2 && !impl_->parsed.names.isEmpty())
        if (const auto total = executeInBlocks(tr, batch))
            return *total;
    qint64 total = 0;
    for (const Params& params : batch) {
        // Each row starts from unset slots so a value left out cannot carry over from the previous
        // row.
        clearParams();
        set(params);
        total += impl_->run(tr, nullptr);
    }
    return total;
}

std::optional<qint64> Statement::executeInBlocks(Transaction& tr, const std::vector<Params>& batch)
{
    Impl& d = *impl_;
    Database::Impl& connection = *d.db.impl();
    // What a statement text allows is worked out once per connection and kept under its positional
    // text.
    auto known = connection.blockShapes.find(d.parsed.sql);
    if (known == connection.blockShapes.end()) {
        // Once per connection: what the engine makes of the parameters.
        d.prepare(tr);
        Database::Impl::BlockShape shape;
        shape.blockable = blockable(d.statementType, d.parsed.sql);
        for (const Field& f : d.engineFields) {
            shape.types << declaredType(f);
            if (shape.types.back().isEmpty())
                shape.blockable = false; // a type a block cannot declare: row by row
        }
        known = connection.blockShapes.emplace(d.parsed.sql, shape).first;
    }
    if (!known->second.blockable)
        return std::nullopt;
    const QStringList& types = known->second.types;
    const size_t perRow = static_cast<size_t>(d.parsed.names.size());
    // Which positions each name fills, as set() does.
    const auto positionsOf = [&](const QString& name) {
        std::vector<size_t> at;
        for (size_t k = 0; k < perRow; ++k)
            if (d.parsed.names.at(static_cast<qsizetype>(k)).compare(name, Qt::CaseInsensitive) == 0)
                at.push_back(k);
        return at;
    };
    // Largest follows the parameter limit, and for UPDATE and DELETE also kMaxBlockChanges: 5
    // parameters per row allow 1200 rows for inserts but 128 for updates.
    size_t largest = std::max<size_t>(1, kMaxBlockParams / perRow);
    if (d.statementType != isc_info_sql_stmt_insert)
        largest = std::min(largest, kMaxBlockChanges);
    qint64 total = 0;
    size_t done = 0;
    while (done < batch.size()) {
        // A batch of 300 inserts runs as a block of 256 and then one of 64 with N = 44.
        const size_t size = blockSize(batch.size() - done, largest);
        const size_t rows = std::min(size, batch.size() - done);
        const QString sql = blockSql(d.parsed.sql, types, size);
        // Blocks are cached on the connection by their full text, so batches of the same statement
        // and size reuse one prepared block.
        auto& block = connection.blocks[sql];
        if (!block) {
            // The block holds an unowned handle so the cache does not keep its connection alive,
            // and sends NULLs compactly.
            block.reset(new Statement(d.db.unowned(), sql, true));
            block->impl_->compactNulls = true;
        }
        // Every row parameter of the block is first set NULL so the rows past N have values; the
        // real rows overwrite theirs below.
        block->clearParams();
        // Position 0 is N, the count of rows this call fills.
        block->set(0, static_cast<qint64>(rows));
        for (size_t r = 0; r < size; ++r)
            for (size_t k = 0; k < perRow; ++k)
                block->set(static_cast<int>(1 + r * perRow + k), Value());
        for (size_t r = 0; r < rows; ++r) {
            std::vector<bool> given(perRow, false);
            for (const auto& [name, value] : batch[done + r]) {
                const auto at = positionsOf(name);
                if (at.empty())
                    throw Error(QStringLiteral("语句没有参数“%1”：%2").arg(name, d.originalSql));
                for (size_t k : at) {
                    // Row r's k-th parameter sits at 1 + r * perRow + k, after N.
                    block->set(static_cast<int>(1 + r * perRow + k), value);
                    given[k] = true;
                }
            }
            // A parameter left out is an error, never a NULL.
            for (size_t k = 0; k < perRow; ++k)
                if (!given[k])
                    throw Error(QStringLiteral("参数“%1”未赋值。").arg(d.parsed.names.at(static_cast<qsizetype>(k))));
        }
        std::optional<Row> counted;
        try {
            counted = block->executeReturning(tr);
        } catch (const Error& e) {
            // A block the engine finds too large is tried again smaller;
            // nothing of it was written.
            if (!isRequestTooLarge(e) || size <= 1)
                throw;
            // The oversized block leaves the cache, largest halves and the same rows go again
            // without advancing done: a 64-row block that fails tries again with largest 32, where
            // blockSize picks 16.
            connection.blocks.erase(sql);
            largest = size / 2;
            continue;
        }
        // The block must answer with exactly one row holding CNT.
        if (!counted || counted->size() != 1)
            throw Error(QStringLiteral("批量语句没有返回行数：%1").arg(d.originalSql));
        // The CNT values add up to the changed rows of the whole batch.
        total += (*counted)[0].toInt();
        done += rows;
    }
    return total;
}

std::optional<Row> Statement::executeReturning(Transaction& tr)
{
    std::optional<Row> row;
    impl_->run(tr, &row);
    return row;
}

std::vector<Row> Statement::fetchAll(Transaction& tr)
{
    std::vector<Row> rows;
    impl_->fetch(tr, [&](Row row) {
        rows.push_back(std::move(row));
        return true;
    });
    return rows;
}

std::optional<Row> Statement::fetchOne(Transaction& tr)
{
    std::optional<Row> first;
    // Returning false after the first row stops the fetch and closes the cursor.
    impl_->fetch(tr, [&](Row row) {
        first = std::move(row);
        return false;
    });
    return first;
}

std::vector<Row> Statement::fetchPage(Transaction& tr, qint64 skip, qint64 count)
{
    // A zero or negative count returns no rows without running anything.
    if (count <= 0)
        return {};
    // pagedSql only appends after the text, so its parameters parse in the same order and the
    // copied values line up position by position; the page statement is prepared for this call
    // alone.
    Statement page(impl_->db, pagedSql(impl_->originalSql, skip, count));
    page.impl_->values = impl_->values;
    return page.fetchAll(tr);
}

std::shared_ptr<const Columns> Statement::columns(Transaction& tr)
{
    // Prepares when needed but runs nothing, so the labels are known before any row is read.
    impl_->prepare(tr);
    return impl_->columns;
}

QString Statement::pagedSql(const QString& sql, qint64 skip, qint64 count)
{
    QString base = sql.trimmed();
    while (base.endsWith(QLatin1Char(';')))
        base.chop(1);
    // "SELECT A FROM T;" with skip 20 and count 10 becomes "SELECT A FROM T" followed by a new
    // line and "OFFSET 20 ROWS FETCH NEXT 10 ROWS ONLY"; a negative skip counts as 0.
    return base
           + QStringLiteral("\nOFFSET %1 ROWS FETCH NEXT %2 ROWS ONLY")
                 .arg(std::max<qint64>(skip, 0))
                 .arg(std::max<qint64>(count, 0));
}

std::vector<Row> query(Transaction& tr, const QString& sql, const Params& params)
{
    // A one-off statement: prepared for this call and freed when it returns.
    Statement st(tr.database(), sql);
    st.set(params);
    return st.fetchAll(tr);
}

std::optional<Row> queryOne(Transaction& tr, const QString& sql, const Params& params)
{
    Statement st(tr.database(), sql);
    st.set(params);
    return st.fetchOne(tr);
}

qint64 execute(Transaction& tr, const QString& sql, const Params& params)
{
    Statement st(tr.database(), sql);
    st.set(params);
    return st.execute(tr);
}

Statement& kept(const Database& db, const QString& sql)
{
    if (!db.isValid())
        throw Error(QStringLiteral("数据库连接未建立。"));
    // Cached on the connection under the exact text, so texts that differ only in spacing or case
    // get separate statements.
    auto& slot = db.impl()->kept[sql];
    if (!slot)
        slot = std::make_unique<Statement>(db.unowned(), sql);
    // Cleared on each hand-out so no value from an earlier caller reaches this one.
    slot->clearParams();
    return *slot;
}

std::vector<Row> queryKept(Transaction& tr, const QString& sql, const Params& params)
{
    // set throws on a name the statement lacks before anything runs.
    return kept(tr.database(), sql).set(params).fetchAll(tr);
}

std::optional<Row> queryOneKept(Transaction& tr, const QString& sql, const Params& params)
{
    return kept(tr.database(), sql).set(params).fetchOne(tr);
}

qint64 executeKept(Transaction& tr, const QString& sql, const Params& params)
{
    return kept(tr.database(), sql).set(params).execute(tr);
}

} // namespace fb
