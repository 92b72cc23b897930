#pragma once

// A print template in memory: the page, its bands in their fixed order and
// the elements on each band. Every length is in millimetres, measured from
// the band's top-left corner (elements) or from the paper's edge (margins);
// font sizes are in points.
//
// The bands, in the order they print:
//   ReportTitle   once, at the top of the first page
//   PageHeader    at the top of every page
//   Master        once, with the current row of "主表" (a bill's header)
//   DetailHeader  column titles before the first line, again on every page
//                 the lines continue on
//   Detail        once per row of "从表"
//   DetailFooter  once after the last line (sums)
//   Summary       once at the end of the report
//   PageFooter    at the bottom of every page
// A template holds at most one band of each kind. Band heights are fixed:
// text that does not fit its box is cut, the layout never stretches.

#include <QByteArray>
#include <QColor>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

enum class BandKind { ReportTitle, PageHeader, Master, DetailHeader, Detail, DetailFooter, Summary, PageFooter };
inline constexpr int kBandKindCount = 8;

// The name written to the template file ("ReportTitle", ...) and back.
QString bandKindName(BandKind kind);
std::optional<BandKind> bandKindFromName(QStringView name);
// The caption the designer shows ("报表标题", "主表", ...).
QString bandKindCaption(BandKind kind);

enum class ElementKind { Text, Line, Rect, Image, Barcode };
QString elementKindName(ElementKind kind);
// The caption the designer shows ("文本", "线条", ...).
QString elementKindCaption(ElementKind kind);
std::optional<ElementKind> elementKindFromName(QStringView name);

enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Center, Bottom };
enum class BarcodeType { Code128, Ean13 };

// Sides of a frame, combinable.
enum FrameSide { FrameNone = 0, FrameLeft = 1, FrameTop = 2, FrameRight = 4, FrameBottom = 8, FrameAll = 15 };

struct ReportFont {
    QString family;  // empty: the template's default family
    double size = 0; // points; 0: the template's default size
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool operator==(const ReportFont&) const = default;
};

struct ReportElement {
    ElementKind kind = ElementKind::Text;
    QString name; // for the designer; need not be unique
    double x = 0, y = 0, width = 20, height = 5;
    // Text: the text with [expressions]; Barcode: the data, also with
    // [expressions]; other kinds: unused.
    QString text;
    ReportFont font;
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Center;
    bool wordWrap = false;
    QString format;           // display format of the values in [...]
    int frame = FrameNone;    // FrameSide flags (Text, Image, Barcode)
    double lineWidth = 0.2;   // frame, line and rectangle width, mm
    QColor color = Qt::black; // text, line and frame colour
    QColor fill;              // background; invalid = none
    QByteArray image;         // Image: PNG bytes
    bool keepAspect = true;   // Image
    BarcodeType barcode = BarcodeType::Code128;
    bool showText = true; // Barcode: human-readable line below

    bool operator==(const ReportElement&) const = default;
};

struct ReportBand {
    BandKind kind = BandKind::Detail;
    double height = 8;
    // Detail only: rows side by side across the page (labels); 1 = a list.
    int columns = 1;
    std::vector<ReportElement> elements;
    bool operator==(const ReportBand&) const = default;
};

enum class Orientation { Portrait, Landscape };

struct ReportPage {
    QString paper = QStringLiteral("A4"); // "A4", "A5", "B5", "Letter" or "Custom"
    double width = 210, height = 297;     // the paper as it stands in portrait
    Orientation orientation = Orientation::Portrait;
    double marginLeft = 10, marginTop = 10, marginRight = 10, marginBottom = 10;

    // The page as printed, orientation applied.
    QSizeF size() const;
    double printableWidth() const { return size().width() - marginLeft - marginRight; }
    bool operator==(const ReportPage&) const = default;
};

// The paper sizes offered by name, portrait, in mm; nothing for unknown names.
std::optional<QSizeF> paperSize(QStringView paper);
QStringList paperNames();

inline const QString kDefaultFontFamily = QStringLiteral("Noto Sans CJK SC");

struct ReportTemplate {
    QString name;
    ReportPage page;
    QString fontFamily = kDefaultFontFamily;
    double fontSize = 9;
    std::vector<ReportBand> bands; // kept in BandKind order, one per kind

    ReportBand* band(BandKind kind);
    const ReportBand* band(BandKind kind) const;
    // Adds a band of `kind` in its place (or returns the one there).
    ReportBand& addBand(BandKind kind, double height = 8);
    bool removeBand(BandKind kind);
    // Puts the bands back in their fixed order.
    void sortBands();

    bool operator==(const ReportTemplate&) const = default;
};

// Font of an element as the painter uses it: its own family and size or the
// template's, with the CJK families behind it for characters it lacks.
struct ResolvedFont {
    QStringList families;
    double size = 9;
    bool bold = false, italic = false, underline = false;
};
ResolvedFont resolveFont(const ReportTemplate& report, const ReportFont& font);
