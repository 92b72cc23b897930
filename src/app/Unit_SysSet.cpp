/*
 * System settings dialog with three tabs. Company details are kept in the database through dm_;
 * decimal places and system parameters are kept in the settings file under the program directory.
 * Each page is filled by loadPage when it becomes the current tab, so returning to a tab rereads
 * its values and discards unsaved edits. Save acts on the current tab only: it validates and
 * writes that page through SettingsSave, shows the outcome, and closes the dialog only on success.
 */
#include "app/Unit_SysSet.h"

#include "app/UnitMain.h"

#include "app/SettingsSave.h"
#include "common/ErrorText.h"
#include "common/UiHost.h"
#include "data/AppContext.h"
#include "data/UnitDm.h"
#include "data/fb/Error.h"
#include "framework/FormWidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <exception>

namespace {

// The list index is what saveSystem stores as iDefaultUI and what loadSystem selects, so
// reordering the entries changes what stored values mean.
const QStringList kHomePages = {QStringLiteral("快速入门"), QStringLiteral("基础资料"), QStringLiteral("销售管理"),
                                QStringLiteral("采购管理"), QStringLiteral("仓库管理"), QStringLiteral("财务管理"),
                                QStringLiteral("系统管理")};
// Index into kHomePages used when the stored page is out of range.
constexpr int kDefaultHomePage = 1;
// Rows per page saved when the page count text is not a number.
constexpr int kDefaultPageCount = 100;

// Not editable: the user picks only from the entries added by the caller or by selectText.
QComboBox* makeList(const char* name, const QString& caption, QWidget* parent)
{
    auto* list = new QComboBox(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->setEditable(false);
    list->setAccessibleName(caption.trimmed());
    return list;
}

// Selects `text`, adding it first when the list lacks it: a value put in the
// file by hand is shown, and kept by a save, rather than silently replaced.
void selectText(QComboBox* list, const QString& text)
{
    int index = list->findText(text);
    if (index < 0) {
        list->addItem(text);
        // Example: a stored page count of 120 is not among 100 to 500 in steps of 50, so it is
        // appended after 500 and selected.
        index = list->count() - 1;
    }
    list->setCurrentIndex(index);
}

// The settings as the file has them now; the running ones when it cannot be
// read (saving will then report the file).
SysSettings currentFile()
{
    try {
        // Any exception from loading falls back to a copy of the running settings, so the pages
        // still show values.
        return SysSettings::load(appContext().programDir);
    } catch (const std::exception&) {
        return appContext().settings;
    }
}

} // namespace

TfrmSysSet::TfrmSysSet(Tdm& dm, QWidget* parent) : TfrmBase(parent), dm_(dm)
{
    setObjectName(QStringLiteral("frmSysSet"));
    setWindowTitle(QStringLiteral("系统设置"));

    pages_ = new QTabWidget(this);
    pages_->setObjectName(QStringLiteral("pgcSysSet"));
    pages_->addTab(buildCompanyPage(), QStringLiteral("公司信息"));
    pages_->addTab(buildDecimalPage(), QStringLiteral("小数点设置"));
    pages_->addTab(buildSystemPage(), QStringLiteral("系统参数"));
    // The page index constants must match the order of the addTab calls, because loadPage and
    // btnSaveClick switch on the tab index.
    pages_->setCurrentIndex(CompanyPage);

    btnSave_ = makeButton(QStringLiteral("保存(&S)"), "btnSave", this);
    btnClose_ = makeButton(QStringLiteral("关闭(&C)"), "btnClose", this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSave_);
    buttons->addWidget(btnClose_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages_);
    layout->addLayout(buttons);

    // The first page is loaded directly, not through the signal connected below. An exception from
    // it leaves the constructor.
    loadPage(CompanyPage);
    // Later tab changes reload that page; a failure there is shown and the dialog stays usable.
    connect(pages_, &QTabWidget::currentChanged, this, [this](int index) {
        try {
            loadPage(index);
        } catch (const std::exception& e) {
            ShowError(errorText(e));
        }
    });
    connect(btnSave_, &QPushButton::clicked, this, &TfrmSysSet::btnSaveClick);
    connect(btnClose_, &QPushButton::clicked, this, &QDialog::reject);
}

QString TfrmSysSet::systemInputMethod()
{
    return QStringLiteral("系统默认输入法");
}

QWidget* TfrmSysSet::buildCompanyPage()
{
    // The page is created without a parent; addTab reparents it to the tab widget.
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tabCompany"));
    auto* form = new QFormLayout(page);
    // Each field gets a length cap: the postcode gets 100, every other field 500.
    const auto addField = [page, form](const QString& caption, const char* name, int maxLength) {
        auto* field = new QLineEdit(page);
        field->setObjectName(QString::fromLatin1(name));
        field->setMaxLength(maxLength);
        field->setAccessibleName(caption);
        auto* label = new QLabel(caption, page);
        label->setBuddy(field);
        form->addRow(label, field);
        return field;
    };
    edtName_ = addField(QStringLiteral("公司名称"), "edtCompanyName", 500);
    edtAddr_ = addField(QStringLiteral("联系地址"), "edtCompanyAddr", 500);
    edtMan_ = addField(QStringLiteral("联系人"), "edtCompanyMan", 500);
    edtPhone_ = addField(QStringLiteral("联系电话"), "edtCompanyPhone", 500);
    edtFax_ = addField(QStringLiteral("传真号码"), "edtCompanyFax", 500);
    edtEmail_ = addField(QStringLiteral("电子邮箱"), "edtCompanyEmail", 500);
    edtPostcode_ = addField(QStringLiteral("邮政编码"), "edtCompanyYB", 100);
    edtUrl_ = addField(QStringLiteral("公司网址"), "edtCompanyURL", 500);
    memNote_ = new QPlainTextEdit(page);
    memNote_->setObjectName(QStringLiteral("memCompanyNote"));
    memNote_->setAccessibleName(QStringLiteral("公司描述"));
    // Tab moves focus to the next widget instead of being typed into the description.
    memNote_->setTabChangesFocus(true);
    auto* noteLabel = new QLabel(QStringLiteral("公司描述"), page);
    noteLabel->setBuddy(memNote_);
    form->addRow(noteLabel, memNote_);
    return page;
}

QWidget* TfrmSysSet::buildDecimalPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tabDecimal"));
    auto* layout = new QVBoxLayout(page);
    auto* form = new QFormLayout;
    const auto addList = [page, form](const QString& caption, const char* name) {
        QComboBox* list = makeList(name, caption, page);
        // Entries 0 to 4 sit at the index equal to their number, so loadDecimals and saveDecimals
        // use the current index as the place count.
        for (int places = 0; places <= 4; ++places)
            list->addItem(QString::number(places));
        auto* label = new QLabel(caption, page);
        label->setBuddy(list);
        form->addRow(label, list);
        return list;
    };
    cbbPrice_ = addList(QStringLiteral("单价小数位数 "), "cbbPriceSet");
    cbbCount_ = addList(QStringLiteral("数量小数位数 "), "cbbCountSet");
    cbbMoney_ = addList(QStringLiteral("金额小数位数 "), "cbbMoneySet");
    layout->addLayout(form);
    auto* note = new QLabel(QStringLiteral("提示：建议在系统正式开帐前设置好小数位数，使用过程中设置小数点\r\n"
                                           "位数会影响已录入单据的小数点位数。"),
                            page);
    note->setObjectName(QStringLiteral("lblDecimalNote"));
    note->setWordWrap(true);
    layout->addWidget(note);
    layout->addStretch();
    return page;
}

// Creates the box unplaced; the caller puts it into a layout.
QCheckBox* TfrmSysSet::addCheck(const QString& caption, const char* name, QWidget* parent)
{
    auto* check = new QCheckBox(caption, parent);
    check->setObjectName(QString::fromLatin1(name));
    check->setAccessibleName(caption);
    return check;
}

QWidget* TfrmSysSet::buildSystemPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tabSystem"));
    auto* layout = new QVBoxLayout(page);

    auto* checks = new QGridLayout;
    chkSavedPopPrint_ = addCheck(QStringLiteral("单据保存成功后弹出打印窗口"), "chkSavedPopPrint", page);
    chkSaveAndSh_ = addCheck(QStringLiteral("单据保存成功后自动执行审核过程"), "chkSaveAndSh", page);
    chkIfLogin_ = addCheck(QStringLiteral("记住上次登陆的用户名"), "chkIfLogin", page);
    chkManType_ = addCheck(QStringLiteral("经手人默认为当前操作员"), "chkManType", page);
    chkAutoSpCode_ = addCheck(QStringLiteral("商品资料自动编码"), "chkAutoSpCode", page);
    chkAutoEmpCode_ = addCheck(QStringLiteral("职员档案自动编码"), "chkAutoEmpCode", page);
    chkAutoCusCode_ = addCheck(QStringLiteral("客户供应商自动编码"), "chkAutoCusCode", page);
    chkOutPriceInCos_ = addCheck(QStringLiteral("出库时使用平均成本价"), "chkOutPriceInCos", page);
    chkInPriceInCos_ = addCheck(QStringLiteral("入库时使用平均成本价"), "chkInPriceInCos", page);
    chkStockTip_ = addCheck(QStringLiteral("出库数量大于库存数量给出提示"), "chkStockTip", page);
    chkShowZero_ = addCheck(QStringLiteral("不显示库存数量为0的记录"), "chkShowZero", page);
    chkShowWarning_ = addCheck(QStringLiteral("显示库存上下限报警窗口"), "chkShowWarning", page);
    chkSpState_ = addCheck(QStringLiteral("库存窗口不显示已停用商品"), "chkSpState", page);
    chkSameSpName_ = addCheck(QStringLiteral("录入商品时不允许商品名称相同"), "chkSameSpName", page);
    chkSameSpKg_ = addCheck(QStringLiteral("录入商品时不允许规格型号相同"), "chkSameSpKg", page);
    // This array gives the display order. loadSystem and saveSystem match boxes by pointer, so
    // their own order does not have to follow it.
    QCheckBox* const inOrder[] = {chkSavedPopPrint_, chkSaveAndSh_,   chkIfLogin_,     chkManType_,
                                  chkAutoSpCode_,    chkAutoEmpCode_, chkAutoCusCode_, chkOutPriceInCos_,
                                  chkInPriceInCos_,  chkStockTip_,    chkShowZero_,    chkShowWarning_,
                                  chkSpState_,       chkSameSpName_,  chkSameSpKg_};
    int at = 0;
    for (QCheckBox* check : inOrder) {
        // Two columns are filled row by row. The sixth box (at = 5) lands in row 2, column 1, and
        // the fifteenth sits alone in row 7, column 0.
        checks->addWidget(check, at / 2, at % 2);
        ++at;
    }
    layout->addLayout(checks);

    auto* paging = new QHBoxLayout;
    chkIPage_ = addCheck(QStringLiteral("启用分批分页机制显示数据"), "chkIPage", page);
    cbbPageCount_ = makeList("cbbPageCount", QStringLiteral("每页行数"), page);
    // Nine entries: 100 to 500 in steps of 50.
    for (int rows = 100; rows <= 500; rows += 50)
        cbbPageCount_->addItem(QString::number(rows));
    paging->addWidget(chkIPage_);
    paging->addWidget(cbbPageCount_);
    paging->addStretch();
    layout->addLayout(paging);

    auto* font = new QHBoxLayout;
    auto* fontLabel = new QLabel(QStringLiteral("设置表格中的字体为"), page);
    cbbFontSize_ = makeList("cbbFontSize", QStringLiteral("设置表格中的字体为"), page);
    // The range comes from SettingsSave, which also turns the chosen text back into a size on
    // save.
    for (int size = SettingsSave::kMinFontSize; size <= SettingsSave::kMaxFontSize; ++size)
        cbbFontSize_->addItem(QString::number(size));
    fontLabel->setBuddy(cbbFontSize_);
    font->addWidget(fontLabel);
    font->addWidget(cbbFontSize_);
    font->addWidget(new QLabel(QStringLiteral("号"), page));
    font->addStretch();
    layout->addLayout(font);

    auto* backup = new QHBoxLayout;
    auto* backupLabel = new QLabel(QStringLiteral("自动备份目录："), page);
    edtAutoDir_ = new QLineEdit(page);
    edtAutoDir_->setObjectName(QStringLiteral("edtAutoDir"));
    edtAutoDir_->setAccessibleName(QStringLiteral("自动备份目录："));
    backupLabel->setBuddy(edtAutoDir_);
    btnAutoDir_ = makeButton(QStringLiteral("..."), "btnAutoDir", page);
    btnAutoDir_->setAccessibleName(QStringLiteral("自动备份目录选择"));
    backup->addWidget(backupLabel);
    backup->addWidget(edtAutoDir_, 1);
    backup->addWidget(btnAutoDir_);
    layout->addLayout(backup);

    auto* lists = new QFormLayout;
    cbbDefaultUI_ = makeList("cbbDefaultUI", QStringLiteral("导航界面默认页"), page);
    cbbDefaultUI_->addItems(kHomePages);
    lists->addRow(QStringLiteral("导航界面默认页"), cbbDefaultUI_);
    cbbIME_ = makeList("cbbIME", QStringLiteral("设置默认输入法 "), page);
    lists->addRow(QStringLiteral("设置默认输入法 "), cbbIME_);
    layout->addLayout(lists);
    layout->addStretch();

    connect(btnAutoDir_, &QPushButton::clicked, this, &TfrmSysSet::chooseBackupFolder);
    return page;
}

void TfrmSysSet::loadPage(int index)
{
    // Indexes other than the three pages do nothing.
    switch (index) {
    case CompanyPage: loadCompany(); break;
    case DecimalPage: loadDecimals(); break;
    case SystemPage: loadSystem(); break;
    default: break;
    }
}

void TfrmSysSet::loadCompany()
{
    // Read from the database through dm_ every time the company tab becomes current.
    const CompanyInfo c = SettingsSave::loadCompany(dm_);
    edtName_->setText(c.name);
    edtAddr_->setText(c.addr);
    edtMan_->setText(c.man);
    edtPhone_->setText(c.phone);
    edtFax_->setText(c.fax);
    edtEmail_->setText(c.email);
    edtPostcode_->setText(c.postcode);
    edtUrl_->setText(c.url);
    memNote_->setPlainText(c.note);
}

void TfrmSysSet::loadDecimals()
{
    // Reads the file, not the running settings, unless the file cannot be read.
    const SettingsSave::DecimalPlaces places = SettingsSave::decimalPlacesOf(currentFile());
    cbbPrice_->setCurrentIndex(places.price);
    cbbCount_->setCurrentIndex(places.count);
    cbbMoney_->setCurrentIndex(places.money);
}

void TfrmSysSet::loadSystem()
{
    const SysSettings s = currentFile();
    const std::pair<QCheckBox*, int> flags[] = {
        {chkSavedPopPrint_, s.savedPopPrint},
        {chkSaveAndSh_, s.saveAndSh},
        {chkIPage_, s.iPage},
        {chkIfLogin_, s.ifLogin},
        {chkManType_, s.manType},
        {chkAutoSpCode_, s.autoSpCode},
        {chkAutoEmpCode_, s.autoEmpCode},
        {chkAutoCusCode_, s.autoCusCode},
        {chkOutPriceInCos_, s.iOutPriceInCos},
        {chkInPriceInCos_, s.iInPriceInCos},
        {chkStockTip_, s.iStockTip},
        {chkShowZero_, s.iShowZero},
        {chkShowWarning_, s.iShowWarning},
        {chkSpState_, s.spState},
        {chkSameSpName_, s.sameSpName},
        {chkSameSpKg_, s.sameSpKg},
    };
    // Only a stored value of exactly 1 ticks a box. 0 or any other number leaves it clear, and
    // saveSystem writes back 1 or 0.
    for (const auto& [check, value] : flags)
        check->setChecked(value == 1);
    // Both lists hold numbers as text, so the stored integers are converted before the lookup.
    selectText(cbbPageCount_, QString::number(s.pageCount));
    selectText(cbbFontSize_, QString::number(s.fontSize));
    edtAutoDir_->setText(s.autoDir);
    // Example: a stored iDefaultUI of 9 is past the seven pages, so the default index 1 is
    // selected.
    cbbDefaultUI_->setCurrentIndex(s.iDefaultUI >= 0 && s.iDefaultUI < kHomePages.size() ? s.iDefaultUI
                                                                                         : kDefaultHomePage);
    // The platform names no input methods; the system's own choice is the one
    // entry, next to a name an earlier installation stored.
    cbbIME_->clear();
    // The list was just cleared because loadSystem runs each time the tab is shown. The system
    // entry is therefore always first.
    cbbIME_->addItem(systemInputMethod());
    const QString ime = s.ime.trimmed();
    if (!ime.isEmpty() && ime != systemInputMethod())
        cbbIME_->addItem(ime);
    // A stored name equal to systemInputMethod() is not added twice, and findText finds it at 0.
    // Any other non-empty name sits at index 1.
    cbbIME_->setCurrentIndex(ime.isEmpty() ? 0 : cbbIME_->findText(ime));
}

void TfrmSysSet::chooseBackupFolder()
{
    const QString folder = uiHost().askFolder(QStringLiteral("自动备份目录选择"), edtAutoDir_->text().trimmed());
    // An empty answer from the folder chooser keeps the current path.
    if (!folder.isEmpty())
        edtAutoDir_->setText(folder);
}

void TfrmSysSet::btnSaveClick()
{
    bool saved = false;
    // Only the visible tab is saved; edits on the other tabs are not written.
    switch (pages_->currentIndex()) {
    case CompanyPage: saved = saveCompany(); break;
    case DecimalPage: saved = saveDecimals(); break;
    case SystemPage: saved = saveSystem(); break;
    default: break;
    }
    // The dialog stays open when the page refused or failed to save; the message has already been
    // shown.
    if (saved)
        accept();
}

bool TfrmSysSet::saveCompany()
{
    // The braces fill CompanyInfo by its declared member order, not by name. That order differs
    // from the form's rows (phone before man, postcode last), so it must be kept in step with the
    // struct.
    const CompanyInfo c{edtName_->text(), edtAddr_->text(),        edtPhone_->text(),
                        edtFax_->text(),  edtMan_->text(),         edtEmail_->text(),
                        edtUrl_->text(),  memNote_->toPlainText(), edtPostcode_->text()};
    const QString refusal = SettingsSave::companyRefusal(c);
    if (!refusal.isEmpty()) {
        ShowWarning(refusal);
        // Focus returns to the name field whatever SettingsSave::companyRefusal objected to.
        edtName_->setFocus();
        return false;
    }
    try {
        // The running company info from the application context is handed along with the new
        // values.
        SettingsSave::saveCompany(dm_, c, appContext().company);
    } catch (const fb::Error& e) {
        ShowError(QStringLiteral("保存失败，错误信息：") + e.message());
        return false;
    }
    TfrmMain::refreshTitle(); // the title names the company
    ShowInfo(QStringLiteral("公司信息保存成功！"));
    return true;
}

bool TfrmSysSet::saveDecimals()
{
    try {
        // The three current indexes are the place counts, as laid out in buildDecimalPage.
        SettingsSave::saveDecimals(appContext().programDir,
                                   {cbbPrice_->currentIndex(), cbbCount_->currentIndex(), cbbMoney_->currentIndex()},
                                   appContext().settings);
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("保存失败，错误信息：") + errorText(e));
        return false;
    }
    ShowInfo(QStringLiteral("小数点设置成功！"));
    return true;
}

bool TfrmSysSet::saveSystem()
{
    // Starting from a copy of the running settings keeps every field this page does not show.
    SysSettings v = appContext().settings;
    v.savedPopPrint = chkSavedPopPrint_->isChecked() ? 1 : 0;
    v.saveAndSh = chkSaveAndSh_->isChecked() ? 1 : 0;
    v.iPage = chkIPage_->isChecked() ? 1 : 0;
    v.ifLogin = chkIfLogin_->isChecked() ? 1 : 0;
    v.manType = chkManType_->isChecked() ? 1 : 0;
    v.autoSpCode = chkAutoSpCode_->isChecked() ? 1 : 0;
    v.autoEmpCode = chkAutoEmpCode_->isChecked() ? 1 : 0;
    v.autoCusCode = chkAutoCusCode_->isChecked() ? 1 : 0;
    v.iOutPriceInCos = chkOutPriceInCos_->isChecked() ? 1 : 0;
    v.iInPriceInCos = chkInPriceInCos_->isChecked() ? 1 : 0;
    v.iStockTip = chkStockTip_->isChecked() ? 1 : 0;
    v.iShowZero = chkShowZero_->isChecked() ? 1 : 0;
    v.iShowWarning = chkShowWarning_->isChecked() ? 1 : 0;
    v.spState = chkSpState_->isChecked() ? 1 : 0;
    v.sameSpName = chkSameSpName_->isChecked() ? 1 : 0;
    v.sameSpKg = chkSameSpKg_->isChecked() ? 1 : 0;
    v.fontSize = SettingsSave::fontSizeFrom(cbbFontSize_->currentText());
    bool ok = false;
    // The list is not editable, so the text is normally a number; a failed conversion stores
    // kDefaultPageCount.
    const int rows = cbbPageCount_->currentText().toInt(&ok);
    v.pageCount = ok ? rows : kDefaultPageCount;
    v.iDefaultUI = cbbDefaultUI_->currentIndex();
    v.autoDir = edtAutoDir_->text();
    // Index 0 is the system's own input method and is stored as an empty string, which loadSystem
    // reads back as index 0.
    v.ime = cbbIME_->currentIndex() > 0 ? cbbIME_->currentText() : QString();
    try {
        // The running settings are passed along with the edited copy v.
        SettingsSave::saveSystem(appContext().programDir, v, appContext().settings);
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("保存失败，错误信息：") + errorText(e));
        return false;
    }
    ShowInfo(QStringLiteral("参数已更改成功！"));
    return true;
}
