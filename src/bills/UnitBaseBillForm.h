#pragma once

#include "bills/BillGrid.h"
#include "bills/BillLines.h"
#include "bills/BillStoreOutcome.h"
#include "common/BillKinds.h"
#include "common/UnitBase.h"
#include "framework/FormWidgets.h"
#include "framework/UnitBaseBaseInfoInputForm.h"

#include <QComboBox>
#include <QSet>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QCheckBox;
class QDateEdit;
class QGridLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;
class TNumericKeypad;
class Tdm;

// The base of every bill-entry screen: the header strip, the line grid, the
// toolbar and the save-and-confirm sequence. A bill supplies the steps that
// depend on its tables through the seven operations (InitGrid, ConfirmBill,
// SaveNewBill, SaveEditBill, PrintBill, CheckBill, ClearBill) and the
// handlers of its pickers.
class TfrmBaseBillForm : public TfrmBase {
    Q_OBJECT
public:
    ~TfrmBaseBillForm() override;

    TOpType FOpt = TOpType::otAdd;
    // Saved since the screen opened or "新建" was last pressed.
    bool FIfsave = false;
    // "审核" was available at the end of the last save.
    bool FisSh = false;

    // header
    QLabel* lblTitle = nullptr;
    QLineEdit* edtBillCode = nullptr;   // "单据编号"
    QDateEdit* dtpDate = nullptr;       // "业务日期"
    QLineEdit* edtMyBillCode = nullptr; // "自定义单号"
    QLineEdit* edtEmp = nullptr;        // "经手人"
    QPushButton* btnEmp = nullptr;
    QLineEdit* edtNote = nullptr; // "摘要说明"
    QLabel* lblStampConfirmed = nullptr;
    QLabel* lblStampUnconfirmed = nullptr;
    QLineEdit* edtSN = nullptr;     // "扫描条码"
    QCheckBox* chkKeypad = nullptr; // "启用数字键盘"
    // toolbar
    QPushButton* btnAdd = nullptr;    // "新建"
    QPushButton* btnSave = nullptr;   // "保存"
    QPushButton* btnConfir = nullptr; // "审核"
    QPushButton* btnPrint = nullptr;  // "打印"
    QPushButton* btnMore = nullptr;   // "更多"
    QPushButton* btnClose = nullptr;  // "关闭"
    QMenu* mnuMore = nullptr;
    QAction* miColSet = nullptr; // "表格列设置"
    // the grid and its pop-up menu
    TBillGrid* grid = nullptr;
    QToolButton* btnGoods = nullptr; // goods picker at a code or name cell
    QToolButton* btnPrice = nullptr; // "..." recent prices at a price cell
    QMenu* pmGrid = nullptr;
    QAction* miPrintBill = nullptr; // "打印单据"
    QAction* miDeleteRow = nullptr; // "删除选中行"
    QAction* miCopyGrid = nullptr;  // "复制表格信息"
    QAction* miAddRow = nullptr;    // "增加表格行"
    QAction* miClearGrid = nullptr; // "清除表格数据"
    TNumericKeypad* keypad = nullptr;

    // A new bill, or a saved one to edit or to view, shown modally.
    void AddRecord();
    void EditRecord(const QString& ABillCode);
    void ViewRecord(const QString& ABillCode);

    // Chosen goods into the lines (one item to the current line, several to
    // empty lines); nothing without a warehouse.
    void FillSpToGrid(const std::vector<BillLines::Goods>& goods, const QString& AstrBillType, const QString& ckName);
    // The goods with this barcode, one more of them when a line has them.
    void FillSpToGrid_SN(const QString& AstrSpSN, const QString& AstrBillType, const QString& ckName);
    // Takes the current line out of the grid (the next save rewrites the lines).
    void DeleteDetailInfo();
    int GetGridRowCount() const;
    // The warehouses in use after "==新增仓库==".
    void FillCkInfo(QComboBox* cbbControl);
    void cbbChang(QComboBox* cbbControl, int index);
    void SaveFormInfo();
    void GetFormInfo();
    QString formInfoPath() const;

    // The first opening, before the user has sized the window: as wide as the
    // lines need within `room` (the screen's free area), narrowing columns,
    // descriptive ones first, so that every figure of a line shows.
    void fitTo(const QRect& room);

    // Closing the window by any way (关闭, the window's X, the main window,
    // a restart): a bill changed since it was opened, saved or cleared asks
    // "单据尚未保存，是否保存？" first. Returns false when it stays open.
    bool closeAsking();
    // Something typed that is not saved yet.
    bool hasUnsavedChanges() const;
    void reject() override;

    // Commands as the user gives them.
    void saveClicked();
    void confirmClicked();
    void newClicked();
    void printClicked();
    void deleteRowClicked();
    void copyGridClicked();
    void addRowClicked();
    void clearGridClicked();
    void colSetClicked();
    void empClicked();
    void setKeypadShown(bool on);

    // The grid as the user works it: typing into a cell and pressing Enter
    // (refused text keeps the cell as it was; returns whether it was taken),
    // typing and leaving the cell another way, a click, Enter and a double
    // click.
    bool typeCell(int row, int column, const QString& text);
    bool typeCellAndLeave(int row, int column, const QString& text);
    void clickCell(int row, int column);
    void gridEnter(int row, int column);
    void activateCell(int row, int column);

    const QString& billType() const { return kind_.code; }
    const BillKinds::Kind& kind() const { return kind_; }
    // The bill's lines; after changing them in place, showLines().
    BillLines::Lines& lines() { return lines_; }
    const BillLines::Lines& lines() const { return lines_; }
    void showLines();
    BillLines::Formats formats() const;

protected:
    TfrmBaseBillForm(Tdm& dm, const BillKinds::Kind& kind, QWidget* parent);

    // --- the seven operations
    // The mode, its caption and the commands it allows.
    void enterMode(TOpType mode);
    // Shows a stored bill; false (nothing shown) when it is not there.
    virtual bool showStoredBill(const QString& billCode)
    {
        Q_UNUSED(billCode);
        return false;
    }

    virtual void InitGrid() {}
    virtual bool ConfirmBill();
    // A new bill takes a number, shows it and gives it back when nothing was
    // stored; an edit refuses a bill confirmed or deleted meanwhile. Both
    // store through insertBill / replaceBill and show what went wrong.
    virtual bool SaveNewBill();
    virtual bool SaveEditBill();
    // Stores the bill on the screen as a new bill numbered `code`, or over
    // the saved bill `code`.
    virtual BillStore::Outcome insertBill(const QString& code)
    {
        Q_UNUSED(code);
        return BillStore::Outcome::NotSaved;
    }
    virtual BillStore::Outcome replaceBill(const QString& code)
    {
        Q_UNUSED(code);
        return BillStore::Outcome::NotSaved;
    }
    virtual void PrintBill() {}
    // Shows its own warning and returns false to stop the save.
    virtual bool CheckBill() { return true; }
    virtual bool ClearBill();

    // --- what a bill adds
    // The lines and totals after a change; `typedAmountRow` is the line whose
    // amount the user has just typed.
    virtual void recomputeLines(std::optional<int> typedAmountRow) { Q_UNUSED(typedAmountRow); }
    virtual void goodsButtonClicked() {}
    virtual void priceButtonClicked() {}
    // Enter in the code column with text in it.
    virtual void codeEntered(int row, const QString& text)
    {
        Q_UNUSED(row);
        Q_UNUSED(text);
    }
    // A changed code left without Enter: looked up at once, so the line
    // never keeps another goods item's name and prices. `previous` is the
    // code the line had.
    virtual void codeLeft(int row, const QString& text, const QString& previous)
    {
        Q_UNUSED(row);
        Q_UNUSED(text);
        Q_UNUSED(previous);
    }
    virtual void barcodeEntered() {}
    // Text typed into a cell (Enter, or leaving it); false refuses it and the
    // cell keeps what it had. Goods lines by default.
    virtual bool cellEdited(int row, int column, const QString& text, bool byEnter);
    virtual void ApplyListCaptions() {}
    // The rights module of the screen ("mmSXCH", ...).
    QString moduleName() const { return kind_.module; }

    // Shows the screen modally with the steps around it: the remembered
    // size, the captions, the rights, and the layout stored on closing.
    void showModally();
    bool enterPressed() override;

    // A caption and its field in the header, `column` counting pairs.
    QLabel* addHeaderField(const QString& caption, QWidget* field, int row, int column, int span = 1);
    QLabel* addFooterField(const QString& caption, QWidget* field, int row, int column, int span = 1);
    // A field with its "..." picker button on its right.
    QWidget* withPicker(QLineEdit* field, QPushButton* picker);
    // A command of the "更多" menu.
    QAction* addMoreCommand(const QString& caption, const char* name);
    TWarehouseCombo* makeWarehouseCombo(const char* name);
    static void setComboText(QComboBox* combo, const QString& text);
    // The warehouse chosen in a drop-down of FillCkInfo; empty when none.
    static QString warehouseOf(const QComboBox* combo);
    // "当前表格不足填充您所选择的商品 ..."
    static QString truncatedText();

    void setStamp(bool confirmed);
    // Enables a command unless the operator's rights keep it off.
    void setCommandEnabled(QWidget* command, bool on);
    // A new line count of the grid: rows emptied and numbered 1..n.
    void resetLines(int rows = BillLines::kLineCount);
    void updatePickerButtons();

    Tdm& dm_;
    QGridLayout* headerGrid = nullptr;
    QGridLayout* footerGrid = nullptr;

private:
    void buildToolbar();
    void buildGridMenu();
    void applyModeToControls();
    void applyRights();
    bool typeInto(int row, int column, const QString& text, bool byEnter);
    void autoPrint();
    // What the user sees of the bill, header and lines, as one text: the
    // bill is changed while it differs from the one taken at the last
    // opening, save or "新建".
    QString shownBill() const;
    void markUnchanged() { unchangedBill_ = shownBill(); }

    bool opening_ = false;
    QString unchangedBill_;
    // The line as it was before the keys of the open cell editor were shown in it.
    struct LineBeforeTyping {
        int row;
        int column;
        BillLines::Line line;
    };
    std::optional<LineBeforeTyping> beforeTyping_;
    void cellTyping(int row, int column, const QString& text);
    void restoreLine(const LineBeforeTyping& before);

    const BillKinds::Kind& kind_;
    BillLines::Lines lines_;
    BillLinesModel* model_ = nullptr;
    QSet<QWidget*> deniedByRights_;
};
