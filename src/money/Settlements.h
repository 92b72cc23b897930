#pragma once

#include <QString>
#include <vector>

// What tells a receipt ("销售收款单", SK) from a payment ("采购付款单", FK):
// the documents each settles, the partner's advance balance it can draw on,
// which way the account moves, and its texts. The receipt and payment
// screens, store and posting read it here.
namespace Settlements {

// A kind of document a receipt or payment line settles.
struct Document {
    QString typeText; // stored in SKFKBILL_2.BILLTYPE: "销售送货单", ...
    QString prefix;   // the document numbers' first letters: "XS", "XT", "YS"
    QString table;    // "BUSBILL" or "INITMONEY"
    int sign = 1;     // a return: the line's amount is the document's change negated
};

struct Kind {
    QString code;          // "SK", "FK"
    int billType = 0;      // SKFKBILL.BILLTYPE: 1, 2
    QString advanceColumn; // ZLCUSTOM.YSMONEY or YFMONEY
    int accountSign = 1;   // a receipt adds to the account, a payment takes from it
    std::vector<Document> documents;
    QString pickerKind;     // the open-bill picker's kind: "XS", "JH"
    QString partnerLabel;   // "客户名称", "供 应 商"
    QString advanceLabel;   // "预收余额", "预付余额"
    QString advanceBox;     // "预收款余额结算", "预付款余额结算"
    QString pickPartner;    // the document picker without a partner
    QString loadFailed;     // "获取该收款单据失败。"
    QString advanceShort;   // the advance balance does not cover the total
    QString partnerMissing; // the save's message without a partner
    QString aboveOutstanding; // the save's question: a line larger than its document's outstanding amount
};

const Kind& receipts();
const Kind& payments();
// The kind with this code ("SK", "FK"); nullptr for any other.
const Kind* find(const QString& code);
// The document kind of a line's type text; nullptr for a text no kind has.
const Document* documentOf(const Kind& kind, const QString& typeText);
// The document kind of a document number, by its first two letters.
const Document* documentByNumber(const Kind& kind, const QString& number);

} // namespace Settlements
