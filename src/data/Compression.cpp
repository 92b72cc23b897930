#include "data/Compression.h"

#include <QIODevice>
#include <QStorageInfo>

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {

constexpr qsizetype kHeaderSize = 4;
// A zlib stream opens with two header bytes; less cannot be one.
constexpr qsizetype kMinStreamSize = 2;

// Deflate codes a 258-byte match in as little as two bits, so no stream can
// expand more than 1032 times. The slack covers the fixed overhead of very
// short streams, where the ratio is not yet reached.
constexpr std::uint64_t kMaxRatio = 1032;
constexpr std::uint64_t kRatioSlack = 1024;

// Buffers grow in steps of at least this size, so that small backups need
// one or two steps and large ones a few dozen.
constexpr qsizetype kMinGrowth = qsizetype(1) << 16;

constexpr std::uint64_t kMaxLength = std::numeric_limits<std::uint32_t>::max();
// What a restore leaves free on the disk it writes to.
constexpr qint64 kDiskReserve = qint64(64) << 20;
constexpr uInt kMaxChunk = std::numeric_limits<uInt>::max();

void writeLength(char* out, std::uint32_t length)
{
    for (int i = 0; i < 4; ++i)
        out[i] = char((length >> (8 * i)) & 0xFF);
}

std::uint32_t readLength(const char* in)
{
    std::uint32_t length = 0;
    for (int i = 0; i < 4; ++i)
        length |= std::uint32_t(static_cast<unsigned char>(in[i])) << (8 * i);
    return length;
}

// Makes room for more output without the doubling QByteArray::resize does on
// its own (it would round a 600 MB result up to a 1 GiB block).
void growTo(QByteArray& buffer, qsizetype size)
{
    buffer.reserve(size);
    buffer.resize(size);
}

// Hands zlib the next part of the input; avail_in is 32 bits wide.
void feed(z_stream& zs, const char*& next, const char* end)
{
    if (zs.avail_in != 0 || next == end)
        return;
    const auto chunk = uInt(std::min<std::uint64_t>(std::uint64_t(end - next), kMaxChunk));
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(next));
    zs.avail_in = chunk;
    next += chunk;
}

} // namespace

bool CompressStream(QByteArray& stream)
{
    if (stream.isEmpty() || std::uint64_t(stream.size()) > kMaxLength || stream.size() > kMaxBackupBody)
        return false;

    z_stream zs{};
    if (deflateInit(&zs, Z_BEST_COMPRESSION) != Z_OK)
        return false;

    const uLong bound = deflateBound(&zs, uLong(stream.size()));
    QByteArray out;
    // Start small for data that compresses well; deflateBound is the ceiling.
    const qsizetype ceiling = kHeaderSize + qsizetype(bound);
    growTo(out, std::min(ceiling, kHeaderSize + std::max(kMinGrowth, stream.size() / 4)));
    writeLength(out.data(), std::uint32_t(stream.size()));

    const char* next = stream.constData();
    const char* const end = next + stream.size();
    qsizetype produced = kHeaderSize;
    int ret = Z_OK;
    while (ret == Z_OK) {
        feed(zs, next, end);
        // Within deflateBound deflate always has room; should it ever not,
        // it reports Z_BUF_ERROR and the loop ends instead of spinning.
        if (produced == out.size())
            growTo(out, std::min(ceiling, out.size() + std::max(kMinGrowth, out.size() / 2)));
        const auto room = uInt(std::min<qsizetype>(out.size() - produced, kMaxChunk));
        zs.next_out = reinterpret_cast<Bytef*>(out.data() + produced);
        zs.avail_out = room;
        ret = deflate(&zs, next == end ? Z_FINISH : Z_NO_FLUSH);
        produced += room - zs.avail_out;
    }
    deflateEnd(&zs);
    if (ret != Z_STREAM_END)
        return false;

    out.resize(produced);
    out.squeeze();
    stream = std::move(out);
    return true;
}

bool DecompressStream(QByteArray& stream, qint64 maxLength)
{
    if (stream.size() < kHeaderSize + kMinStreamSize)
        return false;

    const std::uint32_t stated = readLength(stream.constData());
    const std::uint64_t compressed = std::uint64_t(stream.size() - kHeaderSize);
    if (stated == 0 || qint64(stated) > maxLength || stated > compressed * kMaxRatio + kRatioSlack)
        return false;

    z_stream zs{};
    if (inflateInit(&zs) != Z_OK)
        return false;

    const qsizetype target = qsizetype(stated);
    QByteArray out;
    // A first guess of four times the input covers typical database pages;
    // the buffer never grows past the stated length.
    growTo(out, std::min(target, std::max(kMinGrowth, qsizetype(compressed) * 4)));

    const char* next = stream.constData() + kHeaderSize;
    const char* const end = stream.constData() + stream.size();
    qsizetype produced = 0;
    int ret = Z_OK;
    while (ret == Z_OK) {
        feed(zs, next, end);
        if (produced == out.size() && out.size() < target)
            growTo(out, std::min(target, out.size() + std::max(kMinGrowth, out.size())));
        const auto room = uInt(out.size() - produced); // at most the stated 32-bit length
        // zlib wants a usable pointer even when there is no room left, which
        // happens while it reads the end of a stream whose data is complete.
        zs.next_out = reinterpret_cast<Bytef*>(out.data() + produced);
        zs.avail_out = room;
        ret = inflate(&zs, Z_NO_FLUSH);
        produced += room - zs.avail_out;
    }
    // Z_BUF_ERROR here means no progress: the input ran out (truncated) or the
    // data goes on past the stated length. Every other code is damage.
    const bool complete = ret == Z_STREAM_END && produced == target && zs.avail_in == 0 && next == end;
    inflateEnd(&zs);
    if (!complete)
        return false;

    stream = std::move(out);
    return true;
}

bool DecompressFile(QIODevice& source, QIODevice& target, qint64 maxLength)
{
    if (source.isSequential())
        return false;
    const qint64 fileSize = source.size() - source.pos();
    if (fileSize < kHeaderSize + kMinStreamSize)
        return false;
    const QByteArray header = source.read(kHeaderSize);
    if (header.size() != kHeaderSize)
        return false;
    const std::uint32_t stated = readLength(header.constData());
    const std::uint64_t compressed = std::uint64_t(fileSize - kHeaderSize);
    // compressBound is the longest zlib stream of `stated` bytes: anything
    // longer has bytes after its end, and is refused without reading it.
    if (stated == 0 || qint64(stated) > maxLength || stated > compressed * kMaxRatio + kRatioSlack
        || compressed > compressBound(uLong(stated)))
        return false;

    z_stream zs{};
    if (inflateInit(&zs) != Z_OK)
        return false;
    constexpr qsizetype kChunk = qsizetype(1) << 20;
    QByteArray in(kChunk, Qt::Uninitialized);
    QByteArray out(kChunk, Qt::Uninitialized);
    std::uint64_t produced = 0;
    bool inputEnded = false;
    bool ok = false;
    for (;;) {
        if (zs.avail_in == 0 && !inputEnded) {
            const qint64 n = source.read(in.data(), kChunk);
            if (n < 0)
                break;
            inputEnded = n == 0;
            zs.next_in = reinterpret_cast<Bytef*>(in.data());
            zs.avail_in = uInt(n);
        }
        zs.next_out = reinterpret_cast<Bytef*>(out.data());
        zs.avail_out = uInt(kChunk);
        const int ret = inflate(&zs, Z_NO_FLUSH);
        const qint64 got = kChunk - qint64(zs.avail_out);
        produced += std::uint64_t(got);
        if (produced > stated || (got > 0 && target.write(out.constData(), got) != got))
            break;
        if (ret == Z_STREAM_END) {
            // Nothing may follow the stream.
            ok = produced == stated && zs.avail_in == 0 && source.read(in.data(), 1) == 0;
            break;
        }
        // Z_BUF_ERROR once the input has ended: the stream stops early.
        if ((ret != Z_OK && ret != Z_BUF_ERROR) || (ret == Z_BUF_ERROR && inputEnded))
            break;
    }
    inflateEnd(&zs);
    return ok;
}

qint64 BackupBodyLimitFor(const QString& folder)
{
    const QStorageInfo disk(folder);
    if (!disk.isValid() || !disk.isReady())
        return 0;
    return std::clamp(disk.bytesAvailable() - kDiskReserve, qint64(0), kMaxBackupBody);
}
