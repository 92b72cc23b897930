#pragma once

#include "common/PrintKind.h"

#include <QString>
#include <optional>
#include <vector>

// Everything that tells one bill kind from another, in one table: the screens,
// the line rules, the posting and the printout read it here instead of
// comparing kind codes or screen names.
namespace BillKinds {

// The line grid a kind uses.
enum class Layout {
    Trade15,  // quantity, price, discount, price after discount, amount, note, hidden cost
    Simple12, // quantity, price, amount, note
    Count,    // system stock, counted stock, difference, note
    None,     // no goods lines (receipts and payments)
};

// Which price a new line starts with.
enum class FillPrice {
    None,
    Sale,           // the goods' sale price
    SaleOrCost,     // ... or the average stock cost under "出库时使用平均成本价"
    Purchase,       // the goods' purchase price
    PurchaseOrCost, // ... or the average stock cost under "入库时使用平均成本价"
    StockQty,       // no price: the counted line starts at the stock on hand
};

// What the hidden last column of a 15-column line holds.
enum class HiddenCost {
    None,
    AverageCost,   // the average stock cost when the line was filled (sales)
    PurchasePrice, // the goods' purchase price (purchases)
};

// What confirming does to the average cost of the stock it moves.
enum class CostRule { Keep, AddAmount, SubtractAmount };

// How confirming moves stock; reversing moves it back.
enum class Movement { None, In, Out, Transfer, Count };

struct Kind {
    QString code;        // BILLTYPE: "XS", "XT", ...
    QString prefix;      // of the bill number: "XS.", ...
    QString headTable;   // "BUSBILL", ...
    QString lineTable;   // "BUSBILL_2", ...
    QString entryName;   // object name of the entry screen: "frmSXCHBill", ...
    QString listName;    // object name of the list: "frmSXCH", ...
    QString title;       // "销售送货单"
    QString captionNoun; // in the window captions: "新建" + noun, ...
    QString listCaption;
    QString module;      // rights: "mmSXCH", ...
    QString captionFlag; // FLAG of the custom captions: "SXCH", ...
    std::optional<TBillType> print;

    Layout layout = Layout::None;
    // Header labels of the trade bills.
    QString partnerLabel;         // "客户名称", "供应商"
    QString warehouseLabel;       // "发货仓库", "收货仓库", "退货仓库"
    QString orderLabel;           // "订单号", "订单号码"
    QString dueLabel;             // "应收金额", "应付金额"; empty when there is no rebate
    QString partnerMissing;       // the save's message for a missing partner
    QString pricePartnerMissing;  // the recent-price button's message for it
    bool partnerForGoods = false; // the goods picker and the scan need the partner first
    bool recentPrices = false;    // "..." at a price cell: the partner's earlier prices

    bool rebate = false;      // "优惠金额" and the amount due
    bool discountAll = false; // "一键打折"
    bool copy = false;        // "复制新增"
    bool stockTestAtSave = false;
    // Bills whose lines "更多" can take over, with the menu text of each.
    struct LinesSource {
        QString kind;
        QString menuText;
        // A return takes what was really paid, the price after discount;
        // other bills the source's 单价.
        bool atPriceAfterDiscount = false;
    };
    std::vector<LinesSource> linesFrom;
    QString pickerKind; // prices the goods picker shows: "XS" or "JH"

    FillPrice fill = FillPrice::None;
    // Trade kinds fill "1" into column 10: the discount of the 15-column
    // layout, a placeholder amount in the 12-column one.
    bool fillsOneInColumn10 = false;
    HiddenCost hiddenCost = HiddenCost::None;
    Movement movement = Movement::None;
    CostRule cost = CostRule::Keep;

    // Where the header keeps its warehouse ("CKNAME"; a transfer's
    // destination "INCK") and a transfer's source ("OUTCK").
    QString warehouseColumn = QStringLiteral("CKNAME");
    QString sourceColumn;
    // The header table holds several kinds told apart by BILLTYPE.
    bool typedHead = false;
    // The line column of the price that goes into the average cost.
    QString linePriceColumn;

    // The stock bills' entry screens.
    QString typeLabel;    // "入库类型", "出库类型"
    int typeListKind = 0; // the named list of the types: 10, 11
    QString typeMissing;  // "请选择入库类型。"
    QString warehouseMissingForGoods = QStringLiteral("请选择仓库。");
    QString linesIncomplete = QStringLiteral("表格中的商品资料填写不完整。如：数量、单价等商品信息");

    // The search fields of the list: column and default caption.
    struct SearchField {
        QString field;
        QString caption;
    };
    std::vector<SearchField> searchFields;

    // The trade-bill lists.
    QString party;                                                    // "客户" or "供应商"
    bool sale = false;                                                // receivables (XS, XT) rather than payables
    bool settledFilter = false;                                       // "已结算单据" / "未结算单据"
    QString viewEmptyText = QStringLiteral("请选择一张单后点查看。"); // "查看" with no bill number
    QString deleteQuestion = QStringLiteral("是否真的要删除当前选中的单据？");
    QString settledText; // reversal refused while a receipt or payment refers to the bill

    bool startsAtSalePrices() const { return fill == FillPrice::Sale || fill == FillPrice::SaleOrCost; }
    bool startsAtPurchasePrices() const
    {
        return fill == FillPrice::Purchase || fill == FillPrice::PurchaseOrCost || fill == FillPrice::StockQty;
    }

    int columnCount() const;
    // The column of the amount and of the note in this kind's layout.
    int moneyColumn() const;
    int noteColumn() const;
    // Window caption of the entry screen: "新建…", "编辑…", "查看…".
    QString addCaption() const { return QStringLiteral("新建") + captionNoun; }
    QString editCaption() const { return QStringLiteral("编辑") + captionNoun; }
    QString viewCaption() const { return QStringLiteral("查看") + captionNoun; }
};

// The kind with this code (case and blanks ignored); nullptr for none.
const Kind* find(const QString& code);
// A kind known to exist; throws std::out_of_range for an unknown code.
const Kind& of(const QString& code);
// Every kind, in menu order.
const std::vector<Kind>& all();

} // namespace BillKinds
