/*
 * Builds the filter rows of report pages and reads their values back. Each Filter becomes a
 * checkbox plus a DropDownCombo, and the combo is enabled only while its box is checked. Opening
 * the drop-down calls choose, which reloads warehouses or runs the matching picker through pick
 * and writes the result into the combo. value and values return only checked, non-empty rows, with
 * a goods class cut at ")". fromInput maps ReportInputs kinds to a Filter, ReportStateOptions
 * offers three radio choices for confirmation state, and gridFormatOf maps report formats to grid
 * formats.
 */
#include "framework/ReportFilters.h"

#include "common/Common.h"
#include "common/UiHost.h"
#include "data/UnitDm.h"
#include "data/fb/Error.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "framework/FormWidgets.h"
#include "framework/PickerRegistry.h"
#include "framework/Unit_ClassSelect.h"
#include "framework/Unit_SelectCustom.h"
#include "framework/Unit_SelectEmp.h"
#include "framework/Unit_SelectSp.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QRadioButton>
#include <QLineEdit>
#include <QSignalBlocker>

namespace {

// Returns the one property of the picked goods that the filter reports on.
QString goodsValue(const PickedGoods& g, ReportFilters::GoodsField field)
{
    switch (field) {
    case ReportFilters::GoodsField::Code: return g.code;
    case ReportFilters::GoodsField::Name: return g.name;
    case ReportFilters::GoodsField::Model: return g.spec;
    case ReportFilters::GoodsField::Brand: return g.brand;
    case ReportFilters::GoodsField::Colour: return g.colour;
    case ReportFilters::GoodsField::Barcode: return g.barcode;
    }
    return {};
}

} // namespace

ReportFilters::ReportFilters(Tdm& dm, QWidget* page, QFormLayout* form, std::vector<Filter> filters)
    : QObject(page), dm_(dm), page_(page), filters_(std::move(filters))
{
    for (const Filter& f : filters_) {
        Row r{f};
        r.check = new QCheckBox(f.caption, page);
        r.check->setObjectName(QStringLiteral("chk") + f.key);
        // Object names are "chk" or "cbb" plus the filter key, and the accessible name is the
        // caption with its spaces removed.
        auto* combo = new DropDownCombo(page);
        combo->setObjectName(QStringLiteral("cbb") + f.key);
        combo->setAccessibleName(QString(f.caption).remove(u' '));
        combo->setMinimumWidth(120);
        // Class, warehouse and fixed options are chosen only; the others may
        // also be typed.
        const bool typed =
            f.source != Source::GoodsClass && f.source != Source::Warehouse && f.source != Source::Fixed;
        combo->setEditable(typed);
        if (f.source == Source::Warehouse)
            loadWarehouses(combo);
        if (f.source == Source::Fixed) {
            combo->addItems(f.options);
            // Fixed options start with nothing selected, so the filter has no value until the user
            // picks one.
            combo->setCurrentIndex(-1);
        }
        const QString key = f.key;
        // The handler captures the key and source by value and returns true only for warehouse and
        // fixed sources, whose items live in the combo itself.
        combo->onDropDown = [this, key, source = f.source] {
            choose(key);
            return source == Source::Warehouse || source == Source::Fixed;
        };
        // Each combo starts disabled, and the toggled connection below enables it whenever its box
        // is checked.
        combo->setEnabled(false);
        connect(r.check, &QCheckBox::toggled, combo, &QWidget::setEnabled);
        r.combo = combo;
        // form may be null; the rows are still created, and callers reach the widgets through
        // checkBox and comboBox.
        if (form)
            form->addRow(r.check, combo);
        rows_.push_back(r);
    }
}

// A linear search by key; if keys repeat, the first row wins.
const ReportFilters::Row* ReportFilters::row(const QString& key) const
{
    for (const Row& r : rows_)
        if (r.filter.key == key)
            return &r;
    return nullptr;
}

QCheckBox* ReportFilters::checkBox(const QString& key) const
{
    const Row* r = row(key);
    return r ? r->check : nullptr;
}

QComboBox* ReportFilters::comboBox(const QString& key) const
{
    const Row* r = row(key);
    return r ? r->combo : nullptr;
}

QString ReportFilters::value(const QString& key) const
{
    const Row* r = row(key);
    // An unknown key or an unchecked row gives an empty string.
    if (!r || !r->check->isChecked())
        return {};
    const QString text = r->combo->currentText().trimmed();
    // A goods-class combo keeps only the text before ")" as TextBefore returns it, trimmed.
    if (r->filter.source == Source::GoodsClass)
        return TextBefore(text, QStringLiteral(")")).trimmed();
    return text;
}

// Rows with empty values are left out, so the hash holds only the active filters.
QHash<QString, QString> ReportFilters::values() const
{
    QHash<QString, QString> out;
    for (const Row& r : rows_) {
        const QString v = value(r.filter.key);
        if (!v.isEmpty())
            out.insert(r.filter.key, v);
    }
    return out;
}

void ReportFilters::choose(const QString& key)
{
    const Row* r = row(key);
    // Fixed rows already hold all their options, so there is nothing to choose.
    if (!r || r->filter.source == Source::Fixed)
        return;
    if (r->filter.source == Source::Warehouse) {
        try {
            loadWarehouses(r->combo);
        } catch (const fb::Error& e) {
            ShowError(e.message());
        }
        return;
    }
    const QString chosen = pick(r->filter).trimmed();
    // A cancelled or empty pick leaves the combo unchanged.
    if (chosen.isEmpty())
        return;
    // Editable combos take the text directly. A non-editable combo is refilled with just the
    // chosen item, so its currentText returns that item.
    if (r->combo->isEditable()) {
        r->combo->setEditText(chosen);
    } else {
        r->combo->clear();
        r->combo->addItem(chosen);
        r->combo->setCurrentIndex(0);
    }
}

QString ReportFilters::pick(const Filter& filter)
{
    switch (filter.source) {
    case Source::Goods: {
        TfrmSelectSp picker(dm_, page_);
        if (!picker.ShowSpInfo(QString()))
            return {};
        const std::vector<PickedGoods> goods = picker.chosenGoods();
        // When several goods are chosen, only the first is used.
        return goods.empty() ? QString() : goodsValue(goods.front(), filter.goodsField);
    }
    case Source::NamedList: {
        const auto& choose = PickerRegistry::chooseNamedEntry();
        // Returns empty while no named-list chooser is registered.
        return choose ? choose(filter.listKind, page_) : QString();
    }
    case Source::Partner: {
        TfrmSelectCustom picker(dm_, page_);
        if (!picker.ShowMe())
            return {};
        const auto c = picker.chosen();
        return c ? c->cusName : QString();
    }
    case Source::Employee: {
        TfrmSelectEmp picker(dm_, page_);
        if (!picker.ShowMe())
            return {};
        const auto e = picker.chosen();
        return e ? e->empName : QString();
    }
    case Source::GoodsClass: {
        TfrmClassSelect picker(dm_, page_);
        // Opens the class dialog for "ZlSpClass" and returns whatever GetClass reports, which may
        // be empty.
        picker.ShowMe(QStringLiteral("ZlSpClass"));
        return picker.GetClass();
    }
    case Source::Warehouse:
    case Source::Fixed: break;
    }
    return {};
}

void ReportFilters::loadWarehouses(QComboBox* combo)
{
    // A stopped warehouse still has its bills; it stays on the list.
    QStringList names;
    // Names are read in a read-only transaction and committed before the combo is touched.
    fb::Transaction tr(dm_.db(), fb::TransactionOptions().setAccess(fb::Access::ReadOnly));
    for (const fb::Row& r : fb::query(tr, QStringLiteral("SELECT CKNAME FROM ZLCKINFO ORDER BY CKNAME")))
        names << r[0].toString().trimmed();
    tr.commit();
    // The previous text is selected again if it is still on the list; otherwise findText gives -1
    // and nothing is selected. The blocker stops clear and addItems from emitting change signals.
    const QString current = combo->currentText();
    const QSignalBlocker block(combo);
    combo->clear();
    combo->addItems(names);
    combo->setCurrentIndex(combo->findText(current));
}

ReportStateOptions::ReportStateOptions(QWidget* page, QFormLayout* form, std::function<void()> changed)
    : QObject(page)
{
    // Each button calls changed on click. form must not be null here, unlike in ReportFilters.
    const auto option = [&](const QString& text, const char* name) {
        auto* r = new QRadioButton(text, page);
        r->setObjectName(QString::fromLatin1(name));
        QObject::connect(r, &QRadioButton::clicked, this, [changed] { changed(); });
        form->addRow(r);
        return r;
    };
    rbAll = option(QStringLiteral("统计全部单据"), "rbAll");
    rbConfirmed = option(QStringLiteral("统计已审核单据"), "rbConfirmed");
    rbUnconfirmed = option(QStringLiteral("统计未审核单据"), "rbUnconfirmed");
    // setChecked does not emit clicked, so changed is not called during construction.
    rbAll->setChecked(true);
}

// When neither specific option is checked, the state is All.
BillQueries::ConfirmState ReportStateOptions::state() const
{
    if (rbConfirmed->isChecked())
        return BillQueries::ConfirmState::Confirmed;
    if (rbUnconfirmed->isChecked())
        return BillQueries::ConfirmState::Unconfirmed;
    return BillQueries::ConfirmState::All;
}

// listKind is used only for NamedList and options only for State; the other kinds keep the
// Filter's defaults for those fields.
ReportFilters::Filter ReportFilters::fromInput(const QString& key, const QString& caption, ReportInputs::Input input,
                                               int listKind, const QStringList& options)
{
    using I = ReportInputs::Input;
    Filter out{key, caption};
    const auto goods = [&](GoodsField field) {
        out.source = Source::Goods;
        out.goodsField = field;
    };
    switch (input) {
    case I::Partner: out.source = Source::Partner; break;
    case I::Employee: out.source = Source::Employee; break;
    case I::NamedList:
        out.source = Source::NamedList;
        out.listKind = listKind;
        break;
    case I::GoodsCode: goods(GoodsField::Code); break;
    case I::GoodsName: goods(GoodsField::Name); break;
    case I::GoodsModel: goods(GoodsField::Model); break;
    case I::GoodsBrand: goods(GoodsField::Brand); break;
    case I::GoodsColour: goods(GoodsField::Colour); break;
    case I::GoodsBarcode: goods(GoodsField::Barcode); break;
    case I::GoodsClass: out.source = Source::GoodsClass; break;
    case I::Warehouse: out.source = Source::Warehouse; break;
    case I::State:
        out.source = Source::Fixed;
        out.options = options;
        break;
    }
    return out;
}

// Auto, and any value not matched above, maps to GridFormat::Auto.
GridFormat gridFormatOf(ReportInputs::Format format)
{
    switch (format) {
    case ReportInputs::Format::Count: return GridFormat::Count;
    case ReportInputs::Format::Price: return GridFormat::Price;
    case ReportInputs::Format::Money: return GridFormat::Money;
    case ReportInputs::Format::Auto: break;
    }
    return GridFormat::Auto;
}
