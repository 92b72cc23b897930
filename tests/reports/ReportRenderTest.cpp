// Drawing: barcodes against the symbologies' own tables, pages as images,
// and the PDF file with its Chinese text.

#include "ReportFixtures.h"

#include "reports/engine/ReportBarcode.h"
#include "reports/engine/ReportExport.h"
#include "reports/engine/ReportLayout.h"
#include "reports/engine/ReportPainter.h"
#include "support/QtPrinters.h"

#include <QFont>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <zlib.h>

#include <map>
#include <set>

namespace {

// Code 128 symbol values 0..105 as bar/space widths, from the standard.
const char* const kCode128[] = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212", "221213", "221312",
    "231212", "112232", "122132", "122231", "113222", "123122", "123221", "223211", "221132", "221231", "213212",
    "223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211", "212123", "212321", "232121",
    "111323", "131123", "131321", "112313", "132113", "132311", "211313", "231113", "231311", "112133", "112331",
    "132131", "113123", "113321", "133121", "313121", "211331", "231131", "213113", "213311", "213131", "311123",
    "311321", "331121", "312113", "312311", "332111", "314111", "221411", "431111", "111224", "111422", "121124",
    "121421", "141122", "141221", "112214", "112412", "122114", "122411", "142112", "142211", "241211", "221114",
    "413111", "241112", "134111", "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112",
    "421211", "212141", "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311",
    "113141", "114131", "311141", "411131", "211412", "211214", "211232"};
// Seven runs where the symbols have six. Since runs alternate starting from a bar, an odd count
// means the symbol ends on a bar.
const char* const kCode128Stop = "2331112";

// Expands a run-length string into modules: each digit adds that many, alternating bar (true) and
// space, starting with a bar. For example "213" adds true, true, false, true, true, true. The
// toggle sits in the loop's step, so it happens after each digit.
void appendWidths(std::vector<bool>& modules, const char* widths)
{
    bool bar = true;
    for (const char* w = widths; *w; ++w, bar = !bar)
        modules.insert(modules.end(), static_cast<size_t>(*w - '0'), bar);
}

// Code set B throughout: start B (104), the characters, the checksum, stop.
std::vector<bool> code128B(const std::string& text)
{
    // The checksum starts from the start symbol's value, 104, and adds each character's value
    // weighted by its 1-based position. A character's value is its ASCII code minus 32, the code
    // set B mapping. For "A" this is 104 + 1×33 = 137, and 137 % 103 = 34, so symbol 34 is the
    // check. The text must be printable ASCII, or the index leaves the table.
    std::vector<bool> modules;
    int checksum = 104;
    appendWidths(modules, kCode128[104]);
    for (size_t i = 0; i < text.size(); ++i) {
        const int value = text[i] - 32;
        checksum += static_cast<int>(i + 1) * value;
        appendWidths(modules, kCode128[value]);
    }
    appendWidths(modules, kCode128[checksum % 103]);
    appendWidths(modules, kCode128Stop);
    return modules;
}

// Turns a 0/1 pattern into modules. Any character other than '1' becomes a space, so "101" gives
// true, false, true.
std::vector<bool> bits(const char* pattern)
{
    std::vector<bool> result;
    for (const char* p = pattern; *p; ++p)
        result.push_back(*p == '1');
    return result;
}

// EAN-13 from its tables: L, G and R codes, the parity set by the first digit.
std::vector<bool> ean13(const std::string& digits)
{
    // The first digit is never drawn. Its parity row only decides which of digits 2 to 7 use the G
    // form instead of the L form. With guard bars the total is 3 + 6×7 + 5 + 6×7 + 3 = 95 modules.
    // The input must hold all 13 digits, check digit included.
    static const char* const l[] = {"0001101", "0011001", "0010011", "0111101", "0100011",
                                    "0110001", "0101111", "0111011", "0110111", "0001011"};
    static const char* const parity[] = {"LLLLLL", "LLGLGG", "LLGGLG", "LLGGGL", "LGLLGG",
                                         "LGGLLG", "LGGGLL", "LGLGLG", "LGLGGL", "LGGLGL"};
    std::vector<bool> m = bits("101");
    for (int i = 1; i <= 6; ++i) {
        std::vector<bool> code = bits(l[digits[static_cast<size_t>(i)] - '0']);
        if (parity[digits[0] - '0'][i - 1] == 'G') { // G: R reversed
            for (auto&& b : code)
                b = !b;
            std::reverse(code.begin(), code.end());
        }
        m.insert(m.end(), code.begin(), code.end());
    }
    const std::vector<bool> middle = bits("01010");
    m.insert(m.end(), middle.begin(), middle.end());
    for (int i = 7; i <= 12; ++i) {
        std::vector<bool> code = bits(l[digits[static_cast<size_t>(i)] - '0']);
        for (auto&& b : code) // R: L inverted
            b = !b;
        m.insert(m.end(), code.begin(), code.end());
    }
    const std::vector<bool> end = bits("101");
    m.insert(m.end(), end.begin(), end.end());
    return m;
}

TEST(ReportBarcode, Code128MatchesTheStandardTable)
{
    // The reference builds code set B only, so this expects encodeBarcode to encode this mixed
    // letters-and-digits text entirely in set B.
    const BarcodeModules code = encodeBarcode(BarcodeType::Code128, QStringLiteral("Holm-a1"));
    ASSERT_TRUE(code.ok()) << code.error.toStdString();
    EXPECT_EQ(code.modules, code128B("Holm-a1"));
    EXPECT_EQ(code.humanText, QStringLiteral("Holm-a1"));
}

TEST(ReportBarcode, Ean13MatchesTheStandardTablesAndAddsTheCheckDigit)
{
    // The expected check digit follows the usual EAN weighting. The odd positions give 6+0+2+4+6+8
    // = 26, and the even positions give 3×(9+1+3+5+7+9) = 102. The total is 128, and 10 − 8 = 2.
    // Passing all 13 digits with that check digit must give the same modules.
    const BarcodeModules code = encodeBarcode(BarcodeType::Ean13, QStringLiteral("690123456789"));
    ASSERT_TRUE(code.ok()) << code.error.toStdString();
    EXPECT_EQ(code.humanText, QStringLiteral("6901234567892"));
    EXPECT_EQ(code.modules, ean13("6901234567892"));
    EXPECT_EQ(encodeBarcode(BarcodeType::Ean13, QStringLiteral("6901234567892")).modules, code.modules);
}

TEST(ReportBarcode, DataThatCannotBeEncodedSaysWhy)
{
    // The cases are: a check digit other than the 2 computed above, too few digits, a letter among
    // digits, characters outside Code 128, and empty text. Each must fail with a message and no
    // modules.
    for (const auto& [type, data] :
         {std::pair{BarcodeType::Ean13, QStringLiteral("6901234567891")},
          std::pair{BarcodeType::Ean13, QStringLiteral("12345")},
          std::pair{BarcodeType::Ean13, QStringLiteral("69012345678a")},
          std::pair{BarcodeType::Code128, QStringLiteral("商品")}, std::pair{BarcodeType::Code128, QString()}}) {
        const BarcodeModules code = encodeBarcode(type, data);
        EXPECT_FALSE(code.ok()) << data.toStdString();
        EXPECT_FALSE(code.error.isEmpty());
        EXPECT_TRUE(code.modules.empty());
    }
}

// The bars read back from the drawn page, module by module.
TEST(ReportBarcode, DrawnBarsReadBackAsTheModules)
{
    // An 80×30 mm custom page with 5 mm margins. The barcode's left edge is expected at the 5 mm
    // left margin. Its human-readable text is switched off, so the bars can fill the element.
    ReportTemplate t;
    t.page.paper = QStringLiteral("Custom");
    t.page.width = 80;
    t.page.height = 30;
    t.page.marginLeft = t.page.marginTop = t.page.marginRight = t.page.marginBottom = 5;
    ReportElement e;
    e.kind = ElementKind::Barcode;
    e.width = 60;
    e.height = 15;
    e.showText = false;
    e.text = QStringLiteral("[主表.CODE]");
    t.addBand(BandKind::Master, 20).elements.push_back(e);
    ReportData data;
    data.master.set(QStringLiteral("CODE"), QStringLiteral("Holm-a1"));

    // The page is rendered at 600 dpi, about 23.62 dots per mm.
    const QImage page = renderReportPage(prepareReport(t, data), 0, 600);
    const double dotsPerMm = 600 / 25.4;
    const std::vector<bool> expected = code128B("Holm-a1");
    // This assumes the bars fill the 60 mm element with no quiet zone. "Holm-a1" gives 11 + 7×11 +
    // 11 + 13 = 112 modules, since each symbol's widths add up to 11 and the stop's to 13. That
    // makes each module about 12.65 dots wide.
    const double module = 60 * dotsPerMm / static_cast<double>(expected.size());
    // 12 mm from the top is inside the bars, which run from the 5 mm top margin down through the
    // element's 15 mm height.
    const int y = qRound(12 * dotsPerMm);
    std::vector<bool> read;
    for (size_t i = 0; i < expected.size(); ++i) {
        // Each module is sampled at its centre, so rounding at the bar edges cannot flip a
        // reading. A gray value below 128 counts as a bar.
        const int x = qRound(5 * dotsPerMm + (static_cast<double>(i) + 0.5) * module);
        read.push_back(qGray(page.pixel(x, y)) < 128);
    }
    EXPECT_EQ(read, expected);
}

TEST(ReportRender, ChineseTextHasAFontWithItsGlyphs)
{
    const ReportTemplate t = billTemplate();
    // The resolved families are set as a fallback list. QFontInfo then reports the family actually
    // matched, so this needs a Noto Sans CJK font installed and chosen, and inFont confirms it has
    // a glyph for each character.
    const ResolvedFont resolved = resolveFont(t, ReportFont{});
    QFont font;
    font.setFamilies(resolved.families);
    font.setPointSizeF(resolved.size);
    EXPECT_TRUE(QFontInfo(font).family().contains(QStringLiteral("Noto Sans CJK")))
        << QFontInfo(font).family().toStdString();
    const QFontMetricsF metrics(font);
    for (const QChar c : QStringLiteral("销售送货单商品大写贰拾肆亿"))
        EXPECT_TRUE(metrics.inFont(c)) << int(c.unicode());
}

TEST(ReportRender, PagesDrawTheirContent)
{
    const PreparedReport r = prepareReport(billTemplate(), billData(40));
    // At 96 dpi an A4 page is 210×96/25.4 ≈ 793.7 → 794 pixels wide and 297×96/25.4 ≈ 1122.5 →
    // 1123 pixels tall.
    const QImage page = renderReportPage(r, 0, 96);
    EXPECT_EQ(page.size(), QSize(794, 1123));
    // Counts pixels darker than gray 160 inside a rectangle given in mm, converted at 96/25.4
    // pixels per mm. The bounds are rounded, and the right and bottom edges are exclusive.
    const auto inkIn = [&page](const QRectF& mm) {
        const double d = 96 / 25.4;
        int dark = 0;
        for (int y = qRound(mm.top() * d); y < qRound(mm.bottom() * d); ++y)
            for (int x = qRound(mm.left() * d); x < qRound(mm.right() * d); ++x)
                dark += qGray(page.pixel(x, y)) < 160 ? 1 : 0;
        return dark;
    };
    // The thresholds only demand some ink in each region, while the top 9 mm margin must have none
    // at all.
    EXPECT_GT(inkIn(QRectF(70, 12, 70, 10)), 50) << "title";
    EXPECT_GT(inkIn(QRectF(10, 11, 12, 12)), 20) << "logo";
    EXPECT_GT(inkIn(QRectF(121, 33, 76, 12)), 500) << "barcode";
    EXPECT_GT(inkIn(QRectF(10, 279, 190, 1)), 50) << "footer rule";
    EXPECT_EQ(inkIn(QRectF(0, 0, 210, 9)), 0) << "top margin";
    // Past the last page: a blank sheet, not a crash.
    const QImage blank = renderReportPage(r, 9, 20);
    EXPECT_EQ(blank.pixel(10, 10), QColor(Qt::white).rgb());
}

// The body of a stream object, inflated when it is compressed.
QByteArray streamOf(const QByteArray& object)
{
    // Takes the first "stream" as the keyword and skips its 6 letters plus the one end-of-line
    // that must follow, either CRLF or LF. Anything else means there is no stream body, and the
    // result is empty.
    qsizetype start = object.indexOf("stream");
    if (start < 0)
        return {};
    start += 6;
    if (object.mid(start, 2) == "\r\n")
        start += 2;
    else if (object.mid(start, 1) == "\n")
        start += 1;
    else
        return {};
    const qsizetype end = object.indexOf("endstream", start);
    if (end < 0)
        return {};
    // The raw body runs from after that end-of-line up to "endstream".
    const QByteArray raw = object.mid(start, end - start);
    QByteArray out;
    z_stream z{};
    // Inflates in 16 KB chunks until inflate returns something other than Z_OK. That is
    // Z_STREAM_END once the whole stream is decoded, or an error when the bytes are not zlib data.
    if (inflateInit(&z) == Z_OK) {
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.constData()));
        z.avail_in = static_cast<uInt>(raw.size());
        char buffer[16384];
        int rc = Z_OK;
        do {
            z.next_out = reinterpret_cast<Bytef*>(buffer);
            z.avail_out = sizeof buffer;
            rc = inflate(&z, Z_NO_FLUSH);
            out.append(buffer, static_cast<qsizetype>(sizeof buffer - z.avail_out));
        } while (rc == Z_OK);
        inflateEnd(&z);
    }
    // Empty output means the body was not compressed, or inflating failed at once, so the raw
    // bytes are returned. This lets uncompressed streams pass through unchanged.
    return out.isEmpty() ? raw : out;
}

// The objects of a PDF file by number.
std::map<int, QByteArray> pdfObjects(const QByteArray& pdf)
{
    std::map<int, QByteArray> objects;
    // Only generation-0 objects are found. Latin-1 decoding maps each byte to one QChar, so match
    // offsets index the byte array directly.
    static const QRegularExpression start(QStringLiteral("(\\d+) 0 obj"));
    for (auto m = start.globalMatch(QString::fromLatin1(pdf)); m.hasNext();) {
        const auto found = m.next();
        // A body runs from after "obj" to the next "endobj". An object number seen twice keeps the
        // later body.
        const qsizetype end = pdf.indexOf("endobj", found.capturedEnd());
        if (end > 0)
            objects[found.captured(1).toInt()] = pdf.mid(found.capturedEnd(), end - found.capturedEnd());
    }
    return objects;
}

// The streams of a PDF file, inflated.
QList<QByteArray> pdfStreams(const QByteArray& pdf)
{
    QList<QByteArray> streams;
    // Bodies come in object-number order, and objects with no stream or an empty body are skipped.
    for (const auto& [number, object] : pdfObjects(pdf))
        if (const QByteArray body = streamOf(object); !body.isEmpty())
            streams << body;
    return streams;
}

// The characters a ToUnicode CMap gives its glyphs.
std::map<uint, uint> cmapGlyphs(const QByteArray& cmap)
{
    // Maps each glyph code to the Unicode value given for it, reading the hex of bfchar and
    // bfrange sections. The \1 backreference pairs each begin keyword with its own end.
    std::map<uint, uint> glyphs;
    const QString text = QString::fromLatin1(cmap);
    static const QRegularExpression section(QStringLiteral("begin(bfchar|bfrange)(.*?)end\\1"),
                                            QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression range(
        QStringLiteral("<([0-9A-Fa-f]+)>\\s*<([0-9A-Fa-f]+)>\\s*(<[0-9A-Fa-f]+>|\\[[^\\]]*\\])"));
    static const QRegularExpression single(QStringLiteral("<([0-9A-Fa-f]+)>\\s*<([0-9A-Fa-f]+)>"));
    static const QRegularExpression hex(QStringLiteral("<([0-9A-Fa-f]+)>"));
    for (auto s = section.globalMatch(text); s.hasNext();) {
        const auto m = s.next();
        if (m.captured(1) == QStringLiteral("bfchar")) {
            // Inside bfchar, each <glyph> <unicode> pair sets one entry.
            for (auto p = single.globalMatch(m.captured(2)); p.hasNext();) {
                const auto e = p.next();
                glyphs[e.captured(1).toUInt(nullptr, 16)] = e.captured(2).toUInt(nullptr, 16);
            }
            continue;
        }
        for (auto r = range.globalMatch(m.captured(2)); r.hasNext();) {
            const auto e = r.next();
            const uint lo = e.captured(1).toUInt(nullptr, 16), hi = e.captured(2).toUInt(nullptr, 16);
            // An array gives one target per glyph, counting up from lo, and hi goes unused. A
            // single base value maps the range consecutively: <0010> <0012> <4E00> gives
            // 0x10→0x4E00, 0x11→0x4E01 and 0x12→0x4E02.
            if (e.captured(3).startsWith(u'[')) {
                uint glyph = lo;
                for (auto h = hex.globalMatch(e.captured(3)); h.hasNext(); ++glyph)
                    glyphs[glyph] = h.next().captured(1).toUInt(nullptr, 16);
            } else {
                const uint first = e.captured(3).mid(1, e.captured(3).size() - 2).toUInt(nullptr, 16);
                for (uint c = lo; c <= hi; ++c)
                    glyphs[c] = first + (c - lo);
            }
        }
    }
    return glyphs;
}

// Returns only the targets, in glyph order and duplicates kept. The caller gathers them into a
// set.
std::vector<uint> cmapTargets(const QByteArray& cmap)
{
    std::vector<uint> targets;
    for (const auto& [glyph, c] : cmapGlyphs(cmap))
        targets.push_back(c);
    return targets;
}

// The text layer of a PDF as a reader extracts it: every glyph shown, in
// drawing order, named through its font's ToUnicode map; "?" for a glyph
// the map does not name.
QString pdfText(const QByteArray& pdf)
{
    // The first pass maps each font object that has a ToUnicode reference to its parsed CMap. It
    // also records every "/Fn k 0 R" it finds as a name-to-object entry, in one table for the
    // whole file, where a later object overwrites an earlier one.
    const std::map<int, QByteArray> objects = pdfObjects(pdf);
    static const QRegularExpression toUnicode(QStringLiteral("/ToUnicode (\\d+) 0 R"));
    static const QRegularExpression fontName(QStringLiteral("/(F\\d+) (\\d+) 0 R"));
    std::map<int, std::map<uint, uint>> fonts;
    std::map<QString, int> resources;
    for (const auto& [number, object] : objects) {
        const QString text = QString::fromLatin1(object);
        if (const auto m = toUnicode.match(text); m.hasMatch() && objects.count(m.captured(1).toInt()))
            fonts[number] = cmapGlyphs(streamOf(objects.at(m.captured(1).toInt())));
        for (auto r = fontName.globalMatch(text); r.hasNext();) {
            const auto e = r.next();
            resources[e.captured(1)] = e.captured(2).toInt();
        }
    }
    static const QRegularExpression hex(QStringLiteral("<([0-9A-Fa-f]+)>"));
    // Matches three things: a font selection (name and size), a hex string shown with Tj, and a TJ
    // array whose hex strings are joined. Kerning numbers inside arrays are ignored, and literal
    // (…) strings are not matched at all.
    static const QRegularExpression show(
        QStringLiteral("/(F\\d+) [\\d.]+ Tf|<([0-9A-Fa-f]*)>\\s*Tj|\\[([^\\]]*)\\]\\s*TJ"));
    QString out;
    for (const auto& [number, object] : objects) {
        const QByteArray body = streamOf(object);
        // Only streams that select a font are read as page content, which skips fonts, CMaps and
        // images.
        if (!body.contains(" Tf"))
            continue;
        const std::map<uint, uint>* font = nullptr;
        for (auto m = show.globalMatch(QString::fromLatin1(body)); m.hasNext();) {
            const auto e = m.next();
            if (!e.captured(1).isEmpty()) {
                // An unknown name, or a font without a ToUnicode map, sets font to null. The
                // glyphs that follow then come out as "?" instead of borrowing the previous font's
                // map.
                const auto f = fonts.find(resources[e.captured(1)]);
                font = f == fonts.end() ? nullptr : &f->second;
                continue;
            }
            QString hexes = e.captured(2);
            for (auto h = hex.globalMatch(e.captured(3)); h.hasNext();)
                hexes += h.next().captured(1);
            // Glyph codes are read four hex digits at a time, that is two-byte codes. A trailing
            // group shorter than four digits is dropped.
            for (qsizetype i = 0; i + 4 <= hexes.size(); i += 4) {
                const uint glyph = hexes.mid(i, 4).toUInt(nullptr, 16);
                const auto c = font ? font->find(glyph) : std::map<uint, uint>::const_iterator();
                // Each target becomes a single QChar, so only values inside the Basic Multilingual
                // Plane come back intact.
                out += font && c != font->end() ? QChar(char16_t(c->second)) : QChar(u'?');
            }
        }
    }
    return out;
}

TEST(ReportRender, PdfHasEveryPageAndTheChineseTextWithItsFont)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bill.pdf"));
    // The 200-row bill, which the printing tests also expect to fill 5 pages.
    exportReportPdf(prepareReport(billTemplate(), billData(200)), file);
    const QByteArray pdf = readFile(file);
    ASSERT_TRUE(pdf.startsWith("%PDF-"));
    // The lower bound on size reflects the embedded font program.
    EXPECT_GT(pdf.size(), 20000);
    // Pages are counted with the same delimiter rule as pdfPages, so the page-tree node is
    // excluded.
    EXPECT_EQ(pdf.count(QByteArray("/Type /Page\n")) + pdf.count(QByteArray("/Type /Page "))
                  + pdf.count(QByteArray("/Type /Page/")) + pdf.count(QByteArray("/Type /Page>")),
              5);
    EXPECT_TRUE(pdf.contains("/FontFile")) << "the font travels with the file";
    EXPECT_TRUE(pdf.contains("NotoSansCJK"));
    // The text maps back to its characters (copy and search work). Qt maps
    // a glyph to the lowest code point that uses it, and Noto CJK shares
    // some glyphs with the radicals (页 comes back as U+2EDA), so only
    // characters without a radical twin are asked for here.
    std::set<uint> mapped;
    // Collects the targets of every ToUnicode map in the file. Streams that are not CMaps hold no
    // bfchar or bfrange sections, so they add nothing.
    for (const QByteArray& s : pdfStreams(pdf))
        for (const uint c : cmapTargets(s))
            mapped.insert(c);
    ASSERT_FALSE(mapped.empty());
    for (const QChar c : QStringLiteral("销售送货单商品张三贰拾肆亿第共岚"))
        EXPECT_TRUE(mapped.count(c.unicode())) << "U+" << std::hex << int(c.unicode());
}

// Bill numbers, goods codes and other digits among letters can be found and
// copied from the PDF: every one of their glyphs maps back to its character.
// (Characters with a radical twin, such as 水, come back as the radical; see
// above.)
TEST(ReportRender, PdfTextHasTheDigitsOfBillNumbersAndCodes)
{
    ReportData data = billData(3);
    // The first two lines get goods names mixing letters, digits and punctuation.
    data.details[0].set(QStringLiteral("SPNAME"), QStringLiteral("S00001/可乐500ml"));
    data.details[1].set(QStringLiteral("SPNAME"), QStringLiteral("A-2024x7"));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bill.pdf"));
    exportReportPdf(prepareReport(billTemplate(), data), file);
    // pdfText joins all glyphs without separators. Each string is therefore found as long as its
    // glyphs are drawn one after another.
    const QString text = pdfText(readFile(file));
    ASSERT_FALSE(text.isEmpty());
    // The bill number, the two names just set, and numbers that the billData fixtures supply.
    for (const char* shown : {"单号：XS.20240305-00001", "S00001/可乐500ml", "A-2024x7", "0571-88886666",
                              "12345678.9001", "37,037,036.7006"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(shown))) << shown << " in " << text.toStdString();
}

} // namespace
