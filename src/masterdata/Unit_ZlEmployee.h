#pragma once

#include "data/DataSet.h"
#include "framework/UnitBaseBaseInfoManager.h"

#include <QPointer>
#include <functional>

class QAction;
class QTreeWidgetItem;
class TClassTree;
class TInactiveRowDelegate;

// "员工资料管理": the employees, page by page, filtered by department or by
// a keyword; employees who left are drawn grey.
class TfrmZlEmployee : public TfrmBaseBaseInfoLeftManager {
    Q_OBJECT
public:
    explicit TfrmZlEmployee(Tdm& dm, QWidget* parent = nullptr);
    ~TfrmZlEmployee() override;

    // The list open now (the employee dialog takes its column titles from
    // it); null while none is open.
    static TfrmZlEmployee* instance();

    // The spreadsheet import of employees opened by "导入". The import
    // screen installs it; until then the button stays disabled.
    static std::function<void(Tdm& dm, QWidget* parent)> importScreen;

    TClassTree* tvClass = nullptr;
    QMenu* pmClass = nullptr;        // the tree's pop-up: "刷新类别"
    QAction* actPinyin = nullptr;    // 更多 > "生成拼音简码"
    TInactiveRowDelegate* rowColours = nullptr;
    DataSet data;

    void AddRecord() override;
    void EditRecord() override;
    void DelRecord() override;
    void RefreshRecord(const QString& AWhere) override;
    void PrintRecord() override;  // "导入"
    void ClassRecord() override;  // "分类操作"

    // Lists the employees of the chosen department and those below it.
    void classChanged(QTreeWidgetItem* item);
    void reloadTree();
    void makePinyinCodes();

protected:
    void FillSearchFields(std::vector<TFieldObj>& fields) override;

private:
    static QPointer<TfrmZlEmployee>& current();
};
