#pragma once

// Makes the bill entry screens of this folder reachable from their bill
// lists (BillScreens::registerEntry by bill kind):
//   "XS"  TfrmSXCHBill, the sales delivery bill: add, edit, view, copy
// Call once at start-up, before a bill list opens.
void registerBillEntryScreens();
