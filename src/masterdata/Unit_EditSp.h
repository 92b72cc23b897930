#pragma once

#include "masterdata/MasterInputDialog.h"

#include <functional>

struct GoodsRecord;

// The goods dialog: adds goods (from the goods list, the goods picker and
// the import) or edits the goods the list shows.
class TfrmEditSp : public TfrmMasterInput {
    Q_OBJECT
public:
    explicit TfrmEditSp(Tdm& dm, QWidget* parent = nullptr);

    QLineEdit* edtSn = nullptr;       // "条形码"
    QLineEdit* edtDw = nullptr;       // "计量单位"
    QLineEdit* edtKg = nullptr;       // "商品规格"
    QLineEdit* edtPinPai = nullptr;   // "品牌名称"
    QLineEdit* edtColor = nullptr;    // "商品颜色"
    QLineEdit* edtInPrice = nullptr;  // "成本单价"
    QLineEdit* edtOutPrice = nullptr; // "送货单价"
    QLineEdit* edtHi = nullptr;       // "库存上限"
    QLineEdit* edtLow = nullptr;      // "库存下限"
    QLineEdit* edtNote = nullptr;     // "备注"
    QPushButton* btnDw = nullptr;
    QPushButton* btnKg = nullptr;
    QPushButton* btnPinPai = nullptr;
    QPushButton* btnColor = nullptr;

    // Shows the dialog for new goods (savedAny() tells whether any was saved).
    void AddRecord() override;
    // Loads the goods of `code` and shows the dialog for editing it.
    void EditRecord(const QString& code) override;
    // Everything AddRecord and EditRecord do before showing the dialog.
    void prepareAdd();
    bool prepareEdit(const QString& code);
    bool savedAny() const { return saved_; }

    // Chooses an entry of a named list (ZLTYPE kind: 6 unit, 3 specification,
    // 2 brand, 1 colour) over `parent`; an empty text when nothing was
    // chosen. The buttons beside those fields stay disabled while unset.
    static std::function<QString(int kind, QWidget* parent)> chooseNamedListEntry;

protected:
    bool CheckInput() override;
    bool SaveNew() override;
    bool SaveEdit() override;
    bool changeCode(const QString& oldCode, const QString& newCode) override;

private:
    // The inputs as a record under `code`; throws when a number is not one.
    GoodsRecord record(const QString& code) const;
    void applyListCaptions();
    void pickNamed(int kind, QLineEdit* edit);

    CaptionLinks captionLinks_;
    bool saved_ = false;
};
