#pragma once

// Connects the trade-bill lists to their menu items.
void registerTradeBillLists();
