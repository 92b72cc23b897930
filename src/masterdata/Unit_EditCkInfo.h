#pragma once

#include "data/fb/Row.h"
#include "framework/UnitBaseBaseInfoInputForm.h"

#include <optional>

class QCheckBox;
class QComboBox;

struct WarehouseRecord;

// The warehouse dialog; the name is the warehouse's key, so an existing
// warehouse changes its name only through "修改名称", which moves the bills
// and stock with it.
class TfrmEditCkInfo : public TfrmBaseBaseInfoInput {
    Q_OBJECT
public:
    explicit TfrmEditCkInfo(Tdm& dm, QWidget* parent = nullptr);

    // edtCode is "仓库名称"
    QLineEdit* edtAddr = nullptr;     // "所在位置"
    QLineEdit* edtMan = nullptr;      // "仓管员"
    QPushButton* btnMan = nullptr;    // opens the employee picker
    QLineEdit* edtPhone = nullptr;    // "联系电话"
    QLineEdit* edtNote = nullptr;     // "备注说明"
    QComboBox* cbbState = nullptr;    // "使用状态"
    QCheckBox* chkDefault = nullptr;  // "设为默认仓库"
    QPushButton* btnRename = nullptr; // "修改名称", only when editing

    void setRecord(const fb::Row& row) { record_ = row; }

    void AddRecord() override;
    void EditRecord(const QString& code) override;

    void chooseKeeper();
    void renameClicked();
    int savedCount() const { return saved_; }

protected:
    // Run by 新增 and after each saved warehouse: the next one starts in use.
    void fillAutoCode() override;
    bool CheckInput() override;
    bool SaveNew() override;
    bool SaveEdit() override;

private:
    WarehouseRecord inputs() const;
    void applyDefaultWarehouse(const QString& name);
    void applyListCaptions();

    std::optional<fb::Row> record_;
    int saved_ = 0;
};
