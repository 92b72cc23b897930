// The settings dialog: each page loads and saves only its own values.

#include "app/SettingsSave.h"
#include "app/UnitMain.h"
#include "app/Unit_SysSet.h"
#include "data/Decimal.h"
#include "data/IniFile.h"
#include "data/SysSettings.h"
#include "support/ScriptedHost.h"
#include "support/TestDataModule.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace {

namespace K = SettingKeys;

// EXPECT instead of ASSERT because gtest's ASSERT cannot be used in a function that returns a
// value. A missing widget is recorded under its name, and the null pointer is still returned to
// the caller.
template <typename T>
T* child(QWidget& parent, const char* name)
{
    T* w = parent.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// The views do not own their text and point at SettingKeys constants, which must outlive each
// Entry.
struct Entry {
    QStringView section;
    QStringView key;
    QString value;
};

class SysSetTest : public ::testing::Test {
protected:
    // Every test starts with a settings file in the test folder, loaded into the shared app
    // context, and with the company fields stored in the database.
    SysSetTest()
    {
        SysSettings::createIfMissing(t.folder.path());
        appContext().settings = SysSettings::load(t.folder.path());
        // The UPDATE has no WHERE, so it sets these fields on every ZLCOMPANY row present at this
        // point. The company name in the app context is then set to match.
        t.exec(
            QStringLiteral("UPDATE ZLCOMPANY SET COMPANYNAME='禾岚商贸', COMPANYADDR='老地址', COMPANYNOTE='旧描述'"));
        appContext().company.name = QStringLiteral("禾岚商贸");
    }

    QString iniPath() const { return SysSettings::filePath(t.folder.path()); }
    // Returns empty bytes when the file is missing or cannot be opened.
    QByteArray iniBytes() const
    {
        QFile f(iniPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // `before` with exactly these keys changed, as the file itself would show it.
    QByteArray withChanges(const QByteArray& before, const std::vector<Entry>& changes) const
    {
        // The expected bytes are built by writing `before` to a scratch file, applying only the
        // listed keys through IniFile and reading the result back. Comparing those bytes with the
        // real file shows that the save changed exactly these keys and kept everything else byte
        // for byte.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("SysSet.ini"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(before);
        f.close();
        IniFile ini(path);
        EXPECT_TRUE(ini.load());
        for (const Entry& e : changes)
            ini.setValue(e.section, e.key, e.value);
        ini.save();
        QFile back(path);
        EXPECT_TRUE(back.open(QIODevice::ReadOnly));
        return back.readAll();
    }
    QString companyColumn(const char* column)
    {
        // FIRST 1 without ORDER BY reads whichever row the database returns first. The column name
        // is pasted into the SQL, so only the fixed names used in these tests belong here.
        return t.scalar(QStringLiteral("SELECT FIRST 1 %1 FROM ZLCOMPANY").arg(QLatin1String(column))).toString();
    }

    TestDataModule t;
};

TEST_F(SysSetTest, OpensOnTheCompanyPageWithItsValues)
{
    ScriptedHost ui;
    TfrmSysSet dlg(t.dm);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("系统设置"));
    // ASSERT, because the three tab-title checks below read indexes 0 to 2.
    ASSERT_EQ(dlg.pages()->count(), 3);
    EXPECT_EQ(dlg.pages()->tabText(0), QStringLiteral("公司信息"));
    EXPECT_EQ(dlg.pages()->tabText(1), QStringLiteral("小数点设置"));
    EXPECT_EQ(dlg.pages()->tabText(2), QStringLiteral("系统参数"));
    EXPECT_EQ(dlg.pages()->currentIndex(), 0);
    EXPECT_EQ(dlg.btnSave()->text(), QStringLiteral("保存(&S)"));
    EXPECT_EQ(dlg.btnClose()->text(), QStringLiteral("关闭(&C)"));
    EXPECT_EQ(child<QLineEdit>(dlg, "edtCompanyName")->text(), QStringLiteral("禾岚商贸"));
    EXPECT_EQ(child<QLineEdit>(dlg, "edtCompanyName")->accessibleName(), QStringLiteral("公司名称"));
    EXPECT_EQ(child<QLineEdit>(dlg, "edtCompanyAddr")->text(), QStringLiteral("老地址"));
    EXPECT_EQ(child<QPlainTextEdit>(dlg, "memCompanyNote")->toPlainText(), QStringLiteral("旧描述"));
    // None of these lists accepts typed text, so a value can only be chosen from its items.
    for (const char* list :
         {"cbbPriceSet", "cbbCountSet", "cbbMoneySet", "cbbFontSize", "cbbPageCount", "cbbDefaultUI", "cbbIME"})
        EXPECT_FALSE(child<QComboBox>(dlg, list)->isEditable()) << list;
    EXPECT_EQ(child<QComboBox>(dlg, "cbbPriceSet")->count(), 5);
    EXPECT_TRUE(child<QLabel>(dlg, "lblDecimalNote")->text().startsWith(QStringLiteral("提示：建议在系统正式开帐前")));

    // Created file: CountSet "0." shows 0 places, the others 2.
    dlg.pages()->setCurrentIndex(TfrmSysSet::DecimalPage);
    EXPECT_EQ(child<QComboBox>(dlg, "cbbPriceSet")->currentText(), QStringLiteral("2"));
    EXPECT_EQ(child<QComboBox>(dlg, "cbbCountSet")->currentText(), QStringLiteral("0"));
    EXPECT_EQ(child<QComboBox>(dlg, "cbbMoneySet")->currentText(), QStringLiteral("2"));

    dlg.pages()->setCurrentIndex(TfrmSysSet::SystemPage);
    EXPECT_TRUE(child<QCheckBox>(dlg, "chkAutoSpCode")->isChecked());
    EXPECT_FALSE(child<QCheckBox>(dlg, "chkSavedPopPrint")->isChecked());
    EXPECT_EQ(child<QComboBox>(dlg, "cbbFontSize")->currentText(), QStringLiteral("8"));
    EXPECT_EQ(child<QComboBox>(dlg, "cbbPageCount")->currentText(), QStringLiteral("100"));
    EXPECT_EQ(child<QComboBox>(dlg, "cbbDefaultUI")->currentText(), QStringLiteral("基础资料"));
    // The default backup folder is "Backup" directly under the program folder, and the plain
    // concatenation shows that path() ends with a separator.
    EXPECT_EQ(child<QLineEdit>(dlg, "edtAutoDir")->text(), t.folder.path() + QStringLiteral("Backup"));
    QComboBox* ime = child<QComboBox>(dlg, "cbbIME");
    // With no input method stored in the file, the list holds only the system one.
    ASSERT_EQ(ime->count(), 1);
    EXPECT_EQ(ime->currentText(), TfrmSysSet::systemInputMethod());
    ui.expectNothingMore();
}

// Every page writes its own keys and nothing else, even after the company
// page was edited before switching away from it.
TEST_F(SysSetTest, EachPageSavesExactlyItsKeys)
{
    struct Case {
        const char* name;
        int page;
        std::function<void(TfrmSysSet&)> fill;
        std::vector<Entry> written;
        QString info;
    };
    // The indexes 3, 1 and 4 give the formats "0.000", "0.0" and "0.0000", so index n means n
    // decimal places, the same rule as decimalFormat(n).
    const Case cases[] = {
        {"decimals",
         TfrmSysSet::DecimalPage,
         [](TfrmSysSet& d) {
             child<QComboBox>(d, "cbbPriceSet")->setCurrentIndex(3);
             child<QComboBox>(d, "cbbCountSet")->setCurrentIndex(1);
             child<QComboBox>(d, "cbbMoneySet")->setCurrentIndex(4);
         },
         {{K::FloatSet, K::PriceSet, QStringLiteral("0.000")},
          {K::FloatSet, K::CountSet, QStringLiteral("0.0")},
          {K::FloatSet, K::MoneySet, QStringLiteral("0.0000")}},
         QStringLiteral("小数点设置成功！")},
        {"system",
         TfrmSysSet::SystemPage,
         [](TfrmSysSet& d) {
             // Every checkbox in the dialog is flipped. The expected values show which ones
             // started checked: the three Auto*Code keys end at 0 and every other checkbox key
             // ends at 1.
             for (QCheckBox* c : d.findChildren<QCheckBox*>())
                 c->setChecked(!c->isChecked());
             child<QComboBox>(d, "cbbFontSize")->setCurrentText(QStringLiteral("12"));
             child<QComboBox>(d, "cbbPageCount")->setCurrentText(QStringLiteral("250"));
             // Index 4 of the default-screen list is stored as iDefaultUI "4".
             child<QComboBox>(d, "cbbDefaultUI")->setCurrentIndex(4);
             // The spaces around the folder are trimmed, so "/data/备份" is what gets stored.
             child<QLineEdit>(d, "edtAutoDir")->setText(QStringLiteral("  /data/备份  "));
         },
         {{K::SysSet, K::SavedPopPrint, QStringLiteral("1")},
          {K::SysSet, K::SaveAndSh, QStringLiteral("1")},
          {K::SysSet, K::FontSize, QStringLiteral("12")},
          {K::SysSet, K::iPage, QStringLiteral("1")},
          {K::SysSet, K::PageCount, QStringLiteral("250")},
          {K::SysSet, K::IfLogin, QStringLiteral("1")},
          {K::SysSet, K::ManType, QStringLiteral("1")},
          {K::SysSet, K::AutoDir, QStringLiteral("/data/备份")},
          {K::SysSet, K::AutoSpCode, QStringLiteral("0")},
          {K::SysSet, K::AutoEmpCode, QStringLiteral("0")},
          {K::SysSet, K::AutoCusCode, QStringLiteral("0")},
          {K::SysSet, K::iOutPriceInCos, QStringLiteral("1")},
          {K::SysSet, K::iDefaultUI, QStringLiteral("4")},
          {K::SysSet, K::iInPriceInCos, QStringLiteral("1")},
          {K::SysSet, K::iStockTip, QStringLiteral("1")},
          {K::SysSet, K::iShowZero, QStringLiteral("1")},
          {K::SysSet, K::iShowWarning, QStringLiteral("1")},
          {K::SysSet, K::SpState, QStringLiteral("1")},
          {K::SysSet, K::SameSpName, QStringLiteral("1")},
          {K::SysSet, K::SameSpKg, QStringLiteral("1")},
          {K::SysSet, K::IME, QString()}},
         QStringLiteral("参数已更改成功！")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The file is removed at the end of each case, so this makes a fresh created file and each
        // case starts from the same bytes.
        SysSettings::createIfMissing(t.folder.path());
        const QByteArray before = iniBytes();
        const SysSettings runningBefore = appContext().settings;
        const CompanyInfo companyBefore = appContext().company;
        ScriptedHost ui;
        TfrmSysSet dlg(t.dm);
        dlg.show();
        // The company name is edited before the page is switched, and the checks below prove that
        // this edit is not saved by another page's save.
        child<QLineEdit>(dlg, "edtCompanyName")->setText(QStringLiteral("不该保存的名称"));
        dlg.pages()->setCurrentIndex(c.page);
        c.fill(dlg);
        dlg.btnSave()->click();
        ui.expectInfo(c.info);
        ui.expectNothingMore();
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        EXPECT_FALSE(dlg.isVisible());

        EXPECT_EQ(iniBytes(), withChanges(before, c.written));
        // The database and the running company values both keep the original name.
        EXPECT_EQ(companyColumn("COMPANYNAME"), QStringLiteral("禾岚商贸"));
        EXPECT_EQ(appContext().company.name, companyBefore.name);
        // the running values follow the file at once
        const SysSettings fromFile = SysSettings::load(t.folder.path());
        const SysSettings& running = appContext().settings;
        // The running settings must equal a fresh load of the file, so the values in use change
        // together with the saved values.
        EXPECT_EQ(running.priceSet, fromFile.priceSet);
        EXPECT_EQ(running.countSet, fromFile.countSet);
        EXPECT_EQ(running.moneySet, fromFile.moneySet);
        EXPECT_EQ(running.fontSize, fromFile.fontSize);
        EXPECT_EQ(running.pageCount, fromFile.pageCount);
        EXPECT_EQ(running.iDefaultUI, fromFile.iDefaultUI);
        EXPECT_EQ(running.autoDir, fromFile.autoDir);
        EXPECT_EQ(running.savedPopPrint, fromFile.savedPopPrint);
        EXPECT_EQ(running.autoSpCode, fromFile.autoSpCode);
        EXPECT_EQ(running.sameSpKg, fromFile.sameSpKg);
        EXPECT_EQ(running.ime, fromFile.ime);
        // keys of no page stay as they ran
        EXPECT_EQ(running.lastLoginUser, runningBefore.lastLoginUser);
        EXPECT_EQ(running.iPageSize, runningBefore.iPageSize);
        EXPECT_EQ(running.dbType, runningBefore.dbType);

        // The file and the running settings are reset so the next case starts from the created
        // file.
        QFile::remove(iniPath());
        appContext().settings = runningBefore;
    }
}

TEST_F(SysSetTest, ThreePriceDecimalsShowPricesWithThreePlaces)
{
    ScriptedHost ui;
    TfrmSysSet dlg(t.dm);
    dlg.pages()->setCurrentIndex(TfrmSysSet::DecimalPage);
    // On a list that accepts no typed text, setCurrentText selects the item whose text is "3".
    child<QComboBox>(dlg, "cbbPriceSet")->setCurrentText(QStringLiteral("3"));
    dlg.btnSave()->click();
    ui.expectInfo(QStringLiteral("小数点设置成功！"));
    IniFile ini(iniPath());
    ASSERT_TRUE(ini.load());
    EXPECT_EQ(ini.value(K::FloatSet, K::PriceSet), QStringLiteral("0.000"));
    EXPECT_EQ(appContext().settings.priceSet, QStringLiteral("0.000"));
    // Worked example: 12.5 formatted with "0.000" gives "12.500".
    EXPECT_EQ(Decimal::parse(u"12.5").format(appContext().settings.priceSet), QStringLiteral("12.500"));
    // quantities keep their created format
    EXPECT_EQ(appContext().settings.countSet, QStringLiteral("0."));
}

TEST_F(SysSetTest, DecimalFormats)
{
    // Zero places gives "0." with a trailing dot, and n places gives n zeros after the dot.
    EXPECT_EQ(SettingsSave::decimalFormat(0), QStringLiteral("0."));
    EXPECT_EQ(SettingsSave::decimalFormat(1), QStringLiteral("0.0"));
    EXPECT_EQ(SettingsSave::decimalFormat(4), QStringLiteral("0.0000"));
    // The surrounding spaces are trimmed. "大" is not a number and gives 8, the size the created
    // file shows.
    EXPECT_EQ(SettingsSave::fontSizeFrom(QStringLiteral(" 14 ")), 14);
    EXPECT_EQ(SettingsSave::fontSizeFrom(QStringLiteral("大")), 8);
}

TEST_F(SysSetTest, BlankCompanyNameIsRefused)
{
    ScriptedHost ui;
    TfrmSysSet dlg(t.dm);
    dlg.show();
    // The name is only spaces. The address is changed as well, to show that a refused save stores
    // none of the page's fields.
    child<QLineEdit>(dlg, "edtCompanyName")->setText(QStringLiteral("   "));
    child<QLineEdit>(dlg, "edtCompanyAddr")->setText(QStringLiteral("新地址"));
    // Focus is moved to Close first, so the focus check proves that the refusal moves focus to the
    // name field.
    dlg.btnClose()->setFocus();
    dlg.btnSave()->click();
    ui.expectWarning(QStringLiteral("公司名称不能为空，这里将作为所有报表的标题信息打印。"));
    ui.expectNothingMore();
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_NE(dlg.result(), QDialog::Accepted);
    ASSERT_NE(dlg.focusWidget(), nullptr);
    EXPECT_EQ(dlg.focusWidget()->objectName(), QStringLiteral("edtCompanyName"));
    EXPECT_EQ(companyColumn("COMPANYNAME"), QStringLiteral("禾岚商贸"));
    EXPECT_EQ(companyColumn("COMPANYADDR"), QStringLiteral("老地址"));
    EXPECT_EQ(appContext().company.name, QStringLiteral("禾岚商贸"));
}

TEST_F(SysSetTest, TheMainWindowTitleNamesTheCompanyJustSaved)
{
    ScriptedHost ui;
    TfrmMain main(t.dm, appContext());
    main.show();
    TfrmSysSet dlg(t.dm);
    child<QLineEdit>(dlg, "edtCompanyName")->setText(QStringLiteral("新公司"));
    dlg.btnSave()->click();
    ui.expectInfo(QStringLiteral("公司信息保存成功！"));
    ui.expectNothingMore();
    // The new name is appended to the main window title, and the fixed program title appears only
    // once, so saving does not stack a second one.
    EXPECT_TRUE(main.windowTitle().endsWith(QStringLiteral(" - 【新公司】"))) << main.windowTitle().toStdString();
    EXPECT_EQ(main.windowTitle().count(QStringLiteral("禾岚进销存普及版")), 1);
}

TEST_F(SysSetTest, CompanySaveUpdatesTheFirstRowAndTheRunningValues)
{
    // a second row stays as it is: only the first one is the company
    t.exec(QStringLiteral("INSERT INTO ZLCOMPANY (COMPANYNAME) VALUES ('第二行')"));
    const QByteArray iniBefore = iniBytes();
    ScriptedHost ui;
    TfrmSysSet dlg(t.dm);
    const std::pair<const char*, QString> typed[] = {
        {"edtCompanyName", QStringLiteral(" 新公司 ")}, {"edtCompanyAddr", QStringLiteral(" 新地址 ")},
        {"edtCompanyMan", QStringLiteral("李四")},      {"edtCompanyPhone", QStringLiteral("0571-1")},
        {"edtCompanyFax", QStringLiteral("0571-2")},    {"edtCompanyEmail", QStringLiteral("a@b.cn")},
        {"edtCompanyYB", QStringLiteral("310000")},     {"edtCompanyURL", QStringLiteral("www.example.cn")},
    };
    for (const auto& [name, text] : typed)
        child<QLineEdit>(dlg, name)->setText(text);
    // The note is trimmed at both ends, and the newline inside it is kept, as the stored value
    // shows.
    child<QPlainTextEdit>(dlg, "memCompanyNote")->setPlainText(QStringLiteral(" 描述\n第二行 "));
    dlg.btnSave()->click();
    ui.expectInfo(QStringLiteral("公司信息保存成功！"));
    ui.expectNothingMore();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);

    const std::pair<const char*, QString> stored[] = {
        {"COMPANYNAME", QStringLiteral("新公司")},       {"COMPANYADDR", QStringLiteral("新地址")},
        {"COMPANYMAN", QStringLiteral("李四")},          {"COMPANYPHONE", QStringLiteral("0571-1")},
        {"COMPANYFAX", QStringLiteral("0571-2")},        {"COMPANYEMAIL", QStringLiteral("a@b.cn")},
        {"COMPANYYB", QStringLiteral("310000")},         {"COMPANYURL", QStringLiteral("www.example.cn")},
        {"COMPANYNOTE", QStringLiteral("描述\n第二行")},
    };
    for (const auto& [column, value] : stored)
        EXPECT_EQ(companyColumn(column), value) << column;
    // The second row keeps its name, and no row is added or removed.
    EXPECT_EQ(t.scalar(QStringLiteral("SELECT COUNT(*) FROM ZLCOMPANY WHERE COMPANYNAME='第二行'")).toInt(), 1);
    EXPECT_EQ(t.scalar(QStringLiteral("SELECT COUNT(*) FROM ZLCOMPANY")).toInt(), 2);

    const CompanyInfo& c = appContext().company;
    EXPECT_EQ(c.name, QStringLiteral("新公司"));
    EXPECT_EQ(c.addr, QStringLiteral("新地址"));
    EXPECT_EQ(c.man, QStringLiteral("李四"));
    EXPECT_EQ(c.phone, QStringLiteral("0571-1"));
    EXPECT_EQ(c.fax, QStringLiteral("0571-2"));
    EXPECT_EQ(c.email, QStringLiteral("a@b.cn"));
    EXPECT_EQ(c.postcode, QStringLiteral("310000"));
    EXPECT_EQ(c.url, QStringLiteral("www.example.cn"));
    EXPECT_EQ(c.note, QStringLiteral("描述\n第二行"));
    // A company save leaves the settings file untouched.
    EXPECT_EQ(iniBytes(), iniBefore);
}

TEST_F(SysSetTest, CompanySaveWithoutARowAddsOne)
{
    // With no company row, the name field opens blank, and the save inserts exactly one row.
    t.exec(QStringLiteral("DELETE FROM ZLCOMPANY"));
    ScriptedHost ui;
    TfrmSysSet dlg(t.dm);
    EXPECT_EQ(child<QLineEdit>(dlg, "edtCompanyName")->text(), QString());
    child<QLineEdit>(dlg, "edtCompanyName")->setText(QStringLiteral("新公司"));
    dlg.btnSave()->click();
    ui.expectInfo(QStringLiteral("公司信息保存成功！"));
    EXPECT_EQ(t.scalar(QStringLiteral("SELECT COUNT(*) FROM ZLCOMPANY")).toInt(), 1);
    EXPECT_EQ(companyColumn("COMPANYNAME"), QStringLiteral("新公司"));
}

TEST_F(SysSetTest, CompanySaveFailureKeepsEverything)
{
    ScriptedHost ui;
    TfrmSysSet dlg(t.dm);
    dlg.show();
    child<QLineEdit>(dlg, "edtCompanyName")->setText(QStringLiteral("新公司"));
    // A 1001-character note makes the database refuse the save. The error is shown, the dialog
    // stays open, and neither the stored name nor the running name changes.
    child<QPlainTextEdit>(dlg, "memCompanyNote")->setPlainText(QString(1001, u'长'));
    dlg.btnSave()->click();
    ui.expectErrorStartingWith(QStringLiteral("保存失败，错误信息："));
    ui.expectNothingMore();
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(companyColumn("COMPANYNAME"), QStringLiteral("禾岚商贸"));
    EXPECT_EQ(appContext().company.name, QStringLiteral("禾岚商贸"));
}

TEST_F(SysSetTest, SwitchingToAPageLoadsItAgain)
{
    ScriptedHost ui;
    TfrmSysSet dlg(t.dm);
    child<QLineEdit>(dlg, "edtCompanyName")->setText(QStringLiteral("未保存"));
    dlg.pages()->setCurrentIndex(TfrmSysSet::SystemPage);
    // Switching back to the company page reloads it from the database, so the unsaved edit is
    // lost.
    dlg.pages()->setCurrentIndex(TfrmSysSet::CompanyPage);
    EXPECT_EQ(child<QLineEdit>(dlg, "edtCompanyName")->text(), QStringLiteral("禾岚商贸"));

    // values put in the file by hand are shown and kept by a save
    SysSettings::writeKey(t.folder.path(), K::SysSet, K::FontSize, QStringLiteral("30"));
    SysSettings::writeKey(t.folder.path(), K::SysSet, K::PageCount, QStringLiteral("120"));
    // Values written into the file by hand are shown even when the lists do not offer them. An
    // input method other than the system one is added as a second item after the system entry and
    // selected.
    SysSettings::writeKey(t.folder.path(), K::SysSet, K::IME, QStringLiteral("搜狗拼音输入法"));
    dlg.pages()->setCurrentIndex(TfrmSysSet::SystemPage);
    EXPECT_EQ(child<QComboBox>(dlg, "cbbFontSize")->currentText(), QStringLiteral("30"));
    EXPECT_EQ(child<QComboBox>(dlg, "cbbPageCount")->currentText(), QStringLiteral("120"));
    QComboBox* ime = child<QComboBox>(dlg, "cbbIME");
    ASSERT_EQ(ime->count(), 2);
    EXPECT_EQ(ime->itemText(0), TfrmSysSet::systemInputMethod());
    EXPECT_EQ(ime->currentText(), QStringLiteral("搜狗拼音输入法"));
    // Saving the system page writes the shown values back, so the hand-written values survive the
    // save.
    dlg.btnSave()->click();
    ui.expectInfo(QStringLiteral("参数已更改成功！"));
    const SysSettings s = SysSettings::load(t.folder.path());
    EXPECT_EQ(s.fontSize, 30);
    EXPECT_EQ(s.pageCount, 120);
    EXPECT_EQ(s.ime, QStringLiteral("搜狗拼音输入法"));
    EXPECT_EQ(appContext().settings.ime, QStringLiteral("搜狗拼音输入法"));
}

TEST_F(SysSetTest, BackupFolderChooser)
{
    ScriptedHost ui;
    TfrmSysSet dlg(t.dm);
    dlg.pages()->setCurrentIndex(TfrmSysSet::SystemPage);
    QLineEdit* dir = child<QLineEdit>(dlg, "edtAutoDir");
    ui.queueFile(QStringLiteral("/srv/备份"));
    // The folder chosen in the chooser replaces the text, and cancelling leaves it unchanged. Both
    // clicks are recorded, and the first one's request carries the chooser title.
    child<QPushButton>(dlg, "btnAutoDir")->click();
    EXPECT_EQ(dir->text(), QStringLiteral("/srv/备份"));
    ui.queueCancel();
    child<QPushButton>(dlg, "btnAutoDir")->click();
    EXPECT_EQ(dir->text(), QStringLiteral("/srv/备份"));
    ASSERT_EQ(ui.requests().size(), 2u);
    EXPECT_EQ(ui.requests()[0], QStringLiteral("askFolder:自动备份目录选择"));
    ui.expectNothingMore();
}

TEST_F(SysSetTest, UnwritableFileIsReportedAndNothingRuns)
{
    // a folder where the file should be: it can be neither read nor replaced
    QFile::remove(iniPath());
    // A folder is created at the settings file's path, so the file can be neither read nor
    // replaced. The save must report an error, keep the dialog open and leave the running price
    // format unchanged.
    ASSERT_TRUE(QDir().mkpath(iniPath()));
    const SysSettings runningBefore = appContext().settings;
    ScriptedHost ui;
    TfrmSysSet dlg(t.dm);
    dlg.show();
    dlg.pages()->setCurrentIndex(TfrmSysSet::DecimalPage);
    child<QComboBox>(dlg, "cbbPriceSet")->setCurrentIndex(4);
    dlg.btnSave()->click();
    ui.expectErrorStartingWith(QStringLiteral("保存失败，错误信息："));
    ui.expectNothingMore();
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(appContext().settings.priceSet, runningBefore.priceSet);
}

} // namespace
