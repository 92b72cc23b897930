#pragma once

#include "common/BillQueries.h"
#include "common/ReportInputs.h"
#include "framework/DataGridModel.h"

#include <QComboBox>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QCheckBox;
class QRadioButton;
class QFormLayout;
class QWidget;
class Tdm;

// The filter rows of a report's left page: per filter a check box with its
// caption and beside it a combo box, enabled only while the box is ticked.
// Opening a combo's drop-down runs the filter's picker instead of a list
// (goods, partner, employee, named list, goods class); the warehouse combo
// drops down the warehouse names of ZLCKINFO. The goods, partner, employee
// and named-list combos also take typed text; the class and warehouse combos
// take only what is chosen.
//
//   auto* filters = new ReportFilters(dm, leftPage, form,   // owned by leftPage
//       {{"CUSNAME", "客户名称", ReportFilters::Source::Partner},
//        {"SPCODE", "货品编码", ReportFilters::Source::Goods, ReportFilters::GoodsField::Code},
//        {"SPCOLOR", "颜色名称", ReportFilters::Source::NamedList, {}, NamedListKinds::kColor},
//        {"CLASSID", "商品类别", ReportFilters::Source::GoodsClass},
//        {"CKNAME", "仓库名称", ReportFilters::Source::Warehouse}});
//   ...
//   const QString customer = filters->value("CUSNAME"); // empty: no condition
//
// The check box of a filter is named "chk" + key, its combo "cbb" + key. A
// named-list filter does nothing until PickerRegistry::chooseNamedEntry() is
// set (the master-data screens set it at start-up). Values are what the user
// chose, trimmed, for ticked filters only; put them into statements as bound
// parameters.
class ReportFilters : public QObject {
    Q_OBJECT
public:
    // Where a filter's value comes from.
    enum class Source {
        Goods,      // the goods picker; `goodsField` says which column of the chosen goods
        NamedList,  // the named-list screen of `listKind` (ZLTYPE.TYPE)
        Partner,    // the partner picker: the partner's name
        Employee,   // the employee picker: the employee's name
        GoodsClass, // the goods class picker: the combo shows "id)name", the value is the id
        Warehouse,  // the warehouse names of ZLCKINFO
        Fixed,      // `options`, none chosen at first
    };
    enum class GoodsField { Code, Name, Model, Brand, Colour, Barcode }; // Model: 规格型号

    struct Filter {
        QString key;     // how value() names the filter
        QString caption; // the check box's text; without its blanks, the combo's accessible name
        Source source = Source::Partner;
        GoodsField goodsField = GoodsField::Code;
        int listKind = 0;
        QStringList options;
    };

    // The row a report table describes: its key, caption and input (with
    // the named-list kind or the fixed options where the input needs them).
    static Filter fromInput(const QString& key, const QString& caption, ReportInputs::Input input, int listKind = 0,
                            const QStringList& options = {});

    // Adds one row per filter, in the order given, to `form`; the widgets
    // belong to `page` and the pickers open over it. Throws fb::Error when
    // the warehouse names cannot be read.
    ReportFilters(Tdm& dm, QWidget* page, QFormLayout* form, std::vector<Filter> filters);

    const std::vector<Filter>& filters() const { return filters_; }
    // The row of `key`; nullptr for an unknown key.
    QCheckBox* checkBox(const QString& key) const;
    QComboBox* comboBox(const QString& key) const;

    // The trimmed value of a ticked filter; empty when it is not ticked or
    // nothing was chosen. A class filter gives the class id.
    QString value(const QString& key) const;
    // Every ticked filter with a value, by key.
    QHash<QString, QString> values() const;

    // What opening the filter's drop-down does: runs its picker and shows the
    // choice (a warehouse filter reloads its names; errors are shown).
    void choose(const QString& key);

private:
    struct Row {
        Filter filter;
        QCheckBox* check = nullptr;
        QComboBox* combo = nullptr;
    };
    const Row* row(const QString& key) const;
    // The picker's choice as the combo shows it; empty when cancelled.
    QString pick(const Filter& filter);
    void loadWarehouses(QComboBox* combo);

    Tdm& dm_;
    QWidget* page_;
    std::vector<Filter> filters_;
    std::vector<Row> rows_;
};


// "统计全部单据", "统计已审核单据" and "统计未审核单据" on a report's left
// page (all bills at first); choosing one runs `changed` at once.
class ReportStateOptions : public QObject {
    Q_OBJECT
public:
    ReportStateOptions(QWidget* page, QFormLayout* form, std::function<void()> changed);

    QRadioButton* rbAll = nullptr;
    QRadioButton* rbConfirmed = nullptr;
    QRadioButton* rbUnconfirmed = nullptr;
    BillQueries::ConfirmState state() const;
};

// The grid format of a report table's column format.
GridFormat gridFormatOf(ReportInputs::Format format);
