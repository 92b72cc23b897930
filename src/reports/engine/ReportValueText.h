#pragma once

// How a value in [...] is shown, with or without the element's format:
//  - numbers: without a format the shortest exact text ("12.5"); with a
//    number format "0", "0.00" ... (up to four decimals, rounded half away
//    from zero as the screens show figures) and "#,##0.00" with thousands
//    separators;
//  - dates and times: "yyyy-MM-dd", "hh:mm:ss", "yyyy-MM-dd hh:mm:ss", or
//    the format when it is not a number format (Qt's date format letters);
//  - true and false as "是" and "否"; NULL as nothing.

#include "data/Decimal.h"
#include "data/fb/Value.h"

#include <QString>

#include <optional>

// The value as a number when it is one (integers, NUMERIC, FLOAT), exactly:
// a FLOAT column is taken at its shown four decimals, never as binary noise.
std::optional<Decimal> reportNumber(const fb::Value& value);

// Whether `format` is a number format ("0", "0.00", "#,##0.0", ...).
bool isNumberFormat(QStringView format);
QString formatReportNumber(const Decimal& value, QStringView format);

QString reportValueText(const fb::Value& value, QStringView format = {});
