#pragma once

#include "common/UnitBase.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class Tdm;

// The current operator changes their own hint question and answer, proving
// who they are with the password and the old question and answer.
class TfrmModWenTi : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmModWenTi(Tdm& dm, QWidget* parent = nullptr);

    // "确定(&Y)": closes the dialog only when the new question was stored.
    void btnOKClick();

    QLineEdit* edtOperator() const { return edtOperator_; }
    QLineEdit* edtPassword() const { return edtPassword_; }
    QComboBox* cbbOldQuestion() const { return cbbOldQuestion_; }
    QLineEdit* edtOldAnswer() const { return edtOldAnswer_; }
    QComboBox* cbbNewQuestion() const { return cbbNewQuestion_; }
    QLineEdit* edtNewAnswer() const { return edtNewAnswer_; }
    QPushButton* btnOK() const { return btnOK_; }
    QPushButton* btnCancel() const { return btnCancel_; }

private:
    void showOldQuestion();

    Tdm& dm_;
    QLineEdit* edtOperator_ = nullptr;
    QLineEdit* edtPassword_ = nullptr;
    QComboBox* cbbOldQuestion_ = nullptr;
    QLineEdit* edtOldAnswer_ = nullptr;
    QComboBox* cbbNewQuestion_ = nullptr;
    QLineEdit* edtNewAnswer_ = nullptr;
    QPushButton* btnOK_ = nullptr;
    QPushButton* btnCancel_ = nullptr;
};
