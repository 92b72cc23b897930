/*
 * The shared entry window for one kind of bill. The constructor builds the toolbar, header fields,
 * barcode row, lines grid, footer and numeric keypad. AddRecord, EditRecord and ViewRecord each
 * call enterMode first, then ClearBill or showStoredBill, then showModally, which reads the saved
 * layout, applies the mode and the user's rights, takes the unchanged snapshot, runs the window
 * and writes the layout back. Grid edits change lines_ and are totalled through recomputeLines.
 * SaveNewBill and SaveEditBill hand the writing to insertBill and replaceBill, and saveClicked
 * then decides whether to confirm and print. FOpt, FIfsave and FisSh carry the mode and the save
 * and confirm state between these handlers.
 */
#include "bills/UnitBaseBillForm.h"

#include "bills/BillScreens.h"
#include "bills/BillWindows.h"
#include "bills/NumericKeypad.h"
#include "common/BillQueries.h"
#include "common/UiHost.h"
#include "data/AppContext.h"
#include "data/DataSet.h"
#include "data/IniFile.h"
#include "data/UnitDm.h"
#include "data/fb/Error.h"
#include "data/fb/Transaction.h"
#include "framework/DateField.h"
#include "framework/DmScreens.h"
#include "framework/FormWidgets.h"
#include "framework/PickerRegistry.h"
#include "framework/ScreenRegistry.h"
#include "framework/Unit_SelectEmp.h"
#include "framework/Unit_SelectSp.h"
#include "framework/Unit_strGridColSet.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>

namespace {

// Item 0 of every warehouse combo that FillCkInfo fills. Activating it opens the add-warehouse
// screen (cbbChang). warehouseOf never returns it as a warehouse, and it is never stored as the
// last choice.
const QString kAddWarehouse = QStringLiteral("==新增仓库==");
// Shown when placeGoods reports truncated lines or addScanned answers Full. Subclasses can also
// reach it through truncatedText.
const QString kTruncated =
    QStringLiteral("当前表格不足填充您所选择的商品，部份选择的商品行被载断，请在下一张单中录入。");
const QString kSaving = QStringLiteral("正在存入数据，请稍后...");
const QString kConfirming = QStringLiteral("正在审核数据，请稍后...");
// Name of a dynamic property on each warehouse combo that holds the last real choice, so the text
// can be put back after FillCkInfo or cbbChang clears the list.
const char* const kLastChoice = "lastChoice";

// Replaces the wait window's text for the next step.
void waitText(const QString& text)
{
    uiHost().beginWait(text);
    uiHost().endWait();
}

// Builds a centred, framed status label whose text and border share one colour. For QColor(200,
// 30, 30), colour.name() gives "#c81e1e" for both. `name` becomes the object name.
QLabel* stamp(const QString& text, const QColor& colour, QWidget* parent, const char* name)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setAlignment(Qt::AlignCenter);
    l->setMinimumSize(90, 36);
    l->setStyleSheet(QStringLiteral("QLabel { color: %1; border: 2px solid %1; border-radius: 6px; "
                                    "font-size: 16px; font-weight: bold; }")
                         .arg(colour.name()));
    return l;
}

} // namespace

// Widgets are created before the layouts that place them. buildToolbar must run before the toolbar
// loop below, and buildGridMenu before the context-menu handler can use pmGrid.
TfrmBaseBillForm::TfrmBaseBillForm(Tdm& dm, const BillKinds::Kind& kind, QWidget* parent)
    : TfrmBase(parent), dm_(dm), kind_(kind)
{
    setObjectName(kind.entryName);
    keepOpenOnEscape(); // an unsaved bill is lost only through 关闭
    resize(916, 599);

    lblTitle = new QLabel(this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblTitle->setAlignment(Qt::AlignCenter);
    lblTitle->setStyleSheet(QStringLiteral("QLabel { font-size: 20px; font-weight: bold; }"));

    edtBillCode = new QLineEdit(this);
    edtBillCode->setObjectName(QStringLiteral("edtBillCode"));
    edtBillCode->setReadOnly(true);
    dtpDate = new DateField(this);
    dtpDate->setObjectName(QStringLiteral("dtpDate"));
    dtpDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    dtpDate->setCalendarPopup(true);
    // A new bill is dated with the data module's today, not the workstation clock.
    dtpDate->setDate(dm_.today());
    edtMyBillCode = new QLineEdit(this);
    edtMyBillCode->setObjectName(QStringLiteral("edtMyBillCode"));
    edtEmp = new QLineEdit(this);
    edtEmp->setObjectName(QStringLiteral("edtEmp"));
    btnEmp = makeButton(QStringLiteral("..."), "btnEmp", this);
    btnEmp->setAccessibleName(QStringLiteral("选择经手人"));
    btnEmp->setMaximumWidth(30);
    edtNote = new QLineEdit(this);
    edtNote->setObjectName(QStringLiteral("edtNote"));
    edtSN = new QLineEdit(this);
    edtSN->setObjectName(QStringLiteral("edtSN"));
    chkKeypad = new QCheckBox(QStringLiteral("启用数字键盘"), this);
    chkKeypad->setObjectName(QStringLiteral("chkKeypad"));
    lblStampConfirmed = stamp(QStringLiteral("已审核"), QColor(200, 30, 30), this, "lblStampConfirmed");
    lblStampUnconfirmed = stamp(QStringLiteral("未审核"), QColor(120, 120, 120), this, "lblStampUnconfirmed");
    lblStampConfirmed->hide();

    // The lines begin as BillLines::emptyLines. The handlers below change lines_ and then redraw
    // through showLines or recomputeLines. The model reads its number formats through formats() on
    // every call, so a settings change shows without rebuilding it.
    lines_ = BillLines::emptyLines();
    model_ = new BillLinesModel(
        lines_, kind_.layout, [this] { return formats(); }, this);
    grid = new TBillGrid(model_, this);
    // A false return from cellEdited tells the grid the value was refused.
    grid->onCellEdited = [this](int row, int column, const QString& text, bool byEnter) {
        return cellEdited(row, column, text, byEnter);
    };
    grid->onCellTyping = [this](int row, int column, const QString& text) { cellTyping(row, column, text); };
    // std::exchange clears the snapshot on every close, so a stale snapshot never applies to a
    // later edit. Only a cancelled edit in the same cell that cellTyping saved goes back to the
    // line as it was before the first keystroke.
    grid->onEditClosed = [this](int row, int column, bool cancelled) {
        if (const auto before = std::exchange(beforeTyping_, std::nullopt);
            cancelled && before && before->row == row && before->column == column)
            restoreLine(*before);
    };
    grid->setContextMenuPolicy(Qt::CustomContextMenu);

    // Both buttons are children of the grid's viewport so placeAtCell can lay them over the
    // current cell. NoFocus keeps the cell editor focused when they are clicked. btnPrice stays
    // hidden until updatePickerButtons shows it.
    btnGoods = new QToolButton(grid->viewport());
    btnGoods->setObjectName(QStringLiteral("btnSelectSp"));
    btnGoods->setText(QStringLiteral("选"));
    btnGoods->setAccessibleName(QStringLiteral("选择商品"));
    btnGoods->setToolTip(QStringLiteral("选择商品"));
    btnGoods->setFocusPolicy(Qt::NoFocus);
    btnPrice = new QToolButton(grid->viewport());
    btnPrice->setObjectName(QStringLiteral("btnQueryPrice"));
    btnPrice->setText(QStringLiteral("..."));
    btnPrice->setAccessibleName(QStringLiteral("近期价格"));
    btnPrice->setToolTip(QStringLiteral("近期价格"));
    btnPrice->setFocusPolicy(Qt::NoFocus);
    btnPrice->hide();

    keypad = new TNumericKeypad(this);
    keypad->hide();

    buildToolbar();
    buildGridMenu();

    // Each logical column takes two grid columns, the label at 2c and the field at 2c+1, as
    // addHeaderField and addFooterField place them.
    headerGrid = new QGridLayout;
    footerGrid = new QGridLayout;
    addHeaderField(QStringLiteral("单据编号"), edtBillCode, 0, 0);
    addHeaderField(QStringLiteral("业务日期"), dtpDate, 0, 1);
    addHeaderField(QStringLiteral("自定义单号"), edtMyBillCode, 0, 2);
    // The field passed here is the wrapper from withPicker. The label's buddy and the accessible
    // name are therefore set on edtEmp itself, so the label's shortcut and screen readers reach
    // the line edit and not the wrapper.
    addHeaderField(QStringLiteral("经手人"), withPicker(edtEmp, btnEmp), 0, 3)->setBuddy(edtEmp);
    edtEmp->setAccessibleName(QStringLiteral("经手人"));

    auto* toolbar = new QHBoxLayout;
    // These buttons exist only because buildToolbar ran above.
    for (QPushButton* b : {btnAdd, btnSave, btnConfir, btnPrint, btnMore, btnClose})
        toolbar->addWidget(b);
    toolbar->addStretch(1);
    toolbar->addWidget(lblStampConfirmed);
    toolbar->addWidget(lblStampUnconfirmed);

    auto* scanRow = new QHBoxLayout;
    auto* snLabel = new QLabel(QStringLiteral("扫描条码"), this);
    snLabel->setBuddy(edtSN);
    edtSN->setAccessibleName(QStringLiteral("扫描条码"));
    scanRow->addWidget(snLabel);
    scanRow->addWidget(edtSN, 1);
    scanRow->addWidget(chkKeypad);
    scanRow->addStretch(2);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(toolbar);
    layout->addWidget(lblTitle);
    layout->addLayout(headerGrid);
    layout->addLayout(scanRow);
    layout->addWidget(grid, 1);
    layout->addLayout(footerGrid);
    // With span 7 the note field covers 7*2-1 = 13 grid columns, from column 1 to column 13,
    // beside its label in column 0.
    addFooterField(QStringLiteral("摘要说明"), edtNote, 0, 0, 7);

    connect(btnEmp, &QPushButton::clicked, this, [this] { empClicked(); });
    connect(edtSN, &QLineEdit::returnPressed, this, [this] { barcodeEntered(); });
    connect(chkKeypad, &QCheckBox::toggled, this, [this](bool on) { setKeypadShown(on); });
    connect(keypad, &TNumericKeypad::closeClicked, this, [this] { setKeypadShown(false); });
    connect(btnGoods, &QToolButton::clicked, this, [this] { goodsButtonClicked(); });
    connect(btnPrice, &QToolButton::clicked, this, [this] { priceButtonClicked(); });
    connect(grid, &TBillGrid::enterPressed, this, [this](int row, int column) { gridEnter(row, column); });
    connect(grid, &TBillGrid::cellActivated, this, [this](int row, int column) { activateCell(row, column); });
    // While showModally sets the first cell (opening_), no recompute runs, so a stored bill shows
    // its lines as saved. Later moves recompute the totals.
    connect(grid, &TBillGrid::currentCellChanged, this, [this] {
        updatePickerButtons();
        if (!opening_)
            recomputeLines(std::nullopt);
        // Again once the cell's editor is up, so the buttons stay in front of it.
        QTimer::singleShot(0, this, [this] { updatePickerButtons(); });
    });
    connect(grid->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { updatePickerButtons(); });
    connect(grid->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { updatePickerButtons(); });
    // The menu opens at the clicked point, mapped from viewport to screen coordinates.
    connect(grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { pmGrid->popup(grid->viewport()->mapToGlobal(at)); });
}

TfrmBaseBillForm::~TfrmBaseBillForm() = default;

// 新建 starts disabled. saveClicked and confirmClicked enable it, in add mode only, once the bill
// has been saved or confirmed.
void TfrmBaseBillForm::buildToolbar()
{
    btnAdd = makeButton(QStringLiteral("新建"), "btnAdd", this);
    btnSave = makeButton(QStringLiteral("保存"), "btnSave", this);
    btnConfir = makeButton(QStringLiteral("审核"), "btnConfir", this);
    btnPrint = makeButton(QStringLiteral("打印"), "btnPrint", this);
    btnMore = makeButton(QStringLiteral("更多"), "btnMore", this);
    btnClose = makeButton(QStringLiteral("关闭"), "btnClose", this);
    mnuMore = new QMenu(btnMore);
    mnuMore->setObjectName(QStringLiteral("pmMore"));
    btnMore->setMenu(mnuMore);
    miColSet = addMoreCommand(QStringLiteral("表格列设置"), "miColSet");
    btnAdd->setEnabled(false);

    connect(btnAdd, &QPushButton::clicked, this, [this] { newClicked(); });
    connect(btnSave, &QPushButton::clicked, this, [this] { saveClicked(); });
    connect(btnConfir, &QPushButton::clicked, this, [this] { confirmClicked(); });
    connect(btnPrint, &QPushButton::clicked, this, [this] { printClicked(); });
    // reject is overridden here to go through closeAsking, so 关闭 asks about unsaved changes like
    // Escape and the window's close button do.
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(miColSet, &QAction::triggered, this, [this] { colSetClicked(); });
}

void TfrmBaseBillForm::buildGridMenu()
{
    pmGrid = new QMenu(this);
    pmGrid->setObjectName(QStringLiteral("pmGrid"));
    const auto add = [this](const QString& caption, const char* name) {
        QAction* a = pmGrid->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    miPrintBill = add(QStringLiteral("打印单据"), "miPrintBill");
    miDeleteRow = add(QStringLiteral("删除选中行"), "miDeleteRow");
    miCopyGrid = add(QStringLiteral("复制表格信息"), "miCopyGrid");
    miAddRow = add(QStringLiteral("增加表格行"), "miAddRow");
    miClearGrid = add(QStringLiteral("清除表格数据"), "miClearGrid");
    connect(miPrintBill, &QAction::triggered, this, [this] { printClicked(); });
    connect(miDeleteRow, &QAction::triggered, this, [this] { deleteRowClicked(); });
    connect(miCopyGrid, &QAction::triggered, this, [this] { copyGridClicked(); });
    connect(miAddRow, &QAction::triggered, this, [this] { addRowClicked(); });
    connect(miClearGrid, &QAction::triggered, this, [this] { clearGridClicked(); });
}

// Example: column 3, span 1 puts the label at grid column 6 and the field at column 7, one column
// wide. A field with no accessible name takes the caption with its spaces removed.
QLabel* TfrmBaseBillForm::addHeaderField(const QString& caption, QWidget* field, int row, int column, int span)
{
    auto* label = new QLabel(caption, this);
    label->setBuddy(field);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (field->accessibleName().isEmpty())
        field->setAccessibleName(QString(caption).remove(QLatin1Char(' ')));
    headerGrid->addWidget(label, row, column * 2);
    headerGrid->addWidget(field, row, column * 2 + 1, 1, span * 2 - 1);
    return label;
}

// Zero margins and spacing make the edit and its button look like one field. The edit takes the
// stretch.
QWidget* TfrmBaseBillForm::withPicker(QLineEdit* field, QPushButton* picker)
{
    auto* both = new QWidget(this);
    auto* row = new QHBoxLayout(both);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(field, 1);
    row->addWidget(picker);
    return both;
}

QLabel* TfrmBaseBillForm::addFooterField(const QString& caption, QWidget* field, int row, int column, int span)
{
    auto* label = new QLabel(caption, this);
    label->setBuddy(field);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (field->accessibleName().isEmpty())
        field->setAccessibleName(QString(caption).remove(QLatin1Char(' ')));
    footerGrid->addWidget(label, row, column * 2);
    footerGrid->addWidget(field, row, column * 2 + 1, 1, span * 2 - 1);
    return label;
}

QAction* TfrmBaseBillForm::addMoreCommand(const QString& caption, const char* name)
{
    QAction* a = mnuMore->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    return a;
}

// Each drop-down refills the list from the database (FillCkInfo). Index -1 clears the remembered
// choice. Index 0 is remembered only when it is not kAddWarehouse, so picking the add item leaves
// the previous choice stored for cbbChang to restore.
TWarehouseCombo* TfrmBaseBillForm::makeWarehouseCombo(const char* name)
{
    auto* combo = new TWarehouseCombo(this);
    combo->setObjectName(QString::fromLatin1(name));
    combo->setEditable(false);
    combo->onDropDown = [this, combo] {
        FillCkInfo(combo);
        return true;
    };
    connect(combo, &QComboBox::currentIndexChanged, this, [combo](int index) {
        if (index > 0 || (index == 0 && combo->itemText(0) != kAddWarehouse))
            combo->setProperty(kLastChoice, combo->itemText(index));
        else if (index < 0)
            combo->setProperty(kLastChoice, QString());
    });
    connect(combo, &QComboBox::activated, this, [this, combo](int index) { cbbChang(combo, index); });
    return combo;
}

// The text is trimmed and remembered before it is selected. A name missing from the list is
// appended, so a stored bill still shows a warehouse that is no longer listed. Empty text leaves
// nothing selected.
void TfrmBaseBillForm::setComboText(QComboBox* combo, const QString& text)
{
    const QString t = text.trimmed();
    combo->setProperty(kLastChoice, t);
    if (t.isEmpty()) {
        combo->setCurrentIndex(-1);
        return;
    }
    int index = combo->findText(t);
    if (index < 0) {
        combo->addItem(t);
        index = combo->count() - 1;
    }
    combo->setCurrentIndex(index);
}

// Empty when nothing is selected or when the add item is showing.
QString TfrmBaseBillForm::warehouseOf(const QComboBox* combo)
{
    const QString t = combo->currentText().trimmed();
    return combo->currentIndex() < 0 || t == kAddWarehouse ? QString() : t;
}

QString TfrmBaseBillForm::truncatedText()
{
    return kTruncated;
}

// Read from the application settings on every call, so the grid and the entry checks always use
// the current formats.
BillLines::Formats TfrmBaseBillForm::formats() const
{
    return BillLines::Formats::fromSettings(appContext().settings);
}

void TfrmBaseBillForm::showLines()
{
    grid->lines()->refresh();
}

// ---------------------------------------------------------------- modes

void TfrmBaseBillForm::enterMode(TOpType mode)
{
    FOpt = mode;
    switch (mode) {
    case TOpType::otAdd: setWindowTitle(kind_.addCaption()); break;
    case TOpType::otEdit:
        setWindowTitle(kind_.editCaption());
        setStamp(false);
        btnSave->setEnabled(true);
        break;
    case TOpType::otView:
        setWindowTitle(kind_.viewCaption());
        btnGoods->setEnabled(false);
        btnGoods->hide();
        btnSave->setEnabled(false);
        btnConfir->setEnabled(false);
        btnAdd->setEnabled(false);
        break;
    }
}

// ClearBill must follow enterMode, because ClearBill itself sets FOpt to add.
void TfrmBaseBillForm::AddRecord()
{
    enterMode(TOpType::otAdd);
    ClearBill();
    showModally();
}

// When showStoredBill returns false the window is never shown.
void TfrmBaseBillForm::EditRecord(const QString& ABillCode)
{
    enterMode(TOpType::otEdit);
    if (showStoredBill(ABillCode))
        showModally();
}

void TfrmBaseBillForm::ViewRecord(const QString& ABillCode)
{
    enterMode(TOpType::otView);
    if (showStoredBill(ABillCode))
        showModally();
}

// Each attempt takes a new number for the kind's head table and prefix and shows it before
// insertBill writes it. A database or decimal error is shown as a warning. Any outcome other than
// Saved puts the previous number back in the field, and the caller reports the failure.
bool TfrmBaseBillForm::SaveNewBill()
{
    const QString before = edtBillCode->text();
    try {
        const QString code = dm_.GetBillCode(kind().headTable, QStringLiteral("BillCode"), kind().prefix);
        edtBillCode->setText(code);
        if (insertBill(code) == BillStore::Outcome::Saved)
            return true;
    } catch (const fb::Error& e) {
        ShowWarning(QStringLiteral("提示：") + e.message());
    } catch (const DecimalError& e) {
        ShowWarning(QStringLiteral("提示：") + e.message());
    }
    // The number was not used; the next try takes a fresh one.
    edtBillCode->setText(before);
    return false;
}

// Confirmed and Missing get a message of their own. NotSaved returns false with no message here.
// In every false case saveClicked still shows 保存失败.
bool TfrmBaseBillForm::SaveEditBill()
{
    try {
        switch (replaceBill(edtBillCode->text().trimmed())) {
        case BillStore::Outcome::Saved: return true;
        case BillStore::Outcome::Confirmed:
            ShowWarning(QStringLiteral("已审核的单据不能修改，请点击去审后再修改。"));
            return false;
        case BillStore::Outcome::Missing:
            ShowWarning(QStringLiteral("单据不存在，原因：没保存或已被删除。"));
            return false;
        case BillStore::Outcome::NotSaved: return false;
        }
    } catch (const fb::Error& e) {
        ShowWarning(QStringLiteral("提示：") + e.message());
    } catch (const DecimalError& e) {
        ShowWarning(QStringLiteral("提示：") + e.message());
    }
    return false;
}

// Here confirming only shows the confirmed stamp and reports success.
bool TfrmBaseBillForm::ConfirmBill()
{
    setStamp(true);
    return true;
}

// Resets the stamp and the mode to add. FOpt is set directly, so the window title is left as it
// was.
bool TfrmBaseBillForm::ClearBill()
{
    setStamp(false);
    FOpt = TOpType::otAdd;
    return true;
}

void TfrmBaseBillForm::setStamp(bool confirmed)
{
    lblStampConfirmed->setVisible(confirmed);
    lblStampUnconfirmed->setVisible(!confirmed);
}

// Print also needs a registered print screen. A command in deniedByRights_ stays disabled whatever
// `on` asks.
void TfrmBaseBillForm::setCommandEnabled(QWidget* command, bool on)
{
    if (command == btnPrint)
        on = on && static_cast<bool>(ScreenRegistry::printBill());
    command->setEnabled(on && !deniedByRights_.contains(command));
}

// btnSave is set directly and is not subject to rights. Clearing the grid is offered only for a
// new bill.
void TfrmBaseBillForm::applyModeToControls()
{
    const bool view = FOpt == TOpType::otView;
    setCommandEnabled(btnAdd, false);
    btnSave->setEnabled(!view);
    setCommandEnabled(btnConfir, !view);
    setCommandEnabled(btnPrint, true);
    miPrintBill->setEnabled(btnPrint->isEnabled());
    grid->setEnabled(true);
    grid->setReadOnly(view);
    btnGoods->setEnabled(!view);
    miAddRow->setEnabled(!view);
    miDeleteRow->setEnabled(!view);
    miClearGrid->setEnabled(FOpt == TOpType::otAdd);
    updatePickerButtons();
}

// The three guarded buttons are enabled so ModuleIfTrue can switch off the ones the user lacks
// rights to. Those become deniedByRights_, and each button then gets back its earlier state unless
// denied. Example: btnConfir was enabled but ModuleIfTrue disables it, so it is recorded as denied
// and later setCommandEnabled(btnConfir, true) calls leave it off. This must run after
// applyModeToControls, whose states are the ones it keeps.
void TfrmBaseBillForm::applyRights()
{
    const QList<QWidget*> guarded = {btnAdd, btnConfir, btnPrint};
    QList<bool> wanted;
    for (QWidget* w : guarded) {
        wanted << w->isEnabled();
        w->setEnabled(true);
    }
    deniedByRights_.clear();
    ModuleIfTrue(dm_, moduleName(), this);
    for (int i = 0; i < guarded.size(); ++i) {
        if (!guarded[i]->isEnabled())
            deniedByRights_.insert(guarded[i]);
        guarded[i]->setEnabled(wanted[i] && !deniedByRights_.contains(guarded[i]));
    }
    miPrintBill->setEnabled(btnPrint->isEnabled());
}

// ApplyListCaptions failing leaves the built-in captions. markUnchanged runs after the first cell
// is set, so the snapshot matches what the user first sees. The layout is saved only after the
// modal loop ends.
void TfrmBaseBillForm::showModally()
{
    GetFormInfo();
    applyModeToControls();
    try {
        ApplyListCaptions();
    } catch (const std::exception&) {
        // the built-in titles stay
    }
    applyRights();
    // Opening a saved bill shows its lines as stored.
    opening_ = true;
    // View mode sets no current cell, so no editor or picker button appears.
    if (FOpt != TOpType::otView)
        grid->setCurrentCell(0, BillLines::ColCode);
    opening_ = false;
    updatePickerButtons();
    markUnchanged();
    BillWindows::opened(this);
    uiHost().runModal(*this);
    BillWindows::closed(this);
    SaveFormInfo();
}

// A snapshot of the bill as shown: the text of every line edit, combo, date edit and plain text
// edit in findChildren order, plus the grid's copy text. The barcode field and the widgets inside
// the grid and keypad are skipped, so scanning or using the keypad alone does not count as a
// change.
QString TfrmBaseBillForm::shownBill() const
{
    QStringList parts;
    for (const QWidget* w : findChildren<QWidget*>()) {
        if (w == edtSN || grid->isAncestorOf(w) || keypad->isAncestorOf(w))
            continue;
        if (const auto* e = qobject_cast<const QLineEdit*>(w))
            parts << e->text();
        else if (const auto* c = qobject_cast<const QComboBox*>(w))
            parts << c->currentText();
        else if (const auto* d = qobject_cast<const QDateEdit*>(w))
            parts << d->date().toString(Qt::ISODate);
        else if (const auto* t = qobject_cast<const QPlainTextEdit*>(w))
            parts << t->toPlainText();
    }
    parts << grid->lines()->copyText();
    // Joined with U+001F (unit separator), so moving text between neighbouring fields still
    // changes the snapshot.
    return parts.join(QChar(0x1f));
}

// False in view mode and after a save, when btnSave is disabled. Otherwise the snapshot is
// compared with the one markUnchanged kept.
bool TfrmBaseBillForm::hasUnsavedChanges() const
{
    return FOpt != TOpType::otView && btnSave->isEnabled() && shownBill() != unchangedBill_;
}

// finishEditing commits an open cell editor first, so its text counts as a change. Yes saves, and
// the window stays open if the save was refused or failed. No closes without saving. Returns
// whether the window closed.
bool TfrmBaseBillForm::closeAsking()
{
    grid->finishEditing();
    if (hasUnsavedChanges()) {
        switch (AskYesNoCancel(QStringLiteral("单据尚未保存，是否保存？"))) {
        case Choice::Cancel: return false;
        case Choice::No: break;
        case Choice::Yes:
            saveClicked();
            // a refused save keeps the bill on screen with its message
            if (hasUnsavedChanges())
                return false;
            break;
        }
    }
    // off the list at once: the main window may ask again before this
    // window's own event loop has ended
    BillWindows::closed(this);
    // TfrmBase::done is called directly because reject here calls closeAsking again.
    TfrmBase::done(QDialog::Rejected);
    return true;
}

void TfrmBaseBillForm::reject()
{
    closeAsking();
}

// ---------------------------------------------------------------- save and confirm

void TfrmBaseBillForm::saveClicked()
{
    if (!btnSave->isEnabled())
        return;
    grid->finishEditing();
    if (!CheckBill())
        return;
    uiHost().beginWait(kSaving);
    bool saved = false;
    if (FOpt == TOpType::otAdd)
        saved = SaveNewBill();
    else if (FOpt == TOpType::otEdit)
        saved = SaveEditBill();
    // The wait window is closed before the error so the message is not hidden behind it.
    if (!saved) {
        uiHost().endWait();
        ShowError(QStringLiteral("保存失败"));
        return;
    }
    // A saved bill is locked on screen: the grid is disabled until 新建 clears it.
    btnSave->setEnabled(false);
    grid->setEnabled(false);
    updatePickerButtons();
    if (FOpt == TOpType::otAdd)
        setCommandEnabled(btnAdd, true);
    FIfsave = true;
    markUnchanged();

    // FisSh records whether this user may confirm. newClicked uses it for the next bill's 审核
    // button.
    const bool mayConfirm = btnConfir->isEnabled();
    FisSh = mayConfirm;
    if (!mayConfirm) {
        uiHost().endWait();
        ShowInfo(QStringLiteral("单据保存成功。"));
        autoPrint();
        return;
    }
    // With saveAndSh set to 1 the bill is confirmed without asking. waitText switches the open
    // kSaving wait to kConfirming.
    if (appContext().settings.saveAndSh == 1) {
        waitText(kConfirming);
        const bool confirmed = ConfirmBill();
        uiHost().endWait();
        if (!confirmed)
            return; // the bill said why
        ShowInfo(QStringLiteral("单据信息已保存并审核入账成功。"));
        autoPrint();
        return;
    }
    uiHost().endWait();
    // Declining to confirm still leaves the bill saved, and it may still be printed.
    if (!AskYesNo(QStringLiteral("单据保存成功，审核后单据正式生效，是否审核？"))) {
        autoPrint();
        return;
    }
    uiHost().beginWait(kConfirming);
    const bool confirmed = ConfirmBill();
    uiHost().endWait();
    if (!confirmed)
        return; // the bill said why
    ShowInfo(QStringLiteral("单据信息已审核入账成功。"));
    autoPrint();
}

// Prints only when savedPopPrint is 1, and then only if 打印 is enabled (printClicked checks it).
void TfrmBaseBillForm::autoPrint()
{
    if (appContext().settings.savedPopPrint == 1)
        printClicked();
}

// FIfsave is set only by a successful save and cleared by newClicked, so only a bill saved in this
// window can be confirmed from it.
void TfrmBaseBillForm::confirmClicked()
{
    if (!btnConfir->isEnabled())
        return;
    if (!FIfsave) {
        ShowWarning(QStringLiteral("单据未保存，不能执行审核过程。"));
        return;
    }
    uiHost().beginWait(QStringLiteral("正在审核数据,请稍后..."));
    const bool confirmed = ConfirmBill();
    uiHost().endWait();
    if (!confirmed)
        return; // the bill said why
    FisSh = true;
    if (FOpt == TOpType::otAdd)
        setCommandEnabled(btnAdd, true);
    ShowInfo(QStringLiteral("审核成功，本单据已生效！"));
}

// Clears for a fresh bill in add mode. 审核 follows FisSh and still obeys the rights kept in
// deniedByRights_.
void TfrmBaseBillForm::newClicked()
{
    if (!btnAdd->isEnabled())
        return;
    FIfsave = false;
    ClearBill();
    setCommandEnabled(btnAdd, false);
    btnSave->setEnabled(true);
    setCommandEnabled(btnConfir, FisSh);
    grid->setEnabled(true);
    grid->setCurrentCell(0, BillLines::ColCode);
    updatePickerButtons();
    markUnchanged();
}

void TfrmBaseBillForm::printClicked()
{
    if (btnPrint->isEnabled())
        PrintBill();
}

// ---------------------------------------------------------------- the grid

void TfrmBaseBillForm::cellTyping(int row, int column, const QString& text)
{
    // only the goods lines, and only what can stay: a refusal waits for the commit
    if (grid->lines() != model_ || FOpt == TOpType::otView || row < 0 || row >= static_cast<int>(lines_.size()))
        return;
    BillLines::Line& line = lines_[static_cast<size_t>(row)];
    std::optional<Decimal>* value = BillLines::figure(line, column, kind_.layout);
    const auto number = BillLines::parseNumber(text.trimmed());
    if (!value || !number || BillLines::refuseTyped(lines_, row, column, *number, kind_.layout, formats()))
        return;
    // The snapshot is taken on the first keystroke in a cell and kept for later keystrokes there,
    // so a cancel restores the value from before the edit began.
    if (!beforeTyping_ || beforeTyping_->row != row || beforeTyping_->column != column)
        beforeTyping_ = LineBeforeTyping{row, column, line};
    *value = *number;
    // For layouts other than Count, an edit in the money column passes its row to recomputeLines.
    // Every other edit passes nullopt.
    const bool amount = kind_.layout != BillKinds::Layout::Count && column == kind_.moneyColumn();
    recomputeLines(amount ? std::optional<int>(row) : std::nullopt);
}

// The row is checked again because lines may have been removed since the snapshot was taken.
void TfrmBaseBillForm::restoreLine(const LineBeforeTyping& before)
{
    if (before.row < 0 || before.row >= static_cast<int>(lines_.size()))
        return;
    lines_[static_cast<size_t>(before.row)] = before.line;
    recomputeLines(std::nullopt);
}

// Commits one cell. The code column stores the text, and a changed code left other than by Enter
// is looked up by codeLeft; Enter goes through gridEnter and codeEntered instead. In a figure
// column an empty entry clears the value, and a non-number or refused value warns, restores the
// snapshot and returns false. Other columns take the text through setText.
bool TfrmBaseBillForm::cellEdited(int row, int column, const QString& text, bool byEnter)
{
    if (row < 0 || row >= static_cast<int>(lines_.size()))
        return false;
    // a refused value takes back what its keys showed
    const auto refuse = [&] {
        if (const auto before = std::exchange(beforeTyping_, std::nullopt);
            before && before->row == row && before->column == column)
            restoreLine(*before);
        return false;
    };
    BillLines::Line& line = lines_[static_cast<size_t>(row)];
    if (column == BillLines::ColCode) {
        const QString previous = line.code;
        line.code = text;
        showLines();
        // Enter looks the code up itself.
        if (!byEnter && !text.trimmed().isEmpty() && text.trimmed() != previous.trimmed())
            codeLeft(row, text.trimmed(), previous);
        recomputeLines(std::nullopt);
        return true;
    }
    if (std::optional<Decimal>* value = BillLines::figure(line, column, kind_.layout)) {
        const QString t = text.trimmed();
        if (t.isEmpty()) {
            value->reset();
        } else {
            const auto number = BillLines::parseNumber(t);
            if (!number) {
                ShowWarning(BillLines::notANumberText(t));
                return refuse();
            }
            if (const auto refusal = BillLines::refuseTyped(lines_, row, column, *number, kind_.layout, formats())) {
                ShowWarning(*refusal);
                return refuse();
            }
            *value = *number;
        }
    } else {
        BillLines::setText(line, column, kind_.layout, text);
    }
    showLines();
    const bool amount = kind_.layout != BillKinds::Layout::Count && column == kind_.moneyColumn();
    recomputeLines(amount ? std::optional<int>(row) : std::nullopt);
    return true;
}

// Counts as Enter, so a changed code is not looked up here.
bool TfrmBaseBillForm::typeCell(int row, int column, const QString& text)
{
    return typeInto(row, column, text, true);
}

// Counts as leaving the cell, so a changed code is looked up through codeLeft.
bool TfrmBaseBillForm::typeCellAndLeave(int row, int column, const QString& text)
{
    return typeInto(row, column, text, false);
}

// Enters text into a cell from code, only where the user could type. An open editor is cancelled
// so its text does not commit over this. Text equal to the cell's current text returns true with
// no edit.
bool TfrmBaseBillForm::typeInto(int row, int column, const QString& text, bool byEnter)
{
    if (!grid->isEnabled() || grid->isReadOnly() || !grid->isEditableColumn(column) || row < 0
        || row >= grid->rowCount())
        return false;
    grid->setCurrentCell(row, column);
    grid->cancelEditing();
    if (text == grid->cellText(row, column))
        return true;
    return cellEdited(row, column, text, byEnter);
}

void TfrmBaseBillForm::clickCell(int row, int column)
{
    grid->setCurrentCell(row, column);
}

// Activating the code or name cell opens the goods picker, like the 选 button.
void TfrmBaseBillForm::activateCell(int row, int column)
{
    Q_UNUSED(row);
    if (FOpt == TOpType::otView || !grid->isEnabled())
        return;
    if (column == BillLines::ColCode || column == BillLines::ColName)
        goodsButtonClicked();
}

// Enter in the code column looks the code up and stays in the cell. In other columns Enter steps
// through the layout's walk: Trade15 goes qty, price, discount, jkPrice, note, and Simple12 goes
// qty, price, money, note. From note it moves to the next line's code, or saves on the last row.
// Example: Simple12 at price moves to money. Columns outside the walk, and other layouts, do
// nothing and start no editor.
void TfrmBaseBillForm::gridEnter(int row, int column)
{
    if (row < 0 || column < 0 || FOpt == TOpType::otView || !grid->isEnabled())
        return;
    if (column == BillLines::ColCode) {
        const QString text = grid->cellText(row, column).trimmed();
        if (!text.isEmpty())
            codeEntered(row, text);
        return;
    }
    // Enter walks the figures of the line, then on to the next line.
    const auto c = BillLines::LineColumns::of(kind_.layout);
    if (kind_.layout != BillKinds::Layout::Trade15 && kind_.layout != BillKinds::Layout::Simple12)
        return;
    const std::vector<int> walk = kind_.layout == BillKinds::Layout::Trade15
                                      ? std::vector<int>{c.qty, c.price, c.discount, c.jkPrice, c.note}
                                      : std::vector<int>{c.qty, c.price, c.money, c.note};
    int next = -1;
    bool nextLine = column == c.note;
    // Money is not in the Trade15 walk, so Enter there jumps to note. In Simple12 the loop below
    // gives the same result.
    if (column == c.money)
        next = c.note;
    for (size_t i = 0; i + 1 < walk.size(); ++i)
        if (walk[i] == column)
            next = walk[i + 1];
    if (nextLine) {
        if (row == grid->rowCount() - 1) {
            saveClicked();
            return;
        }
        grid->setCurrentCell(row + 1, BillLines::ColCode);
    } else if (next >= 0) {
        grid->setCurrentCell(row, next);
    } else {
        return;
    }
    grid->startEditing();
}

// The goods button shows on the code and name cells, and the price button on the price cell for
// kinds with recentPrices. Both are hidden in view mode and whenever the grid is disabled or
// read-only.
void TfrmBaseBillForm::updatePickerButtons()
{
    const bool active = FOpt != TOpType::otView && grid->isEnabled() && !grid->isReadOnly();
    const int row = grid->currentRow();
    const int column = grid->currentColumn();
    const bool goods = active && row >= 0 && (column == BillLines::ColCode || column == BillLines::ColName);
    const bool price = active && row >= 0 && column == BillLines::ColPrice && kind_.recentPrices;
    btnGoods->setVisible(goods);
    btnPrice->setVisible(price);
    if (goods)
        grid->placeAtCell(btnGoods, row, column);
    if (price)
        grid->placeAtCell(btnPrice, row, column);
}

// The open editor is cancelled first so it cannot write into the reset rows.
void TfrmBaseBillForm::resetLines(int rows)
{
    grid->cancelEditing();
    grid->lines()->resetLines(rows);
}

// Nothing happens without a warehouse or without goods. Placing starts at the current row, and the
// warning appears when not every chosen item fit.
void TfrmBaseBillForm::FillSpToGrid(const std::vector<BillLines::Goods>& goods, const QString& AstrBillType,
                                    const QString& ckName)
{
    if (ckName.trimmed().isEmpty() || goods.empty())
        return;
    const auto placed = BillLines::placeGoods(lines_, goods, grid->currentRow(), BillKinds::of(AstrBillType), formats(),
                                              BillLines::PriceRules::fromSettings(appContext().settings));
    showLines();
    if (placed.truncated)
        ShowWarning(kTruncated);
}

// Looks the barcode up in the given warehouse through the picker's data set. No match warns and
// selects the scan text for the next scan. Several matches open the picker, and its first selected
// row is used; a cancelled picker or no selection adds nothing. A single match is used directly. A
// full grid gives the truncation warning.
void TfrmBaseBillForm::FillSpToGrid_SN(const QString& AstrSpSN, const QString& AstrBillType, const QString& ckName)
{
    const QString sn = AstrSpSN.trimmed();
    if (sn.isEmpty())
        return;
    TfrmSelectSp picker(dm_, this);
    picker.FCKName = ckName.trimmed();
    picker.bIsSnScan = true;
    DataSet& found = picker.dataSet();
    const BillQueries::BoundQuery scan = BillQueries::goodsByBarcode(ckName.trimmed(), sn);
    found.setSql(scan.sql);
    found.setParams(scan.params);
    try {
        found.open(dm_.db());
    } catch (const fb::Error& e) {
        ShowError(e.message());
        return;
    }
    if (found.isEmpty()) {
        ShowWarning(QStringLiteral("系统找不到该商品条码，请确认商品资料中是否已录入该条码。"));
        edtSN->selectAll();
        return;
    }
    int chosen = 0;
    if (found.rowCount() > 1) {
        if (!picker.ShowSpInfo(BillKinds::of(AstrBillType).pickerKind))
            return;
        const std::vector<int> rows = picker.selectedRows();
        if (rows.empty())
            return;
        chosen = rows.front();
    }
    const BillLines::Goods goods = BillLines::Goods::fromRow(found.row(chosen));
    const auto scanned = BillLines::addScanned(lines_, goods, BillKinds::of(AstrBillType), formats(),
                                               BillLines::PriceRules::fromSettings(appContext().settings));
    showLines();
    if (scanned == BillLines::ScanResult::Full)
        ShowWarning(kTruncated);
}

// Counts only filled lines, not the blank rows the grid shows.
int TfrmBaseBillForm::GetGridRowCount() const
{
    return grid->lines()->filledRows();
}

// Needs a current row and a confirmation before anything is removed.
void TfrmBaseBillForm::deleteRowClicked()
{
    if (!miDeleteRow->isEnabled() || !grid->isEnabled() || grid->isReadOnly())
        return;
    if (grid->currentRow() < 0)
        return;
    if (!AskYesNo(QStringLiteral("是否要删除选中的信息行？删除后不能恢复。")))
        return;
    DeleteDetailInfo();
}

// The editor is cancelled before the row goes, so its text cannot commit into the line that moves
// up. Totals are recomputed afterwards, and any failure is shown and the grid left as it is.
void TfrmBaseBillForm::DeleteDetailInfo()
{
    const int row = grid->currentRow();
    if (row < 0)
        return;
    try {
        grid->cancelEditing();
        grid->lines()->removeLine(row);
        recomputeLines(std::nullopt);
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("删除失败：") + QString::fromUtf8(e.what()));
    }
}

void TfrmBaseBillForm::copyGridClicked()
{
    QGuiApplication::clipboard()->setText(grid->lines()->copyText());
}

// The new line is numbered one past the last line number.
void TfrmBaseBillForm::addRowClicked()
{
    if (!miAddRow->isEnabled() || grid->isReadOnly())
        return;
    grid->lines()->appendLine(grid->lines()->lastNumber() + 1);
}

// The menu item is enabled only in add mode (applyModeToControls).
void TfrmBaseBillForm::clearGridClicked()
{
    if (!miClearGrid->isEnabled() || grid->isReadOnly())
        return;
    if (!AskYesNo(QStringLiteral("确定要清除表格中的数据吗？")))
        return;
    grid->cancelEditing();
    grid->lines()->clearRows();
    recomputeLines(std::nullopt);
}

void TfrmBaseBillForm::colSetClicked()
{
    TfrmstrGridColSet dialog(this);
    dialog.ShowME(grid);
}

void TfrmBaseBillForm::empClicked()
{
    TfrmSelectEmp picker(dm_, this);
    if (!picker.ShowMe())
        return;
    if (const auto chosen = picker.chosen())
        edtEmp->setText(chosen->empName.trimmed());
}

// The signal blocker keeps setChecked from re-entering this method through toggled. The keypad
// sits 20 px in from the grid's bottom-right corner and never past the window's left or top edge.
// Focus goes back to the grid so typing continues there.
void TfrmBaseBillForm::setKeypadShown(bool on)
{
    {
        const QSignalBlocker block(chkKeypad);
        chkKeypad->setChecked(on);
    }
    keypad->setVisible(on);
    if (on) {
        const QRect area = grid->geometry();
        keypad->move(std::max(0, area.right() - keypad->width() - 20),
                     std::max(0, area.bottom() - keypad->height() - 20));
        keypad->raise();
    }
    grid->setFocus();
}

bool TfrmBaseBillForm::enterPressed()
{
    // The scan is taken on returnPressed; the focus stays for the next one.
    return edtSN->hasFocus();
}

// ---------------------------------------------------------------- warehouses

void TfrmBaseBillForm::FillCkInfo(QComboBox* cbbControl)
{
    const QString current = cbbControl->property(kLastChoice).toString();
    const QSignalBlocker block(cbbControl);
    cbbControl->clear();
    cbbControl->addItem(kAddWarehouse);
    try {
        fb::Transaction tr(dm_.db(), fb::TransactionOptions().setAccess(fb::Access::ReadOnly));
        for (const fb::Row& r : fb::query(tr, QStringLiteral("SELECT CKName FROM ZlCKInfo where CKState=true")))
            cbbControl->addItem(r[0].toString().trimmed());
        tr.commit();
    } catch (const fb::Error& e) {
        ShowError(e.message());
    }
    setComboText(cbbControl, current);
}

// Reacts only when the add item is activated. The list is emptied and the add-warehouse screen, if
// one is registered, is opened. The previous choice is then put back with signals blocked, so the
// restore records nothing new.
void TfrmBaseBillForm::cbbChang(QComboBox* cbbControl, int index)
{
    if (index != 0 || cbbControl->itemText(0) != kAddWarehouse)
        return;
    const QString previous = cbbControl->property(kLastChoice).toString();
    {
        const QSignalBlocker block(cbbControl);
        cbbControl->clear();
    }
    if (const auto& addWarehouse = PickerRegistry::addWarehouse())
        addWarehouse(this);
    // The new warehouse shows at the next drop-down; the bill keeps its choice.
    const QSignalBlocker block(cbbControl);
    setComboText(cbbControl, previous);
}

// ---------------------------------------------------------------- layout file

QString TfrmBaseBillForm::formInfoPath() const
{
    return appContext().programDir + QStringLiteral("GridDB/") + objectName() + QStringLiteral(".ini");
}

// Sizes the window to the room. Example: a room 1000 wide gives maxWidth 984; if the visible
// columns up to the last figure take 1100, then over = 1100 + 60 - 984 = 176. Descriptive columns
// give way first, down to 56, then the name to 110, the code to 80 and the figures to 76, always
// working leftward from the last figure. Column 0 is never narrowed.
void TfrmBaseBillForm::fitTo(const QRect& room)
{
    // the window's margins, the grid's frame and its vertical scroll bar
    constexpr int frame = 60;
    const int maxWidth = room.width() - 16;
    int lastFigure = 0;
    QSet<int> figures;
    for (int column = 0; column < grid->columnCount(); ++column)
        if (grid->isNumericColumn(column) && !grid->isColumnHidden(column)) {
            figures.insert(column);
            lastFigure = column;
        }
    const auto widthUpTo = [&](int last) {
        int w = 0;
        for (int column = 0; column <= last; ++column)
            if (!grid->isColumnHidden(column))
                w += grid->columnWidth(column);
        return w;
    };
    int over = widthUpTo(lastFigure) + frame - maxWidth;
    // What gives way, in turn: the descriptive columns, the name and code,
    // then the figures themselves down to what their numbers need.
    const auto narrow = [&](const std::function<bool(int)>& which, int narrowest) {
        for (int column = lastFigure; column > 0 && over > 0; --column) {
            if (!which(column) || grid->isColumnHidden(column) || grid->columnWidth(column) <= narrowest)
                continue;
            const int give = std::min(over, grid->columnWidth(column) - narrowest);
            grid->setColumnWidth(column, grid->columnWidth(column) - give);
            over -= give;
        }
    };
    const auto descriptive = [&](int c) {
        return !figures.contains(c) && c != BillLines::ColCode && c != BillLines::ColName;
    };
    narrow(descriptive, 56);
    narrow([](int c) { return c == BillLines::ColName; }, 110);
    narrow([](int c) { return c == BillLines::ColCode; }, 80);
    narrow([&](int c) { return figures.contains(c); }, 76);
    const int all = widthUpTo(grid->columnCount() - 1) + frame;
    // The width is at least 916 unless the room is narrower. The height is 680 in an 800-high room
    // (min(740, 680) against 480), and 480 in a 500-high room.
    const int w = std::max(std::min(all, maxWidth), std::min(916, maxWidth));
    const int h = std::max(std::min(room.height() - 60, 680), std::min(480, room.height()));
    resize(w, h);
}

// With no layout file the window is fitted to its screen, or to the primary screen. A file that
// fails to load leaves the built-in size. Width (x) and height (Y) default to 916 and 599, and
// each column from 1 on defaults to 80. A negative width hides the column. Column 0 is never read.
void TfrmBaseBillForm::GetFormInfo()
{
    const QString path = formInfoPath();
    if (!QFileInfo::exists(path)) {
        if (const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen())
            fitTo(screen->availableGeometry());
        return;
    }
    IniFile ini(path);
    if (!ini.load())
        return;
    const auto number = [&](QStringView section, const QString& key, int fallback) {
        bool ok = false;
        const int n = ini.value(section, key).value_or(QString()).toInt(&ok);
        return ok ? n : fallback;
    };
    resize(number(u"FormXY", QStringLiteral("x"), 916), number(u"FormXY", QStringLiteral("Y"), 599));
    for (int column = 1; column < grid->columnCount(); ++column) {
        const int width = number(u"FormGrid", QString::number(column), 80);
        grid->setColumnHidden(column, width < 0);
        if (width >= 0)
            grid->setColumnWidth(column, width);
    }
}

// Writes the same keys GetFormInfo reads, storing -1 for a hidden column so it stays hidden next
// time. Any exception is swallowed, so closing the window never fails over its layout.
void TfrmBaseBillForm::SaveFormInfo()
{
    try {
        QDir().mkpath(appContext().programDir + QStringLiteral("GridDB"));
        IniFile ini(formInfoPath());
        if (!ini.load())
            return;
        ini.setValue(u"FormXY", u"x", QString::number(width()));
        ini.setValue(u"FormXY", u"Y", QString::number(height()));
        for (int column = 1; column < grid->columnCount(); ++column)
            ini.setValue(u"FormGrid", QString::number(column),
                         QString::number(grid->isColumnHidden(column) ? -1 : grid->columnWidth(column)));
        ini.save();
    } catch (const std::exception&) {
        // a layout that cannot be kept is not worth a message
    }
}
