#pragma once

// Barcodes of templates and labels, encoded by libzint: the row of modules
// (narrowest bars and spaces) the painter draws as vector bars, so a barcode
// prints sharp at any printer resolution.

#include "reports/engine/ReportModel.h"

#include <QString>

#include <vector>

struct BarcodeModules {
    std::vector<bool> modules; // true = bar, left to right, no quiet zone
    QString humanText;         // the line printed under the bars
    QString error;             // why the data cannot be encoded; modules empty then

    bool ok() const { return error.isEmpty() && !modules.empty(); }
};

// Code 128 takes any printable ASCII text (zint picks the code sets).
// EAN-13 takes 12 digits (the check digit is added) or 13 with a correct one.
BarcodeModules encodeBarcode(BarcodeType type, const QString& data);
