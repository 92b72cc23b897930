/*
 * This screen lists the stored print templates of one bill kind and runs each command on the
 * selected row. loadList fills entries_ and the table in the same order, so a table row index is
 * used directly as an index into entries_. Rename, renumber and show/hide update the matching
 * entry and cell in place instead of reloading. Preview, print and design load a template's bytes
 * into the shared engine_ and bind the screen's ReportData, period dates and company details
 * through bindData. Import checks a file with a separate engine before storing it. The printer,
 * keep-open and show-hidden choices are written back to the settings as they change, and after a
 * real print the engine's afterPrint signal marks billCode printed.
 */
#include "reports/print/Unit_BillReport.h"

#include "common/Common.h"
#include "common/UiHost.h"
#include "data/AppContext.h"
#include "data/UnitDm.h"
#include "data/fb/Error.h"
#include "framework/FormWidgets.h"
#include "reports/engine/ReportError.h"
#include "reports/engine/ReportPrinting.h"
#include "reports/print/Unit_ImPortReport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Shown when no printer is stored. chosenPrinter maps it back to an empty name, so it is never
// passed on as a printer.
const QString kNoPrinter = QStringLiteral("请选择打印机");

// Takes the message of the two error types this screen expects and falls back to what() for any
// other std::exception, so the catch blocks below can all catch std::exception.
QString messageOf(const std::exception& e)
{
    if (const auto* db = dynamic_cast<const fb::Error*>(&e))
        return db->message();
    if (const auto* report = dynamic_cast<const ReportError*>(&e))
        return report->message();
    return QString::fromUtf8(e.what());
}

// The printer list reloads each time it drops down.
class PrinterBox : public QComboBox {
public:
    // screen_ is not owned. In its one use below, the same screen is both screen_ and the parent,
    // so the box never outlives it.
    PrinterBox(TfrmBillReport* screen, QWidget* parent) : QComboBox(parent), screen_(screen) {}
    void showPopup() override
    {
        // Reloading before the base popup opens means the list already includes printers installed
        // since the screen was opened.
        screen_->reloadPrinters();
        QComboBox::showPopup();
    }

private:
    TfrmBillReport* screen_;
};

} // namespace

// Settings are read once into the widgets here. The template list is not loaded in the
// constructor; loadList, which can throw fb::Error, is left to the caller.
TfrmBillReport::TfrmBillReport(Tdm& dm, TBillType type, ReportData data, QWidget* parent)
    : TfrmBase(parent), dm_(dm), type_(type), data_(std::move(data))
{
    setObjectName(QStringLiteral("frmBillReport"));
    setWindowTitle(QStringLiteral("单据格式管理"));
    const SysSettings& s = appContext().settings;

    lstReports = new QTableWidget(0, 3, this);
    lstReports->setObjectName(QStringLiteral("lstReports"));
    lstReports->setHorizontalHeaderLabels({QStringLiteral("格式名称"), QStringLiteral("序号"), QStringLiteral("状态")});
    lstReports->setSelectionBehavior(QAbstractItemView::SelectRows);
    lstReports->setSelectionMode(QAbstractItemView::SingleSelection);
    lstReports->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstReports->verticalHeader()->setVisible(false);
    lstReports->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    // The label is a child of the table's viewport, so it draws over the empty table area.
    // loadList shows it only when there are no entries.
    lblEmpty = new QLabel(QStringLiteral("无格式数据"), lstReports->viewport());
    lblEmpty->setObjectName(QStringLiteral("lblEmpty"));
    lblEmpty->setStyleSheet(QStringLiteral("color:#888;"));
    lblEmpty->move(12, 12);

    cbbPrinter = new PrinterBox(this, this);
    cbbPrinter->setObjectName(QStringLiteral("cbbPrinter"));
    cbbPrinter->setEditable(false);
    // A blank or whitespace-only stored printer shows the placeholder. Otherwise the one item is
    // the stored name until the popup reloads the installed list.
    cbbPrinter->addItem(s.printer.trimmed().isEmpty() ? kNoPrinter : s.printer.trimmed());
    chkKeepOpen = new QCheckBox(QStringLiteral("打印不关闭本窗口"), this);
    chkKeepOpen->setObjectName(QStringLiteral("chkKeepOpen"));
    // Only a stored value of 1 checks these boxes; any other value leaves them unchecked.
    chkKeepOpen->setChecked(s.printfCloseFrm == 1);
    chkShowHidden = new QCheckBox(QStringLiteral("显示隐藏报表"), this);
    chkShowHidden->setObjectName(QStringLiteral("chkShowHidden"));
    chkShowHidden->setChecked(s.reportsState == 1);

    btnPreview = makeButton(QStringLiteral("打印预览"), "btnPreview", this);
    btnPrint = makeButton(QStringLiteral("直接打印"), "btnPrint", this);
    btnDesign = makeButton(QStringLiteral("修改格式"), "btnDesign", this);
    btnDelete = makeButton(QStringLiteral("删除格式"), "btnDelete", this);
    btnRename = makeButton(QStringLiteral("更改名称"), "btnRename", this);
    btnOrder = makeButton(QStringLiteral("更改序号"), "btnOrder", this);
    btnHide = makeButton(QStringLiteral("隐藏该格式"), "btnHide", this);
    btnShow = makeButton(QStringLiteral("显示该格式"), "btnShow", this);
    btnExport = makeButton(QStringLiteral("导出格式"), "btnExport", this);
    btnImport = makeButton(QStringLiteral("导入格式"), "btnImport", this);
    btnClose = makeButton(QStringLiteral("关闭"), "btnClose", this);

    auto* commands = new QGridLayout;
    const QList<QPushButton*> buttons = {btnPreview, btnPrint, btnDesign, btnDelete, btnRename, btnOrder,
                                         btnHide,    btnShow,  btnExport, btnImport, btnClose};
    // The buttons stack in one column in this list's order. The stretch on the row after the last
    // one (row 11) keeps them at the top.
    for (int i = 0; i < buttons.size(); ++i)
        commands->addWidget(buttons[i], i, 0);
    commands->setRowStretch(buttons.size(), 1);
    auto* printerRow = new QHBoxLayout;
    printerRow->addWidget(new QLabel(QStringLiteral("当前打印机"), this));
    printerRow->addWidget(cbbPrinter, 1);
    auto* left = new QVBoxLayout;
    left->addWidget(lstReports, 1);
    left->addLayout(printerRow);
    auto* checks = new QHBoxLayout;
    checks->addWidget(chkKeepOpen);
    checks->addWidget(chkShowHidden);
    checks->addStretch();
    left->addLayout(checks);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(commands);
    resize(640, 420);

    connect(btnPreview, &QPushButton::clicked, this, &TfrmBillReport::preview);
    connect(lstReports, &QTableWidget::cellDoubleClicked, this, [this] { preview(); });
    connect(btnPrint, &QPushButton::clicked, this, &TfrmBillReport::printDirect);
    connect(btnDesign, &QPushButton::clicked, this, &TfrmBillReport::design);
    connect(btnDelete, &QPushButton::clicked, this, &TfrmBillReport::deleteTemplate);
    connect(btnRename, &QPushButton::clicked, this, &TfrmBillReport::renameTemplate);
    connect(btnOrder, &QPushButton::clicked, this, &TfrmBillReport::renumberTemplate);
    connect(btnHide, &QPushButton::clicked, this, [this] { setTemplateVisible(false); });
    connect(btnShow, &QPushButton::clicked, this, [this] { setTemplateVisible(true); });
    connect(btnExport, &QPushButton::clicked, this, &TfrmBillReport::exportTemplate);
    connect(btnImport, &QPushButton::clicked, this, &TfrmBillReport::importTemplate);
    // Close rejects the dialog while doneWithPrintout accepts it, so the caller can tell a
    // finished printout from a plain close.
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    // Each toggle writes the file setting under SysSet and the in-memory settings together, so
    // later screens see the change without rereading the file.
    connect(chkKeepOpen, &QCheckBox::toggled, this, [](bool on) {
        AppContext& app = appContext();
        SysSettings::writeKey(app.programDir, SettingKeys::SysSet, SettingKeys::printfclosefrm,
                              on ? QStringLiteral("1") : QStringLiteral("0"));
        app.settings.printfCloseFrm = on ? 1 : 0;
    });
    connect(chkShowHidden, &QCheckBox::toggled, this, [this](bool on) {
        AppContext& app = appContext();
        SysSettings::writeKey(app.programDir, SettingKeys::SysSet, SettingKeys::reportsstate,
                              on ? QStringLiteral("1") : QStringLiteral("0"));
        app.settings.reportsState = on ? 1 : 0;
        // A failed reload is shown here instead of leaving the slot; the table keeps its previous
        // rows.
        try {
            loadList();
        } catch (const fb::Error& e) {
            ShowError(QStringLiteral("载入报表数据出错：") + e.message());
        }
    });
    // textActivated fires only on a user's pick, so reloadPrinters changing the current item does
    // not save a printer.
    connect(cbbPrinter, &QComboBox::textActivated, this, [](const QString& name) {
        AppContext& app = appContext();
        SysSettings::writeKey(app.programDir, SettingKeys::SysSet, SettingKeys::Printer, name);
        app.settings.printer = name;
    });
    connect(&engine_, &ReportEngine::afterPrint, this, [this] {
        // A blank bill code skips the mark. markPrinted is noexcept and swallows its own failures,
        // so marking cannot disturb a finished printout.
        if (!billCode.trimmed().isEmpty())
            ReportTemplates::markPrinted(dm_.db(), type_, billCode);
    });
}

// The table is rebuilt in the order list returns, so row i always matches entries_[i]. The first
// row is selected so that commands have a target. If list throws, entries_ and the table keep
// their old contents, because both change only after it returns.
void TfrmBillReport::loadList()
{
    WaitWindow wait(QStringLiteral("正在载入模版文件..."));
    entries_ = ReportTemplates::list(dm_.db(), type_, chkShowHidden->isChecked());
    lstReports->setRowCount(0);
    for (const auto& e : entries_) {
        const int row = lstReports->rowCount();
        lstReports->insertRow(row);
        lstReports->setItem(row, 0, new QTableWidgetItem(e.name));
        lstReports->setItem(row, 1, new QTableWidgetItem(QString::number(e.orderNo)));
        lstReports->setItem(row, 2, new QTableWidgetItem(e.visible ? QStringLiteral("显示") : QStringLiteral("隐藏")));
    }
    if (!entries_.empty())
        lstReports->selectRow(0);
    lblEmpty->setVisible(entries_.empty());
}

// Every matching row is selected in turn, so a later duplicate would win. With no match, the
// selection stays where loadList left it, on the first row.
void TfrmBillReport::selectTemplate(const QString& name)
{
    for (int i = 0; i < static_cast<int>(entries_.size()); ++i)
        if (entries_[i].name == name)
            lstReports->selectRow(i);
}

// A current row outside entries_ (for example -1 when nothing is current) yields an empty name and
// the "请选择报表" message. Callers index entries_ by currentRow after this returns and rely on this
// check.
std::optional<QString> TfrmBillReport::currentName()
{
    if (entries_.empty()) {
        ShowInfo(QStringLiteral("没有报表记录"));
        return std::nullopt;
    }
    const int row = lstReports->currentRow();
    const QString name = row >= 0 && row < static_cast<int>(entries_.size()) ? entries_[row].name.trimmed() : QString();
    if (name.isEmpty()) {
        ShowInfo(QStringLiteral("请选择报表"));
        return std::nullopt;
    }
    return name;
}

// Used both by the shared engine and by import's check engine, so both see the same variables.
// SumRow is always 10 and RecordCount is the number of detail lines, so three details give 3.
void TfrmBillReport::bindData(ReportEngine& engine)
{
    engine.setData(data_);
    ReportVariables& v = engine.variables();
    v.define(kUserVariables, QStringLiteral("SumRow"), 10);
    v.define(kUserVariables, QStringLiteral("RecordCount"), static_cast<qint64>(data_.details.size()));
    // An unset period date defines the variable as an empty fb::Value, so templates see null
    // rather than an invalid date.
    v.define(kUserVariables, QStringLiteral("dBeginDate"), FBeginDate.isValid() ? fb::Value(FBeginDate) : fb::Value());
    v.define(kUserVariables, QStringLiteral("dEndDate"), FEndDate.isValid() ? fb::Value(FEndDate) : fb::Value());
    // Values, not expression text: a quote in the company name stays text.
    const CompanyInfo& c = appContext().company;
    // Each value refers into appContext().company. The array lives only for this loop, so no
    // reference outlives the call.
    const struct {
        const char* name;
        const QString& value;
    } company[] = {{"CompanyName", c.name}, {"CompanyPhone", c.phone}, {"CompanyFax", c.fax},
                   {"CompanyMan", c.man},   {"CompanyEmail", c.email}, {"CompanyAddress", c.addr},
                   {"CompanyURL", c.url},   {"ComPanyYB", c.postcode}, {"CompanyNote", c.note}};
    for (const auto& field : company)
        v.define(kCompanyVariables, QString::fromLatin1(field.name), field.value);
    Tdm* dm = &dm_;
    // The lookup captures the Tdm rather than the screen, and it narrows the engine's 64-bit id to
    // int for GetDepotName.
    engine.data().setDepotNameLookup([dm](qint64 id) { return dm->GetDepotName(static_cast<int>(id)); });
}

bool TfrmBillReport::prepare(const QString& name)
{
    try {
        // Clearing first keeps nothing of a previously loaded template or binding in the engine.
        engine_.clear();
        engine_.loadFromBytes(ReportTemplates::document(dm_.db(), name));
        bindData(engine_);
        engine_.prepare();
        return true;
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("错误信息：") + messageOf(e));
        return false;
    }
}

void TfrmBillReport::doneWithPrintout()
{
    // With keep-open unchecked, a finished printout closes the screen as accepted.
    if (!chkKeepOpen->isChecked())
        accept();
}

void TfrmBillReport::preview()
{
    const auto name = currentName();
    // A failure in prepare or in showPreview keeps the screen open. Only a preview that returns
    // normally goes on to doneWithPrintout.
    if (!name || !prepare(*name))
        return;
    try {
        engine_.showPreview(this, chosenPrinter());
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("错误信息：") + messageOf(e));
        return;
    }
    doneWithPrintout();
}

QString TfrmBillReport::chosenPrinter() const
{
    const QString name = cbbPrinter->currentText().trimmed();
    // Callers test only isEmpty, because the placeholder is mapped to an empty name here.
    return name == kNoPrinter ? QString() : name;
}

void TfrmBillReport::printDirect()
{
    const auto name = currentName();
    if (!name)
        return;
    // The printer is checked before prepare, so a missing printer costs no template load. Opening
    // the popup reloads the printers so the user can pick one straight away.
    if (chosenPrinter().isEmpty()) {
        ShowWarning(QStringLiteral("请选择打印机。"));
        cbbPrinter->showPopup();
        return;
    }
    if (!prepare(*name))
        return;
    try {
        // A cancelled print dialog leaves the screen as it was.
        if (engine_.print(chosenPrinter(), this) == PrintResult::Cancelled)
            return;
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("错误信息：") + messageOf(e));
        return;
    }
    doneWithPrintout();
}

void TfrmBillReport::design()
{
    const auto name = currentName();
    if (!name)
        return;
    try {
        // Not prepared first: a template that does not preview (a misspelt
        // field) must still open here to be put right.
        engine_.clear();
        engine_.loadFromBytes(ReportTemplates::document(dm_.db(), *name));
        bindData(engine_);
        // The designer works on a file of the program folder, as a shop's
        // own tools may also read it.
        const QString file = appContext().programDir + QStringLiteral("Reports/temp.fr3");
        // mkpath creates the Reports folder when it is missing, so saveToFile can write there. The
        // path is built without a separator, so programDir is expected to end with one.
        QDir().mkpath(appContext().programDir + QStringLiteral("Reports"));
        // The template goes through the file: it is saved, reloaded from the file and handed to
        // the designer. It is written back to the file and to the database only when design
        // returns true.
        engine_.saveToFile(file);
        engine_.loadFromFile(file);
        if (engine_.design(this)) {
            engine_.saveToFile(file);
            ReportTemplates::saveDocument(dm_.db(), *name, engine_.saveToBytes());
        }
        // The list is reloaded and the template reselected by name whether or not it was saved,
        // because loadList moves the selection back to the first row.
        loadList();
        selectTemplate(*name);
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("错误信息：") + messageOf(e));
    }
}

void TfrmBillReport::deleteTemplate()
{
    const auto name = currentName();
    if (!name || !AskYesNo(QStringLiteral("是否要删除？")))
        return;
    try {
        // The list is reloaded only after a successful delete. On a database error the table still
        // shows the template.
        ReportTemplates::remove(dm_.db(), *name, type_);
        loadList();
    } catch (const fb::Error& e) {
        ShowError(QStringLiteral("删除失败：") + e.message());
    }
}

void TfrmBillReport::renameTemplate()
{
    const auto name = currentName();
    if (!name)
        return;
    // A nullopt answer means the prompt was cancelled. A blank name or an unchanged name also does
    // nothing.
    const auto answer = uiHost().askText(QStringLiteral("更改名称"), QStringLiteral("请输入报表名称："), *name, false);
    if (!answer)
        return;
    const QString newName = answer->trimmed();
    if (newName.isEmpty() || newName == *name)
        return;
    try {
        // Name uniqueness is not checked here; anything the database refuses comes back as
        // fb::Error. After success, the entry and the cell at the current row change in place,
        // which keeps the selection.
        ReportTemplates::rename(dm_.db(), *name, newName);
        const int row = lstReports->currentRow();
        entries_[row].name = newName;
        lstReports->item(row, 0)->setText(newName);
    } catch (const fb::Error& e) {
        ShowError(QStringLiteral("更改失败：") + e.message());
    }
}

void TfrmBillReport::renumberTemplate()
{
    const auto name = currentName();
    if (!name)
        return;
    const auto answer =
        uiHost().askText(QStringLiteral("更改序号"), QStringLiteral("请输入序号数字："), QString(), false);
    if (!answer || answer->trimmed().isEmpty())
        return;
    bool ok = false;
    // The trimmed text must be a whole number: "3" gives 3, while "3a" fails and shows the
    // message.
    const int orderNo = answer->trimmed().toInt(&ok);
    if (!ok) {
        ShowInfo(QStringLiteral("不是合法的数字，请输入数字。"));
        return;
    }
    const int row = lstReports->currentRow();
    // Entering the current number skips the database call. A changed row keeps its place in the
    // table until the next loadList sorts by ORDERNO again.
    if (orderNo == entries_[row].orderNo)
        return;
    try {
        ReportTemplates::renumber(dm_.db(), *name, orderNo);
        entries_[row].orderNo = orderNo;
        lstReports->item(row, 1)->setText(QString::number(orderNo));
    } catch (const fb::Error& e) {
        ShowError(QStringLiteral("修改失败：") + e.message());
    }
}

void TfrmBillReport::setTemplateVisible(bool visible)
{
    const auto name = currentName();
    if (!name)
        return;
    try {
        ReportTemplates::setVisible(dm_.db(), *name, visible);
        const int row = lstReports->currentRow();
        // Hiding a template while hidden ones are not shown leaves its row in the table, marked
        // hidden, until the next reload.
        entries_[row].visible = visible;
        lstReports->item(row, 2)->setText(visible ? QStringLiteral("显示") : QStringLiteral("隐藏"));
    } catch (const fb::Error& e) {
        ShowError(QStringLiteral("修改失败：") + e.message());
    }
}

void TfrmBillReport::exportTemplate()
{
    const auto name = currentName();
    if (!name)
        return;
    const QString chosen =
        uiHost().askSaveFile(QStringLiteral("导出格式"), QString(), QStringLiteral("报表格式文件|*.fr3"));
    if (chosen.trimmed().isEmpty())
        return;
    // For example "a" becomes "a.fr3", and "a.fr3" stays as it is.
    const QString file = ReportTemplates::exportFileName(chosen.trimmed());
    try {
        const QByteArray doc = ReportTemplates::document(dm_.db(), *name);
        // QSaveFile writes to a temporary file and replaces the target only on commit. A failed
        // open, a short write or a failed commit therefore leaves any earlier file untouched and
        // is reported as a ReportError.
        QSaveFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(doc) != doc.size() || !out.commit())
            throw ReportError(QStringLiteral("无法写入文件 ") + file);
        ShowInfo(QStringLiteral("已成功导出到：") + file);
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("导出失败：") + messageOf(e));
    }
}

void TfrmBillReport::importTemplate()
{
    // The dialog has already checked the name, the file's existence and that the name is free.
    // Here the file itself is read and tested before it is stored.
    TfrmImPortReport dialog(dm_, this);
    if (uiHost().runModal(dialog) != QDialog::Accepted)
        return;
    try {
        QFile in(dialog.edtFile->text().trimmed());
        if (!in.open(QIODevice::ReadOnly))
            throw ReportError(in.errorString());
        const QByteArray doc = in.readAll();
        // What preview would refuse is refused before it is stored: a file
        // this program cannot read, an expression it cannot parse.
        ReportEngine check;
        check.loadFromBytes(doc);
        checkReportTexts(check.reportTemplate());
        // One that does not preview over this kind's data was most likely
        // made for another kind of printout.
        bindData(check);
        try {
            check.prepare();
        } catch (const ReportError& e) {
            if (!AskYesNo(
                    QStringLiteral("预览失败：%1\n该格式可能不是本类单据的格式，是否仍要导入？").arg(e.message())))
                return;
        }
        ReportTemplates::add(dm_.db(), type_, dialog.edtName->text().trimmed(), doc);
        loadList();
        ShowInfo(QStringLiteral("导入成功，如需更改显示顺序，可点击更改序号进行排序"));
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("导入失败：") + messageOf(e));
    }
}

// If installedPrinters throws, the list is untouched, because clear runs only after it returns.
void TfrmBillReport::reloadPrinters()
{
    const QString current = cbbPrinter->currentText();
    try {
        const QStringList printers = installedPrinters();
        cbbPrinter->clear();
        cbbPrinter->addItems(printers);
        const int at = cbbPrinter->findText(current);
        if (at >= 0)
            cbbPrinter->setCurrentIndex(at);
        else {
            cbbPrinter->insertItem(0, current);
            cbbPrinter->setCurrentIndex(0);
        }
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("获取打印机失败：") + messageOf(e));
    }
}
