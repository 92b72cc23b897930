#pragma once

#include "app/OperatorAdmin.h"
#include "framework/UnitBaseBaseInfoInputForm.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class Tdm;

// The operator dialog: adds an operator chosen among the employees, or
// changes one. The stored password is never shown: in edit mode the password
// fields start empty, and leaving them empty keeps it.
class TfrmEditUser : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmEditUser(Tdm& dm, QWidget* parent = nullptr);

    TOpType Opt = TOpType::otAdd;
    // The operator code being added or edited.
    QString FCode;

    // Prepare the dialog for a new operator, or for the operator `code`;
    // false (with the error shown) when that operator cannot be read.
    void AddRecord();
    bool EditRecord(const QString& code);
    // Shows the dialog modally; true when an operator was added or changed.
    bool ShowMe();

    // "..." beside the operator: the employee picker.
    void selectEmployee();
    // "保存(&S)".
    void saveClicked();

    QLineEdit* edtUser = nullptr; // 选择操作员
    QPushButton* btnSelectEmp = nullptr;
    QLineEdit* edtPassword = nullptr;  // 输入密码
    QLineEdit* edtPassword2 = nullptr; // 再次输入密码
    QComboBox* cbbState = nullptr;     // 使用状态
    QComboBox* cbbQuestion = nullptr;  // 提示问题
    QLineEdit* edtAnswer = nullptr;    // 问题答案
    QPlainTextEdit* memNote = nullptr; // 用户描述
    QLabel* lblNote = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnClose = nullptr;

private:
    OperatorAdmin::OperatorInput input() const;
    void focusField(OperatorAdmin::Field field);

    Tdm& dm_;
};
