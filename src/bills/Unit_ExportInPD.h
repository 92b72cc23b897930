#pragma once

#include "common/UnitBase.h"

#include <QString>
#include <vector>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

// "盘点机数据导入": barcodes and counted quantities from the text files of a
// hand-held counting device, gathered in a grid the user may correct, for the
// stock count bill to take over.
class TfrmExportInPD : public TfrmBase {
    Q_OBJECT
public:
    static constexpr int kRows = 1000;

    explicit TfrmExportInPD(QWidget* parent = nullptr);

    // "生成盘点" succeeded.
    bool taken() const { return taken_; }

    struct Counted {
        int row; // 1-based row of the grid
        QString barcode;
        QString qtyText;
    };
    // Rows with a barcode, in grid order.
    std::vector<Counted> counted() const;

    QTableWidget* strGrid = nullptr;
    QLineEdit* edtCount = nullptr; // 共计行数
    QComboBox* cbbSplit = nullptr;
    QPushButton* btnImport = nullptr;
    QPushButton* btnCreate = nullptr;
    QPushButton* btnClear = nullptr;

    void btnImportClick();
    void btnCreateClick();
    void btnClearClick();

private:
    QString cellText(int row, int column) const;
    void addToCount(int rows);

    bool taken_ = false;
};
