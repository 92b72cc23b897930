/*
 * Builds a properties panel of three group boxes, for the element, the band and the page, and
 * turns user edits into small change closures. Each editor's signal wraps its new value in an
 * ElementEdit, BandEdit or ReportEdit with a string key and passes it through element(), band() or
 * page() to the matching on…Edit callback. load() fills every editor from a template and a
 * selection, enabling only the editors that suit the element's kind, and sets loading_ so the
 * signals this fires are not sent back as edits. setInsertables fills the field list used by the
 * insert button, and loadImage stores a picture in the element.
 */
#include "reports/engine/DesignerProperties.h"

#include "common/UiHost.h"
#include "framework/FormWidgets.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// A millimetre spin box from 0 to max with one decimal and a 0.5 mm step, the canvas grid.
// Keyboard tracking is off, so typing emits valueChanged only when the value is committed, not at
// each keystroke of a half-typed number.
QDoubleSpinBox* makeLength(const QString& caption, const char* name, QWidget* parent, double max = 2000)
{
    auto* spin = new QDoubleSpinBox(parent);
    spin->setObjectName(QString::fromLatin1(name));
    spin->setAccessibleName(caption);
    spin->setRange(0, max);
    spin->setDecimals(1);
    spin->setSingleStep(0.5);
    spin->setSuffix(QStringLiteral(" mm"));
    spin->setKeyboardTracking(false);
    return spin;
}

QCheckBox* makeCheck(const QString& caption, const char* name, QWidget* parent)
{
    auto* check = new QCheckBox(caption, parent);
    check->setObjectName(QString::fromLatin1(name));
    check->setAccessibleName(caption);
    return check;
}

// Items keep the given order; connectEdits and load cast the index to an enum, so each list must
// follow its enum's order.
QComboBox* makeCombo(const QString& caption, const char* name, const QStringList& items, QWidget* parent)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QString::fromLatin1(name));
    combo->setAccessibleName(caption);
    combo->addItems(items);
    return combo;
}

void addRow(QFormLayout* form, const QString& caption, QWidget* field)
{
    form->addRow(caption, field);
}

} // namespace

// The groups are built before connectEdits because the connections use the editor pointers the
// builders set.
DesignerProperties::DesignerProperties(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("designerProperties"));
    buildElementGroup();
    buildBandGroup();
    buildPageGroup();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grpElement);
    layout->addWidget(grpBand);
    layout->addWidget(grpPage);
    layout->addStretch();
    connectEdits();
}

// Lays out every element editor; load() later enables only those that suit the selected element's
// kind.
void DesignerProperties::buildElementGroup()
{
    grpElement = new QGroupBox(QStringLiteral("元素"), this);
    grpElement->setObjectName(QStringLiteral("grpElement"));
    auto* form = new QFormLayout(grpElement);
    edName = new QLineEdit(grpElement);
    edName->setObjectName(QStringLiteral("edName"));
    edName->setAccessibleName(QStringLiteral("名称"));
    addRow(form, QStringLiteral("名称"), edName);

    edText = new QPlainTextEdit(grpElement);
    edText->setObjectName(QStringLiteral("edText"));
    edText->setAccessibleName(QStringLiteral("内容"));
    edText->setFixedHeight(70);
    addRow(form, QStringLiteral("内容"), edText);
    // The insert list starts empty; setInsertables fills it.
    cbInsert = makeCombo(QStringLiteral("插入字段"), "cbInsert", {}, grpElement);
    btnInsert = makeButton(QStringLiteral("插入"), "btnInsert", grpElement);
    auto* insertRow = new QHBoxLayout;
    insertRow->addWidget(cbInsert, 1);
    insertRow->addWidget(btnInsert);
    form->addRow(QStringLiteral("插入字段"), insertRow);

    spX = makeLength(QStringLiteral("左"), "spX", grpElement);
    spY = makeLength(QStringLiteral("上"), "spY", grpElement);
    spWidth = makeLength(QStringLiteral("宽"), "spWidth", grpElement);
    spHeight = makeLength(QStringLiteral("高"), "spHeight", grpElement);
    // A line runs from its corner by width and height, either way.
    spWidth->setMinimum(-2000);
    // Their maximum stays at the 2000 mm set by makeLength.
    spHeight->setMinimum(-2000);
    addRow(form, QStringLiteral("左"), spX);
    addRow(form, QStringLiteral("上"), spY);
    addRow(form, QStringLiteral("宽"), spWidth);
    addRow(form, QStringLiteral("高"), spHeight);

    cbFontFamily = new QFontComboBox(grpElement);
    cbFontFamily->setObjectName(QStringLiteral("cbFontFamily"));
    cbFontFamily->setAccessibleName(QStringLiteral("字体"));
    addRow(form, QStringLiteral("字体"), cbFontFamily);
    spFontSize = new QDoubleSpinBox(grpElement);
    spFontSize->setObjectName(QStringLiteral("spFontSize"));
    spFontSize->setAccessibleName(QStringLiteral("字号"));
    spFontSize->setRange(0, 200);
    spFontSize->setDecimals(1);
    // At 0 the box shows the special text instead of a number; load() and the edit pass 0 through
    // unchanged.
    spFontSize->setSpecialValueText(QStringLiteral("默认"));
    spFontSize->setKeyboardTracking(false);
    addRow(form, QStringLiteral("字号"), spFontSize);
    chkBold = makeCheck(QStringLiteral("粗体"), "chkBold", grpElement);
    chkItalic = makeCheck(QStringLiteral("斜体"), "chkItalic", grpElement);
    chkUnderline = makeCheck(QStringLiteral("下划线"), "chkUnderline", grpElement);
    auto* styleRow = new QHBoxLayout;
    for (QCheckBox* c : {chkBold, chkItalic, chkUnderline})
        styleRow->addWidget(c);
    form->addRow(QStringLiteral("字形"), styleRow);

    cbHAlign = makeCombo(QStringLiteral("水平对齐"), "cbHAlign",
                         {QStringLiteral("左对齐"), QStringLiteral("居中"), QStringLiteral("右对齐")}, grpElement);
    cbVAlign = makeCombo(QStringLiteral("垂直对齐"), "cbVAlign",
                         {QStringLiteral("顶端"), QStringLiteral("居中"), QStringLiteral("底端")}, grpElement);
    addRow(form, QStringLiteral("水平对齐"), cbHAlign);
    addRow(form, QStringLiteral("垂直对齐"), cbVAlign);
    chkWordWrap = makeCheck(QStringLiteral("自动换行"), "chkWordWrap", grpElement);
    form->addRow(QString(), chkWordWrap);
    // The empty first entry means no format; the box is editable so any format string can be
    // typed.
    cbFormat = makeCombo(QStringLiteral("显示格式"), "cbFormat",
                         {QString(), QStringLiteral("0"), QStringLiteral("0.00"), QStringLiteral("0.0000"),
                          QStringLiteral("#,##0.00"), QStringLiteral("yyyy-MM-dd")},
                         grpElement);
    cbFormat->setEditable(true);
    addRow(form, QStringLiteral("显示格式"), cbFormat);

    chkFrameLeft = makeCheck(QStringLiteral("左"), "chkFrameLeft", grpElement);
    chkFrameTop = makeCheck(QStringLiteral("上"), "chkFrameTop", grpElement);
    chkFrameRight = makeCheck(QStringLiteral("右"), "chkFrameRight", grpElement);
    chkFrameBottom = makeCheck(QStringLiteral("下"), "chkFrameBottom", grpElement);
    auto* frameRow = new QHBoxLayout;
    for (QCheckBox* c : {chkFrameLeft, chkFrameTop, chkFrameRight, chkFrameBottom})
        frameRow->addWidget(c);
    form->addRow(QStringLiteral("边框"), frameRow);
    // Line width has its own scale: up to 10 mm, with two decimals and 0.1 mm steps.
    spLineWidth = makeLength(QStringLiteral("线宽"), "spLineWidth", grpElement, 10);
    spLineWidth->setDecimals(2);
    spLineWidth->setSingleStep(0.1);
    addRow(form, QStringLiteral("线宽"), spLineWidth);

    // These two items are cast to BarcodeType by index in both directions.
    cbBarcode = makeCombo(QStringLiteral("条码类型"), "cbBarcode",
                          {QStringLiteral("Code 128"), QStringLiteral("EAN-13")}, grpElement);
    addRow(form, QStringLiteral("条码类型"), cbBarcode);
    chkShowText = makeCheck(QStringLiteral("显示条码文字"), "chkShowText", grpElement);
    form->addRow(QString(), chkShowText);
    chkKeepAspect = makeCheck(QStringLiteral("保持图片比例"), "chkKeepAspect", grpElement);
    btnLoadImage = makeButton(QStringLiteral("载入图片..."), "btnLoadImage", grpElement);
    form->addRow(QString(), chkKeepAspect);
    form->addRow(QString(), btnLoadImage);
}

void DesignerProperties::buildBandGroup()
{
    grpBand = new QGroupBox(QStringLiteral("区域"), this);
    grpBand->setObjectName(QStringLiteral("grpBand"));
    auto* form = new QFormLayout(grpBand);
    spBandHeight = makeLength(QStringLiteral("区域高度"), "spBandHeight", grpBand);
    // In this box the band height is at least 1 mm; columns run from 1 to 50 and are enabled by
    // load() only for detail bands.
    spBandHeight->setMinimum(1);
    addRow(form, QStringLiteral("区域高度"), spBandHeight);
    spColumns = new QSpinBox(grpBand);
    spColumns->setObjectName(QStringLiteral("spColumns"));
    spColumns->setAccessibleName(QStringLiteral("每行列数"));
    spColumns->setRange(1, 50);
    spColumns->setKeyboardTracking(false);
    addRow(form, QStringLiteral("每行列数"), spColumns);
}

void DesignerProperties::buildPageGroup()
{
    grpPage = new QGroupBox(QStringLiteral("页面"), this);
    grpPage->setObjectName(QStringLiteral("grpPage"));
    auto* form = new QFormLayout(grpPage);
    // The page editors act on the template as a whole, whatever is selected.
    cbPaper = makeCombo(QStringLiteral("纸张"), "cbPaper", paperNames(), grpPage);
    addRow(form, QStringLiteral("纸张"), cbPaper);
    spPageWidth = makeLength(QStringLiteral("纸宽"), "spPageWidth", grpPage);
    spPageHeight = makeLength(QStringLiteral("纸高"), "spPageHeight", grpPage);
    // The paper is at least 10 mm each way; margins go from 0 to 200 mm.
    spPageWidth->setMinimum(10);
    spPageHeight->setMinimum(10);
    addRow(form, QStringLiteral("纸宽"), spPageWidth);
    addRow(form, QStringLiteral("纸高"), spPageHeight);
    cbOrientation =
        makeCombo(QStringLiteral("方向"), "cbOrientation", {QStringLiteral("纵向"), QStringLiteral("横向")}, grpPage);
    addRow(form, QStringLiteral("方向"), cbOrientation);
    spMarginLeft = makeLength(QStringLiteral("左边距"), "spMarginLeft", grpPage, 200);
    spMarginTop = makeLength(QStringLiteral("上边距"), "spMarginTop", grpPage, 200);
    spMarginRight = makeLength(QStringLiteral("右边距"), "spMarginRight", grpPage, 200);
    spMarginBottom = makeLength(QStringLiteral("下边距"), "spMarginBottom", grpPage, 200);
    addRow(form, QStringLiteral("左边距"), spMarginLeft);
    addRow(form, QStringLiteral("上边距"), spMarginTop);
    addRow(form, QStringLiteral("右边距"), spMarginRight);
    addRow(form, QStringLiteral("下边距"), spMarginBottom);
}

// Every edit passes through one of these three gates, which send nothing while load() is filling
// the editors or when no callback is set.
void DesignerProperties::element(const QString& key, const ElementEdit& edit)
{
    if (!loading_ && onElementEdit)
        onElementEdit(key, edit);
}

void DesignerProperties::band(const QString& key, const BandEdit& edit)
{
    if (!loading_ && onBandEdit)
        onBandEdit(key, edit);
}

void DesignerProperties::page(const QString& key, const ReportEdit& edit)
{
    if (!loading_ && onReportEdit)
        onReportEdit(key, edit);
}

// Each connection builds a closure capturing the new value, so the receiver can apply it to
// whatever element, band or template it holds; the key names the property that changed.
void DesignerProperties::connectEdits()
{
    // textEdited fires only for typing, not for the setText in load().
    connect(edName, &QLineEdit::textEdited, this, [this](const QString& text) {
        element(QStringLiteral("name"), [text](ReportElement& e) { e.name = text; });
    });
    // textChanged also fires for setPlainText in load() and for insertChosen, so typed and
    // inserted text both arrive here, and loading_ drops the load() case.
    connect(edText, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = edText->toPlainText();
        element(QStringLiteral("text"), [text](ReportElement& e) { e.text = text; });
    });
    connect(btnInsert, &QPushButton::clicked, this, &DesignerProperties::insertChosen);
    // One helper serves five length editors: a pointer to the double member lets a single closure
    // set x, y, width, height or lineWidth.
    const auto length = [this](QDoubleSpinBox* spin, const QString& key, double ReportElement::*member) {
        connect(spin, &QDoubleSpinBox::valueChanged, this,
                [this, key, member](double v) { element(key, [member, v](ReportElement& e) { e.*member = v; }); });
    };
    length(spX, QStringLiteral("x"), &ReportElement::x);
    length(spY, QStringLiteral("y"), &ReportElement::y);
    length(spWidth, QStringLiteral("width"), &ReportElement::width);
    length(spHeight, QStringLiteral("height"), &ReportElement::height);
    length(spLineWidth, QStringLiteral("lineWidth"), &ReportElement::lineWidth);
    // Only the family name of the chosen font is stored.
    connect(cbFontFamily, &QFontComboBox::currentFontChanged, this, [this](const QFont& font) {
        const QString family = font.family();
        element(QStringLiteral("fontFamily"), [family](ReportElement& e) { e.font.family = family; });
    });
    // A size of 0 is passed on unchanged.
    connect(spFontSize, &QDoubleSpinBox::valueChanged, this,
            [this](double v) { element(QStringLiteral("fontSize"), [v](ReportElement& e) { e.font.size = v; }); });
    // The check boxes share a helper that takes a setter; toggled fires for clicks and for
    // setChecked in load(), which loading_ filters out.
    const auto check = [this](QCheckBox* box, const QString& key, std::function<void(ReportElement&, bool)> set) {
        connect(box, &QCheckBox::toggled, this,
                [this, key, set](bool on) { element(key, [set, on](ReportElement& e) { set(e, on); }); });
    };
    check(chkBold, QStringLiteral("bold"), [](ReportElement& e, bool on) { e.font.bold = on; });
    check(chkItalic, QStringLiteral("italic"), [](ReportElement& e, bool on) { e.font.italic = on; });
    check(chkUnderline, QStringLiteral("underline"), [](ReportElement& e, bool on) { e.font.underline = on; });
    check(chkWordWrap, QStringLiteral("wordWrap"), [](ReportElement& e, bool on) { e.wordWrap = on; });
    check(chkShowText, QStringLiteral("showText"), [](ReportElement& e, bool on) { e.showText = on; });
    check(chkKeepAspect, QStringLiteral("keepAspect"), [](ReportElement& e, bool on) { e.keepAspect = on; });
    // Each frame side is one bit of e.frame: with left and top set, unchecking top gives frame &
    // ~FrameTop, left only. The key is "frame" followed by the bit's value, so each side has its
    // own key.
    const std::pair<QCheckBox*, int> sides[] = {
        {chkFrameLeft, FrameLeft}, {chkFrameTop, FrameTop}, {chkFrameRight, FrameRight}, {chkFrameBottom, FrameBottom}};
    for (const auto& [box, side] : sides)
        check(box, QStringLiteral("frame%1").arg(side),
              [side](ReportElement& e, bool on) { e.frame = on ? (e.frame | side) : (e.frame & ~side); });
    // activated fires only for a user's choice, never for setCurrentIndex in load(); the index is
    // cast straight to HAlign.
    connect(cbHAlign, &QComboBox::activated, this, [this](int i) {
        element(QStringLiteral("hAlign"), [i](ReportElement& e) { e.hAlign = static_cast<HAlign>(i); });
    });
    connect(cbVAlign, &QComboBox::activated, this, [this](int i) {
        element(QStringLiteral("vAlign"), [i](ReportElement& e) { e.vAlign = static_cast<VAlign>(i); });
    });
    // For the editable box this fires on picking an entry and on each typed character; the stored
    // format is trimmed.
    connect(cbFormat, &QComboBox::currentTextChanged, this, [this](const QString& text) {
        element(QStringLiteral("format"), [text](ReportElement& e) { e.format = text.trimmed(); });
    });
    connect(cbBarcode, &QComboBox::activated, this, [this](int i) {
        element(QStringLiteral("barcode"), [i](ReportElement& e) { e.barcode = static_cast<BarcodeType>(i); });
    });
    connect(btnLoadImage, &QPushButton::clicked, this, &DesignerProperties::loadImage);

    // Band edits go through band() with the keys bandHeight and columns.
    connect(spBandHeight, &QDoubleSpinBox::valueChanged, this,
            [this](double v) { band(QStringLiteral("bandHeight"), [v](ReportBand& b) { b.height = v; }); });
    connect(spColumns, &QSpinBox::valueChanged, this,
            [this](int v) { band(QStringLiteral("columns"), [v](ReportBand& b) { b.columns = v; }); });

    // Choosing a paper stores its name and, when paperSize knows it, its width and height; an
    // unknown name only renames the paper.
    connect(cbPaper, &QComboBox::activated, this, [this](int i) {
        const QString paper = cbPaper->itemText(i);
        page(QStringLiteral("paper"), [paper](ReportTemplate& r) {
            r.page.paper = paper;
            if (const std::optional<QSizeF> size = paperSize(paper)) {
                r.page.width = size->width();
                r.page.height = size->height();
            }
        });
    });
    // Size and margins share a helper; editing the width or height also marks the paper as Custom,
    // since the size may no longer match the named paper.
    const auto pageLength = [this](QDoubleSpinBox* spin, const QString& key, double ReportPage::*member) {
        connect(spin, &QDoubleSpinBox::valueChanged, this, [this, key, member](double v) {
            page(key, [member, v, key](ReportTemplate& r) {
                r.page.*member = v;
                if (key == QStringLiteral("pageWidth") || key == QStringLiteral("pageHeight"))
                    r.page.paper = QStringLiteral("Custom");
            });
        });
    };
    pageLength(spPageWidth, QStringLiteral("pageWidth"), &ReportPage::width);
    pageLength(spPageHeight, QStringLiteral("pageHeight"), &ReportPage::height);
    pageLength(spMarginLeft, QStringLiteral("marginLeft"), &ReportPage::marginLeft);
    pageLength(spMarginTop, QStringLiteral("marginTop"), &ReportPage::marginTop);
    pageLength(spMarginRight, QStringLiteral("marginRight"), &ReportPage::marginRight);
    pageLength(spMarginBottom, QStringLiteral("marginBottom"), &ReportPage::marginBottom);
    // The orientation index is cast to the enum in item order.
    connect(cbOrientation, &QComboBox::activated, this, [this](int i) {
        page(QStringLiteral("orientation"),
             [i](ReportTemplate& r) { r.page.orientation = static_cast<Orientation>(i); });
    });
}

// A selection with band >= 0 must index an existing band, and element >= 0 an existing element of
// that band; nothing here checks it. loading_ stays set until the last editor is filled.
void DesignerProperties::load(const ReportTemplate& report, DesignerSelection selection)
{
    loading_ = true;
    const ReportBand* b = selection.band >= 0 ? &report.bands[static_cast<size_t>(selection.band)] : nullptr;
    const ReportElement* e =
        b && selection.element >= 0 ? &b->elements[static_cast<size_t>(selection.element)] : nullptr;

    grpElement->setEnabled(e != nullptr);
    // Without an element, a default-constructed one fills the element editors, so they show
    // defaults while the group is disabled.
    const ReportElement blank;
    const ReportElement& el = e ? *e : blank;
    const bool text = el.kind == ElementKind::Text;
    const bool barcode = el.kind == ElementKind::Barcode;
    const bool image = el.kind == ElementKind::Image;
    grpElement->setTitle(e ? QStringLiteral("元素：") + elementKindCaption(el.kind) : QStringLiteral("元素"));
    edName->setText(el.name);
    // The text is replaced only when it differs, since setPlainText resets the editor's cursor and
    // undo history.
    if (edText->toPlainText() != el.text)
        edText->setPlainText(el.text);
    // Text and barcode elements take text, inserted fields and font; only text takes alignment,
    // wrapping and format; text, barcode and image take frames; barcode and image settings are
    // enabled only for their own kind.
    for (QWidget* w : std::initializer_list<QWidget*>{edText, cbInsert, btnInsert})
        w->setEnabled(text || barcode);
    spX->setValue(el.x);
    spY->setValue(el.y);
    spWidth->setValue(el.width);
    spHeight->setValue(el.height);
    // The font box shows the first family the template resolves for the element, while the size
    // box shows the element's own size.
    const ResolvedFont font = resolveFont(report, el.font);
    cbFontFamily->setCurrentFont(QFont(font.families.value(0)));
    spFontSize->setValue(el.font.size);
    chkBold->setChecked(el.font.bold);
    chkItalic->setChecked(el.font.italic);
    chkUnderline->setChecked(el.font.underline);
    cbHAlign->setCurrentIndex(static_cast<int>(el.hAlign));
    cbVAlign->setCurrentIndex(static_cast<int>(el.vAlign));
    chkWordWrap->setChecked(el.wordWrap);
    cbFormat->setCurrentText(el.format);
    for (QWidget* w : std::initializer_list<QWidget*>{cbFontFamily, spFontSize, chkBold, chkItalic, chkUnderline})
        w->setEnabled(text || barcode);
    for (QWidget* w : std::initializer_list<QWidget*>{cbHAlign, cbVAlign, chkWordWrap, cbFormat})
        w->setEnabled(text);
    // Each frame check box reads its own bit of the mask.
    chkFrameLeft->setChecked(el.frame & FrameLeft);
    chkFrameTop->setChecked(el.frame & FrameTop);
    chkFrameRight->setChecked(el.frame & FrameRight);
    chkFrameBottom->setChecked(el.frame & FrameBottom);
    for (QWidget* w : std::initializer_list<QWidget*>{chkFrameLeft, chkFrameTop, chkFrameRight, chkFrameBottom})
        w->setEnabled(text || barcode || image);
    spLineWidth->setValue(el.lineWidth);
    cbBarcode->setCurrentIndex(static_cast<int>(el.barcode));
    chkShowText->setChecked(el.showText);
    cbBarcode->setEnabled(barcode);
    chkShowText->setEnabled(barcode);
    chkKeepAspect->setChecked(el.keepAspect);
    chkKeepAspect->setEnabled(image);
    btnLoadImage->setEnabled(image);

    // The band group follows the selected band, also when an element in it is selected.
    grpBand->setEnabled(b != nullptr);
    grpBand->setTitle(b ? QStringLiteral("区域：") + bandKindCaption(b->kind) : QStringLiteral("区域"));
    // Without a band the height is set to 0, which the spin box raises to its 1 mm minimum.
    spBandHeight->setValue(b ? b->height : 0);
    spColumns->setValue(b ? b->columns : 1);
    spColumns->setEnabled(b && b->kind == BandKind::Detail);

    const ReportPage& p = report.page;
    // MatchFixedString finds the paper name regardless of case; an unknown name falls back to
    // index 0, which the next test catches.
    cbPaper->setCurrentIndex(std::max(0, cbPaper->findText(p.paper, Qt::MatchFixedString)));
    // If the item shown still differs from the stored name, Custom is selected instead, provided
    // the list contains it.
    if (cbPaper->currentText().compare(p.paper, Qt::CaseInsensitive) != 0)
        cbPaper->setCurrentText(QStringLiteral("Custom"));
    spPageWidth->setValue(p.width);
    spPageHeight->setValue(p.height);
    cbOrientation->setCurrentIndex(static_cast<int>(p.orientation));
    spMarginLeft->setValue(p.marginLeft);
    spMarginTop->setValue(p.marginTop);
    spMarginRight->setValue(p.marginRight);
    spMarginBottom->setValue(p.marginBottom);
    loading_ = false;
}

// Builds the insert list in a fixed order: master fields as [source."name"], the fields of the
// first detail data set only, variables of every category by name, the built-in entries, then
// every registered function with empty brackets. The old items are cleared first, so the list is
// replaced, not extended.
void DesignerProperties::setInsertables(const ReportData& data)
{
    QStringList items;
    for (const QString& name : data.master.names())
        items << QStringLiteral("[%1.\"%2\"]").arg(kMasterSource, name);
    if (!data.details.empty())
        for (const QString& name : data.details.front().names())
            items << QStringLiteral("[%1.\"%2\"]").arg(kDetailSource, name);
    for (const QString& category : data.variables.categories())
        for (const QString& name : data.variables.names(category))
            items << QStringLiteral("[%1]").arg(name);
    // The SUM entry carries an empty field name for the user to fill in.
    items << QStringLiteral("[Page]") << QStringLiteral("[TotalPages]") << QStringLiteral("[Line]")
          << QStringLiteral("[Date]") << QStringLiteral("[SUM(<%1.\"\">)]").arg(kDetailSource)
          << QStringLiteral("[SmallToBig()]");
    for (const ReportFunctions::Entry& f : data.functions.entries())
        items << QStringLiteral("[%1()]").arg(f.name);
    cbInsert->clear();
    cbInsert->addItems(items);
}

void DesignerProperties::insertChosen()
{
    // Nothing happens for an empty choice or when the text editor is disabled, which is the case
    // for every element but text and barcode, and when no element is selected.
    const QString text = cbInsert->currentText();
    if (text.isEmpty() || !edText->isEnabled())
        return;
    edText->insertPlainText(text); // textChanged applies it
    edText->setFocus();
}

void DesignerProperties::loadImage()
{
    // Cancelling the dialog returns an empty name and changes nothing.
    const QString file = uiHost().askOpenFile(QStringLiteral("载入图片"), QString(),
                                              QStringLiteral("图片文件|*.png;*.jpg;*.jpeg;*.bmp"));
    if (file.isEmpty())
        return;
    const QImage image(file);
    // A null image means the file could not be read or decoded; the user is warned and the element
    // stays as it was.
    if (image.isNull()) {
        ShowWarning(QStringLiteral("无法识别该图片文件。"));
        return;
    }
    // Templates keep PNG whatever was loaded, so any machine can show it.
    QByteArray png;
    // The buffer writes into png, and the closure captures those bytes by value, so the edit
    // carries its own image data.
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    element(QStringLiteral("image"), [png](ReportElement& e) { e.image = png; });
}
