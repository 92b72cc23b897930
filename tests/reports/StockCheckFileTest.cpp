// `holmsale --check-stock` on files that are not a healthy, closed account
// set: each is told in one Chinese sentence, none is reported as agreeing,
// and no file checked changes by a single byte.

#include "StockFixture.h"
#include "app/StockCheckCommand.h"
#include "data/fb/Database.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtEndian>
#include <functional>

namespace {

// Returns the SHA-256 of the whole file, or an empty array when it cannot be opened, so the before
// and after comparisons also match when a file is unreadable both times.
QByteArray fileHash(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(&f);
    return h.result();
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The ASSERTs only leave this helper on failure; the calling test keeps running.
void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Reads the little-endian 16-bit word at byte 16 of the first page, which every helper here uses
// as the page size.
int pageSizeOf(const QByteArray& db)
{
    return qFromLittleEndian<quint16>(db.constData() + 16);
}

// The page numbers of a kind (Firebird's page type in the first byte).
std::vector<int> pagesOfType(const QByteArray& db, char type)
{
    // Only whole pages are scanned. With a size of 8192 and a 20000-byte file, pages 0 and 1 are
    // checked, and the trailing 3616 bytes are skipped.
    std::vector<int> out;
    const int size = pageSizeOf(db);
    for (int p = 0; (p + 1) * size <= db.size(); ++p)
        if (db.at(p * size) == type)
            out.push_back(p);
    return out;
}

constexpr char kDataPage = 5;

class StockCheckFileTest : public StockFixture {
protected:
    // Closes the set first, so the copy in `set` holds the file as a closed set.
    StockCheckFileTest()
    {
        t.dm.DataModuleDestroy();
        set = readAll(t.folder.dataDir() + QStringLiteral("test.FDB"));
    }

    struct Outcome {
        int code;
        QString out;
        QString err;
    };
    Outcome run(const QString& file)
    {
        QString out, err;
        QTextStream o(&out), e(&err);
        const int code = StockCheckCommand::run({file}, t.folder.path(), o, e);
        return {code, out, err};
    }

    QByteArray set; // the closed account set of the fixture
    QTemporaryDir scratch;
};

TEST_F(StockCheckFileTest, EveryKindOfBadFileIsToldInChineseAndStaysAsItWas)
{
    ASSERT_FALSE(set.isEmpty());
    const int page = pageSizeOf(set);
    const std::vector<int> dataPages = pagesOfType(set, kDataPage);
    // Both damage cases change the last data page, so the set needs at least two.
    ASSERT_GE(dataPages.size(), 2u);
    const QString damaged = QStringLiteral("账套文件已损坏，无法核对库存，请用备份恢复账套：");
    const QString notASet = QStringLiteral("这个文件不是本程序的账套：");
    struct Case {
        const char* what;
        std::function<QByteArray()> bytes; // empty: made by `make`
        QString err;                        // start of the one line on the error stream
        std::function<void(const QString&)> make = nullptr;
    };
    // The first three cases and the freshly created database must be rejected as not a set.
    // Truncations, a changed page type and a scrambled data page must be reported as damage.
    const Case cases[] = {
        {"junk", [] { return QByteArray(200000, 'x'); }, notASet},
        {"empty", [] { return QByteArray(); }, notASet},
        {"text", [] { return QByteArray("SQLite format 3\0 not ours", 26); }, notASet},
        {"cut inside a page", [&] { return set.left(set.size() - page / 2); }, damaged},
        {"cut at a page", [&] { return set.left(set.size() / page / 2 * page); }, damaged},
        {"a data page of another type",
         [&] {
             QByteArray b = set;
             // Only the page-type byte of the last data page changes.
             b[dataPages.back() * page] = 7;
             return b;
         },
         damaged},
        {"a data page overwritten",
         [&] {
             QByteArray b = set;
             // XORs bytes 16 through the end of the page, so the first 16 bytes, including the
             // type byte, still mark it as a data page.
             for (int i = 16; i < page; ++i)
                 b[dataPages.back() * page + i] = static_cast<char>(b.at(dataPages.back() * page + i) ^ 0x5A);
             return b;
         },
         damaged},
        {"another program's database", nullptr, notASet,
         [](const QString& path) {
             fb::Database::create(fb::ConnectionParams::embedded(path, TestProgramFolder::embeddedUser()))
                 .detach();
         }},
    };
    // Each case writes its file, hashes it, and runs the check. It then expects code 2, exactly
    // one error line made of the message and the path, nothing on stdout, and an unchanged hash.
    for (const Case& c : cases) {
        const QString path = scratch.filePath(QString::fromUtf8(c.what) + QStringLiteral(".FDB"));
        if (c.make)
            c.make(path);
        else
            writeAll(path, c.bytes());
        const QByteArray before = fileHash(path);
        const Outcome o = run(path);
        EXPECT_EQ(o.code, 2) << c.what << ' ' << o.out.toStdString();
        EXPECT_EQ(o.err, c.err + path + QLatin1Char('\n')) << c.what;
        EXPECT_TRUE(o.out.isEmpty()) << c.what << ' ' << o.out.toStdString();
        EXPECT_EQ(fileHash(path), before) << c.what;
    }
}

// A set with a mismatch must give code 1 and its report. A copy of the template must give code 0.
// Neither file may change.
TEST_F(StockCheckFileTest, AHealthySetAndTheTemplateAreCheckedWithoutAByteChanged)
{
    t.dm.DataModuleCreate();
    t.exec("UPDATE STOCKINFO SET SPQTY=50 WHERE CKNAME='主仓库' AND SPCODE='G2'");
    t.dm.DataModuleDestroy();
    const QString templ = scratch.filePath(QStringLiteral("HolmSale.FDB"));
    // The template is copied into the scratch folder, so the check reads the copy rather than the
    // fixture's template file.
    ASSERT_TRUE(QFile::copy(TestProgramFolder::templateFile(), templ));
    struct Case {
        QString file;
        int code;
        QString out;
    };
    const Case cases[] = {
        {t.folder.dataDir() + QStringLiteral("test.FDB"), 1,
         QStringLiteral("主仓库 G2 G2: 库存 50, 单据合计 3\n共1条库存记录与已审核单据不符。\n") +
             QString::fromUtf8(StockCheckCommand::kRecomputeHint) + QLatin1Char('\n')},
        {templ, 0, QStringLiteral("库存与已审核单据相符。\n")},
    };
    for (const Case& c : cases) {
        const QByteArray before = fileHash(c.file);
        const Outcome o = run(c.file);
        EXPECT_EQ(o.code, c.code) << o.err.toStdString();
        EXPECT_EQ(o.out, c.out);
        EXPECT_EQ(fileHash(c.file), before) << c.file.toStdString();
    }
}

TEST_F(StockCheckFileTest, ASetThatIsOpenIsNotRead)
{
    // While the data module holds the set open, the check must refuse with code 2 and the in-use
    // message, and write nothing to stdout.
    t.dm.DataModuleCreate(); // the program has it open
    const QString file = t.folder.dataDir() + QStringLiteral("test.FDB");
    const Outcome o = run(file);
    EXPECT_EQ(o.code, 2);
    EXPECT_EQ(o.err, QStringLiteral("账套正在使用中，请先退出打开它的程序再核对：") + file + QLatin1Char('\n'));
    EXPECT_TRUE(o.out.isEmpty());
}

} // namespace
