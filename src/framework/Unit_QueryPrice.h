#pragma once

#include "common/UnitBase.h"
#include "data/DataSet.h"

#include <optional>

class QDateEdit;
class QPushButton;
class TDataGrid;
class Tdm;

// The recent-price picker "近期价格比较": the unit prices earlier bills gave
// one goods item for one partner, in a date range; the chosen one is handed
// back as text.
class TfrmQueryPrice : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmQueryPrice(Tdm& dm, QWidget* parent = nullptr);

    // Bills of kind `billType`, goods `spCode`, partner `cusCode`. The picker
    // then runs its own statement with these values bound: ShowMe lists this
    // month, "查询" the days chosen.
    void setFilter(const QString& billType, const QString& spCode, const QString& cusCode);

    // The chosen unit price as plain decimal text; empty when none was chosen.
    QString FstrPrice;

    QDateEdit* dtpBegin = nullptr;
    QDateEdit* dtpEnd = nullptr;
    QPushButton* btnQuery = nullptr;  // "查询"
    QPushButton* btnSelect = nullptr; // "选择价格"
    QPushButton* btnClose = nullptr;  // "关闭"
    TDataGrid* grid = nullptr;

    // The prices listed.
    DataSet& fdQueryPrice() { return data_; }
    // Shows the prices modally (after listing this month's, with a filter);
    // returns FstrPrice.
    QString ShowMe();

    void queryClicked();
    void selectClicked();

private:
    struct Filter {
        QString billType;
        QString spCode;
        QString cusCode;
    };

    Tdm& dm_;
    DataSet data_;
    std::optional<Filter> filter_;
};
