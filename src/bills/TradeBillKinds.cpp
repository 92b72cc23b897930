/*
 * Builds, once, a table of the four trade kinds from their BillKinds records and returns the entry
 * for a kind by its enum value.
 */
#include "bills/TradeBillKinds.h"

const TradeBillKind& TradeBillKind::of(TradeBillPosting::Kind kind)
{
    using K = TradeBillPosting::Kind;
    const auto make = [](K k) {
        const BillKinds::Kind& d = TradeBillPosting::kindOf(k);
        return TradeBillKind{k,       d.code, d.listName,      d.listCaption,   d.module,     d.captionFlag,
                             d.party, d.sale, d.settledFilter, d.viewEmptyText, d.settledText};
    };
    // The array is indexed by the enum value, so its order XS, XT, JH, TH must match the order of
    // TradeBillPosting::Kind.
    static const TradeBillKind kinds[] = {make(K::XS), make(K::XT), make(K::JH), make(K::TH)};
    return kinds[static_cast<int>(kind)];
}
