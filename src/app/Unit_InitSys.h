#pragma once

#include "common/UnitBase.h"

#include <vector>

class QButtonGroup;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class Tdm;

// "系统初始化": empties chosen tables of the account set. The choices tick the
// tables of the advanced list, where single tables can be ticked or unticked
// before starting; the list's status column is the report of the run.
class TfrmInitSys : public TfrmBase {
    Q_OBJECT
public:
    static constexpr int kCollapsedHeight = 198;
    static constexpr int kExpandedHeight = 603;

    explicit TfrmInitSys(Tdm& dm, QWidget* parent = nullptr);

    void btnStartClick();
    void btnAdvancedClick();

    // One flag per table of DataClearing::tables(), as the list shows them.
    std::vector<bool> ticked() const;
    void setTicked(int row, bool on);
    QString statusOf(int row) const;

    QRadioButton* rbAll() const { return rbAll_; }
    QRadioButton* rbNone() const { return rbNone_; }
    QRadioButton* rbBusiness() const { return rbBusiness_; }
    QRadioButton* rbAllData() const { return rbAllData_; }
    QPushButton* btnStart() const { return btnStart_; }
    QPushButton* btnAdvanced() const { return btnAdvanced_; }
    QTreeWidget* lvTables() const { return lvTables_; }

private:
    void choose(int choice);

    Tdm& dm_;
    QButtonGroup* choices_ = nullptr;
    QRadioButton* rbAll_ = nullptr;
    QRadioButton* rbNone_ = nullptr;
    QRadioButton* rbBusiness_ = nullptr;
    QRadioButton* rbAllData_ = nullptr;
    QPushButton* btnStart_ = nullptr;
    QPushButton* btnAdvanced_ = nullptr;
    QTreeWidget* lvTables_ = nullptr;
};
