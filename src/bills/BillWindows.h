#pragma once

class TfrmBaseBillForm;

// The bill windows open right now, so that the main window, a restart and
// the end of the program can first ask each about what is unsaved in it.
namespace BillWindows {

void opened(TfrmBaseBillForm* bill);
void closed(TfrmBaseBillForm* bill);
// Closes every open bill, the last opened first, each asking about its
// unsaved changes; false as soon as one stays open (the user chose 取消 or
// its save was refused).
bool closeAll();
int openCount();

} // namespace BillWindows
