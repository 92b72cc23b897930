#pragma once

#include "common/UnitBase.h"
#include "masterdata/ImportKinds.h"
#include "masterdata/SheetTable.h"

#include <QHash>
#include <optional>

class DropDownCombo;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableView;
class Tdm;

// The spreadsheet import of goods, partners or employees: load a workbook
// (or a .csv), pick a sheet, map its columns to the fields (guessed from the
// captions of its first row), choose what the sheet does not carry, and
// import every row or none. One screen for the three kinds of records; the
// kinds table says what differs.
class TfrmExcelImport : public TfrmBase {
    Q_OBJECT
public:
    TfrmExcelImport(Tdm& dm, ImportKinds::Record record, QWidget* parent = nullptr);
    ~TfrmExcelImport() override;

    const ImportKinds::Kind& kind() const { return kind_; }

    QPushButton* btnLoad = nullptr;     // "载入Excel文件"
    QComboBox* cbbSheet = nullptr;      // "Excel工作表"
    DropDownCombo* cbbClass = nullptr;  // "所属类别": "id)name"
    QPushButton* btnImport = nullptr;   // "开始导入"
    QPushButton* btnTemplate = nullptr; // "打开模板"
    QPushButton* btnClose = nullptr;    // "关闭"
    QPushButton* btnCancel = nullptr;   // "取消", while an import runs
    QProgressBar* progress = nullptr;
    QTableView* preview = nullptr;

    // The sheet column chosen for a field (by key), and the choices.
    QComboBox* columnCombo(const QString& fieldKey) const { return columns_.value(fieldKey); }
    QComboBox* choiceCombo(const QString& choiceKey) const { return choices_.value(choiceKey); }
    const std::optional<SheetTable>& sheet() const { return sheet_; }

    void loadClicked();
    // Loads a file and its first sheet; false after telling the user why not.
    bool loadFile(const QString& file);
    void loadSheet(int index);
    void importClicked();
    void templateClicked();
    void chooseClass();

private:
    void fillColumnCombos();
    void setBusy(bool busy);

    Tdm& dm_;
    const ImportKinds::Kind& kind_;
    QString file_;
    std::optional<SheetTable> sheet_;
    QHash<QString, QComboBox*> columns_;
    QHash<QString, QComboBox*> choices_;
    QLabel* lblSheet_ = nullptr;
    bool cancelled_ = false;
    class PreviewModel;
    PreviewModel* model_ = nullptr;
};

class TfrmExcelToSp2 : public TfrmExcelImport {
public:
    explicit TfrmExcelToSp2(Tdm& dm, QWidget* p = nullptr) : TfrmExcelImport(dm, ImportKinds::Record::Goods, p) {}
};
class TfrmExcelToCustom2 : public TfrmExcelImport {
public:
    explicit TfrmExcelToCustom2(Tdm& dm, QWidget* p = nullptr)
        : TfrmExcelImport(dm, ImportKinds::Record::Partner, p)
    {}
};
class TfrmExcelToEmp2 : public TfrmExcelImport {
public:
    explicit TfrmExcelToEmp2(Tdm& dm, QWidget* p = nullptr) : TfrmExcelImport(dm, ImportKinds::Record::Employee, p)
    {}
};
