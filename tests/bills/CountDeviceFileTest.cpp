// The text files of a hand-held counting device, read into barcodes and
// quantities.

#include "bills/CountDeviceFile.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include <sys/stat.h>

using CountDeviceFile::Separator;

namespace {

struct Expected {
    QString barcode;
    // The quantity is compared as text so that, for example, "1.5" and "0.25" are checked exactly.
    QString qty; // Decimal::toString()
};

struct Case {
    const char* name;
    QByteArray bytes;
    Separator separator;
    // The largest number of rows to read; reading stops once it is reached.
    int room;
    std::vector<Expected> rows;
    // The message expected when reading stops at a bad line; empty when there is none.
    QString error;
};

std::vector<Expected> rowsOf(const CountDeviceFile::Result& r)
{
    std::vector<Expected> out;
    for (const auto& row : r.rows)
        out.push_back({row.barcode, row.qty.toString()});
    return out;
}

void expectRows(const std::vector<Expected>& got, const std::vector<Expected>& want)
{
    // Sizes are asserted first so the loop below never indexes past either vector.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].barcode, want[i].barcode) << "row " << i;
        EXPECT_EQ(got[i].qty, want[i].qty) << "row " << i;
    }
}

QByteArray utf8(const char16_t* text)
{
    return QString::fromUtf16(text).toUtf8();
}

} // namespace

TEST(CountDeviceFileTest, ParsesTheFilesDevicesWrite)
{
    const Separator comma = Separator::Comma;
    const Separator tab = Separator::Tab;
    // 饮料 in GBK: D2FB C1CF; 多: B6E0
    const Case cases[] = {
        {"comma", "6901234,5\n6901235,12\n", comma, 1000, {{"6901234", "5"}, {"6901235", "12"}}, {}},
        {"tab", "6901234\t5\n6901235\t12", tab, 1000, {{"6901234", "5"}, {"6901235", "12"}}, {}},
        {"tab file, comma chosen", "6901234\t5\n", comma, 1000, {{"6901234", "5"}}, {}},
        {"comma file, tab chosen", "6901234,5\n", tab, 1000, {{"6901234", "5"}}, {}},
        {"mixed separators and blanks",
         "6901,5\n6902\t6\n  6903  7  \n6904 ,\t8\n",
         comma,
         1000,
         {{"6901", "5"}, {"6902", "6"}, {"6903", "7"}, {"6904", "8"}},
         {}},
        {"quoted fields",
         "\"00123\",\"5\"\n\"A B\",2\n\"A\"\"B\",3\n",
         comma,
         1000,
         {{"00123", "5"}, {"A B", "2"}, {"A\"B", "3"}},
         {}},
        {"extra fields ignored", "6901,5,箱\n", comma, 1000, {{"6901", "5"}}, {}},
        {"GBK", "\xD2\xFB\xC1\xCF,3\r\n6901,4\r\n", comma, 1000, {{"饮料", "3"}, {"6901", "4"}}, {}},
        {"GBK, bad quantity",
         "6901,4\r\nA1,\xB6\xE0\r\n",
         comma,
         1000,
         {{"6901", "4"}},
         "第2行的数量不是合法的数字：多"},
        {"UTF-8", utf8(u"饮料,3\n"), comma, 1000, {{"饮料", "3"}}, {}},
        {"UTF-8 with BOM",
         "\xEF\xBB\xBF"
         "6901,5\n",
         comma,
         1000,
         {{"6901", "5"}},
         {}},
        {"UTF-16 with BOM",
         QByteArray("\xFF\xFE"
                    "6\0"
                    "9\0"
                    ",\0"
                    "5\0",
                    10),
         comma,
         1000,
         {{"69", "5"}},
         {}},
        {"CRLF", "6901,5\r\n6902,6\r\n", comma, 1000, {{"6901", "5"}, {"6902", "6"}}, {}},
        {"LF, no last line break", "6901,5\n6902,6", comma, 1000, {{"6901", "5"}, {"6902", "6"}}, {}},
        {"CR only", "6901,5\r6902,6\r", comma, 1000, {{"6901", "5"}, {"6902", "6"}}, {}},
        {"blank lines", "\n6901,5\r\n\r\n   \n\t\n6902,6\n\n", comma, 1000, {{"6901", "5"}, {"6902", "6"}}, {}},
        {"blank lines count in the line number",
         "6901,5\n\n6902\n",
         comma,
         1000,
         {{"6901", "5"}},
         "第3行缺少条形码或数量。"},
        {"missing quantity", "6901,5\n6902,\n6903,7\n", comma, 1000, {{"6901", "5"}}, "第2行缺少条形码或数量。"},
        {"missing barcode", ",5\n", comma, 1000, {}, "第1行缺少条形码或数量。"},
        {"one field only", "6901\n", comma, 1000, {}, "第1行缺少条形码或数量。"},
        {"empty field between commas", "6901,,5\n", comma, 1000, {}, "第1行缺少条形码或数量。"},
        {"quantity not a number",
         "6901,5\n6902,6\n6903,abc\n6904,8\n",
         comma,
         1000,
         {{"6901", "5"}, {"6902", "6"}},
         "第3行的数量不是合法的数字：abc"},
        {"negative and decimal quantities",
         "6901,-2\n6902,1.5\n6903,0.25\n",
         comma,
         1000,
         {{"6901", "-2"}, {"6902", "1.5"}, {"6903", "0.25"}},
         {}},
        {"full-width digits and comma", utf8(u"６９０１，５\n"), comma, 1000, {{"6901", "5"}}, {}},
        {"room reached: the rest is not read",
         "6901,5\n6902,6\n6903,abc\n",
         comma,
         2,
         {{"6901", "5"}, {"6902", "6"}},
         {}},
        {"no room", "6901,5\n", comma, 0, {}, {}},
        {"empty file", "", comma, 1000, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Row order and error must both match; the rows before a bad line still count.
        const auto r = CountDeviceFile::parse(c.bytes, c.separator, c.room);
        expectRows(rowsOf(r), c.rows);
        EXPECT_EQ(r.error, c.error);
    }
}

TEST(CountDeviceFileTest, LongQuantityIsCutInTheMessage)
{
    // A 5000-character quantity: the message still starts with the text, but stays under 100
    // characters, so the quoted value is cut.
    const QByteArray bytes = "6901," + QByteArray(5000, 'x') + "\n";
    const auto r = CountDeviceFile::parse(bytes, Separator::Comma, 1000);
    EXPECT_TRUE(r.rows.empty());
    EXPECT_TRUE(r.error.startsWith(QStringLiteral("第1行的数量不是合法的数字：xxx")));
    EXPECT_LT(r.error.size(), 100);
}

TEST(CountDeviceFileTest, StopsAtTheRoomOfAHugeFile)
{
    QByteArray bytes;
    for (int i = 0; i < 100000; ++i)
        bytes += "69" + QByteArray::number(10000000 + i) + ",1\r\n";
    QElapsedTimer timer;
    timer.start();
    const auto r = CountDeviceFile::parse(bytes, Separator::Comma, 1000);
    // Taking under a second with room 1000 shows that parsing stops at the room instead of reading
    // all 100000 lines.
    EXPECT_LT(timer.elapsed(), 1000);
    EXPECT_TRUE(r.error.isEmpty());
    ASSERT_EQ(r.rows.size(), 1000u);
    EXPECT_EQ(r.rows.back().barcode, QStringLiteral("6910000999"));

    // and the whole of it, when there is room, in linear time
    timer.restart();
    const auto all = CountDeviceFile::parse(bytes, Separator::Comma, 1000000);
    EXPECT_LT(timer.elapsed(), 5000);
    EXPECT_TRUE(all.error.isEmpty());
    EXPECT_EQ(all.rows.size(), 100000u);
}

TEST(CountDeviceFileTest, ReadsFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("盘点.txt"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("6901,5\r\n6902,6\r\n");
    f.close();
    const auto r = CountDeviceFile::read(path, Separator::Comma, 1000);
    EXPECT_TRUE(r.error.isEmpty());
    expectRows(rowsOf(r), {{"6901", "5"}, {"6902", "6"}});
}

TEST(CountDeviceFileTest, RefusesAFileOverTheLimit)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("big.txt"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    const QByteArray line = "6901,5\n";
    // One block holds 65536 / 7 = 9362 lines. Blocks are written until the file is just over
    // kMaxFileBytes.
    const QByteArray block = line.repeated(64 * 1024 / line.size());
    while (f.size() <= CountDeviceFile::kMaxFileBytes)
        f.write(block);
    f.close();
    const auto r = CountDeviceFile::read(path, Separator::Comma, 1000);
    EXPECT_TRUE(r.rows.empty());
    EXPECT_EQ(r.error, QStringLiteral("文件太大：盘点机数据文件不能超过10MB，请检查是否选错了文件。"));
}

TEST(CountDeviceFileTest, ReportsAFileThatCannotBeOpened)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The message for a file that does not exist starts with 无法打开文件“ and names the file.
    const auto r = CountDeviceFile::read(dir.filePath(QStringLiteral("missing.txt")), Separator::Comma, 1000);
    EXPECT_TRUE(r.rows.empty());
    EXPECT_TRUE(r.error.startsWith(QStringLiteral("无法打开文件“"))) << r.error.toStdString();
    EXPECT_TRUE(r.error.contains(QStringLiteral("missing.txt")));
}

// A pipe or a folder chosen by mistake is refused at once; opening a pipe
// the usual way would wait for a writer for ever.
TEST(CountDeviceFileTest, RefusesWhatIsNotAPlainFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString fifo = dir.filePath(QStringLiteral("管道"));
    // Creates a named pipe, readable and writable only by the owner; opening it for reading waits
    // for a writer.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QString& path : {fifo, dir.path()}) {
        SCOPED_TRACE(path.toStdString());
        // The read runs on another thread so that a blocking open cannot stall the test thread.
        auto reading = std::async(std::launch::async, [path] {
            return CountDeviceFile::read(path, Separator::Comma, 1000);
        });
        // A future from std::async waits for its task when destroyed, so a read stuck on the pipe
        // would keep the test from ending without the writer opened below.
        if (reading.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            // Let the blocked open go on, so that the test ends.
            QFile writer(path);
            (void)writer.open(QIODevice::WriteOnly);
            FAIL() << "the read waited on a pipe";
        }
        const auto r = reading.get();
        EXPECT_TRUE(r.rows.empty());
        // Both the pipe and the folder must be refused with the same 不是普通文件 message.
        EXPECT_TRUE(r.error.contains(QStringLiteral("不是普通文件"))) << r.error.toStdString();
    }
}
