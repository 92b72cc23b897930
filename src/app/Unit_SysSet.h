#pragma once

#include "common/UnitBase.h"

#include <QList>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class Tdm;

// "系统设置": the company data of the account set, the display decimals and
// the behaviour switches of SysSet.ini, one page each. Opening the dialog or
// switching to a page loads that page; "保存(&S)" stores the page in front and
// nothing else, then closes. The opening load may throw fb::Error.
class TfrmSysSet : public TfrmBase {
    Q_OBJECT
public:
    enum Page { CompanyPage = 0, DecimalPage = 1, SystemPage = 2 };

    explicit TfrmSysSet(Tdm& dm, QWidget* parent = nullptr);

    void btnSaveClick();

    // The entry of the input-method list that stands for the platform's own
    // choice; stored as an empty IME.
    static QString systemInputMethod();

    QTabWidget* pages() const { return pages_; }
    QPushButton* btnSave() const { return btnSave_; }
    QPushButton* btnClose() const { return btnClose_; }

private:
    QWidget* buildCompanyPage();
    QWidget* buildDecimalPage();
    QWidget* buildSystemPage();
    void loadPage(int index);
    void loadCompany();
    void loadDecimals();
    void loadSystem();
    bool saveCompany();
    bool saveDecimals();
    bool saveSystem();
    void chooseBackupFolder();
    QCheckBox* addCheck(const QString& caption, const char* name, QWidget* parent);

    Tdm& dm_;
    QTabWidget* pages_ = nullptr;
    QPushButton* btnSave_ = nullptr;
    QPushButton* btnClose_ = nullptr;

    // company page
    QLineEdit* edtName_ = nullptr;
    QLineEdit* edtAddr_ = nullptr;
    QLineEdit* edtMan_ = nullptr;
    QLineEdit* edtPhone_ = nullptr;
    QLineEdit* edtFax_ = nullptr;
    QLineEdit* edtEmail_ = nullptr;
    QLineEdit* edtPostcode_ = nullptr;
    QLineEdit* edtUrl_ = nullptr;
    QPlainTextEdit* memNote_ = nullptr;

    // decimals page
    QComboBox* cbbPrice_ = nullptr;
    QComboBox* cbbCount_ = nullptr;
    QComboBox* cbbMoney_ = nullptr;

    // system page
    QCheckBox* chkSavedPopPrint_ = nullptr;
    QCheckBox* chkSaveAndSh_ = nullptr;
    QCheckBox* chkIPage_ = nullptr;
    QComboBox* cbbPageCount_ = nullptr;
    QCheckBox* chkIfLogin_ = nullptr;
    QCheckBox* chkManType_ = nullptr;
    QCheckBox* chkAutoSpCode_ = nullptr;
    QCheckBox* chkAutoEmpCode_ = nullptr;
    QCheckBox* chkAutoCusCode_ = nullptr;
    QCheckBox* chkOutPriceInCos_ = nullptr;
    QCheckBox* chkInPriceInCos_ = nullptr;
    QCheckBox* chkStockTip_ = nullptr;
    QCheckBox* chkShowZero_ = nullptr;
    QCheckBox* chkShowWarning_ = nullptr;
    QCheckBox* chkSpState_ = nullptr;
    QCheckBox* chkSameSpName_ = nullptr;
    QCheckBox* chkSameSpKg_ = nullptr;
    QComboBox* cbbFontSize_ = nullptr;
    QLineEdit* edtAutoDir_ = nullptr;
    QPushButton* btnAutoDir_ = nullptr;
    QComboBox* cbbDefaultUI_ = nullptr;
    QComboBox* cbbIME_ = nullptr;
};
