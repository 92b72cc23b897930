#pragma once

#include <QString>
#include <functional>

class QWidget;
class Tdm;

// The bill entry screens, as the bill lists reach them. Each entry screen
// registers itself by bill kind ("XS", "JH", ...); while a kind has none, its
// list offers no command that would need it.
namespace BillScreens {

struct EntryScreen {
    // Each returns once the entry screen has closed.
    std::function<void(Tdm& dm, QWidget* parent)> add;
    std::function<void(Tdm& dm, QWidget* parent, const QString& billCode)> edit;
    std::function<void(Tdm& dm, QWidget* parent, const QString& billCode)> view;
    std::function<void(Tdm& dm, QWidget* parent, const QString& billCode)> copy; // "复制新增"
};

void registerEntry(const QString& kind, EntryScreen screen);
const EntryScreen* entry(const QString& kind);

// Forgets every registration (tests).
void clear();

} // namespace BillScreens
