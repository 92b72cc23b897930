#include "common/Pinyin.h"

#include <QChar>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <utility>

#include <iconv.h>

namespace {

#include "common/PinyinTable.inc"

// Latin transliteration of the Greek alphabet in GBK order (0xA6A1.. for
// capitals, 0xA6C1.. for small letters). A code has no long vowels, so eta
// and omega give the same E and O as epsilon and omicron.
constexpr const char* kGreek[24] = {
    "A", "B", "G", "D", "E", "Z", "E", "TH", "I",  "K",  "L",  "M",
    "N", "X", "O", "P", "R", "S", "T", "U",  "PH", "KH", "PS", "O",
};

// The number shown by a numbered form at 0xA2 trail, 0 for none. Only these
// five runs are numbers for the code; the capital Roman numerals at
// 0xA2F1..0xA2FC and the unassigned gaps between the runs give nothing.
int NumberedForm(unsigned trail)
{
    struct Run {
        unsigned first;
        unsigned last;
    };
    static constexpr Run kRuns[] = {
        {0xA1, 0xAA}, // ⅰ..ⅹ small Roman numerals
        {0xB1, 0xC4}, // ⒈..⒛ numbers with a full stop
        {0xC5, 0xD8}, // ⑴..⒇ parenthesised numbers
        {0xD9, 0xE2}, // ①..⑩ circled numbers
        {0xE5, 0xEE}, // ㈠..㈩ parenthesised ideographic numbers
    };
    for (const Run& run : kRuns) {
        if (trail >= run.first && trail <= run.last)
            return int(trail - run.first) + 1;
    }
    return 0;
}

bool IsAsciiAlnum(unsigned c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

char AsciiUpper(unsigned c)
{
    return char(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
}

// Builds the code as GBK bytes are fed to it. Feeding may happen in pieces
// as long as no piece splits a double-byte character, which holds for what
// iconv writes; stops taking input once maxLen characters are there.
class CodeBuilder {
public:
    CodeBuilder(int flags, int maxLen) : flags_(flags), maxLen_(maxLen) {}

    bool full() const { return code_.size() >= maxLen_; }

    void scan(const unsigned char* bytes, std::size_t size)
    {
        std::size_t i = 0;
        while (i < size && !full()) {
            const unsigned lead = bytes[i];
            if (lead < 0x81 || i + 1 >= size || bytes[i + 1] < 0x40) {
                singleByte(lead);
                ++i;
            } else {
                doubleByte(lead, bytes[i + 1]);
                i += 2;
            }
        }
    }

    void unmapped()
    {
        if (flags_ & kPinyinMarkUnmapped)
            code_ += QLatin1Char('?');
    }

    QString take()
    {
        code_.truncate(maxLen_);
        return std::move(code_);
    }

private:
    void singleByte(unsigned byte)
    {
        if (IsAsciiAlnum(byte))
            code_ += QLatin1Char(AsciiUpper(byte));
        else if (flags_ & kPinyinKeepOther)
            code_ += byte < 0x80    ? QChar(char16_t(byte))
                     : byte == 0x80 ? QChar(char16_t(0x20AC))
                                    : QChar(QChar::ReplacementCharacter);
    }

    void doubleByte(unsigned lead, unsigned trail)
    {
        switch (lead) {
        case 0xA2:
            if (trail < 0xA1) {
                unmapped();
            } else if (const int number = NumberedForm(trail)) {
                code_ += QString::number(number);
            }
            return;
        case 0xA3:
            // Full-width ASCII sits at the ASCII code + 0x80.
            if (trail >= 0x80 && IsAsciiAlnum(trail - 0x80))
                code_ += QLatin1Char(char(trail - 0x80));
            return;
        case 0xA6:
            if (trail >= 0xA1 && trail <= 0xB8)
                code_ += QLatin1String(kGreek[trail - 0xA1]);
            else if (trail >= 0xC1 && trail <= 0xD8)
                code_ += QLatin1String(kGreek[trail - 0xC1]);
            else
                unmapped();
            return;
        default: break;
        }
        const char* syllable = syllableOf(lead, trail);
        if (!syllable) {
            unmapped();
        } else if (flags_ & kPinyinWholeSyllables) {
            for (const char* p = syllable; *p; ++p)
                code_ += QLatin1Char(AsciiUpper(static_cast<unsigned char>(*p)));
        } else {
            code_ += QLatin1Char(AsciiUpper(static_cast<unsigned char>(syllable[0])));
        }
    }

    static const char* syllableOf(unsigned lead, unsigned trail)
    {
        // A lead of 0xFF or a trail of 0xFF is no GBK code at all.
        if (lead < unsigned(kPinyinLeadFirst) || lead > unsigned(kPinyinLeadLast) || trail < unsigned(kPinyinTrailFirst)
            || trail > unsigned(kPinyinTrailLast))
            return nullptr;
        const std::uint16_t index =
            kPinyinIndex[(lead - kPinyinLeadFirst) * kPinyinTrailCount + (trail - kPinyinTrailFirst)];
        return index == kPinyinNone ? nullptr : kPinyinSyllables[index];
    }

    int flags_;
    qsizetype maxLen_;
    QString code_;
};

// Length of the UTF-8 sequence that starts with `lead`, so that a character
// iconv refuses can be stepped over whole. Qt's UTF-8 is well formed; a
// stray continuation byte is stepped over alone.
std::size_t Utf8SequenceLength(unsigned char lead)
{
    if (lead >= 0xF0)
        return 4;
    if (lead >= 0xE0)
        return 3;
    if (lead >= 0xC0)
        return 2;
    return 1;
}

class IconvToGbk {
public:
    IconvToGbk() : cd_(iconv_open("GBK", "UTF-8")) {}
    ~IconvToGbk()
    {
        if (ok())
            iconv_close(cd_);
    }
    IconvToGbk(const IconvToGbk&) = delete;
    IconvToGbk& operator=(const IconvToGbk&) = delete;

    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t handle() const { return cd_; }

private:
    iconv_t cd_;
};

} // namespace

QString MakePinyinCode(const QString& text, int flags, int maxLen)
{
    if (maxLen <= 0 || text.isEmpty())
        return {};
    CodeBuilder builder(flags, maxLen);
    QByteArray utf8 = text.toUtf8();
    IconvToGbk converter;
    if (!converter.ok()) {
        // glibc without its GBK module: ASCII is the same in both, every
        // other character is one GBK could not be asked about.
        for (qsizetype i = 0; i < utf8.size() && !builder.full();) {
            const auto byte = static_cast<unsigned char>(utf8[i]);
            if (byte < 0x80)
                builder.scan(&byte, 1);
            else
                builder.unmapped();
            i += qsizetype(Utf8SequenceLength(byte));
        }
        return builder.take();
    }

    char* in = utf8.data();
    std::size_t inLeft = std::size_t(utf8.size());
    char buffer[512];
    while (inLeft > 0 && !builder.full()) {
        char* out = buffer;
        std::size_t outLeft = sizeof buffer;
        const std::size_t result = iconv(converter.handle(), &in, &inLeft, &out, &outLeft);
        const int error = errno;
        builder.scan(reinterpret_cast<const unsigned char*>(buffer), std::size_t(out - buffer));
        if (result != static_cast<std::size_t>(-1) || error == E2BIG)
            continue;
        // EILSEQ (no GBK form) or EINVAL (cut-off sequence at the end):
        // `in` is at the start of that character.
        builder.unmapped();
        const std::size_t skip = Utf8SequenceLength(static_cast<unsigned char>(*in));
        const std::size_t step = skip < inLeft ? skip : inLeft;
        in += step;
        inLeft -= step;
    }
    return builder.take();
}

QString MakePinyinCodeFromGbk(const QByteArray& gbk, int flags, int maxLen)
{
    if (maxLen <= 0)
        return {};
    CodeBuilder builder(flags, maxLen);
    builder.scan(reinterpret_cast<const unsigned char*>(gbk.constData()), std::size_t(gbk.size()));
    return builder.take();
}
