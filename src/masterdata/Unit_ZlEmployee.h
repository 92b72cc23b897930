#pragma once

#include "masterdata/ClassTreeList.h"

#include <QPointer>
#include <functional>

// "员工资料管理": the employees, page by page, filtered by department or by
// a keyword; employees who left are drawn grey.
class TfrmZlEmployee : public TfrmClassTreeList {
    Q_OBJECT
public:
    explicit TfrmZlEmployee(Tdm& dm, QWidget* parent = nullptr);
    ~TfrmZlEmployee() override;

    // The list open now (the employee dialog takes its column titles from
    // it); null while none is open.
    static TfrmZlEmployee* instance();

    // The spreadsheet import of employees opened by "导入". The import
    // screen installs it; until then the button stays disabled.
    static ImportFunction importScreen;

    void AddRecord() override;
    void EditRecord() override;
    void DelRecord() override;
    void RefreshRecord(const QString& AWhere) override;

    void makePinyinCodes();

protected:
    void FillSearchFields(std::vector<TFieldObj>& fields) override;
    const ImportFunction& importFunction() const override { return importScreen; }

private:
    static QPointer<TfrmZlEmployee>& current();
};
