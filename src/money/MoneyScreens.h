#pragma once

// Connects the money screens: the receipt and payment entry screens (bill
// screen registry, kinds "SK" and "FK") and lists (mmSXSK, mmJHFK), and the
// lists of opening amounts, advances and income / expenses (mmInitGetMoney,
// mmInitPayMoney, mmYsMoney, mmYfMoney, mmSZMoney).
void registerMoneyScreens();
