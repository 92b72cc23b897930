#pragma once

#include "common/UnitBase.h"

class QPushButton;
class TDataGrid;
class Tdm;

// "库存警报簿": the goods in use whose stock in a warehouse is outside their
// limits, as the data module's stock-warning query last found them.
class TfrmShowStockWarning : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmShowStockWarning(Tdm& dm, QWidget* parent = nullptr);

    TDataGrid* grid = nullptr;
    QPushButton* btnExport = nullptr; // "导出EXCEL(&E)"

protected:
    void done(int result) override;

private:
    Tdm& dm_;
};

// Shows the book modally over `parent` with what the warning query holds
// (Tdm::IfShowStockWarning runs it).
void showStockWarning(Tdm& dm, QWidget* parent);
