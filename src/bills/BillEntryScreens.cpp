#include "bills/BillEntryScreens.h"

#include "bills/BillScreens.h"
#include "bills/Unit_CKJHBill.h"
#include "bills/Unit_CKTHBill.h"
#include "bills/Unit_SXCHBill.h"
#include "bills/Unit_SXTHBill.h"

namespace {

template <typename Screen>
void registerTrade(const QString& code)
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
    if (BillKinds::of(code).copy)
        entry.copy = [](Tdm& dm, QWidget* parent, const QString& billCode) {
            Screen screen(dm, parent);
            screen.CopyRecord(billCode);
        };
    BillScreens::registerEntry(code, std::move(entry));
}

} // namespace

void registerBillEntryScreens()
{
    registerTrade<TfrmSXCHBill>(QStringLiteral("XS"));
    registerTrade<TfrmSXTHBill>(QStringLiteral("XT"));
    registerTrade<TfrmCKJHBill>(QStringLiteral("JH"));
    registerTrade<TfrmCKTHBill>(QStringLiteral("TH"));
}
