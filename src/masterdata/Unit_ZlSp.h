#pragma once

#include "masterdata/ClassTreeList.h"

#include <QPointer>
#include <optional>

class QCheckBox;
class QRadioButton;

// The goods list "商品资料管理": goods by category, keyword search, the goods
// dialog for adding and editing, deletion guarded by the usage test, and the
// batch operations over the selected goods or the whole page.
class TfrmZlSp : public TfrmClassTreeList {
    Q_OBJECT
public:
    explicit TfrmZlSp(Tdm& dm, QWidget* parent = nullptr);
    ~TfrmZlSp() override;

    QPushButton* btnPrintLabel = nullptr; // "打印标签条码"
    QCheckBox* chkBatch = nullptr;        // "批量选择"
    QCheckBox* chkHideDisabled = nullptr; // "不显示已停用商品"
    QRadioButton* rbAll = nullptr;        // "全选"
    QRadioButton* rbNone = nullptr;       // "全清"
    QMenu* batchMenu = nullptr;           // 更多 > "批量操作"
    QAction* actDisable = nullptr;
    QAction* actEnable = nullptr;
    QAction* actUpperLimit = nullptr;
    QAction* actLowerLimit = nullptr;
    QAction* actClass = nullptr;

    void AddRecord() override;
    void EditRecord() override;
    void DelRecord() override;
    void RefreshRecord(const QString& AWhere) override;

    // 更多 > 批量操作 and 生成拼音简码.
    void batchSetState(bool inUse);
    void batchSetLimit(bool upper);
    void batchSetClass();
    void makePinyinCodes();

    // The open goods list, whose column titles the goods dialog takes.
    static TfrmZlSp* openList();

    // The spreadsheet import of goods and the barcode label screen; their
    // buttons stay disabled while these are unset.
    static ImportFunction openImport;
    static std::function<void(Tdm& dm, QWidget* parent)> printLabels;

protected:
    void FillSearchFields(std::vector<TFieldObj>& fields) override;
    const ImportFunction& importFunction() const override { return openImport; }

private:
    void batchModeChanged(bool on);
    void hideDisabledChanged(bool on);
    bool warnIfEmpty();
    // The batch scope: the selected goods once the user confirmed.
    std::optional<QStringList> confirmSelection();
    // The codes an operation covers: the confirmed selection in batch mode,
    // else the page after `wholePageQuestion` (none: asked already).
    std::optional<QStringList> operationCodes(const QString& wholePageQuestion);
    void runBatch(const QStringList& codes, const std::function<void(const QStringList&)>& write);

    static QPointer<TfrmZlSp> open_;
};
