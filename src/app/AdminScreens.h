#pragma once

// Connects the administration screens to their main-menu items.
void registerOperatorScreens();
