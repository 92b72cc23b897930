/*
 * Registers each of the eight bill detail report screens under its kind's module, with a factory
 * that builds the screen for a given data module and parent.
 */
#include "reports/detail/DetailReportScreens.h"

#include "framework/ScreenRegistry.h"
#include "reports/detail/BillDetailReport.h"

namespace {

// The code given here must match the one the screen's own constructor passes, or the menu entry
// and the screen refer to different kinds.
template <typename Screen>
void registerReport(const char* kindCode)
{
    ScreenRegistry::registerScreen(BillDetailKinds::of(QString::fromLatin1(kindCode)).module,
                                   [](Tdm& dm, QWidget* parent) { return new Screen(dm, parent); });
}

} // namespace

void registerDetailReportScreens()
{
    registerReport<TfrmSXCHDetail>("XS");
    registerReport<TfrmSXTHDetail>("XT");
    registerReport<TfrmCKJHDetail>("JH");
    registerReport<TfrmCKTHDetail>("TH");
    registerReport<TfrmSPRKDetail>("RK");
    registerReport<TfrmSPCKDetail>("CK");
    registerReport<TfrmKCPDDetail>("PD");
    registerReport<TfrmCKDBDetail>("DB");
}
