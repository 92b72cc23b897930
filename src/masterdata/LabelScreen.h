#pragma once

// Connects the goods list's "打印标签条码" to the label screen
// "打印条码标签", shown modally over the list.
void registerLabelScreen();
