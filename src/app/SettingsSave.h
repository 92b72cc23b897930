#pragma once

#include "data/AppContext.h"

#include <QString>

class Tdm;

// What the three pages of the settings dialog store. Each save writes only its
// own keys (or the company row), and only after that succeeded replaces the
// values the running program reads, so a failed save leaves both as they were.
namespace SettingsSave {

// --- company page
// The warning that stops a company save, or an empty text.
QString companyRefusal(const CompanyInfo& company);
// The company values of the first ZlCompany row (trimmed); empty values when
// there is none. Throws fb::Error.
CompanyInfo loadCompany(Tdm& dm);
// Stores the trimmed values in the first ZlCompany row (a new row when the
// table is empty) in one transaction, then makes them the running company
// values `running`. Throws fb::Error; the caller checks companyRefusal first.
void saveCompany(Tdm& dm, const CompanyInfo& company, CompanyInfo& running);

// --- decimals page
// The display format of `places` decimals: "0." followed by that many zeros.
QString decimalFormat(int places);
struct DecimalPlaces {
    int price = 2;
    int count = 2;
    int money = 2;
};
DecimalPlaces decimalPlacesOf(const SysSettings& settings);
// Writes PriceSet, CountSet and MoneySet to SysSet.ini in the program folder
// and makes them the running formats of `running`. Throws std::exception
// when the file cannot be read or written.
void saveDecimals(const QString& programDir, const DecimalPlaces& places, SysSettings& running);

// --- system page
// Grid font sizes the page offers; a size that is no number counts as 8.
inline constexpr int kMinFontSize = 8;
inline constexpr int kMaxFontSize = 22;
int fontSizeFrom(const QString& text);
// Writes every SysSet key the page shows, taken from `values` (the backup
// folder and input method trimmed), and copies them into the running
// settings `running`; the other members of `values` are ignored. Throws
// std::exception when the file cannot be read or written.
void saveSystem(const QString& programDir, const SysSettings& values, SysSettings& running);

} // namespace SettingsSave
