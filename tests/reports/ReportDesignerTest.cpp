// The designer: the mouse on the canvas, the property editor, adding and
// deleting elements and bands, undo, the live preview and saving back
// through the engine.

#include "ReportFixtures.h"

#include "reports/engine/DesignerProperties.h"
#include "reports/engine/ReportEngine.h"
#include "reports/engine/ReportPageView.h"
#include "reports/engine/ReportXml.h"
#include "reports/engine/Unit_ReportDesigner.h"
#include "support/ScriptedHost.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Builds a mouse event at a point in the widget's own coordinates, takes its global position from
// mapToGlobal, and delivers it with sendEvent, so the widget's handlers run before the call
// returns; no modifier key is held.
void mouse(QWidget* w, QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held)
{
    QMouseEvent event(type, at, w->mapToGlobal(at), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &event);
}

// A left-button drag in four events: press, a move to the midpoint, a move to the target, release.
// Moves report no changed button but the left button as held, and the release reports nothing
// held, which matches how Qt fills these events.
void drag(QWidget* w, QPointF from, QPointF to)
{
    mouse(w, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    mouse(w, QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton);
    mouse(w, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    mouse(w, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

// Sends only a key press, with no release, straight to the widget; modifiers default to none.
void key(QWidget* w, int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent event(QEvent::KeyPress, k, modifiers);
    QCoreApplication::sendEvent(w, &event);
}

double snapped(double mm)
{
    return std::round(mm * 2) / 2;
}

// Returns the position of the first band of the given kind in the band list, or -1 when no band
// has it; tests pass this index to select() and to the canvas geometry calls.
int bandIndex(const ReportTemplate& t, BandKind kind)
{
    for (size_t i = 0; i < t.bands.size(); ++i)
        if (t.bands[i].kind == kind)
            return static_cast<int>(i);
    return -1;
}

// Each test gets a new designer over the bill template and bill data of three lines. Members are
// built in declaration order, so data exists before the designer receives its address, and ui is
// built first and destroyed last.
class ReportDesigner : public ::testing::Test {
protected:
    ReportDesigner() : data(billData(3)), designer(billTemplate(), &data) {}

    const ReportElement& element(BandKind kind, int index) const
    {
        return designer.reportTemplate().band(kind)->elements.at(static_cast<size_t>(index));
    }

    ScriptedHost ui;
    ReportData data;
    TfrmReportDesigner designer;
};

TEST_F(ReportDesigner, TheMouseSelectsMovesAndResizesElements)
{
    DesignerCanvas* canvas = designer.canvas;
    const int master = bandIndex(designer.reportTemplate(), BandKind::Master);
    // Pixels per millimetre, used to turn the pixel offsets of each drag into the millimetre
    // positions the test expects.
    const double ppm = canvas->pixelsPerMm();
    // A copy taken before any change, so the expected positions can be worked out from it.
    const ReportElement before = element(BandKind::Master, 1); // "customer"

    // A click selects; a drag moves, snapped to half millimetres.
    const QPointF inside = canvas->elementRect(master, 1).center();
    // A press and a release at the same point, the element's centre, count as a click.
    mouse(canvas, QEvent::MouseButtonPress, inside, Qt::LeftButton, Qt::LeftButton);
    mouse(canvas, QEvent::MouseButtonRelease, inside, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(designer.selection(), (DesignerSelection{master, 1}));
    EXPECT_EQ(designer.undoSteps(), 0) << "a click changes nothing";
    EXPECT_EQ(designer.properties->edText->toPlainText(), QStringLiteral("客户：[主表.\"CUSNAME\"]"));

    drag(canvas, inside, inside + QPointF(40, 12));
    // Expected x is the old x plus 40 px converted to mm, then snapped: with 4 px/mm and x = 20,
    // that is 20 + 10 = 30.
    EXPECT_DOUBLE_EQ(element(BandKind::Master, 1).x, snapped(before.x + 40 / ppm));
    EXPECT_DOUBLE_EQ(element(BandKind::Master, 1).y, snapped(before.y + 12 / ppm));
    EXPECT_EQ(designer.undoSteps(), 1) << "one drag, one step";
    // After a drag, the property editor shows the new position.
    EXPECT_DOUBLE_EQ(designer.properties->spX->value(), element(BandKind::Master, 1).x);

    // The bottom-right handle resizes.
    const ReportElement moved = element(BandKind::Master, 1);
    // Only the right and bottom edges move. The expected width is the snapped new right edge minus
    // the unchanged x: with x = 30, width = 40 and 4 px/mm, the edge is 70 - 7.5 = 62.5, so the
    // width is 32.5.
    drag(canvas, canvas->handlePoint(4), canvas->handlePoint(4) + QPointF(-30, 8));
    EXPECT_DOUBLE_EQ(element(BandKind::Master, 1).width, snapped(moved.x + moved.width - 30 / ppm) - moved.x);
    EXPECT_DOUBLE_EQ(element(BandKind::Master, 1).x, moved.x);
    // The height grows because the handle also moves 8 px down.
    EXPECT_GT(element(BandKind::Master, 1).height, moved.height);

    // A drag never takes an element off its band.
    drag(canvas, canvas->elementRect(master, 1).center(), QPointF(0, 0));
    // The drag went to the canvas origin, above and left of the element's band, and the element
    // stops at the band's top-left corner, 0,0.
    EXPECT_DOUBLE_EQ(element(BandKind::Master, 1).x, 0);
    EXPECT_DOUBLE_EQ(element(BandKind::Master, 1).y, 0);

    // The band's lower edge sets its height.
    const double height = designer.reportTemplate().bands[static_cast<size_t>(master)].height;
    // The drag grabs the band's lower edge 4 px in from its right side and moves it down by 10 mm
    // worth of pixels, so the height grows by exactly 10.
    const QRectF band = canvas->bandRect(master);
    drag(canvas, QPointF(band.right() - 4, band.bottom()), QPointF(band.right() - 4, band.bottom() + 10 * ppm));
    EXPECT_DOUBLE_EQ(designer.reportTemplate().bands[static_cast<size_t>(master)].height, height + 10);
    // Resizing a band selects the band itself, shown by the element index -1.
    EXPECT_EQ(designer.selection(), (DesignerSelection{master, -1}));

    // Four steps: the move, the resize, the clamped move and the band height.
    EXPECT_EQ(designer.undoSteps(), 4);
    EXPECT_TRUE(designer.isModified());
    for (int i = 0; i < 4; ++i)
        designer.btnUndo->click();
    EXPECT_EQ(designer.reportTemplate(), billTemplate());
    EXPECT_FALSE(designer.btnUndo->isEnabled());
    // None of these edits raised a message box.
    ui.expectNothingMore();
}

TEST_F(ReportDesigner, KeysMoveResizeAndDelete)
{
    DesignerCanvas* canvas = designer.canvas;
    const int detail = bandIndex(designer.reportTemplate(), BandKind::Detail);
    // Selects the second element of the detail band directly, without the mouse.
    designer.select(detail, 1);
    const ReportElement before = element(BandKind::Detail, 1);
    // The plain arrow moves the element by 0.5 mm; with Shift the same key widens it by 0.5 mm
    // instead.
    key(canvas, Qt::Key_Right);
    key(canvas, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_DOUBLE_EQ(element(BandKind::Detail, 1).x, before.x + 0.5);
    EXPECT_DOUBLE_EQ(element(BandKind::Detail, 1).width, before.width + 0.5);
    // Delete removes the element and leaves the band selected; the band goes from four elements to
    // three.
    key(canvas, Qt::Key_Delete);
    EXPECT_EQ(designer.reportTemplate().band(BandKind::Detail)->elements.size(), 3u);
    EXPECT_EQ(designer.selection(), (DesignerSelection{detail, -1}));
    // Undo puts the element back at its old index and selects it again.
    designer.undo();
    EXPECT_EQ(element(BandKind::Detail, 1).name, QStringLiteral("name"));
    EXPECT_EQ(designer.selection(), (DesignerSelection{detail, 1}));
}

TEST_F(ReportDesigner, ThePropertyEditorChangesTheSelectedElement)
{
    const int detail = bandIndex(designer.reportTemplate(), BandKind::Detail);
    designer.select(detail, 2); // "qty"
    DesignerProperties* p = designer.properties;
    // Selecting an element loads its format and frame flags into the editor.
    EXPECT_EQ(p->cbFormat->currentText(), QStringLiteral("0.00"));
    EXPECT_TRUE(p->chkFrameLeft->isChecked());

    // Typing is one step however many keys it takes.
    p->edText->setPlainText(QStringLiteral("[从表.\"QTY\"]"));
    // The second text replaces the first; together they make a single undo step.
    p->edText->setPlainText(QStringLiteral("[从表.\"QTY\"] 件"));
    EXPECT_EQ(element(BandKind::Detail, 2).text, QStringLiteral("[从表.\"QTY\"] 件"));
    EXPECT_EQ(designer.undoSteps(), 1);

    p->spFontSize->setValue(12);
    p->chkBold->setChecked(true);
    p->chkFrameLeft->setChecked(false);
    p->cbFormat->setCurrentText(QStringLiteral("#,##0.00"));
    // Qt emits activated only when a user picks an entry, so the test emits it itself; index 1
    // stands for centred alignment.
    emit p->cbHAlign->activated(1);
    p->spWidth->setValue(33.5);
    const ReportElement& e = element(BandKind::Detail, 2);
    EXPECT_DOUBLE_EQ(e.font.size, 12);
    EXPECT_TRUE(e.font.bold);
    // Unchecking the left frame clears only that flag and keeps the other three.
    EXPECT_EQ(e.frame, FrameTop | FrameRight | FrameBottom);
    EXPECT_EQ(e.format, QStringLiteral("#,##0.00"));
    EXPECT_EQ(e.hAlign, HAlign::Center);
    EXPECT_DOUBLE_EQ(e.width, 33.5);
    // The single text step plus one step for each of the six controls: 1 + 6 = 7.
    EXPECT_EQ(designer.undoSteps(), 7);

    // "插入" puts a field of the bound data into the text.
    p->edText->setPlainText(QString());
    // The insert box is filled from the fields of the bound lines, and the insert button puts the
    // chosen field into the empty text.
    p->cbInsert->setCurrentText(QStringLiteral("[从表.\"SPNAME\"]"));
    EXPECT_EQ(p->cbInsert->currentText(), QStringLiteral("[从表.\"SPNAME\"]")) << "offered from the bound lines";
    p->btnInsert->click();
    EXPECT_EQ(element(BandKind::Detail, 2).text, QStringLiteral("[从表.\"SPNAME\"]"));

    // The band and the page.
    designer.select(detail);
    // Selecting a band without an element index disables the element group.
    EXPECT_FALSE(p->grpElement->isEnabled());
    p->spBandHeight->setValue(9);
    EXPECT_DOUBLE_EQ(designer.reportTemplate().band(BandKind::Detail)->height, 9);
    p->spMarginLeft->setValue(15);
    // Index 1 of the orientation box is landscape.
    emit p->cbOrientation->activated(1);
    EXPECT_DOUBLE_EQ(designer.reportTemplate().page.marginLeft, 15);
    EXPECT_EQ(designer.reportTemplate().page.orientation, Orientation::Landscape);
    // The paper is found by its name; picking it fills in its width, 148 mm for A5.
    emit p->cbPaper->activated(p->cbPaper->findText(QStringLiteral("A5")));
    EXPECT_EQ(designer.reportTemplate().page.paper, QStringLiteral("A5"));
    EXPECT_DOUBLE_EQ(designer.reportTemplate().page.width, 148);

    // Undoing every step returns exactly to the fixture template.
    while (designer.undoSteps() > 0)
        designer.undo();
    EXPECT_EQ(designer.reportTemplate(), billTemplate());
}

TEST_F(ReportDesigner, ElementsAndBandsAreAddedAndDeleted)
{
    // The directory and the image file inside it are removed when the test ends.
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("logo.png"));
    // Writes a small PNG so the image button has a real file to read; the pixel values do not
    // matter.
    QImage(20, 10, QImage::Format_RGB32).save(png);

    const int summary = bandIndex(designer.reportTemplate(), BandKind::Summary);
    designer.select(summary);
    // New elements go into the selected band, the summary band, which starts with two elements.
    designer.btnAddText->click();
    designer.btnAddLine->click();
    designer.btnAddRect->click();
    designer.btnAddBarcode->click();
    // The next file dialog is answered with the PNG, the one after that with cancel.
    ui.queueFile(png);
    designer.btnAddImage->click();
    ui.queueCancel();
    designer.btnAddImage->click(); // cancelled: nothing added
    const auto& elements = designer.reportTemplate().band(BandKind::Summary)->elements;
    ASSERT_EQ(elements.size(), 2u + 5u);
    EXPECT_EQ(elements[2].kind, ElementKind::Text);
    EXPECT_EQ(elements[2].text, QStringLiteral("文本"));
    EXPECT_EQ(elements[3].kind, ElementKind::Line);
    EXPECT_EQ(elements[4].kind, ElementKind::Rect);
    EXPECT_EQ(elements[5].kind, ElementKind::Barcode);
    EXPECT_EQ(elements[6].kind, ElementKind::Image);
    // The image element holds the file's bytes, so its data begins with the PNG signature.
    EXPECT_TRUE(elements[6].image.startsWith("\x89PNG"));
    // The last element added stays selected, so the delete button removes that element.
    EXPECT_EQ(designer.selection(), (DesignerSelection{summary, 6}));
    designer.btnDelete->click();
    EXPECT_EQ(designer.reportTemplate().band(BandKind::Summary)->elements.size(), 6u);

    // Bands: one of each kind.
    designer.cbBandKind->setCurrentIndex(static_cast<int>(BandKind::Master));
    // The combo index equals the BandKind value cast to int; a second master band is refused with
    // a warning.
    designer.btnAddBand->click();
    ui.expectWarning(QStringLiteral("已有区域“主表”。"));
    designer.select(bandIndex(designer.reportTemplate(), BandKind::PageHeader));
    // The first confirmation is answered no, so the header and its contents stay.
    ui.queueNo();
    designer.btnDelete->click();
    ui.expectQuestion(QStringLiteral("是否删除区域“页眉”及其中的内容？"));
    EXPECT_NE(designer.reportTemplate().band(BandKind::PageHeader), nullptr);
    ui.queueYes();
    designer.btnDelete->click();
    ui.expectQuestion(QStringLiteral("是否删除区域“页眉”及其中的内容？"));
    EXPECT_EQ(designer.reportTemplate().band(BandKind::PageHeader), nullptr);
    designer.cbBandKind->setCurrentIndex(static_cast<int>(BandKind::PageHeader));
    designer.btnAddBand->click();
    ASSERT_NE(designer.reportTemplate().band(BandKind::PageHeader), nullptr);
    EXPECT_TRUE(designer.reportTemplate().band(BandKind::PageHeader)->elements.empty());
    // The re-added header goes to index 1, its place in print order, not to the end of the list.
    EXPECT_EQ(designer.reportTemplate().bands[1].kind, BandKind::PageHeader) << "kept in print order";
    designer.btnDelete->click(); // an empty band goes without asking
    EXPECT_EQ(designer.reportTemplate().band(BandKind::PageHeader), nullptr);

    // Three undos reverse the empty delete, the add and the confirmed delete, bringing back the
    // header with its two elements.
    designer.undo();
    designer.undo();
    designer.undo();
    EXPECT_EQ(designer.reportTemplate().band(BandKind::PageHeader)->elements.size(), 2u);
    ui.expectNothingMore();
}

TEST_F(ReportDesigner, EverythingCanGoAndTextNeedsABand)
{
    // Deletes band 0 until no band is left; only bands with elements ask first, so a yes is queued
    // just for those.
    while (!designer.reportTemplate().bands.empty()) {
        designer.select(0);
        if (!designer.reportTemplate().bands[0].elements.empty())
            ui.queueYes();
        designer.deleteSelection();
    }
    // Drains the questions recorded by the deletions.
    while (ui.takeMessage()) {}
    // With no band, the add-text button is disabled, and calling addElement directly gives a
    // warning instead.
    EXPECT_FALSE(designer.btnAddText->isEnabled());
    designer.addElement(ElementKind::Text);
    ui.expectWarning(QStringLiteral("请先添加区域。"));
    ui.expectNothingMore();
}

TEST_F(ReportDesigner, ThePreviewTabShowsTheTemplateAsItStandsOverTheData)
{
    // The preview button switches to tab 1 and lays out the current template over the fixture
    // data.
    designer.btnPreview->click();
    EXPECT_EQ(designer.tabs->currentIndex(), 1);
    ASSERT_EQ(designer.previewView->report().pageCount(), 1);
    EXPECT_EQ(textNamed(designer.previewView->report(), 0, QStringLiteral("customer")),
              QStringLiteral("客户：张三商行"));
    EXPECT_FALSE(designer.lblPreviewError->isVisibleTo(&designer));

    designer.tabs->setCurrentIndex(0);
    const int master = bandIndex(designer.reportTemplate(), BandKind::Master);
    designer.select(master, 1);
    // The text now names a field the master source does not have.
    designer.properties->edText->setPlainText(QStringLiteral("[主表.\"没有\"]"));
    designer.tabs->setCurrentIndex(1);
    // Coming back to the preview lays it out again from the edited template; the error appears in
    // the label and the view holds no pages.
    EXPECT_TRUE(designer.lblPreviewError->isVisibleTo(&designer));
    EXPECT_EQ(designer.lblPreviewError->text(),
              QStringLiteral("预览失败：“[主表.\"没有\"]”中的表达式有误：数据源“主表”中没有字段“没有”"));
    EXPECT_EQ(designer.previewView->report().pageCount(), 0);
}

TEST_F(ReportDesigner, APageWithoutRoomIsNotSaved)
{
    // Counts how many times saved is emitted.
    int saves = 0;
    QObject::connect(&designer, &TfrmReportDesigner::saved, [&saves] { ++saves; });
    // A 200 mm left margin leaves no room on the paper.
    designer.properties->spMarginLeft->setValue(200);
    designer.btnSave->click();
    ui.expectWarning(QStringLiteral("页边距大于纸张，请修改页面设置。"));
    EXPECT_EQ(saves, 0);
    // Closing and choosing to save keeps the designer open to put it right.
    ui.queueYes();
    // A marker value: if the close went through, the result would change.
    designer.setResult(-1);
    designer.btnClose->click();
    ui.expectQuestion(QStringLiteral("报表格式已修改，是否保存？"));
    ui.expectWarning(QStringLiteral("页边距大于纸张，请修改页面设置。"));
    EXPECT_EQ(designer.result(), -1) << "not closed";
    // Undoing the margin makes the page valid again, so the next save goes through.
    designer.undo();
    designer.btnSave->click();
    EXPECT_EQ(saves, 1);
    ui.expectNothingMore();
}

TEST(ReportDesign, SavingHandsTheNewTemplateToTheEngine)
{
    // engine.design() opens the designer as a modal dialog; the queued callback receives that
    // dialog and plays the user.
    ScriptedHost ui;
    ReportEngine engine;
    engine.loadFromBytes(billTemplateXml());
    engine.setData(billData(3));
    QByteArray emitted;
    // Keeps the bytes that designSaved carries.
    QObject::connect(&engine, &ReportEngine::designSaved, [&emitted](const QByteArray& d) { emitted = d; });

    ReportTemplate expected;
    ui.queueModal([&expected](QDialog& dialog) {
        auto* designer = qobject_cast<TfrmReportDesigner*>(&dialog);
        EXPECT_NE(designer, nullptr);
        if (!designer)
            return false;
        EXPECT_EQ(designer->windowTitle(), QStringLiteral("报表设计 - 销售送货单"));
        // Band 0 is the report title; element 1 is the title text checked below.
        designer->select(0, 1);
        designer->properties->edText->setPlainText(QStringLiteral("[CompanyName]出货单"));
        designer->btnSave->click();
        // The designer's template at the moment of saving, to compare with what the engine then
        // holds.
        expected = designer->reportTemplate();
        // Nothing has changed since the save, so the close asks no question.
        designer->btnClose->click(); // saved: no question
        return false;
    });
    // design() returns true here, after a save; the next test shows false when the save is
    // declined.
    EXPECT_TRUE(engine.design());
    EXPECT_EQ(engine.reportTemplate(), expected);
    EXPECT_EQ(engine.reportTemplate().band(BandKind::ReportTitle)->elements[1].text,
              QStringLiteral("[CompanyName]出货单"));
    // The emitted bytes are the XML written from that same template.
    EXPECT_EQ(emitted, writeReportTemplate(expected));
    // Preparing the report with the new template fills [CompanyName] from the fixture data.
    EXPECT_EQ(textNamed(engine.prepare(), 0, QStringLiteral("title")), QStringLiteral("禾岚商贸出货单"));
    ui.expectNothingMore();
}

TEST(ReportDesign, ClosingWithChangesAsksWhetherToSave)
{
    ScriptedHost ui;
    ReportEngine engine;
    engine.loadFromBytes(billTemplateXml());
    // A snapshot of the template bytes, to show that a declined save leaves the engine unchanged.
    const QByteArray before = engine.saveToBytes();
    // Selects the title element, sets it italic and closes; the close then asks whether to save,
    // and the answer queued next replies.
    const auto editAndClose = [](QDialog& dialog) {
        auto* designer = qobject_cast<TfrmReportDesigner*>(&dialog);
        designer->select(0, 1);
        designer->properties->chkItalic->setChecked(true);
        designer->btnClose->click();
        return false;
    };

    ui.queueModal(editAndClose).queueNo();
    EXPECT_FALSE(engine.design());
    ui.expectQuestion(QStringLiteral("报表格式已修改，是否保存？"));
    EXPECT_EQ(engine.saveToBytes(), before);

    ui.queueModal(editAndClose).queueYes();
    EXPECT_TRUE(engine.design());
    ui.expectQuestion(QStringLiteral("报表格式已修改，是否保存？"));
    EXPECT_TRUE(engine.reportTemplate().band(BandKind::ReportTitle)->elements[1].font.italic);
    ui.expectNothingMore();
}

} // namespace
