/*
 * Edits a private copy of a report template (report_) on a canvas, with a property editor beside
 * it and a preview tab. The canvas holds a pointer to report_ and changes it in place. The
 * toolbar, the canvas and the property editor all follow one order: pushUndo snapshots report_ and
 * the selection into undo_, then report_ is changed, then afterChange (or the canvas's changed
 * handler) redraws, reloads the properties and updates the buttons. undo() assigns a snapshot back
 * wholesale. save() checks the margins, the document's round trip and the preview before it emits
 * the bytes.
 */
#include "reports/engine/Unit_ReportDesigner.h"

#include "common/UiHost.h"
#include "framework/FormWidgets.h"
#include "reports/engine/DesignerProperties.h"
#include "reports/engine/ReportError.h"
#include "reports/engine/ReportLayout.h"
#include "reports/engine/ReportPageView.h"
#include "reports/engine/ReportXml.h"

#include <QBuffer>
#include <QComboBox>
#include <QHBoxLayout>
#include <QImage>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Each step holds a full copy of the template, so at most the 100 newest are kept and the oldest
// is dropped first.
constexpr size_t kUndoLimit = 100;

} // namespace

TfrmReportDesigner::TfrmReportDesigner(const ReportTemplate& report, const ReportData* data, QWidget* parent)
    : TfrmBase(parent), report_(report), data_(data)
{
    setObjectName(QStringLiteral("frmReportDesigner"));
    // The " - name" suffix is added only when the template has a name.
    setWindowTitle(QStringLiteral("报表设计")
                   + (report.name.isEmpty() ? QString() : QStringLiteral(" - ") + report.name));
    // Bands are sorted before the canvas sees them, so every band index in a selection or undo
    // step refers to the sorted order.
    report_.sortBands();

    btnAddText = makeButton(QStringLiteral("文本"), "btnAddText", this);
    btnAddLine = makeButton(QStringLiteral("线条"), "btnAddLine", this);
    btnAddRect = makeButton(QStringLiteral("矩形"), "btnAddRect", this);
    btnAddImage = makeButton(QStringLiteral("图片"), "btnAddImage", this);
    btnAddBarcode = makeButton(QStringLiteral("条码"), "btnAddBarcode", this);
    cbBandKind = new QComboBox(this);
    cbBandKind->setObjectName(QStringLiteral("cbBandKind"));
    cbBandKind->setAccessibleName(QStringLiteral("区域类型"));
    // Item data is the kind's integer value, which the "添加区域" handler casts back to BandKind.
    for (int k = 0; k < kBandKindCount; ++k)
        cbBandKind->addItem(bandKindCaption(static_cast<BandKind>(k)), k);
    btnAddBand = makeButton(QStringLiteral("添加区域"), "btnAddBand", this);
    btnDelete = makeButton(QStringLiteral("删除"), "btnDelete", this);
    btnUndo = makeButton(QStringLiteral("撤销"), "btnUndo", this);
    btnPreview = makeButton(QStringLiteral("预览"), "btnPreview", this);
    btnSave = makeButton(QStringLiteral("保存"), "btnSave", this);
    cbZoom = new QComboBox(this);
    cbZoom->setObjectName(QStringLiteral("cbZoom"));
    cbZoom->setAccessibleName(QStringLiteral("显示比例"));
    // Item data is the percentage; the zoom handler divides it by 100, so 125 gives a canvas zoom
    // of 1.25.
    for (int percent : {50, 75, 100, 125, 150, 200})
        cbZoom->addItem(QStringLiteral("%1%").arg(percent), percent);
    // Index 2 is the 100% entry. setCurrentIndex does not emit activated, so the canvas zoom is
    // not set from here.
    cbZoom->setCurrentIndex(2);
    btnClose = makeButton(QStringLiteral("关闭"), "btnClose", this);

    // The canvas edits report_ through this pointer. undo() assigns into report_ rather than
    // replacing the member, so the pointer stays valid.
    canvas = new DesignerCanvas(&report_);
    auto* canvasScroll = new QScrollArea;
    canvasScroll->setWidget(canvas);
    canvasScroll->setBackgroundRole(QPalette::Dark);
    properties = new DesignerProperties;
    auto* propertiesScroll = new QScrollArea;
    propertiesScroll->setWidget(properties);
    // Only the property panel is resized to the scroll area; the canvas keeps its own size and
    // scrolls.
    propertiesScroll->setWidgetResizable(true);
    propertiesScroll->setMinimumWidth(320);
    auto* splitter = new QSplitter;
    splitter->addWidget(canvasScroll);
    splitter->addWidget(propertiesScroll);
    splitter->setStretchFactor(0, 1);

    previewView = new ReportPageView;
    previewView->setObjectName(QStringLiteral("previewView"));
    lblPreviewError = new QLabel;
    lblPreviewError->setObjectName(QStringLiteral("lblPreviewError"));
    lblPreviewError->setStyleSheet(QStringLiteral("color:#C00000;"));
    lblPreviewError->setWordWrap(true);
    // Stays hidden until refreshPreview catches a ReportError.
    lblPreviewError->hide();
    auto* previewPage = new QWidget;
    auto* previewLayout = new QVBoxLayout(previewPage);
    previewLayout->addWidget(lblPreviewError);
    previewLayout->addWidget(previewView, 1);

    tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("tabs"));
    // The preview is tab index 1; currentChanged and afterChange both test for that index.
    tabs->addTab(splitter, QStringLiteral("设计"));
    tabs->addTab(previewPage, QStringLiteral("预览"));

    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("添加："), this));
    for (QPushButton* b : {btnAddText, btnAddLine, btnAddRect, btnAddImage, btnAddBarcode})
        bar->addWidget(b);
    bar->addSpacing(12);
    bar->addWidget(cbBandKind);
    bar->addWidget(btnAddBand);
    bar->addSpacing(12);
    for (QPushButton* b : {btnDelete, btnUndo, btnPreview})
        bar->addWidget(b);
    bar->addWidget(cbZoom);
    bar->addStretch();
    bar->addWidget(btnSave);
    bar->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(tabs, 1);

    connect(btnAddText, &QPushButton::clicked, this, [this] { addElement(ElementKind::Text); });
    connect(btnAddLine, &QPushButton::clicked, this, [this] { addElement(ElementKind::Line); });
    connect(btnAddRect, &QPushButton::clicked, this, [this] { addElement(ElementKind::Rect); });
    connect(btnAddImage, &QPushButton::clicked, this, [this] { addElement(ElementKind::Image); });
    connect(btnAddBarcode, &QPushButton::clicked, this, [this] { addElement(ElementKind::Barcode); });
    connect(btnAddBand, &QPushButton::clicked, this,
            [this] { addBand(static_cast<BandKind>(cbBandKind->currentData().toInt())); });
    // activated fires only on a user choice, so programmatic index changes never reach setZoom.
    connect(cbZoom, &QComboBox::activated, this,
            [this](int index) { canvas->setZoom(cbZoom->itemData(index).toInt() / 100.0); });
    connect(btnDelete, &QPushButton::clicked, this, &TfrmReportDesigner::deleteSelection);
    connect(btnUndo, &QPushButton::clicked, this, &TfrmReportDesigner::undo);
    connect(btnPreview, &QPushButton::clicked, this, &TfrmReportDesigner::showPreview);
    connect(btnSave, &QPushButton::clicked, this, [this] { save(); });
    connect(btnClose, &QPushButton::clicked, this, &TfrmReportDesigner::reject);
    auto* undoKey = new QShortcut(QKeySequence::Undo, this);
    connect(undoKey, &QShortcut::activated, this, &TfrmReportDesigner::undo);
    auto* saveKey = new QShortcut(QKeySequence::Save, this);
    connect(saveKey, &QShortcut::activated, this, [this] { save(); });

    // Clearing lastKey_ makes the next property edit after a selection change start a new undo
    // step, even when it uses the same key.
    connect(canvas, &DesignerCanvas::selectionChanged, this, [this] {
        lastKey_.clear();
        properties->load(report_, canvas->selection());
        updateActions();
    });
    // Canvas moves and resizes pass an empty key, so each one is its own undo step, taken before
    // the canvas changes report_.
    connect(canvas, &DesignerCanvas::aboutToChange, this, [this] { pushUndo(); });
    // Unlike afterChange, this path neither refreshes the canvas nor rebuilds an open preview. It
    // only marks the template modified and reloads the properties and buttons.
    connect(canvas, &DesignerCanvas::changed, this, [this] {
        modified_ = true;
        properties->load(report_, canvas->selection());
        updateActions();
    });
    connect(canvas, &DesignerCanvas::deleteRequested, this, &TfrmReportDesigner::deleteSelection);
    connect(tabs, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == 1)
            refreshPreview();
    });
    // The property editor's callbacks pass the edited field's key, and pushUndo uses that key to
    // merge repeated edits into one step.
    properties->onElementEdit = [this](const QString& key, const DesignerProperties::ElementEdit& edit) {
        changeElement(key, edit);
    };
    properties->onBandEdit = [this](const QString& key, const DesignerProperties::BandEdit& edit) {
        changeBand(key, edit);
    };
    properties->onReportEdit = [this](const QString& key, const DesignerProperties::ReportEdit& edit) {
        changeReport(key, edit);
    };
    // A function-local static empty data set stands in when no data was given. It lives for the
    // whole program, so the reference passed on never dangles.
    static const ReportData kNoData;
    properties->setInsertables(data_ ? *data_ : kNoData);

    // {0, -1} selects the first band itself, with no element selected.
    if (!report_.bands.empty())
        canvas->setSelection({0, -1});
    canvas->refresh();
    properties->load(report_, canvas->selection());
    updateActions();
    resize(1200, 800);
}

DesignerSelection TfrmReportDesigner::selection() const
{
    return canvas->selection();
}

void TfrmReportDesigner::select(int band, int element)
{
    canvas->setSelection({band, element});
}

// Example: typing three characters into a field with key "text" while element {0,2} is selected.
// The first keystroke pushes a snapshot, and the next two see the same key and selection and push
// nothing, so one undo reverts all three. An empty key always pushes.
void TfrmReportDesigner::pushUndo(const QString& key)
{
    const DesignerSelection current = canvas->selection();
    if (!key.isEmpty() && key == lastKey_ && current == lastKeySelection_)
        return; // the same edit going on
    lastKey_ = key;
    lastKeySelection_ = current;
    undo_.push_back({report_, current});
    // The front is erased so the 101st push drops the oldest step and keeps the 100 newest.
    if (undo_.size() > kUndoLimit)
        undo_.erase(undo_.begin());
}

// This is the common tail of every toolbar, property and undo edit. The canvas's changed signal
// does not come through here.
void TfrmReportDesigner::afterChange()
{
    modified_ = true;
    canvas->refresh();
    properties->load(report_, canvas->selection());
    updateActions();
    // The preview is rebuilt only while its tab shows; switching to the tab rebuilds it otherwise.
    if (tabs->currentIndex() == 1)
        refreshPreview();
}

void TfrmReportDesigner::updateActions()
{
    const DesignerSelection s = canvas->selection();
    // Delete needs at least a band selected. Undo needs a stored step.
    btnDelete->setEnabled(s.band >= 0);
    btnUndo->setEnabled(!undo_.empty());
    // The add-element buttons are enabled only when a band exists, because targetBand returns -1
    // otherwise. "添加区域" is always enabled.
    const bool hasBand = !report_.bands.empty();
    for (QPushButton* b : {btnAddText, btnAddLine, btnAddRect, btnAddImage, btnAddBarcode})
        b->setEnabled(hasBand);
}

// Picks the selected band; otherwise the first Detail band; otherwise band 0; and -1 when there
// are no bands. Example: with bands [PageHeader, Detail] and nothing selected it returns 1.
int TfrmReportDesigner::targetBand() const
{
    const DesignerSelection s = canvas->selection();
    if (s.band >= 0)
        return s.band;
    for (size_t i = 0; i < report_.bands.size(); ++i)
        if (report_.bands[i].kind == BandKind::Detail)
            return static_cast<int>(i);
    return report_.bands.empty() ? -1 : 0;
}

void TfrmReportDesigner::addElement(ElementKind kind)
{
    const int band = targetBand();
    if (band < 0) {
        ShowWarning(QStringLiteral("请先添加区域。"));
        return;
    }
    ReportElement e;
    e.kind = kind;
    // The image is asked for before any undo step is pushed, so a cancelled or unreadable file
    // leaves no trace. Any accepted format is stored re-encoded as PNG bytes.
    if (kind == ElementKind::Image) {
        const QString file = uiHost().askOpenFile(QStringLiteral("载入图片"), QString(),
                                                  QStringLiteral("图片文件|*.png;*.jpg;*.jpeg;*.bmp"));
        if (file.isEmpty())
            return;
        const QImage image(file);
        if (image.isNull()) {
            ShowWarning(QStringLiteral("无法识别该图片文件。"));
            return;
        }
        QBuffer buffer(&e.image);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
    }
    const ReportBand& target = report_.bands[static_cast<size_t>(band)];
    // Default sizes are clamped to the band height. For example, a Text element in a band 4 high
    // gets height 4, not 6. A Line lies flat across the middle of the band.
    e.x = 2;
    e.y = 0;
    switch (kind) {
    case ElementKind::Text:
        e.text = QStringLiteral("文本");
        e.width = 30;
        e.height = std::min(6.0, target.height);
        break;
    case ElementKind::Line:
        e.width = 40;
        e.height = 0;
        e.y = target.height / 2;
        break;
    case ElementKind::Rect:
    case ElementKind::Image:
        e.width = 20;
        e.height = std::min(15.0, target.height);
        break;
    case ElementKind::Barcode:
        // The barcode starts as a field expression over kDetailSource.
        e.text = QStringLiteral("[%1.\"BARCODE\"]").arg(kDetailSource);
        e.width = 40;
        e.height = std::min(12.0, target.height);
        break;
    }
    // pushUndo comes after every early return, and pushUndo only copies report_, so the reference
    // to the target band taken above is still valid.
    pushUndo();
    ReportBand& b = report_.bands[static_cast<size_t>(band)];
    b.elements.push_back(e);
    // The new element is the last in its band and becomes the selection.
    canvas->setSelection({band, static_cast<int>(b.elements.size()) - 1});
    afterChange();
}

void TfrmReportDesigner::addBand(BandKind kind)
{
    // Only one band of each kind is allowed; a duplicate gets a warning and no undo step.
    if (report_.band(kind)) {
        ShowWarning(QStringLiteral("已有区域“%1”。").arg(bandKindCaption(kind)));
        return;
    }
    pushUndo();
    report_.addBand(kind, 10);
    // The new band is found by its kind rather than assumed to be last, because the bands are kept
    // in sorted order.
    for (size_t i = 0; i < report_.bands.size(); ++i)
        if (report_.bands[i].kind == kind)
            canvas->setSelection({static_cast<int>(i), -1});
    afterChange();
}

// Removes the selected element directly. A band is removed only after confirmation, and only when
// it still holds elements; an empty band is deleted without asking.
void TfrmReportDesigner::deleteSelection()
{
    const DesignerSelection s = canvas->selection();
    if (s.band < 0)
        return;
    ReportBand& band = report_.bands[static_cast<size_t>(s.band)];
    if (s.element >= 0) {
        pushUndo();
        band.elements.erase(band.elements.begin() + s.element);
        // After an element is deleted, its band stays selected.
        canvas->setSelection({s.band, -1});
    } else {
        if (!band.elements.empty()
            && !AskYesNo(QStringLiteral("是否删除区域“%1”及其中的内容？").arg(bandKindCaption(band.kind))))
            return;
        pushUndo();
        report_.bands.erase(report_.bands.begin() + s.band);
        // After band i is deleted, band i-1 is selected, or band 0 when i was 0. Example: deleting
        // band 0 of three selects the former band 1, now at index 0.
        canvas->setSelection(report_.bands.empty() ? DesignerSelection{}
                                                   : DesignerSelection{std::max(0, s.band - 1), -1});
    }
    afterChange();
}

// Undo pushes nothing itself, so an undone step cannot be redone. Clearing lastKey_ makes the next
// keyed edit start a fresh step.
void TfrmReportDesigner::undo()
{
    if (undo_.empty())
        return;
    Step step = std::move(undo_.back());
    undo_.pop_back();
    lastKey_.clear();
    report_ = std::move(step.report);
    canvas->setSelection(step.selection);
    afterChange();
}

void TfrmReportDesigner::changeElement(const QString& key, const std::function<void(ReportElement&)>& change)
{
    const DesignerSelection s = canvas->selection();
    // This does nothing unless an element, not just a band, is selected.
    if (s.band < 0 || s.element < 0)
        return;
    pushUndo(key);
    ReportElement& e = report_.bands[static_cast<size_t>(s.band)].elements[static_cast<size_t>(s.element)];
    change(e);
    // Width and height are clamped at zero for every kind except Line, which may keep negative
    // extents.
    if (e.kind != ElementKind::Line) {
        e.width = std::max(0.0, e.width);
        e.height = std::max(0.0, e.height);
    }
    afterChange();
}

void TfrmReportDesigner::changeBand(const QString& key, const std::function<void(ReportBand&)>& change)
{
    const DesignerSelection s = canvas->selection();
    if (s.band < 0)
        return;
    pushUndo(key);
    change(report_.bands[static_cast<size_t>(s.band)]);
    afterChange();
}

// Template-wide edits need no selection and always apply.
void TfrmReportDesigner::changeReport(const QString& key, const std::function<void(ReportTemplate&)>& change)
{
    pushUndo(key);
    change(report_);
    afterChange();
}

// Builds the preview from the current template and data. A ReportError clears the page view and
// shows the message in the red label instead.
void TfrmReportDesigner::refreshPreview()
{
    static const ReportData kNoData;
    try {
        previewView->setReport(prepareReport(report_, data_ ? *data_ : kNoData));
        lblPreviewError->hide();
    } catch (const ReportError& e) {
        previewView->setReport(PreparedReport());
        lblPreviewError->setText(QStringLiteral("预览失败：") + e.message());
        lblPreviewError->show();
    }
}

void TfrmReportDesigner::showPreview()
{
    tabs->setCurrentIndex(1);
    // The explicit refresh covers the case where the tab is already current, because
    // currentChanged does not fire then.
    refreshPreview();
}

bool TfrmReportDesigner::save()
{
    const ReportPage& page = report_.page;
    // The margins must leave some printable area. Example: a page 210 wide with left and right
    // margins of 100 and 110 is rejected.
    if (page.marginLeft + page.marginRight >= page.size().width()
        || page.marginTop + page.marginBottom >= page.size().height()) {
        ShowWarning(QStringLiteral("页边距大于纸张，请修改页面设置。"));
        return false;
    }
    const QByteArray document = writeReportTemplate(report_);
    try {
        parseReportTemplate(document); // what is handed out must load again
    } catch (const ReportFormatError& e) {
        // The message is shown without its leading kReportFormatErrorPrefix.
        ShowWarning(QStringLiteral("报表格式无法保存：") + e.message().mid(kReportFormatErrorPrefix.size()));
        return false;
    }
    // A template that cannot be shown over its data is kept only when the
    // user wants it so (to finish it later); the designer opens it anyway.
    // Without data bound only the expressions themselves can be judged.
    static const ReportData kNoData;
    const ReportData& data = data_ ? *data_ : kNoData;
    // Data counts as bound when it has a master, any details or any variable category; otherwise
    // only the texts are checked.
    const bool bound = !data.master.isEmpty() || !data.details.empty() || !data.variables.categories().isEmpty();
    try {
        if (bound)
            prepareReport(report_, data);
        else
            checkReportTexts(report_);
    } catch (const ReportError& e) {
        // On "No" the template stays modified and saved() is not emitted.
        if (!AskYesNo(QStringLiteral("预览失败：%1\n是否仍要保存该格式？").arg(e.message())))
            return false;
    }
    // modified_ is cleared before the emit. The bytes emitted are those that passed the parse
    // check above.
    modified_ = false;
    emit saved(document);
    return true;
}

void TfrmReportDesigner::reject()
{
    // Answering "No" closes without saving; answering "Yes" closes only when save succeeds.
    if (modified_ && AskYesNo(QStringLiteral("报表格式已修改，是否保存？")) && !save())
        return; // stays open to put the page right
    TfrmBase::reject();
}
