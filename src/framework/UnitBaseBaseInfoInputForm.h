#pragma once

#include "common/UnitBase.h"

class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class Tdm;

// Mode of a master-data dialog.
enum class TOpType { otAdd, otEdit, otView };

// A small fixed-size dialog with the 编码 edit and 新增 / 保存 / 关闭.
class TfrmBaseInput : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmBaseInput(QWidget* parent = nullptr);

    QLabel* lblCode = nullptr;
    QLineEdit* edtCode = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnClose = nullptr;

protected:
    // The rows of the dialog; subclasses add their fields below the code.
    QFormLayout* form() const { return form_; }
    // Adds a captioned field (the caption also names it for screen readers).
    void addField(const QString& caption, QWidget* field);

private:
    QFormLayout* form_ = nullptr;
};

// The master-data dialog cycle: add, edit or view one record; saving a new
// record keeps the dialog open for the next one, saving an edit closes it.
class TfrmBaseBaseInfoInput : public TfrmBaseInput {
    Q_OBJECT
public:
    explicit TfrmBaseBaseInfoInput(Tdm& dm, QWidget* parent = nullptr);

    TOpType FOpt = TOpType::otAdd;

    // Each dialog calls the base first, fills its own defaults, then shows
    // itself modally (through the host).
    virtual void AddRecord();
    virtual void EditRecord(const QString& code);
    virtual void ViewRecord(const QString& code);

    // "新增(&A)" and "保存(&S)".
    void newClicked();
    void saveClicked();

protected:
    // Inserts the record; true on success. Database errors are thrown.
    virtual bool SaveNew() { return true; }
    // Updates the record; true on success. Database errors are thrown.
    virtual bool SaveEdit() { return true; }
    // Validates the inputs; a failure shows its own warning and returns false.
    virtual bool CheckInput() { return true; }
    // Puts the next automatic code into the code edit where the dialog's
    // setting asks for it (goods, partners, employees).
    virtual void fillAutoCode();

    Tdm& dm_;
};
