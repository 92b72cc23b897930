#pragma once

#include "common/UnitBase.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class Tdm;

// Self-service password recovery: the operator's name, hint question and
// answer let the operator set a new password. The old one is never shown (it
// is not stored in a form that could be).
class TfrmGetPassWord : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmGetPassWord(Tdm& dm, QWidget* parent = nullptr);

    // Leaving the name field: the operator's hint question is filled in.
    void edtNameExit();
    // "提交(&Y)". The dialog stays open whatever the outcome.
    void btnSubmitClick();

    QLineEdit* edtName() const { return edtName_; }
    QComboBox* cbbQuestion() const { return cbbQuestion_; }
    QLineEdit* edtAnswer() const { return edtAnswer_; }
    QPushButton* btnSubmit() const { return btnSubmit_; }
    QPushButton* btnClose() const { return btnClose_; }

protected:
    bool enterPressed() override;

private:
    // The two entries of the new password; false when cancelled or refused.
    bool askNewPassword(QString& password);

    Tdm& dm_;
    QLineEdit* edtName_ = nullptr;
    QComboBox* cbbQuestion_ = nullptr;
    QLineEdit* edtAnswer_ = nullptr;
    QPushButton* btnSubmit_ = nullptr;
    QPushButton* btnClose_ = nullptr;
};
