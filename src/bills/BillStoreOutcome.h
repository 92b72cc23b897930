#pragma once

// What storing or deleting a bill came to, whatever its tables.
namespace BillStore {

enum class [[nodiscard]] Outcome{
    Saved,
    NotSaved,  // no line to write, or not every line was written: nothing kept
    Confirmed, // edit: another workstation confirmed the bill meanwhile
    Missing,   // edit: the bill is gone
};

enum class [[nodiscard]] Removal{
    Removed,
    Confirmed, // another workstation confirmed it meanwhile: left as it is
    Missing,   // nothing stored under that code (any stray lines are gone)
};

} // namespace BillStore
