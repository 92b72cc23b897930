#pragma once

#include "masterdata/ClassTreeList.h"

#include <QPointer>

// The partner list "客户供应商资料管理": customers and suppliers by category,
// keyword search, the partner dialog, deletion guarded by the usage test,
// the two advance balances summed in the footer.
class TfrmZlCustom : public TfrmClassTreeList {
    Q_OBJECT
public:
    explicit TfrmZlCustom(Tdm& dm, QWidget* parent = nullptr);
    ~TfrmZlCustom() override;

    void AddRecord() override;
    void EditRecord() override;
    void DelRecord() override;
    void RefreshRecord(const QString& AWhere) override;
    // 更多 > "生成拼音简码".
    void makePinyinCodes();

    // The open partner list, whose column titles the partner dialog takes.
    static TfrmZlCustom* openList();

    // The spreadsheet import of partners; "导入" stays disabled while unset.
    static ImportFunction openImport;

protected:
    void FillSearchFields(std::vector<TFieldObj>& fields) override;
    const ImportFunction& importFunction() const override { return openImport; }

private:
    static QPointer<TfrmZlCustom> open_;
};
