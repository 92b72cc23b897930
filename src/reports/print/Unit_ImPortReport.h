#pragma once

#include "common/UnitBase.h"

class QLineEdit;
class QPushButton;
class Tdm;

// "导入报表格式": the name and the file of a template to import.
class TfrmImPortReport : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmImPortReport(Tdm& dm, QWidget* parent = nullptr);

    QLineEdit* edtName = nullptr;     // "输入格式名称"
    QLineEdit* edtFile = nullptr;     // "选择格式文件"
    QPushButton* btnFile = nullptr;   // "..."
    QPushButton* btnImport = nullptr; // "导入"
    QPushButton* btnCancel = nullptr;

    // The checks of "导入", in order; true closes the dialog with a choice.
    bool check();

private:
    Tdm& dm_;
};
