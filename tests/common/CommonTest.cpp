#include "common/Common.h"
#include "data/Compression.h"

#include <QDir>
#include <QStorageInfo>

#include <gtest/gtest.h>
#include <zlib.h>

#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

QString q(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// QString comparisons through std::string, so a failure shows the text.
std::string s(const QString& text)
{
    return text.toStdString();
}

// --- TextBefore / TextAfter --------------------------------------------------

TEST(TextSplit, FirstSeparatorDividesCodeAndName)
{
    struct Case {
        const char* text;
        const char* separator;
        const char* before;
        const char* after;
    };
    const Case cases[] = {
        {"12)Drinks", ")", "12", "Drinks"},
        {"Drinks", ")", "", ""}, // no code: neither half is invented
        {"", ")", "", ""},
        {")Drinks", ")", "", "Drinks"},
        {"12)", ")", "12", ""},
        {"1)2)Tea", ")", "1", "2)Tea"}, // a name may contain the separator
        {"A--B--C", "--", "A", "B--C"},
        {"12)Drinks", ")D", "12", "rinks"},
        {"A-B", "--", "", ""}, // half a multi-character separator is none
        {"12)饮料", ")", "12", "饮料"},
        {"12）饮料", "）", "12", "饮料"},
        {"12）饮料", ")", "", ""}, // the full-width bracket is another character
        {"供应商：华联超市", "：", "供应商", "华联超市"},
        {"12)Drinks", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " | " + c.separator);
        EXPECT_EQ(s(TextBefore(q(c.text), q(c.separator))), c.before);
        EXPECT_EQ(s(TextAfter(q(c.text), q(c.separator))), c.after);
    }
}

// --- SqlBeforeWhere ------------------------------------------------------------

TEST(SqlBeforeWhere, CutsAtFirstWhereInAnyCase)
{
    struct Case {
        const char* sql;
        const char* expected;
    };
    const Case cases[] = {
        {"SELECT * FROM GOODS WHERE ID=1", "SELECT * FROM GOODS "},
        {"select * from goods where id=1", "SELECT * FROM GOODS "},
        {"Select a From t wHeRe a='x'", "SELECT A FROM T "},
        {"SELECT * FROM T WHERE A IN (SELECT B FROM U WHERE C=1)", "SELECT * FROM T "},
        {"select 名称 from 商品 where 编号=1", "SELECT 名称 FROM 商品 "},
        // Letters outside ASCII keep their case and their length.
        {"select straße, ǆ from t where x", "SELECT STRAßE, ǆ FROM T "},
        // The first occurrence counts even inside a name; screens avoid such
        // names rather than rely on a smarter search.
        {"select nowhere from t where x=1", "SELECT NO"},
        {"where x=1", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(s(SqlBeforeWhere(q(c.sql))), c.expected);
    }
}

TEST(SqlBeforeWhere, WithoutWhereReturnsTextUnchanged)
{
    for (const char* sql : {"select * from goods order by id", "select 名称 from 商品", "", "whe re"}) {
        SCOPED_TRACE(sql);
        EXPECT_EQ(s(SqlBeforeWhere(q(sql))), sql);
    }
}

// --- dates -------------------------------------------------------------------

TEST(LastDayOfMonth, EndsEachKindOfMonth)
{
    struct Case {
        QDate date;
        QDate expected;
    };
    const Case cases[] = {
        {QDate(2024, 2, 10), QDate(2024, 2, 29)},   {QDate(2023, 2, 10), QDate(2023, 2, 28)},
        {QDate(2000, 2, 1), QDate(2000, 2, 29)},    {QDate(1900, 2, 1), QDate(1900, 2, 28)},
        {QDate(2023, 12, 15), QDate(2023, 12, 31)}, {QDate(2023, 12, 31), QDate(2023, 12, 31)},
        {QDate(2023, 1, 31), QDate(2023, 1, 31)},   {QDate(2023, 4, 1), QDate(2023, 4, 30)},
        {QDate(2023, 7, 1), QDate(2023, 7, 31)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(s(c.date.toString(Qt::ISODate)));
        EXPECT_EQ(LastDayOfMonth(c.date), c.expected);
    }
    EXPECT_FALSE(LastDayOfMonth(QDate()).isValid());
}

TEST(IsValidDate, AcceptsRealDatesInTheProgramsFormat)
{
    struct Case {
        const char* text;
        bool valid;
    };
    const Case cases[] = {
        {"2024-02-29", true},     {"2023-02-29", false},
        {"2000-02-29", true},     {"1900-02-29", false},
        {"2023-12-31", true},     {"2023-04-31", false},
        {"2023-13-01", false},    {"2023-00-10", false},
        {"2023-01-00", false},    {"2024-3-5", true},
        {"2024-03-5", true},      {" 2024-03-05 ", true},
        {"\t2024-03-05\n", true}, {"2024-003-05", false},
        {"24-03-05", false},      {"2024/03/05", false},
        {"20240305", false},      {"2024-03-05 10:00:00", false},
        {"2024-03-05x", false},   {"２０２４-03-05", false},
        {"2024-03-", false},      {"", false},
        {"   ", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(IsValidDate(q(c.text)), c.valid);
    }
}

TEST(FormatDateTime, MidnightShowsOnlyTheDate)
{
    struct Case {
        QDateTime value;
        const char* expected;
    };
    const QDate day(2024, 3, 5);
    const Case cases[] = {
        {QDateTime(day, QTime(0, 0)), "2024-03-05"},
        {QDateTime(day, QTime(0, 0, 0, 500)), "2024-03-05"}, // shows as 00:00:00
        {QDateTime(day, QTime(0, 0, 1)), "2024-03-05 00:00:01"},
        {QDateTime(day, QTime(0, 1)), "2024-03-05 00:01:00"},
        {QDateTime(day, QTime(7, 8, 9)), "2024-03-05 07:08:09"},
        {QDateTime(day, QTime(12, 0)), "2024-03-05 12:00:00"},
        {QDateTime(day, QTime(23, 59, 59, 999)), "2024-03-05 23:59:59"},
        {QDateTime(), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(s(FormatDateTime(c.value)), c.expected);
    }
}

TEST(FormatDateTime, NowTextIsTheCurrentTime)
{
    const QDateTime before = QDateTime::currentDateTime();
    const QString text = NowText();
    const QDateTime after = QDateTime::currentDateTime();

    QDateTime parsed = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    if (!parsed.isValid())
        parsed = QDateTime(QDate::fromString(text, QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
    ASSERT_TRUE(parsed.isValid()) << s(text);
    const QDateTime beforeSecond = before.addMSecs(-before.time().msec());
    EXPECT_GE(parsed, beforeSecond) << s(text);
    EXPECT_LE(parsed, after) << s(text);
}

// --- AmountInWords ----------------------------------------------------------

TEST(AmountInWords, EveryDigitWithItsUnit)
{
    struct Case {
        const char* amount;
        const char* words;
    };
    const Case cases[] = {
        {"100", "壹佰零拾零元零角零分"},
        {"0.5", "零元伍角零分"},
        {"5678.9", "伍仟陆佰柒拾捌元玖角零分"},
        {"-3", "负叁元零角零分"},
        {"0", "零元零角零分"},
        {"0.01", "零元零角壹分"},
        {"10.1", "壹拾零元壹角零分"},
        {"1234567890.12", "壹拾贰亿叁仟肆佰伍拾陆万柒仟捌佰玖拾零元壹角贰分"},
        {"999999999999.99", "玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分"},
        {"-999999999999.99", "负玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        EXPECT_EQ(s(AmountInWords(Decimal::parse(q(c.amount)))), c.words);
    }
}

// The words round to fen as the figure printed beside them: half away from zero.
TEST(AmountInWords, RoundsToFenAsTheFigureIsShown)
{
    struct Case {
        const char* amount;
        const char* words;
    };
    const Case cases[] = {
        {"0.005", "零元零角壹分"},  {"0.0049", "零元零角零分"}, {"0.015", "零元零角贰分"},
        {"0.025", "零元零角叁分"},  {"0.125", "零元壹角叁分"},
        {"9.995", "壹拾零元零角零分"}, // carries into a new digit
        {"-0.004", "零元零角零分"},    // nothing left to be negative
        {"-0.005", "负零元零角壹分"}, {"-0.015", "负零元零角贰分"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        const Decimal amount = Decimal::parse(q(c.amount));
        EXPECT_EQ(s(AmountInWords(amount)), c.words);
        // Digit for digit the figure shown at the money format.
        QString digits = amount.format(u"0.00");
        digits.remove(u'-');
        digits.remove(u'.');
        QString fromWords;
        for (const QChar ch : QString::fromUtf8(c.words)) {
            const qsizetype at = QStringLiteral("零壹贰叁肆伍陆柒捌玖").indexOf(ch);
            if (at >= 0)
                fromWords += QChar(static_cast<char16_t>(u'0' + at));
        }
        EXPECT_EQ(fromWords, digits);
    }
}

TEST(AmountInWords, BeyondTwelveIntegerDigitsIsEmpty)
{
    for (const char* amount :
         {"1000000000000", "-1000000000000", "999999999999.995", "922337203685477.5807", "-922337203685477.5808"}) {
        SCOPED_TRACE(amount);
        EXPECT_TRUE(AmountInWords(Decimal::parse(q(amount))).isEmpty());
    }
    EXPECT_FALSE(AmountInWords(Decimal::parse(u"999999999999.994")).isEmpty());
}

// --- QuotedStr / QuotedLike -------------------------------------------------

TEST(SqlQuoting, DoublesEverySingleQuote)
{
    struct Case {
        const char* value;
        const char* quoted;
        const char* like;
    };
    const Case cases[] = {
        {"abc", "'abc'", "'%abc%'"},
        {"", "''", "'%%'"},
        {"O'Brien", "'O''Brien'", "'%O''Brien%'"},
        {"'", "''''", "'%''%'"},
        {"''", "''''''", "'%''''%'"},
        {"x' OR '1'='1", "'x'' OR ''1''=''1'", "'%x'' OR ''1''=''1%'"},
        {"华联'超市", "'华联''超市'", "'%华联''超市%'"},
        {"“华联”", "'“华联”'", "'%“华联”%'"}, // Chinese quotation marks are text
        {"50%_off", "'50%_off'", "'%50%_off%'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(s(QuotedStr(q(c.value))), c.quoted);
        EXPECT_EQ(s(QuotedLike(q(c.value))), c.like);
    }
}

// --- CompressStream / DecompressStream -------------------------------------

QByteArray randomBytes(qsizetype size, unsigned seed)
{
    std::mt19937 generator(seed);
    QByteArray data(size, Qt::Uninitialized);
    for (char& c : data)
        c = char(generator() & 0xFF);
    return data;
}

// Rows of a table as a database page holds them: very repetitive.
QByteArray tableLikeBytes(qsizetype size)
{
    QByteArray data;
    data.reserve(size + 64);
    for (int row = 0; data.size() < size; ++row)
        data += "GOODS|" + QByteArray::number(row) + "|可口可乐 330ml|瓶|2.5000|0|\n";
    data.truncate(size);
    return data;
}

QByteArray header(std::uint32_t length)
{
    QByteArray bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = char((length >> (8 * i)) & 0xFF);
    return bytes;
}

std::uint32_t statedLength(const QByteArray& stream)
{
    std::uint32_t length = 0;
    for (int i = 0; i < 4; ++i)
        length |= std::uint32_t(static_cast<unsigned char>(stream[i])) << (8 * i);
    return length;
}

QByteArray zlibCompress(const QByteArray& data, int level)
{
    uLongf size = compressBound(uLong(data.size()));
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    const int ret = compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                              reinterpret_cast<const Bytef*>(data.constData()), uLong(data.size()), level);
    EXPECT_EQ(ret, Z_OK);
    out.truncate(qsizetype(size));
    return out;
}

// Another wrapper around the same deflate data (raw: -15, gzip: 31).
QByteArray deflateWithWindowBits(const QByteArray& data, int windowBits)
{
    z_stream zs{};
    EXPECT_EQ(deflateInit2(&zs, 9, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY), Z_OK);
    QByteArray out(qsizetype(deflateBound(&zs, uLong(data.size()))), Qt::Uninitialized);
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    zs.avail_in = uInt(data.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = uInt(out.size());
    EXPECT_EQ(deflate(&zs, Z_FINISH), Z_STREAM_END);
    out.truncate(qsizetype(zs.total_out));
    deflateEnd(&zs);
    return out;
}

TEST(CompressStream, RoundTrips)
{
    struct Case {
        const char* name;
        QByteArray data;
    };
    const Case cases[] = {
        {"one byte", QByteArray("x")},
        {"random 3 MB", randomBytes(3 << 20, 1)},
        {"table rows 8 MB", tableLikeBytes(8 << 20)},
        {"zeros 5 MB", QByteArray(5 << 20, '\0')},
        {"random then zeros", randomBytes(1 << 20, 2) + QByteArray(2 << 20, '\0')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray stream = c.data;
        ASSERT_TRUE(CompressStream(stream));
        EXPECT_EQ(statedLength(stream), std::uint32_t(c.data.size()));
        ASSERT_TRUE(DecompressStream(stream));
        EXPECT_TRUE(stream == c.data);
    }
}

TEST(CompressStream, WritesLittleEndianLengthThenZlibAtLevelNine)
{
    struct Case {
        qsizetype size;
        unsigned char bytes[4];
    };
    const Case cases[] = {
        {1, {0x01, 0x00, 0x00, 0x00}},
        {300, {0x2C, 0x01, 0x00, 0x00}},
        {0x12345, {0x45, 0x23, 0x01, 0x00}},
        {0x01020304, {0x04, 0x03, 0x02, 0x01}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        const QByteArray data = tableLikeBytes(c.size);
        QByteArray stream = data;
        ASSERT_TRUE(CompressStream(stream));
        ASSERT_GT(stream.size(), 4);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(static_cast<unsigned char>(stream[i]), c.bytes[i]) << "byte " << i;
        // Byte for byte what compress2 makes, so any zlib reader accepts it.
        EXPECT_TRUE(stream.mid(4) == zlibCompress(data, Z_BEST_COMPRESSION));
    }
}

TEST(CompressStream, RefusesEmptyInput)
{
    QByteArray null;
    EXPECT_FALSE(CompressStream(null));
    EXPECT_TRUE(null.isEmpty());
    QByteArray empty("");
    EXPECT_FALSE(CompressStream(empty));
    EXPECT_TRUE(empty.isEmpty());
}

// The length field cannot state 4 GiB. The pages are only reserved, never
// touched, so the test costs no memory when the input is refused at once.
TEST(CompressStream, RefusesFourGibibytesUnchanged)
{
    constexpr std::size_t kSize = std::size_t(1) << 32;
    void* pages = mmap(nullptr, kSize, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (pages == MAP_FAILED)
        GTEST_SKIP() << "no address space for 4 GiB";
    QByteArray huge = QByteArray::fromRawData(static_cast<const char*>(pages), qsizetype(kSize));
    EXPECT_FALSE(CompressStream(huge));
    EXPECT_EQ(huge.constData(), pages);
    EXPECT_EQ(huge.size(), qsizetype(kSize));
    huge = QByteArray();
    munmap(pages, kSize);
}

// Backups written by other tools (or older builds) that used compress2 at
// any level, with the header written by hand.
TEST(DecompressStream, ReadsAnyZlibStreamWithHandWrittenHeader)
{
    struct Case {
        const char* name;
        QByteArray data;
        int level;
    };
    const Case cases[] = {
        {"random, level 9", randomBytes(1 << 20, 3), 9},
        {"table rows, level 9", tableLikeBytes(2 << 20), 9},
        {"table rows, level 1", tableLikeBytes(2 << 20), 1},
        {"table rows, stored", tableLikeBytes(200000), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray stream = header(std::uint32_t(c.data.size())) + zlibCompress(c.data, c.level);
        ASSERT_TRUE(DecompressStream(stream));
        EXPECT_TRUE(stream == c.data);
    }
}

// Zeros reach deflate's best ratio; the guard against lying headers must not
// refuse the real thing.
TEST(DecompressStream, AcceptsDataAtZlibsBestRatio)
{
    const QByteArray zeros(64 << 20, '\0');
    QByteArray stream = zeros;
    ASSERT_TRUE(CompressStream(stream));
    EXPECT_GT(zeros.size() / (stream.size() - 4), 1000);
    ASSERT_TRUE(DecompressStream(stream));
    EXPECT_TRUE(stream == zeros);
}

TEST(DecompressStream, RejectsDamageAndLeavesBufferUnchanged)
{
    const QByteArray data = tableLikeBytes(300000) + randomBytes(5000, 4);
    QByteArray valid = data;
    ASSERT_TRUE(CompressStream(valid));
    const QByteArray body = valid.mid(4);
    const std::uint32_t length = std::uint32_t(data.size());

    auto flipped = [&](qsizetype at) {
        QByteArray copy = valid;
        copy[at] = char(copy[at] ^ 0x20);
        return copy;
    };
    struct Case {
        const char* name;
        QByteArray stream;
    };
    const Case cases[] = {
        {"empty", QByteArray()},
        {"one byte", valid.left(1)},
        {"header only", valid.left(4)},
        {"header and one byte", valid.left(5)},
        {"header and two bytes", valid.left(6)},
        {"last byte missing", valid.chopped(1)},
        {"half the body", valid.left(4 + body.size() / 2)},
        {"zlib header damaged", flipped(4)},
        {"data damaged", flipped(4 + body.size() / 2)},
        {"checksum damaged", flipped(valid.size() - 1)},
        {"states one byte less", header(length - 1) + body},
        {"states one byte more", header(length + 1) + body},
        {"states half", header(length / 2) + body},
        {"states nothing", header(0) + body},
        {"states nothing and holds nothing", header(0) + zlibCompress(QByteArray(), 9)},
        {"byte after the stream", valid + 'x'},
        {"second stream after the first", valid + body},
        {"raw deflate, no zlib wrapper", header(length) + deflateWithWindowBits(data, -15)},
        {"gzip wrapper", header(length) + deflateWithWindowBits(data, 31)},
        {"not compressed", header(length) + data},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray stream = c.stream;
        EXPECT_FALSE(DecompressStream(stream));
        EXPECT_TRUE(stream == c.stream);
    }
}

// A zlib stream of `count` zero bytes, coded by hand as deflate itself codes
// them (a literal zero, then matches of 258 bytes at distance 1, in one block
// of the fixed code), in a fraction of the time deflate would take.
QByteArray zerosStream(qint64 count)
{
    QByteArray out = QByteArray::fromHex("7801");
    std::uint64_t bits = 0;
    int pending = 0;
    auto put = [&](std::uint32_t value, int n) { // least significant bit first
        bits |= std::uint64_t(value) << pending;
        for (pending += n; pending >= 8; pending -= 8, bits >>= 8)
            out += char(bits & 0xFF);
    };
    auto code = [&](std::uint32_t value, int n) { // Huffman codes go most significant bit first
        std::uint32_t reversed = 0;
        for (int i = 0; i < n; ++i)
            reversed |= ((value >> i) & 1u) << (n - 1 - i);
        put(reversed, n);
    };
    put(1, 1);     // the last block
    put(1, 2);     // of the fixed code
    code(0x30, 8); // literal 0
    qint64 left = count - 1;
    for (; left >= 258; left -= 258) {
        code(0xC5, 8); // length 258
        code(0, 5);    // distance 1
    }
    for (; left > 0; --left)
        code(0x30, 8);
    code(0, 7); // end of block
    if (pending > 0)
        put(0, 8 - pending);
    const std::uint32_t adler = (std::uint32_t(count % 65521) << 16) | 1u; // zeros leave the first sum at 1
    for (int shift = 24; shift >= 0; shift -= 8)
        out += char((adler >> shift) & 0xFF);
    return out;
}

// A true stream that inflates to three gigabytes of zeros: no account set
// comes near that, and a restore would hold it all in memory and then write
// it to a disk that may not have room for it.
TEST(DecompressStream, RefusesMoreThanAnyAccountSet)
{
    QByteArray small = header(10 << 20) + zerosStream(10 << 20);
    ASSERT_TRUE(DecompressStream(small)); // the stream is sound
    EXPECT_TRUE(small == QByteArray(10 << 20, '\0'));

    constexpr qint64 kThreeGigabytes = qint64(3) * 1000 * 1000 * 1000;
    const QByteArray stream = header(std::uint32_t(kThreeGigabytes)) + zerosStream(kThreeGigabytes);
    ASSERT_LT(stream.size(), 24 << 20);
    QByteArray copy = stream;
    EXPECT_FALSE(DecompressStream(copy));
    EXPECT_TRUE(copy == stream);
}

// The limit a restore passes is the room on the disk it writes to.
TEST(DecompressStream, RefusesMoreThanTheGivenLimit)
{
    const QByteArray data = tableLikeBytes(3 << 20);
    QByteArray stream = data;
    ASSERT_TRUE(CompressStream(stream));
    const QByteArray valid = stream;
    EXPECT_FALSE(DecompressStream(stream, data.size() - 1));
    EXPECT_TRUE(stream == valid);
    EXPECT_TRUE(DecompressStream(stream, data.size()));
    EXPECT_TRUE(stream == data);

    const qint64 limit = BackupBodyLimitFor(QDir::tempPath());
    EXPECT_GT(limit, 0);
    EXPECT_LE(limit, kMaxBackupBody);
    EXPECT_LT(limit, QStorageInfo(QDir::tempPath()).bytesAvailable());
    EXPECT_EQ(BackupBodyLimitFor(QStringLiteral("/no/such/folder")), 0);
}

// A header claiming 4 GiB in front of a few bytes is refused before anything
// that size is reserved. Run in a child whose address space cannot hold it:
// without the limit an untouched allocation would go unnoticed.
TEST(DecompressStreamDeathTest, HugeStatedLengthAllocatesNothing)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The start of a real stream of endless zeros, so that it inflates a
    // little before it runs out.
    const QByteArray start = zlibCompress(QByteArray(1 << 20, '\0'), 9).left(16);
    const QByteArray stream = header(0xFFFFFFFFu) + start;
    ASSERT_EQ(stream.size(), 20);

    auto run = [&stream] {
        long pages = 0;
        if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(statm, "%ld", &pages) != 1)
                pages = 0;
            std::fclose(statm);
        }
        if (pages <= 0)
            std::_Exit(2);
        const rlim_t limit = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (rlim_t(256) << 20);
        const rlimit rl{limit, limit};
        if (setrlimit(RLIMIT_AS, &rl) != 0)
            std::_Exit(3);
        QByteArray copy = stream;
        const bool refused = !DecompressStream(copy) && copy == stream;
        std::_Exit(refused ? 0 : 1);
    };
    EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "");
}

} // namespace
