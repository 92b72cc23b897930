#pragma once

#include "common/UnitBase.h"
#include "masterdata/LabelRows.h"

#include <functional>

class QLabel;
class QPushButton;
class QTableWidget;
class Tdm;

// "打印条码标签": the goods chosen for labels, how many labels of each, and
// the printout of one label per copy through the label templates.
class TfrmPrintBarCode : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmPrintBarCode(Tdm& dm, QWidget* parent = nullptr);
    ~TfrmPrintBarCode() override;

    QTableWidget* grid = nullptr;
    QLabel* lblEmpty = nullptr;      // shown over the empty grid
    QPushButton* btnAdd = nullptr;   // "添加商品(&A)"
    QPushButton* btnClear = nullptr; // "清空商品(&C)"
    QPushButton* btnPrint = nullptr; // "打印条码(&P)"
    QPushButton* btnClose = nullptr; // "关闭(&E)"

    void addClicked();
    void clearClicked();
    void printClicked();

    const LabelSelection& selection() const { return selection_; }
    // The print table of the last print.
    const std::vector<LabelGoods>& printTable() const { return printTable_; }
    // The grid column holding the number of labels.
    static int quantityColumn();

    // Where the print table goes: the print screen with the label kind.
    static std::function<void(Tdm& dm, QWidget* parent, ReportData data)> showReport;

private:
    void fillGrid();
    void quantityEdited(int row, int column);

    Tdm& dm_;
    LabelSelection selection_;
    std::vector<LabelGoods> printTable_;
    bool filling_ = false;
};
