#pragma once

#include "common/UnitBase.h"
#include "reports/engine/ReportData.h"
#include "reports/engine/ReportEngine.h"
#include "reports/print/BillType.h"
#include "reports/print/ReportTemplates.h"

#include <QDate>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;
class Tdm;

// "单据格式管理": the print templates of one kind of printout, and what can be
// done with them: preview, print, design, and keeping the list itself.
class TfrmBillReport : public TfrmBase {
    Q_OBJECT
public:
    TfrmBillReport(Tdm& dm, TBillType type, ReportData data, QWidget* parent = nullptr);

    QTableWidget* lstReports = nullptr;
    QLabel* lblEmpty = nullptr;         // "无格式数据"
    QComboBox* cbbPrinter = nullptr;    // "当前打印机"
    QCheckBox* chkKeepOpen = nullptr;   // "打印不关闭本窗口"
    QCheckBox* chkShowHidden = nullptr; // "显示隐藏报表"
    QPushButton* btnPreview = nullptr;  // "打印预览"
    QPushButton* btnPrint = nullptr;    // "直接打印"
    QPushButton* btnDesign = nullptr;   // "修改格式"
    QPushButton* btnDelete = nullptr;   // "删除格式"
    QPushButton* btnRename = nullptr;   // "更改名称"
    QPushButton* btnOrder = nullptr;    // "更改序号"
    QPushButton* btnHide = nullptr;     // "隐藏该格式"
    QPushButton* btnShow = nullptr;     // "显示该格式"
    QPushButton* btnExport = nullptr;   // "导出格式"
    QPushButton* btnImport = nullptr;   // "导入格式"
    QPushButton* btnClose = nullptr;

    // The bill marked printed after a real print, and the report period.
    QString billCode;
    QDate FBeginDate;
    QDate FEndDate;

    // Reloads the template list; throws fb::Error.
    void loadList();
    const std::vector<ReportTemplates::Entry>& entries() const { return entries_; }
    void selectTemplate(const QString& name);

    void preview();
    void printDirect();
    void design();
    void deleteTemplate();
    void renameTemplate();
    void renumberTemplate();
    void setTemplateVisible(bool visible);
    void exportTemplate();
    void importTemplate();
    // Fills the printer list from the installed printers.
    void reloadPrinters();

    ReportEngine& engine() { return engine_; }

private:
    // The current template's name, or nothing after telling why.
    std::optional<QString> currentName();
    // Loads the template and binds the data; false after telling the error.
    bool prepare(const QString& name);
    void bindData(ReportEngine& engine);
    void doneWithPrintout();
    QString chosenPrinter() const;

    Tdm& dm_;
    TBillType type_;
    ReportData data_;
    ReportEngine engine_;
    std::vector<ReportTemplates::Entry> entries_;
};
