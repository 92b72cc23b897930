#include "reports/engine/ReportBarcode.h"

#include <zint.h>

#include <algorithm>
#include <memory>

BarcodeModules encodeBarcode(BarcodeType type, const QString& data)
{
    BarcodeModules result;
    if (data.isEmpty()) {
        result.error = QStringLiteral("条码内容为空");
        return result;
    }
    const std::unique_ptr<zint_symbol, void (*)(zint_symbol*)> symbol(ZBarcode_Create(), ZBarcode_Delete);
    if (!symbol) {
        result.error = QStringLiteral("条码无法生成");
        return result;
    }
    symbol->symbology = type == BarcodeType::Ean13 ? BARCODE_EANX : BARCODE_CODE128;
    symbol->input_mode = UNICODE_MODE;
    if (type == BarcodeType::Ean13) {
        // EAN takes digits only; zint would otherwise also take an add-on
        // after "+" or a shorter EAN-8, neither of which is meant here.
        const bool digits = std::all_of(data.begin(), data.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
        if (!digits || (data.size() != 12 && data.size() != 13)) {
            result.error = QStringLiteral("EAN-13 条码须为 12 或 13 位数字");
            return result;
        }
    }
    const QByteArray utf8 = data.toUtf8();
    const int rc = ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char*>(utf8.constData()),
                                   static_cast<int>(utf8.size()));
    if (rc >= ZINT_ERROR) {
        result.error = QStringLiteral("条码无法生成：") + QString::fromLatin1(symbol->errtxt);
        return result;
    }
    // A linear symbol has one row; its bits are kept eight modules a byte,
    // the lowest bit first.
    const int width = symbol->width;
    result.modules.reserve(static_cast<size_t>(width));
    for (int x = 0; x < width; ++x)
        result.modules.push_back(((symbol->encoded_data[0][x >> 3] >> (x & 7)) & 1) != 0);
    result.humanText = QString::fromUtf8(reinterpret_cast<const char*>(symbol->text));
    return result;
}
