/*
 * Converts report templates to and from the XML document. Reader walks a QXmlStreamReader from the
 * root through one Page and the Band elements down to their child elements. It checks each
 * attribute as it is read and throws ReportFormatError with the current line on the first problem.
 * writeReportTemplate and writeElement emit the same structure with QXmlStreamWriter, with lengths
 * going through number() and text through xmlText(). Element attributes equal to those of a
 * freshly constructed ReportElement are left out, and the reader fills a missing attribute with a
 * fallback of its own.
 */
#include "reports/engine/ReportXml.h"

#include "reports/engine/ReportError.h"

#include <QImage>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>

namespace {

// The root element name: read() refuses any other root, and the writer uses it for the root.
const QString kRoot = QStringLiteral("HolmReport");

// A present attribute with an empty value still counts here, which is how color() tells fill=""
// apart from a missing fill.
bool has(const QXmlStreamAttributes& attributes, QStringView name)
{
    for (const QXmlStreamAttribute& a : attributes)
        if (a.name() == name)
            return true;
    return false;
}

// Returns an empty view when the attribute is missing, so callers that must tell missing from
// empty call has() first. The view points into `attributes`, which must outlive it.
QStringView val(const QXmlStreamAttributes& attributes, QStringView name)
{
    for (const QXmlStreamAttribute& a : attributes)
        if (a.name() == name)
            return a.value();
    return {};
}

// Lengths are kept to a thousandth of a millimetre, so a save and a load
// always give the same numbers back.
QString number(double value)
{
    // 12.3456 becomes "12.346", 10.5 becomes "10.500" and then "10.5", and 210 becomes "210." and
    // then "210". -0.0004 rounds to "-0.000", is trimmed to "-0" and is written as "0".
    QString text = QString::number(std::round(value * 1000) / 1000, 'f', 3);
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    return text == QStringLiteral("-0") ? QStringLiteral("0") : text;
}

// XML 1.0 has no place for control characters other than tab and line
// breaks; one pasted into a text would make the whole file unreadable.
QString xmlText(const QString& text)
{
    // Characters are dropped, not escaped, so a text with a stray control character comes back
    // without it after a save and load. Each UTF-16 unit is checked on its own, and U+FFFE and
    // U+FFFF are dropped as well.
    QString clean;
    clean.reserve(text.size());
    for (const QChar c : text)
        if (c.unicode() >= 0x20 || c == u'\t' || c == u'\n' || c == u'\r')
            if (c.unicode() != 0xFFFE && c.unicode() != 0xFFFF)
                clean += c;
    return clean;
}

// The letters always come out in the order L, T, R, B, whatever order the file had:
// FrameTop|FrameLeft gives "LT". No frame gives an empty string, which writeElement never writes.
QString frameText(int frame)
{
    QString text;
    if (frame & FrameLeft)
        text += u'L';
    if (frame & FrameTop)
        text += u'T';
    if (frame & FrameRight)
        text += u'R';
    if (frame & FrameBottom)
        text += u'B';
    return text;
}

// read() maps these same names back by their position in the list it passes to choice(). The empty
// result after the switch is reached only for a value outside the three.
QString hAlignName(HAlign a)
{
    switch (a) {
    case HAlign::Left: return QStringLiteral("Left");
    case HAlign::Center: return QStringLiteral("Center");
    case HAlign::Right: return QStringLiteral("Right");
    }
    return {};
}

QString vAlignName(VAlign a)
{
    switch (a) {
    case VAlign::Top: return QStringLiteral("Top");
    case VAlign::Center: return QStringLiteral("Center");
    case VAlign::Bottom: return QStringLiteral("Bottom");
    }
    return {};
}

// Any type other than Ean13 is written as Code128.
QString barcodeName(BarcodeType t)
{
    return t == BarcodeType::Ean13 ? QStringLiteral("Ean13") : QStringLiteral("Code128");
}

// Reads one document in one pass. Every helper reports an error through fail(), which throws, so
// read() either returns a whole template or none.
class Reader {
public:
    explicit Reader(const QByteArray& document) : xml_(document) {}

    ReportTemplate read()
    {
        // readNextStartElement returns false both for an empty document and for a syntax error
        // before the first element, so the parser's own error is appended when there is one.
        if (!xml_.readNextStartElement())
            fail(QStringLiteral("文件为空或不是报表格式文件")
                 + (xml_.hasError() ? QStringLiteral("（%1）").arg(xml_.errorString()) : QString()));
        if (xml_.name() != kRoot)
            fail(QStringLiteral("不是报表格式文件（根元素为“%1”）").arg(xml_.name().toString()));
        ReportTemplate report;
        const QXmlStreamAttributes root = xml_.attributes();
        // A version that is missing, not an integer, or below 1 is refused. One above
        // kReportFormatVersion is refused separately, so that the message says the file is newer.
        if (!has(root, u"version"))
            fail(QStringLiteral("缺少格式版本"));
        bool ok = false;
        const int version = val(root, u"version").toInt(&ok);
        if (!ok || version < 1)
            fail(QStringLiteral("格式版本“%1”无效").arg(val(root, u"version").toString()));
        if (version > kReportFormatVersion)
            fail(QStringLiteral("格式版本 %1 比本程序能读的版本 %2 新").arg(version).arg(kReportFormatVersion));
        report.name = val(root, u"name").toString();
        // A fontFamily that is present but empty stays empty; only a missing attribute takes
        // kDefaultFontFamily. The report fontSize must be above zero, unlike an element's, where 0
        // is allowed.
        report.fontFamily = has(root, u"fontFamily") ? val(root, u"fontFamily").toString() : kDefaultFontFamily;
        report.fontSize = positive(root, u"fontSize", 9);

        // Page may come before, between or after the bands, but only once. Its absence is reported
        // only after the loop.
        bool pageSeen = false;
        while (xml_.readNextStartElement()) {
            if (xml_.name() == u"Page") {
                if (pageSeen)
                    fail(QStringLiteral("页面设置重复"));
                pageSeen = true;
                report.page = readPage();
            } else if (xml_.name() == u"Band") {
                ReportBand band = readBand();
                // A band kind for which report.band already finds a band is refused as a
                // duplicate, however far apart the two are in the file.
                if (report.band(band.kind))
                    fail(QStringLiteral("区域“%1”重复").arg(bandKindName(band.kind)));
                report.bands.push_back(std::move(band));
            } else {
                fail(QStringLiteral("未知的元素“%1”").arg(xml_.name().toString()));
            }
        }
        // The loop also ends on a parse error, so that error is reported first; otherwise the
        // message about a missing page could hide it.
        checkXml();
        if (!pageSeen)
            fail(QStringLiteral("缺少页面设置"));
        // Reading on to the end means anything malformed after the root closes still fails instead
        // of being ignored.
        while (!xml_.atEnd())
            xml_.readNext();
        checkXml();
        // sortBands runs after all bands are in, so the order of Band elements in the file does
        // not carry into the template.
        report.sortBands();
        return report;
    }

private:
    // The line given is the one the parser has reached. For an attribute error that is the line
    // where the start tag ends.
    [[noreturn]] void fail(const QString& what)
    {
        throw ReportFormatError(QStringLiteral("第 %1 行：%2").arg(xml_.lineNumber()).arg(what));
    }

    void checkXml()
    {
        if (xml_.hasError())
            fail(xml_.errorString());
    }

    // Only finite values within ±100000 are accepted: "1e9" or "nan" fails while "-5" passes. A
    // missing attribute returns the fallback unchecked here.
    double real(const QXmlStreamAttributes& a, QStringView name, double fallback)
    {
        if (!has(a, name))
            return fallback;
        bool ok = false;
        const double value = val(a, name).toDouble(&ok);
        if (!ok || !std::isfinite(value) || std::fabs(value) > 100000)
            fail(QStringLiteral("属性 %1 的值“%2”不是有效的数字").arg(name.toString(), val(a, name).toString()));
        return value;
    }

    // Zero passes here, so a margin of 0 is fine.
    double nonNegative(const QXmlStreamAttributes& a, QStringView name, double fallback)
    {
        const double value = real(a, name, fallback);
        if (value < 0)
            fail(QStringLiteral("属性 %1 不能为负数").arg(name.toString()));
        return value;
    }

    // Zero is refused here, so a band or page height of 0 fails.
    double positive(const QXmlStreamAttributes& a, QStringView name, double fallback)
    {
        const double value = real(a, name, fallback);
        if (value <= 0)
            fail(QStringLiteral("属性 %1 必须大于零").arg(name.toString()));
        return value;
    }

    // Accepts 1 and 0, or true and false in any letter case. "yes" or an empty value fails.
    bool flag(const QXmlStreamAttributes& a, QStringView name, bool fallback)
    {
        if (!has(a, name))
            return fallback;
        const QStringView v = val(a, name);
        if (v == u"1" || v.compare(u"true", Qt::CaseInsensitive) == 0)
            return true;
        if (v == u"0" || v.compare(u"false", Qt::CaseInsensitive) == 0)
            return false;
        fail(QStringLiteral("属性 %1 的值“%2”应为 0 或 1").arg(name.toString(), v.toString()));
    }

    // One of `names` (any letter case); its index.
    int choice(const QXmlStreamAttributes& a, QStringView name, const QStringList& names, int fallback)
    {
        // Callers static_cast the index to an enum, so the order of each `names` list decides
        // which enumerator a name maps to.
        if (!has(a, name))
            return fallback;
        for (int i = 0; i < names.size(); ++i)
            if (val(a, name).compare(names[i], Qt::CaseInsensitive) == 0)
                return i;
        fail(QStringLiteral("属性 %1 的值“%2”无效").arg(name.toString(), val(a, name).toString()));
    }

    // An empty or blank value gives an invalid QColor, unlike a missing attribute, which takes
    // `fallback`. writeElement writes fill only when it is valid. Any other text must be a colour
    // name QColor accepts, such as "#rrggbb".
    QColor color(const QXmlStreamAttributes& a, QStringView name, const QColor& fallback)
    {
        if (!has(a, name))
            return fallback;
        const QString text = val(a, name).toString().trimmed();
        if (text.isEmpty())
            return QColor();
        if (!QColor::isValidColorName(text))
            fail(QStringLiteral("属性 %1 的颜色“%2”无效").arg(name.toString(), text));
        return QColor::fromString(text);
    }

    // A missing attribute gives an empty view and so FrameNone. Letters may repeat or come in any
    // case and order: "ltl" gives Left|Top.
    int frame(const QXmlStreamAttributes& a)
    {
        int frame = FrameNone;
        for (const QChar c : val(a, u"frame")) {
            switch (c.toUpper().unicode()) {
            case u'L': frame |= FrameLeft; break;
            case u'T': frame |= FrameTop; break;
            case u'R': frame |= FrameRight; break;
            case u'B': frame |= FrameBottom; break;
            default: fail(QStringLiteral("边框“%1”无效，只能由 L、T、R、B 组成").arg(val(a, u"frame").toString()));
            }
        }
        return frame;
    }

    // Width and height default to the size paperSize knows for the paper name, or to 210 by 297
    // when it knows none. An explicit width or height overrides the name.
    ReportPage readPage()
    {
        const QXmlStreamAttributes a = xml_.attributes();
        ReportPage page;
        page.paper = has(a, u"paper") ? val(a, u"paper").toString() : QStringLiteral("A4");
        const std::optional<QSizeF> named = paperSize(page.paper);
        page.width = positive(a, u"width", named ? named->width() : 210);
        page.height = positive(a, u"height", named ? named->height() : 297);
        page.orientation = static_cast<Orientation>(
            choice(a, u"orientation", {QStringLiteral("Portrait"), QStringLiteral("Landscape")}, 0));
        page.marginLeft = nonNegative(a, u"marginLeft", 10);
        page.marginTop = nonNegative(a, u"marginTop", 10);
        page.marginRight = nonNegative(a, u"marginRight", 10);
        page.marginBottom = nonNegative(a, u"marginBottom", 10);
        const QSizeF size = page.size();
        // A margin pair that equals the size is refused as well: if size() gives a width of 210,
        // left 105 plus right 105 fails.
        if (page.marginLeft + page.marginRight >= size.width() || page.marginTop + page.marginBottom >= size.height())
            fail(QStringLiteral("页边距大于纸张"));
        // Children of Page are skipped without checks, so anything inside it is ignored rather
        // than refused.
        xml_.skipCurrentElement();
        return page;
    }

    // columns is read as a real so that "2.5" can be told apart from an integer and refused; 1 to
    // 50 inclusive is accepted. Every child element up to the band's end goes through readElement.
    ReportBand readBand()
    {
        const QXmlStreamAttributes a = xml_.attributes();
        const std::optional<BandKind> kind = bandKindFromName(val(a, u"kind"));
        if (!kind)
            fail(QStringLiteral("未知的区域类型“%1”").arg(val(a, u"kind").toString()));
        ReportBand band;
        band.kind = *kind;
        band.height = positive(a, u"height", 8);
        const double columns = real(a, u"columns", 1);
        if (columns < 1 || columns > 50 || columns != std::floor(columns))
            fail(QStringLiteral("属性 columns 应为 1 到 50 的整数"));
        band.columns = static_cast<int>(columns);
        while (xml_.readNextStartElement())
            band.elements.push_back(readElement());
        // readNextStartElement also stops on an error, so this check tells a broken band from one
        // that simply ended.
        checkXml();
        return band;
    }

    // The XML element name picks the kind. Every attribute is read whatever the kind, so a bad
    // value fails even where the kind does not use it, such as type="Qr" on a Text.
    ReportElement readElement()
    {
        const std::optional<ElementKind> kind = elementKindFromName(xml_.name());
        if (!kind)
            fail(QStringLiteral("未知的元素“%1”").arg(xml_.name().toString()));
        const QXmlStreamAttributes a = xml_.attributes();
        ReportElement e;
        e.kind = *kind;
        e.name = val(a, u"name").toString();
        e.x = real(a, u"x", 0);
        e.y = real(a, u"y", 0);
        // A line may run up or to the left; boxes have a size.
        e.width = e.kind == ElementKind::Line ? real(a, u"width", 0) : nonNegative(a, u"width", 20);
        e.height = e.kind == ElementKind::Line ? real(a, u"height", 0) : nonNegative(a, u"height", 5);
        e.font.family = val(a, u"fontFamily").toString();
        // 0 is the value when the attribute is missing; writeElement writes fontSize only when it
        // is above zero.
        e.font.size = nonNegative(a, u"fontSize", 0);
        e.font.bold = flag(a, u"bold", false);
        e.font.italic = flag(a, u"italic", false);
        e.font.underline = flag(a, u"underline", false);
        e.hAlign = static_cast<HAlign>(
            choice(a, u"hAlign", {QStringLiteral("Left"), QStringLiteral("Center"), QStringLiteral("Right")}, 0));
        e.vAlign = static_cast<VAlign>(
            choice(a, u"vAlign", {QStringLiteral("Top"), QStringLiteral("Center"), QStringLiteral("Bottom")}, 1));
        e.wordWrap = flag(a, u"wordWrap", false);
        e.format = val(a, u"format").toString();
        e.frame = frame(a);
        e.lineWidth = nonNegative(a, u"lineWidth", 0.2);
        e.color = color(a, u"color", Qt::black);
        e.fill = color(a, u"fill", QColor());
        e.keepAspect = flag(a, u"keepAspect", true);
        e.barcode =
            static_cast<BarcodeType>(choice(a, u"type", {QStringLiteral("Code128"), QStringLiteral("Ean13")}, 0));
        e.showText = flag(a, u"showText", true);

        // ErrorOnUnexpectedElement makes a child element inside an element a parse error, which
        // checkXml reports. The text is read for every kind but kept only for Text, Barcode and
        // Image.
        const QString content = xml_.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        checkXml();
        if (e.kind == ElementKind::Image) {
            // Spaces, tabs and line breaks are stripped before the strict decode. Any other
            // character outside base64 makes the decode fail.
            QByteArray base64 = content.toLatin1();
            base64.replace(' ', "").replace('\n', "").replace('\r', "").replace('\t', "");
            const auto decoded = QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
            if (!decoded)
                fail(QStringLiteral("图片数据不是有效的 base64 文本"));
            e.image = *decoded;
            // Empty content gives no image and is allowed. Non-empty data must load as an image
            // QImage can read.
            if (!e.image.isEmpty() && QImage::fromData(e.image).isNull())
                fail(QStringLiteral("图片数据无法识别"));
        } else if (e.kind == ElementKind::Text || e.kind == ElementKind::Barcode) {
            e.text = content;
        }
        return e;
    }

    QXmlStreamReader xml_;
};

// Writes only the attributes that apply to the element's kind: fonts only for Text and Barcode,
// alignment, wrap and format only for Text. Position and size are always written.
void writeElement(QXmlStreamWriter& w, const ReportElement& e)
{
    const ReportElement d; // the defaults, left out of the file
    w.writeStartElement(elementKindName(e.kind));
    if (!e.name.isEmpty())
        w.writeAttribute(QStringLiteral("name"), xmlText(e.name));
    w.writeAttribute(QStringLiteral("x"), number(e.x));
    w.writeAttribute(QStringLiteral("y"), number(e.y));
    w.writeAttribute(QStringLiteral("width"), number(e.width));
    w.writeAttribute(QStringLiteral("height"), number(e.height));
    const bool hasText = e.kind == ElementKind::Text || e.kind == ElementKind::Barcode;
    if (hasText) {
        if (!e.font.family.isEmpty())
            w.writeAttribute(QStringLiteral("fontFamily"), xmlText(e.font.family));
        if (e.font.size > 0)
            w.writeAttribute(QStringLiteral("fontSize"), number(e.font.size));
        if (e.font.bold)
            w.writeAttribute(QStringLiteral("bold"), QStringLiteral("1"));
        if (e.font.italic)
            w.writeAttribute(QStringLiteral("italic"), QStringLiteral("1"));
        if (e.font.underline)
            w.writeAttribute(QStringLiteral("underline"), QStringLiteral("1"));
    }
    if (e.kind == ElementKind::Text) {
        if (e.hAlign != d.hAlign)
            w.writeAttribute(QStringLiteral("hAlign"), hAlignName(e.hAlign));
        if (e.vAlign != d.vAlign)
            w.writeAttribute(QStringLiteral("vAlign"), vAlignName(e.vAlign));
        if (e.wordWrap)
            w.writeAttribute(QStringLiteral("wordWrap"), QStringLiteral("1"));
        if (!e.format.isEmpty())
            w.writeAttribute(QStringLiteral("format"), xmlText(e.format));
    }
    if (e.kind == ElementKind::Barcode) {
        // type is written for every barcode, even when it is Code128.
        w.writeAttribute(QStringLiteral("type"), barcodeName(e.barcode));
        if (!e.showText)
            w.writeAttribute(QStringLiteral("showText"), QStringLiteral("0"));
    }
    if (e.kind == ElementKind::Image && !e.keepAspect)
        w.writeAttribute(QStringLiteral("keepAspect"), QStringLiteral("0"));
    // Line and Rect never carry a frame attribute in the file, whatever e.frame holds.
    if (e.frame != FrameNone && e.kind != ElementKind::Line && e.kind != ElementKind::Rect)
        w.writeAttribute(QStringLiteral("frame"), frameText(e.frame));
    // lineWidth and color are written for every kind when they differ from a fresh element's,
    // since the reader takes them for every kind. name() gives "#rrggbb", without alpha.
    if (e.lineWidth != d.lineWidth)
        w.writeAttribute(QStringLiteral("lineWidth"), number(e.lineWidth));
    if (e.color != d.color)
        w.writeAttribute(QStringLiteral("color"), e.color.name());
    if (e.fill.isValid() && e.kind != ElementKind::Line)
        w.writeAttribute(QStringLiteral("fill"), e.fill.name());
    // The writer escapes the characters. The image bytes go out as one base64 run without line
    // breaks.
    if (hasText)
        w.writeCharacters(xmlText(e.text));
    else if (e.kind == ElementKind::Image)
        w.writeCharacters(QString::fromLatin1(e.image.toBase64()));
    w.writeEndElement();
}

} // namespace

ReportTemplate parseReportTemplate(const QByteArray& document)
{
    // Each call gets a new Reader, so parses share no state.
    return Reader(document).read();
}

QByteArray writeReportTemplate(const ReportTemplate& report)
{
    QByteArray bytes;
    // QXmlStreamWriter writes UTF-8 into the byte array.
    QXmlStreamWriter w(&bytes);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(2);
    w.writeStartDocument();
    w.writeStartElement(kRoot);
    w.writeAttribute(QStringLiteral("version"), QString::number(kReportFormatVersion));
    if (!report.name.isEmpty())
        w.writeAttribute(QStringLiteral("name"), xmlText(report.name));
    // fontFamily and fontSize are always written, so a later read takes them from the file rather
    // than from the reader's fallbacks.
    w.writeAttribute(QStringLiteral("fontFamily"), report.fontFamily);
    w.writeAttribute(QStringLiteral("fontSize"), number(report.fontSize));

    const ReportPage& p = report.page;
    w.writeStartElement(QStringLiteral("Page"));
    w.writeAttribute(QStringLiteral("paper"), p.paper);
    w.writeAttribute(QStringLiteral("width"), number(p.width));
    w.writeAttribute(QStringLiteral("height"), number(p.height));
    w.writeAttribute(QStringLiteral("orientation"),
                     p.orientation == Orientation::Portrait ? QStringLiteral("Portrait") : QStringLiteral("Landscape"));
    w.writeAttribute(QStringLiteral("marginLeft"), number(p.marginLeft));
    w.writeAttribute(QStringLiteral("marginTop"), number(p.marginTop));
    w.writeAttribute(QStringLiteral("marginRight"), number(p.marginRight));
    w.writeAttribute(QStringLiteral("marginBottom"), number(p.marginBottom));
    w.writeEndElement();

    // The bands of a copy are sorted, since `report` is const; bands are written in sortBands
    // order whatever order the caller's template holds.
    ReportTemplate sorted = report;
    sorted.sortBands();
    for (const ReportBand& band : sorted.bands) {
        w.writeStartElement(QStringLiteral("Band"));
        w.writeAttribute(QStringLiteral("kind"), bandKindName(band.kind));
        w.writeAttribute(QStringLiteral("height"), number(band.height));
        // columns is written only when it is not 1, the reader's fallback.
        if (band.columns != 1)
            w.writeAttribute(QStringLiteral("columns"), QString::number(band.columns));
        for (const ReportElement& e : band.elements)
            writeElement(w, e);
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndDocument();
    return bytes;
}
