#pragma once

// Connects the receipt and payment screens: their entry screens (bill screen
// registry, kinds "SK" and "FK") and their lists (menu items mmSXSK, mmJHFK).
void registerMoneyScreens();
