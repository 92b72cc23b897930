#pragma once

#include "data/DataSet.h"
#include "framework/UnitBaseQueryManagerForm.h"
#include "money/Statements.h"

class QCheckBox;
class QLineEdit;

// "客户应收款统计" (TfrmYsGetCount) and "供应商应付款统计" (TfrmYfGetCount):
// one row per partner for the period, with an optional partner filter chosen
// in the partner picker.
class TfrmPartnerStatement : public TfrmBaseQueryLeftManager {
    Q_OBJECT
public:
    TfrmPartnerStatement(Tdm& dm, const Statements::Kind& kind, QWidget* parent = nullptr);

    QCheckBox* chkPartner = nullptr; // the filter's check box
    QLineEdit* edtPartner = nullptr; // the chosen partner's name, by the picker only
    QPushButton* btnPartner = nullptr;
    DataSet& rows() { return data_; }

    void RefreshRecord() override;
    void PrintRecord() override;

private:
    const Statements::Kind& kind_;
    DataSet data_;
};
