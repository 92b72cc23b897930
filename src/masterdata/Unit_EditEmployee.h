#pragma once

#include "data/fb/Row.h"
#include "framework/UnitBaseBaseInfoInputForm.h"

#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QPlainTextEdit;

struct EmployeeRecord;

// The employee dialog: adds employees one after another (with the next
// automatic code each time) or edits the list's current employee.
class TfrmEditEmployee : public TfrmBaseBaseInfoInput {
    Q_OBJECT
public:
    explicit TfrmEditEmployee(Tdm& dm, QWidget* parent = nullptr);

    QCheckBox* chkAutoCode = nullptr; // "工号自动编码"
    QLineEdit* edtName = nullptr;     // "职员姓名"
    QLineEdit* edtIMCode = nullptr;   // "拼音简码", from the name
    QComboBox* cbbSex = nullptr;      // "职员性别 "
    QComboBox* cbbState = nullptr;    // "在职状态"
    QDateEdit* dtInDate = nullptr;    // "入职日期"
    QLineEdit* edtPhone = nullptr;    // "联系电话"
    QLineEdit* edtAddr = nullptr;     // "联系地址"
    QLineEdit* edtClass = nullptr;    // "所属部门", "id)name"
    QPushButton* btnClass = nullptr;
    QPlainTextEdit* memNote = nullptr; // "备注说明 "
    QCheckBox* chkDefault = nullptr;   // "设为单据的默认经手人"

    // The row EditRecord shows and changes (the list's current row).
    void setRecord(const fb::Row& row) { record_ = row; }

    void AddRecord() override;
    void EditRecord(const QString& code) override;

    // "工号自动编码" clicked by the user.
    void autoCodeClicked(bool checked);
    // "所属部门": the department picker.
    void chooseClass();
    // Employees saved while the dialog was open.
    int savedCount() const { return saved_; }

protected:
    bool CheckInput() override;
    bool SaveNew() override;
    bool SaveEdit() override;
    void fillAutoCode() override;

private:
    EmployeeRecord inputs() const;
    // "设为单据的默认经手人": the saved name becomes the default handler.
    void applyDefaultHandler(const QString& name);
    void applyListCaptions();

    std::optional<fb::Row> record_;
    QString oldCode_;
    int saved_ = 0;
};
