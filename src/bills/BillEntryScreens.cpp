/*
 * Ties each bill kind code to its entry screen by registering four actions, add, edit, view and
 * copy, as lambdas. Each lambda builds the screen on its own stack with the data module and
 * parent, runs one action, and destroys the screen when the call returns. The copy action is
 * offered only where the screen has CopyRecord and the bill kind allows copying.
 */
#include "bills/BillEntryScreens.h"

#include "bills/BillScreens.h"
#include "bills/StockBillScreens.h"
#include "bills/Unit_CKJHBill.h"
#include "bills/Unit_CKTHBill.h"
#include "bills/Unit_SXCHBill.h"
#include "bills/Unit_SXTHBill.h"

namespace {

// Screen must be constructible from (Tdm&, QWidget*) and have AddRecord(), EditRecord(QString) and
// ViewRecord(QString); CopyRecord is optional.
template <typename Screen>
void registerEntry(const QString& code)
{
    BillScreens::EntryScreen entry;
    entry.add = [](Tdm& dm, QWidget* parent) {
        Screen screen(dm, parent);
        screen.AddRecord();
    };
    entry.edit = [](Tdm& dm, QWidget* parent, const QString& billCode) {
        Screen screen(dm, parent);
        screen.EditRecord(billCode);
    };
    entry.view = [](Tdm& dm, QWidget* parent, const QString& billCode) {
        Screen screen(dm, parent);
        screen.ViewRecord(billCode);
    };
    // Checked at compile time, so a screen without CopyRecord still compiles; without it, or when
    // the kind's copy flag is off, entry.copy is left unset.
    if constexpr (requires(Screen & s) { s.CopyRecord(QString()); })
        if (BillKinds::of(code).copy)
            entry.copy = [](Tdm& dm, QWidget* parent, const QString& billCode) {
                Screen screen(dm, parent);
                screen.CopyRecord(billCode);
            };
    // The finished entry is moved into the registry under its bill kind code.
    BillScreens::registerEntry(code, std::move(entry));
}

} // namespace

// Eight kinds, each registered exactly once here: "XS", "XT", "JH", "TH", "RK", "CK", "DB" and
// "PD".
void registerBillEntryScreens()
{
    registerEntry<TfrmSXCHBill>(QStringLiteral("XS"));
    registerEntry<TfrmSXTHBill>(QStringLiteral("XT"));
    registerEntry<TfrmCKJHBill>(QStringLiteral("JH"));
    registerEntry<TfrmCKTHBill>(QStringLiteral("TH"));
    registerEntry<TfrmSPRKBill>(QStringLiteral("RK"));
    registerEntry<TfrmSPCKBill>(QStringLiteral("CK"));
    registerEntry<TfrmCKDBBill>(QStringLiteral("DB"));
    registerEntry<TfrmKCPDBill>(QStringLiteral("PD"));
}
