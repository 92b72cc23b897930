#include "server/DownloadFile.h"

#include "server/OwnerOnlyFile.h"

#include <zlib.h>

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace {

// What the compressor reads and writes at a time; its own state at the best
// level is a few hundred kilobytes more.
constexpr qint64 kBlock = 256 * 1024;

[[noreturn]] void fail(const QString& message)
{
    throw std::runtime_error(message.toStdString());
}

// Ends the zlib stream however compress() is left.
class Deflater {
public:
    Deflater()
    {
        if (deflateInit(&stream, Z_BEST_COMPRESSION) != Z_OK)
            fail(QStringLiteral("压缩备份失败（zlib 初始化失败）。"));
    }
    ~Deflater() { deflateEnd(&stream); }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    z_stream stream{};
};

} // namespace

DownloadFile::DownloadFile(const QString& folder, const QString& stem, const QString& database)
{
    CreateOwnerOnlyFile(file_, folder, stem, QStringLiteral(".fbz"), QIODevice::ReadWrite);
    try {
        compress(database);
    } catch (...) {
        file_.close();
        file_.remove();
        throw;
    }
}

DownloadFile::~DownloadFile()
{
    file_.close();
    file_.remove();
}

QByteArray DownloadFile::read(qint64 offset, qint64 length)
{
    if (!file_.seek(offset))
        return {};
    return file_.read(length);
}

// The same body CompressStream makes in memory: the length as four bytes,
// least significant first, then a zlib stream at the best level.
void DownloadFile::compress(const QString& database)
{
    QFile source(database);
    if (!source.open(QIODevice::ReadOnly))
        fail(QStringLiteral("无法读取恢复的数据库 %1：%2").arg(database, source.errorString()));
    const qint64 length = source.size();
    if (length <= 0 || length > qint64(std::numeric_limits<quint32>::max()))
        fail(QStringLiteral("压缩备份失败（数据库为空或超过 4 GB）。"));

    const auto write = [&](const char* data, qint64 count) {
        if (file_.write(data, count) != count)
            fail(QStringLiteral("无法写入 %1：%2").arg(file_.fileName(), file_.errorString()));
    };
    char header[4];
    for (int i = 0; i < 4; ++i)
        header[i] = char((quint64(length) >> (8 * i)) & 0xFF);
    write(header, 4);

    Deflater deflater;
    z_stream& zs = deflater.stream;
    QByteArray in(kBlock, Qt::Uninitialized);
    QByteArray out(kBlock, Qt::Uninitialized);
    qint64 consumed = 0;
    int ret = Z_OK;
    while (ret != Z_STREAM_END) {
        const qint64 got = source.read(in.data(), std::min(kBlock, length - consumed));
        if (got < 0)
            fail(QStringLiteral("无法读取恢复的数据库 %1：%2").arg(database, source.errorString()));
        // A file that ends before its size said would give a body whose
        // length field lies.
        if (got == 0 && consumed < length)
            fail(QStringLiteral("恢复的数据库 %1 在读取时变短了。").arg(database));
        consumed += got;
        const int flush = consumed == length ? Z_FINISH : Z_NO_FLUSH;
        zs.next_in = reinterpret_cast<Bytef*>(in.data());
        zs.avail_in = uInt(got);
        do {
            zs.next_out = reinterpret_cast<Bytef*>(out.data());
            zs.avail_out = uInt(kBlock);
            ret = deflate(&zs, flush);
            if (ret == Z_STREAM_ERROR)
                fail(QStringLiteral("压缩备份失败。"));
            write(out.constData(), kBlock - zs.avail_out);
        } while (zs.avail_out == 0);
    }
    if (!file_.flush())
        fail(QStringLiteral("无法写入 %1：%2").arg(file_.fileName(), file_.errorString()));
    size_ = file_.size();
}
