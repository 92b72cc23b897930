#pragma once

#include "data/SysSettings.h"
#include "framework/UnitBaseBaseInfoInputForm.h"
#include "masterdata/DialogRows.h"

#include <QStringView>
#include <utility>
#include <vector>

class QCheckBox;
class QComboBox;
class TfrmBaseManager;

// What the goods and the partner dialogs share: the code with "自动编码" and
// "修改编码", the name with its pinyin short code, the category chosen in the
// category dialog, the state list, rows with a picker button, and labels that
// take the open list's column titles.
class TfrmMasterInput : public TfrmBaseBaseInfoInput {
    Q_OBJECT
public:
    QCheckBox* chkAuto = nullptr;         // "自动编码"
    QPushButton* btnChangeCode = nullptr; // "修改编码"
    QLineEdit* edtName = nullptr;
    QLineEdit* edtIMCode = nullptr; // read-only pinyin short code
    QLineEdit* edtClass = nullptr;  // "id)name", read-only
    QPushButton* btnClass = nullptr;
    QComboBox* cbbState = nullptr; // "启用" / "停用"

    // "自动编码" clicked by the user.
    void autoCodeClicked(bool checked);
    // "修改编码".
    void changeCodeClicked();
    // The category button: the category dialog of the class table.
    void chooseClass();

protected:
    struct Setup {
        QString objectName;
        QString classTable;        // "ZlSpClass", "ZlCustomClass"
        QString table;             // auto codes: "ZlSpInfo", "ZlCustom"
        QString codeColumn;        // "SpCode", "CusCode"
        QString prefix;            // "S", "K"
        QStringView settingKey;    // "AutoSpCode", "AutoCusCode"
        int SysSettings::*setting; // the running value of that key
        QString changedInfo;       // told after a code change
    };
    TfrmMasterInput(Tdm& dm, const Setup& setup, QWidget* parent);

    // Adds "caption" with `edit` and, when given, a picker button beside it.
    QLabel* addRow(const QString& caption, QWidget* edit, QPushButton* button = nullptr);
    // The three shared rows, placed where the concrete dialog wants them.
    void addNameRows(const QString& nameCaption, const QString& pinyinCaption);
    void addClassRow(const QString& caption);
    void addStateRow(const QStringList& entries);

    bool autoCodeOn() const;
    // After the base AddRecord: the automatic code where the setting asks.
    void startAdd();
    // After the base EditRecord: the code is fixed, "修改编码" offered.
    void startEdit();
    // The code a new record is saved under: a fresh automatic one (it may
    // differ from the one shown, when another workstation saved meanwhile)
    // or the typed one.
    QString codeForSave();
    int classId() const;
    bool stateInUse() const;
    void setState(bool inUse);

    // Moves the record to the new code; false when the code is taken.
    virtual bool changeCode(const QString& oldCode, const QString& newCode) = 0;

    void fillAutoCode() override;

    Setup setup_;
    QLabel* lblName = nullptr;
    QLabel* lblIMCode = nullptr;
    QLabel* lblClass = nullptr;
    QLabel* lblState = nullptr;
};
