/*
 * Builds a demonstration account set by driving the application's own stores and posting rules
 * over a span of simulated days. Generator first writes master data: company, warehouses,
 * accounts, employees, goods, partners and their classes. It then walks each day from firstDay to
 * lastDay, buying, transferring, selling, taking returns, booking monthly costs and settling
 * receivables and payables. Every random choice comes from a fixed-seed Random, and Generator
 * keeps its own books of open documents and recent sales, so later days settle and return what
 * earlier days made. writeFile fills a private copy of a template and renames it into place only
 * on success; removeAbandonedBuilds clears copies whose process is gone.
 */
#include "demo/DemoAccountSet.h"

#include "app/SettingsSave.h"
#include "bills/BillLines.h"
#include "bills/StockBillPosting.h"
#include "bills/StockBillStore.h"
#include "bills/TradeBillPosting.h"
#include "bills/TradeBillStore.h"
#include "common/BillKinds.h"
#include "common/BillQueries.h"
#include "common/Common.h"
#include "common/Pinyin.h"
#include "data/SysSettings.h"
#include "data/UnitDm.h"
#include "data/fb/Error.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "demo/DemoShop.h"
#include "masterdata/BankStore.h"
#include "masterdata/EmployeeStore.h"
#include "masterdata/GoodsRules.h"
#include "masterdata/NamedListKinds.h"
#include "masterdata/NamedListStore.h"
#include "masterdata/PartnerRules.h"
#include "masterdata/WarehouseStore.h"
#include "money/MoneyRecordKinds.h"
#include "money/MoneyRecordPosting.h"
#include "money/MoneyRecordStore.h"
#include "money/SettlementLines.h"
#include "money/SettlementPosting.h"
#include "money/SettlementStore.h"
#include "money/Settlements.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryFile>
#include <algorithm>
#include <map>
#include <cerrno>
#include <signal.h>

namespace DemoAccountSet {

QDate firstDay(const Options& options)
{
    // Counts back whole months from the first of lastDay's month, with months below 1 counted as
    // 1. For example, lastDay in month 6 with months 3 gives the first of month 4.
    const QDate last = options.lastDay;
    return QDate(last.year(), last.month(), 1).addMonths(-(std::max(options.months, 1) - 1));
}

namespace {

using BillLines::Lines;
using DemoShop::Goods;
using DemoShop::Partner;

// xorshift64*: the same numbers on every machine and compiler, so the same
// options give the same account set.
class Random {
public:
    explicit Random(quint64 seed) : state_(seed) {}
    quint64 next()
    {
        state_ ^= state_ >> 12;
        state_ ^= state_ << 25;
        state_ ^= state_ >> 27;
        return state_ * 2685821657736338717ULL;
    }
    // Reduced by modulo, so n of 0 or below gives 0. between() includes both ends, so between(4,
    // 6) yields 4, 5 or 6. chance(10) is true for 10 of the 100 outcomes of below(100).
    int below(int n) { return n <= 0 ? 0 : static_cast<int>(next() % static_cast<quint64>(n)); }
    int between(int low, int high) { return low + below(high - low + 1); }
    bool chance(int percent) { return below(100) < percent; }
    template <typename T>
    const T& pick(const std::vector<T>& items)
    {
        // items must not be empty.
        return items[static_cast<size_t>(below(static_cast<int>(items.size())))];
    }

private:
    // Advanced by every draw, so the order of calls in Generator decides the data: adding a draw
    // anywhere shifts every later choice.
    quint64 state_;
};

Decimal whole(qint64 value)
{
    return Decimal::fromInt(value);
}

// A document a receipt or payment has still to settle.
struct Open {
    // The date that settle() compares with its cutoff.
    QDate date;
    SettlementLines::Document figures;
};

// A delivered line a customer may bring back.
struct Sold {
    QDate date;
    // An index into DemoShop::customers(), not a partner code.
    int customer = 0;
    QString warehouse;
    QString code;
    Decimal qty;
};

// When a warehouse orders or asks for a goods item (stock below `reorder`)
// and what it fills up to, for the everyday items; the dear ones (bought at
// more than 20 yuan) keep two fifths of that.
struct Levels {
    int reorder;
    int target;
};
// Indexed by warehouse. The main warehouse reorders below 20 and fills up to 60; the other two
// keep smaller stocks.
constexpr Levels kLevels[] = {{20, 60}, {5, 15}, {3, 9}}; // by DemoShop::warehouses()

bool dear(const PickedGoods& g)
{
    // Strictly above 20, so an item bought at exactly 20 counts as everyday.
    return g.inPrice > whole(20);
}

Decimal level(int value, const PickedGoods& g)
{
    // Integer two fifths, at least 1. For a dear item, reorder 20 becomes 8, target 60 becomes 24,
    // and 3 becomes 1.
    return whole(dear(g) ? std::max(1, value * 2 / 5) : value);
}

// The partner columns every bill header with a partner has.
template <typename Header>
void namePartner(Header& h, const Partner& p)
{
    // A template, so trade and stock headers share it; it copies the five partner columns they
    // have in common.
    h.cusCode = p.code;
    h.cusName = p.name;
    h.cusAddr = p.addr;
    h.cusPhone = p.phone;
    h.cusMan = p.man;
}

// How many of a goods item a line takes.
struct Want {
    // As read from stock, so stockQty and the prices are those current when the line is made.
    PickedGoods goods;
    Decimal qty;
};

// Holds the simulation's state across days. All writes go through db_, and dm_ is pointed at the
// same database for the helpers that take it. Every day method relies on masterData() having
// filled salesStaff_, the customer lists and goodsOf_.
class Generator {
public:
    Generator(fb::Database& db, const Options& options)
        : db_(db), options_(options), random_(20'261'214), first_(firstDay(options))
    {
        // Attached here and given an empty Database in the destructor, so dm_ keeps no hold on db_
        // once the Generator is gone.
        dm_.useDatabase(db);
        const SysSettings settings = SysSettings::readDefaults(QString());
        formats_ = BillLines::Formats::fromSettings(settings);
        rules_ = BillLines::PriceRules::fromSettings(settings);
    }
    ~Generator() { dm_.useDatabase(fb::Database()); }

    void run(const Progress& progress)
    {
        // An inclusive count: a single-day span gives 1.
        const int days = static_cast<int>(first_.daysTo(options_.lastDay)) + 1;
        masterData();
        // Progress is reported as (done, total) days: 0 after the master data, then once per
        // simulated day. A false answer throws Cancelled.
        if (progress && !progress(0, days))
            throw Cancelled();
        for (int i = 0; i < days; ++i) {
            oneDay(first_.addDays(i));
            if (progress && !progress(i + 1, days))
                throw Cancelled();
        }
    }

private:
    // ------------------------------------------------------------ master data

    int insertClass(const QString& table, int parentId, const QString& name)
    {
        // Each class is inserted and committed in its own transaction. RETURNING gives the new ID,
        // which the class's children use as PARENTID.
        fb::Transaction tr(db_);
        fb::Statement insert(
            db_, QStringLiteral("INSERT INTO %1 (PARENTID, CLASSNAME) VALUES (:parent, :name) RETURNING ID").arg(table));
        insert.set({{QStringLiteral("parent"), parentId}, {QStringLiteral("name"), name}});
        const auto row = insert.executeReturning(tr);
        tr.commit();
        return static_cast<int>((*row)[0].toInt());
    }

    std::vector<int> insertClasses(const QString& table, const std::vector<DemoShop::GoodsClass>& classes)
    {
        // parent indexes this same list, so a parent must come before its children. A negative
        // parent makes a top-level class with PARENTID 0.
        std::vector<int> ids;
        for (const DemoShop::GoodsClass& c : classes)
            ids.push_back(insertClass(table, c.parent < 0 ? 0 : ids[static_cast<size_t>(c.parent)], c.name));
        return ids;
    }

    QString stampAt(const QDate& day)
    {
        // Every call advances the counter, so the stamps within a day differ. The time is 8:30
        // plus (stamps_ × 137) mod 34 000 seconds: the first call gives 8:32:17, and no stamp
        // falls after 17:56:39.
        ++stamps_;
        return FormatDateTime(QDateTime(day, QTime(8, 30).addSecs((stamps_ * 137) % 34'000)));
    }

    void masterData()
    {
        const QString op = options_.operatorName;
        // Master data is stamped the day before the first simulated day.
        const QString now = stampAt(first_.addDays(-1));

        CompanyInfo company, running;
        company.name = DemoShop::companyName();
        company.addr = QStringLiteral("城南区新华路88号");
        company.phone = QStringLiteral("0571-8866 1234");
        company.man = QStringLiteral("林禾岚");
        SettingsSave::saveCompany(dm_, company, running);

        for (const QString& w : DemoShop::warehouses()) {
            WarehouseRecord r;
            r.name = w;
            // The same employee keeps every warehouse and, in stock(), signs every stock bill.
            r.keeper = DemoShop::employees()[5].name;
            r.addr = w == DemoShop::warehouses().front() ? QStringLiteral("经济开发区仓储路6号") : QString();
            WarehouseStore::insert(db_, r, op, now);
        }
        for (const DemoShop::Account& a : DemoShop::accounts())
            BankStore::insert(db_, BankRecord{a.code, a.name, QString(), a.opening, true}, op, now);

        const std::vector<int> departments =
            insertClasses(QStringLiteral("ZLEMPLOYEECLASS"), DemoShop::departments());
        for (const DemoShop::Employee& e : DemoShop::employees()) {
            EmployeeRecord r;
            r.code = e.code;
            r.name = e.name;
            r.sex = e.sex;
            r.phone = e.phone;
            // Join dates spread from two years before the first day, 40 days per unit of the
            // code's last two digits. A code ending in 03 joins 120 days after that start.
            r.inDate = first_.addYears(-2).addDays(e.code.right(2).toInt() * 40);
            r.classId = departments[static_cast<size_t>(e.department)];
            r.imCode = MakePinyinCode(e.name, 2, 255);
            // EmployeeStore::insert reports failure through its result, which becomes an error
            // here.
            if (!EmployeeStore::insert(db_, r, op, now))
                throw fb::Error(QStringLiteral("演示账套的职员 %1 没有写入。").arg(e.code));
            if (e.sales)
                salesStaff_.push_back(e.name);
        }

        const std::vector<int> goodsClasses = insertClasses(QStringLiteral("ZLSPCLASS"), DemoShop::goodsClasses());
        for (const Goods& g : DemoShop::goods()) {
            GoodsRecord r;
            r.code = g.code;
            r.sn = g.barcode;
            r.name = g.name;
            r.kg = g.spec;
            r.pinPai = g.brand;
            r.color = g.colour;
            r.dw = g.unit;
            r.imCode = MakePinyinCode(g.name, 2, 255);
            r.classId = goodsClasses[static_cast<size_t>(g.goodsClass)];
            r.inPrice = g.inPrice;
            r.outPrice = g.outPrice;
            r.low = g.low;
            r.hi = g.high;
            GoodsRules::insert(dm_, r, op);
        }

        const std::vector<int> partnerClasses =
            insertClasses(QStringLiteral("ZLCUSTOMCLASS"), DemoShop::partnerClasses());
        const auto addPartner = [&](const Partner& p) {
            PartnerRecord r;
            r.code = p.code;
            r.name = p.name;
            r.man = p.man;
            r.phone = p.phone;
            r.addr = p.addr;
            r.classId = partnerClasses[static_cast<size_t>(p.partnerClass)];
            r.imCode = MakePinyinCode(p.name, 2, 255);
            PartnerRules::insert(dm_, r, op);
        };
        // Customers are remembered by their index in customers(), found from each element's
        // address. Retail ones buy at the counters; the rest buy wholesale.
        for (const Partner& p : DemoShop::customers()) {
            addPartner(p);
            (p.retail ? retailCustomers_ : tradeCustomers_).push_back(static_cast<int>(&p - &DemoShop::customers()[0]));
        }
        for (const Partner& p : DemoShop::suppliers())
            addPartner(p);
        // Keyed by the supplier index each goods item names. The map keeps those keys in order, so
        // loops over goodsOf_ visit suppliers by index.
        for (const Goods& g : DemoShop::goods())
            goodsOf_[g.supplier].push_back(g.code);
        namedLists();
    }

    // The brands, specs, colours and units the goods use, so that the goods
    // dialog and the report filters offer them.
    void namedLists()
    {
        // Existing entries are read first, so a type and text already present after trimming is
        // not added again. The same sets also stop repeats among the goods themselves.
        std::map<int, QSet<QString>> have;
        {
            fb::Transaction tr(db_, fb::TransactionOptions().setAccess(fb::Access::ReadOnly));
            for (const fb::Row& r : fb::query(tr, QStringLiteral("SELECT \"TYPE\", TYPENAME FROM ZLTYPE")))
                have[static_cast<int>(r[0].toInt())].insert(r[1].toString().trimmed());
            tr.commit();
        }
        const auto add = [&](int type, const QString& text) {
            if (!text.trimmed().isEmpty() && !have[type].contains(text.trimmed())) {
                NamedListStore::add(db_, type, text.trimmed());
                have[type].insert(text.trimmed());
            }
        };
        for (const Goods& g : DemoShop::goods()) {
            add(NamedListKinds::kBrand, g.brand);
            add(NamedListKinds::kSpec, g.spec);
            add(NamedListKinds::kColor, g.colour);
            add(NamedListKinds::kUnit, g.unit);
        }
    }

    // ------------------------------------------------------------ reading stock

    // The goods of `codes` as the goods picker shows them for `warehouse`:
    // prices, stock on hand and its average cost.
    std::vector<PickedGoods> stockOf(const QString& warehouse, const QStringList& codes)
    {
        // bindList adds one parameter per code to params and returns their placeholders. Ordering
        // by code keeps two calls over the same list aligned, which transfer() relies on.
        fb::Params params{{QStringLiteral("ck"), warehouse}};
        const QString in = BillQueries::bindList(params, QStringLiteral("c"), codes);
        fb::Transaction tr(db_, fb::TransactionOptions().setAccess(fb::Access::ReadOnly));
        const QString sql = BillQueries::goodsWithStockSql() + QStringLiteral(" WHERE a.SPCODE IN (") + in
                            + QStringLiteral(") ORDER BY a.SPCODE");
        std::vector<PickedGoods> out;
        for (const fb::Row& row : fb::query(tr, sql, params))
            out.push_back(PickedGoods::fromRow(row));
        tr.commit();
        return out;
    }

    // Draws until `count` distinct codes are found, so count must not exceed the number of goods.
    // Repeated draws use up extra random numbers and change later choices.
    QStringList randomCodes(int count)
    {
        const std::vector<Goods>& all = DemoShop::goods();
        QStringList codes;
        while (codes.size() < count) {
            const QString code = random_.pick(all).code;
            if (!codes.contains(code))
                codes << code;
        }
        return codes;
    }

    // ------------------------------------------------------------ bills

    QString newCode(const BillKinds::Kind& kind, const QDate& day) { return newCode(kind.headTable, kind.prefix, day); }
    // Pointing dm_.today at the simulated day makes GetBillCode number the bill for that day
    // rather than for the clock.
    QString newCode(const QString& table, const QString& prefix, const QDate& day)
    {
        dm_.today = [day] { return day; };
        return dm_.GetBillCode(table, QStringLiteral("BillCode"), prefix);
    }

    // Turns any store or posting result other than success into fb::Error, which aborts the whole
    // build.
    static void require(bool ok, const QString& what, const QString& code)
    {
        if (!ok)
            throw fb::Error(QStringLiteral("演示账套的%1 %2 没有完成。").arg(what, code));
    }

    // The lines as the entry screen fills them: the goods written by the
    // kind's rules, the quantity typed, then recomputed.
    Lines linesOf(const BillKinds::Kind& kind, const std::vector<Want>& wants, const Decimal& discount = whole(1))
    {
        // For a count bill, counted is set to stock plus qty, so qty acts as the difference: stock
        // 12 with qty −2 records a count of 10.
        Lines lines = BillLines::emptyLines(static_cast<int>(wants.size()));
        for (size_t i = 0; i < wants.size(); ++i) {
            BillLines::writeGoods(lines[i], wants[i].goods, kind, formats_, rules_);
            if (kind.layout == BillKinds::Layout::Count)
                lines[i].counted = wants[i].goods.stockQty + wants[i].qty;
            else
                lines[i].qty = wants[i].qty;
            // Only lines that writeGoods gave a discount take the passed one; the default of 1
            // leaves prices unchanged.
            if (lines[i].discount)
                lines[i].discount = discount;
        }
        BillLines::recompute(lines, kind.layout, formats_);
        return lines;
    }

    // partner must point at a live Partner. The other fields are stored as the texts the screens
    // offer.
    struct TradeParty {
        const Partner* partner = nullptr;
        QString warehouse;
        QString employee;
        QString moneyType;
        QString delivery;
    };

    // Saves and confirms a trade bill; returns its header as stored.
    TradeBillStore::Header trade(const QString& kindCode, const QDate& day, const TradeParty& party,
                                 const std::vector<Want>& wants, bool rebate = false,
                                 const Decimal& discount = whole(1))
    {
        // Lines are built and recomputed first, and the header totals are taken from them, so
        // header and lines agree as the entry screen would save them.
        const BillKinds::Kind& kind = BillKinds::of(kindCode);
        const Lines lines = linesOf(kind, wants, discount);
        const BillLines::Totals totals = BillLines::totals(lines, kind.layout);
        TradeBillStore::Header h;
        h.billCode = newCode(kind, day);
        h.billType = kind.code;
        h.date = day;
        namePartner(h, *party.partner);
        h.billMan = party.employee;
        h.ckName = party.warehouse;
        h.moneyType = party.moneyType;
        h.shType = party.delivery;
        h.billQty = totals.qty;
        h.billMoney = totals.money;
        // A round figure for the larger bills: the odd yuan are let go.
        if (rebate && kind.rebate && totals.money > whole(500))
            h.yhMoney = Decimal::fromRaw(totals.money.raw() % (10 * Decimal::kOne));
        // With money 1 236.50, the remainder modulo 10 yuan makes yhMoney 6.50; amountDue then
        // derives the amount owed from billMoney and that rebate.
        h.ysMoney = BillLines::amountDue(h.billMoney, h.yhMoney);
        require(TradeBillStore::insertNew(db_, h, BillLines::linesToSave(lines, kind.layout), options_.operatorName,
                                          stampAt(day))
                    == BillStore::Outcome::Saved,
                kind.title, h.billCode);
        // A held bill is recorded in unconfirmed_ and not posted, so owe() and sale() keep it out
        // of the books and out of later returns.
        if (waitsForConfirmation(day)) {
            unconfirmed_.insert(h.billCode);
            return h;
        }
        require(TradeBillPosting::confirm(db_, h.billCode, options_.operatorName, TradeBillPosting::Source::List)
                    == StockPosting::Outcome::Done,
                kind.title, h.billCode);
        return h;
    }

    // For kinds other than transfers, `warehouse` is the bill's only warehouse and `source` stays
    // empty. partner is optional.
    struct StockParty {
        QString warehouse; // the destination of a transfer
        QString source;    // a transfer's
        const Partner* partner = nullptr;
        QString type; // 入库类型 / 出库类型
        QString note;
    };

    void stock(const QString& kindCode, const QDate& day, const StockParty& party, const std::vector<Want>& wants)
    {
        // An empty list makes no bill, so callers may pass whatever their filters left.
        if (wants.empty())
            return;
        const BillKinds::Kind& kind = BillKinds::of(kindCode);
        const Lines lines = linesOf(kind, wants);
        StockBillStore::Header h;
        h.billCode = newCode(kind, day);
        h.date = day;
        h.billMan = DemoShop::employees()[5].name;
        if (party.partner)
            namePartner(h, *party.partner);
        h.inOutType = party.type;
        h.billNote = party.note;
        if (kind.movement == BillKinds::Movement::Transfer) {
            h.inCk = party.warehouse;
            h.outCk = party.source;
        } else {
            h.ckName = party.warehouse;
        }
        // Count bills carry no header quantity or money.
        if (kind.layout != BillKinds::Layout::Count) {
            const BillLines::Totals totals = BillLines::totals(lines, kind.layout);
            h.billQty = totals.qty;
            h.billMoney = totals.money;
        }
        require(StockBillStore::insertNew(db_, kind, h, BillLines::stockLinesToSave(lines, kind.layout),
                                          options_.operatorName, stampAt(day))
                    == BillStore::Outcome::Saved,
                kind.title, h.billCode);
        if (waitsForConfirmation(day))
            return;
        require(StockBillPosting::confirm(db_, kind, h.billCode, options_.operatorName)
                    == StockPosting::Outcome::Done,
                kind.title, h.billCode);
    }

    // Of the last two days' goods bills every third still waits for 审核, as
    // in a shop that confirms at the end of the week.
    bool waitsForConfirmation(const QDate& day)
    {
        // Because && short-circuits, the counter advances only for bills of the last two days.
        // Every third of those bills waits, counted over trade and stock bills together.
        return day.daysTo(options_.lastDay) < 2 && ++recentBills_ % 3 == 0;
    }

    // ------------------------------------------------------------ money

    void moneyRecord(const QString& menuItem, const QDate& day, MoneyRecordStore::Record r)
    {
        // menuItem must name an existing kind, since the result of find() is dereferenced.
        const MoneyRecordKinds::Kind& kind = *MoneyRecordKinds::find(menuItem);
        r.billCode = newCode(kind.table, kind.prefix, day);
        r.date = day;
        // Money records are signed by employee 7 unless the caller named someone.
        if (r.billMan.isEmpty())
            r.billMan = DemoShop::employees()[7].name;
        require(MoneyRecordStore::insertNew(db_, kind, r, options_.operatorName, stampAt(day))
                    == MoneyRecordStore::Outcome::Saved,
                kind.caption, r.billCode);
        if (kind.confirms())
            require(MoneyRecordPosting::confirm(db_, kind.postingTable(), r.billCode, options_.operatorName)
                        == MoneyRecordPosting::Outcome::Done,
                    kind.caption, r.billCode);
        // Opening balances enter the partner's book as documents that are wholly outstanding, so
        // the first settlements pay them. billType 1 is taken as receivable.
        if (kind.family == MoneyRecordKinds::Family::Opening) {
            const bool receivable = kind.billType == 1;
            (receivable ? receivables_ : payables_)[r.cusCode].push_back(
                {day, {r.billCode, r.amount, Decimal(), r.amount, Decimal(), r.amount}});
        }
    }

    // An opening amount, or an advance through `account`.
    void partnerMoney(const QString& menuItem, const QDate& day, const Partner& partner, const Decimal& amount,
                      const QString& note, int account = -1)
    {
        // With account −1, the record has no bank fields.
        MoneyRecordStore::Record r;
        r.cusCode = partner.code;
        r.cusName = partner.name;
        if (account >= 0) {
            r.bankCode = DemoShop::accounts()[static_cast<size_t>(account)].code;
            r.bankName = DemoShop::accounts()[static_cast<size_t>(account)].name;
        }
        r.amount = amount;
        r.note = note;
        moneyRecord(menuItem, day, r);
    }

    void expense(const QDate& day, const QString& type, const Decimal& amount, int account, bool income = false)
    {
        MoneyRecordStore::Record r;
        r.szType = income ? QStringLiteral("日常收入") : QStringLiteral("日常支出");
        r.feeType = type;
        r.amount = amount;
        r.bankCode = DemoShop::accounts()[static_cast<size_t>(account)].code;
        r.bankName = DemoShop::accounts()[static_cast<size_t>(account)].name;
        // The income flag only switches the record between income and spending; the menu item is
        // the same.
        moneyRecord(QStringLiteral("mmSZMoney"), day, r);
    }

    // A receipt or payment over the partner's documents dated before
    // `before`, settled in full, or all but the newest when `partly`.
    void settle(const Settlements::Kind& kind, const QDate& day, const Partner& partner, const QDate& before,
                bool partly, int account)
    {
        // SK works on receivables_ and every other code on payables_. operator[] creates an empty
        // list for a partner with none, which then returns early.
        std::vector<Open>& open = (kind.code == u"SK" ? receivables_ : payables_)[partner.code];
        std::vector<SettlementLines::Document> documents;
        for (const Open& o : open)
            if (o.date < before)
                documents.push_back(o.figures);
        // Documents keep the order they were booked in, so dropping the last leaves the newest
        // open. With a single document, `partly` has no effect.
        if (partly && documents.size() > 1)
            documents.pop_back();
        if (documents.empty())
            return;
        // as the documents chosen in the picker: each row owes its whole outstanding amount
        SettlementLines::Rows rows = SettlementLines::emptyRows(static_cast<int>(documents.size()));
        if (SettlementLines::place(rows, kind, documents, -1).truncated)
            throw fb::Error(QStringLiteral("演示账套的收付款单放不下所有单据。"));
        const std::vector<SettlementStore::Line> lines = SettlementLines::toStore(rows);
        const Decimal total = SettlementLines::total(rows);
        if (total.sign() <= 0)
            return; // returns only: left for a later receipt
        const BillKinds::Kind& billKind = BillKinds::of(kind.code);
        SettlementStore::Header h;
        h.billCode = newCode(billKind, day);
        h.date = day;
        h.billMan = DemoShop::employees()[7].name;
        h.cusCode = partner.code;
        h.cusName = partner.name;
        h.bankCode = DemoShop::accounts()[static_cast<size_t>(account)].code;
        h.bankName = DemoShop::accounts()[static_cast<size_t>(account)].name;
        h.billMoney = total;
        require(SettlementStore::insertNew(db_, kind, h, lines, options_.operatorName, stampAt(day))
                    == BillStore::Outcome::Saved,
                billKind.title, h.billCode);
        // Settlements are posted at once, never held back like goods bills.
        require(SettlementPosting::confirm(db_, h.billCode, options_.operatorName).outcome
                    == SettlementPosting::Outcome::Done,
                billKind.title, h.billCode);
        QStringList settled;
        for (const auto& d : documents)
            settled << d.number;
        // Removing the settled documents by number keeps a later receipt or payment from picking
        // them again.
        std::erase_if(open, [&](const Open& o) { return settled.contains(o.figures.number); });
    }

    void owe(std::map<QString, std::vector<Open>>& book, const TradeBillStore::Header& h)
    {
        // only a confirmed bill is owed
        if (h.ysMoney.isZero() || unconfirmed_.contains(h.billCode))
            return;
        // The header is the one trade() returned, so the rebate and the amount due are those
        // stored.
        book[h.cusCode].push_back({h.date, {h.billCode, h.billMoney, h.yhMoney, h.ysMoney, Decimal(), h.ysMoney}});
    }

    // ------------------------------------------------------------ the days

    void oneDay(const QDate& day)
    {
        if (day == first_)
            openShop(day);
        // Qt numbers Monday 1 to Sunday 7. Main restocks on Monday and Thursday, sends up to 12
        // lines to warehouse 1 on Wednesday and up to 8 to warehouse 2 on Friday. Sunday has 3
        // sales and other days 4 to 6, with a return on about one day in ten.
        const int dow = day.dayOfWeek();
        if (dow == 1 || dow == 4)
            restock(day);
        if (dow == 3)
            transfer(day, 1, 12);
        if (dow == 5)
            transfer(day, 2, 8);
        const int sales = dow == 7 ? 3 : random_.between(4, 6);
        for (int i = 0; i < sales; ++i)
            sale(day);
        if (random_.chance(10))
            saleReturn(day);
        monthly(day);
    }

    // An index into DemoShop::suppliers().
    const Partner& supplierOf(int index) { return DemoShop::suppliers()[static_cast<size_t>(index)]; }

    // The first day: opening amounts, and the first stock bought and spread.
    void openShop(const QDate& day)
    {
        // Five trade customers owe 1 200, 2 050, 2 900, 3 750 and 4 600. Suppliers 0, 2 and 4 are
        // owed 3 600, 5 750 and 7 900.
        const std::vector<Partner>& customers = DemoShop::customers();
        for (int i = 0; i < 5; ++i)
            partnerMoney(QStringLiteral("mmInitGetMoney"), day,
                         customers[static_cast<size_t>(tradeCustomers_[static_cast<size_t>(i)])],
                         whole(1'200 + i * 850), QStringLiteral("上年结转"));
        for (int i = 0; i < 3; ++i)
            partnerMoney(QStringLiteral("mmInitPayMoney"), day, supplierOf(i * 2), whole(3'600 + i * 2'150),
                         QStringLiteral("上年结转"));
        const QString main = DemoShop::warehouses()[0];
        const QString east = DemoShop::warehouses()[2];
        // Per supplier, one purchase fills main up to its target, and about half the goods are
        // also bought straight into warehouse 2 up to that warehouse's target.
        for (const auto& [supplier, codes] : goodsOf_) {
            std::vector<Want> toMain, toEast;
            for (const PickedGoods& g : stockOf(main, codes)) {
                toMain.push_back({g, level(kLevels[0].target, g)});
                if (random_.chance(50))
                    toEast.push_back({g, level(kLevels[2].target, g)});
            }
            const TradeParty party{&supplierOf(supplier), main, DemoShop::employees()[4].name,
                                   QStringLiteral("银行转账"), QStringLiteral("送货上门")};
            owe(payables_, trade(QStringLiteral("JH"), day, party, toMain));
            TradeParty eastParty = party;
            eastParty.warehouse = east;
            owe(payables_, trade(QStringLiteral("JH"), day, eastParty, toEast));
        }
        // Warehouse 1 is then filled from main, up to 400 lines split by transfer() into bills of
        // 60.
        transfer(day, 1, 400);
    }

    // Twice a week the main warehouse orders what runs low from three of
    // its six suppliers in turn.
    void restock(const QDate& day)
    {
        const QString main = DemoShop::warehouses()[0];
        for (int k = 0; k < 3; ++k) {
            // restockTurn_ persists across calls, so each call continues the supplier cycle where
            // the last one stopped. Supplier indexes are taken to run from 0 to goodsOf_.size() −
            // 1.
            const int supplier = (restockTurn_++) % static_cast<int>(goodsOf_.size());
            std::vector<Want> wants;
            // For example, an everyday item at stock 19 against target 60 gives (60 − 19) / 10 =
            // 4.1, rounded to 4, so 40 are ordered.
            for (const PickedGoods& g : stockOf(main, goodsOf_[supplier])) {
                // ordered in whole tens up to about the target
                if (g.stockQty < level(kLevels[0].reorder, g))
                    wants.push_back(
                        {g, std::max(whole(10), ((level(kLevels[0].target, g) - g.stockQty) / whole(10)).roundedTo(0)
                                                    * whole(10))});
            }
            if (wants.empty())
                continue;
            const TradeParty party{&supplierOf(supplier), main, DemoShop::employees()[4].name,
                                   QStringLiteral("月结"), QStringLiteral("送货上门")};
            owe(payables_, trade(QStringLiteral("JH"), day, party, wants));
        }
    }

    // Moves goods from the main warehouse to `to` where they run short there.
    void transfer(const QDate& day, int to, int maxLines)
    {
        const QString main = DemoShop::warehouses()[0];
        QStringList all;
        for (const Goods& g : DemoShop::goods())
            all << g.code;
        // `to` is a warehouse index, 1 or 2 here, and picks that warehouse's levels.
        const Levels levels = kLevels[to];
        const QString toName = DemoShop::warehouses()[to];
        const std::vector<PickedGoods> there = stockOf(toName, all);
        const std::vector<PickedGoods> here = stockOf(main, all);
        std::vector<Want> wants;
        // there[i] and here[i] are the same goods item, because both lists come from the same
        // codes in code order.
        for (size_t i = 0; i < there.size() && static_cast<int>(wants.size()) < maxLines; ++i) {
            const Decimal missing = level(levels.target, there[i]) - there[i].stockQty;
            // For example, at warehouse 1 an everyday item at stock 2 is missing 15 − 2 = 13. It
            // is moved only if main holds at least 26, so main never gives away more than half of
            // it.
            if (there[i].stockQty >= level(levels.reorder, there[i]) || here[i].stockQty < missing * whole(2))
                continue;
            // priced as the transfer screen fills a line (the purchase price)
            wants.push_back({here[i], missing});
        }
        // A first fill goes out in several bills of at most 60 lines.
        for (size_t from = 0; from < wants.size(); from += 60) {
            const std::vector<Want> part(wants.begin() + static_cast<std::ptrdiff_t>(from),
                                         wants.begin() + static_cast<std::ptrdiff_t>(std::min(wants.size(), from + 60)));
            stock(QStringLiteral("DB"), day, {toName, main, nullptr, QString(), QStringLiteral("补货调拨")}, part);
        }
    }

    void sale(const QDate& day)
    {
        // Below 45 sells from warehouse 1 (45%), 45 to 84 from main (40%), and 85 to 99 from
        // warehouse 2 (15%). Only main sells wholesale, to trade customers.
        const int roll = random_.below(100);
        const int warehouse = roll < 45 ? 1 : roll < 85 ? 0 : 2;
        const bool wholesale = warehouse == 0;
        const std::vector<int>& who = wholesale ? tradeCustomers_ : retailCustomers_;
        const int customer = random_.pick(who);
        const int lines = wholesale ? random_.between(3, 10) : random_.between(1, 5);
        const QString ck = DemoShop::warehouses()[static_cast<size_t>(warehouse)];
        std::vector<Want> wants;
        // Twice as many codes are drawn as lines wanted, so goods short in stock can be skipped
        // and the bill can still fill.
        for (const PickedGoods& g : stockOf(ck, randomCodes(lines * 2))) {
            if (static_cast<int>(wants.size()) == lines)
                break;
            // Wholesale takes 3 to 10 of a dear item or 8 to 30 of another; counter sales take 1
            // to 2 or 1 to 5. A line is kept only when stock covers it.
            const Decimal qty = wholesale ? whole(dear(g) ? random_.between(3, 10) : random_.between(8, 30))
                                          : whole(random_.between(1, dear(g) ? 2 : 5));
            if (g.stockQty >= qty)
                wants.push_back({g, qty});
        }
        if (wants.empty())
            return;
        // Counter sales are paid in cash 70% of the time and by the other method otherwise;
        // wholesale goes on monthly account.
        const bool cash = !wholesale && random_.chance(70);
        const TradeParty party{&DemoShop::customers()[static_cast<size_t>(customer)], ck,
                               random_.pick(salesStaff_),
                               wholesale ? QStringLiteral("月结") : cash ? QStringLiteral("现金") : QStringLiteral("微信支付"),
                               wholesale ? QStringLiteral("送货上门") : QStringLiteral("客户自提")};
        // Now and then a good customer gets 5% off every line.
        const Decimal discount = wholesale && random_.chance(15) ? Decimal::fromScaled(95, 2) : whole(1);
        // Only wholesale bills take the rebate rounding; fromScaled(95, 2) is 0.95.
        const TradeBillStore::Header h = trade(QStringLiteral("XS"), day, party, wants, wholesale, discount);
        owe(receivables_, h);
        // The lines of a held bill are not remembered, so returns draw only on confirmed
        // deliveries.
        if (!unconfirmed_.contains(h.billCode))
            for (const Want& w : wants)
                sold_.push_back({day, customer, ck, w.goods.code, w.qty});
    }

    // A customer brings back part of a line delivered in the last month.
    void saleReturn(const QDate& day)
    {
        // Same-day sales are excluded, and sales more than 30 days back drop out: a sale 30 days
        // back still qualifies, one 31 days back does not.
        std::vector<const Sold*> recent;
        for (const Sold& s : sold_)
            if (s.date.daysTo(day) <= 30 && s.date < day)
                recent.push_back(&s);
        if (recent.empty())
            return;
        const Sold& s = *random_.pick(recent);
        // Stock is read for the single sold code in its warehouse, and front() is taken as that
        // goods item.
        const std::vector<PickedGoods> goods = stockOf(s.warehouse, {s.code});
        // At most what the line delivered, and at most 3.
        const Decimal qty = std::min(s.qty, whole(random_.between(1, 3)));
        const TradeParty party{&DemoShop::customers()[static_cast<size_t>(s.customer)], s.warehouse,
                               random_.pick(salesStaff_), QStringLiteral("现金"), QStringLiteral("客户自提")};
        // sold_ is not reduced by a return, so the same line can be returned again later.
        owe(receivables_, trade(QStringLiteral("XT"), day, party, {{goods.front(), qty}}));
    }

    void monthly(const QDate& day)
    {
        const int d = day.day();
        // Counts from 0 for first_'s month, so fourteen months on gives 13.
        const int month = static_cast<int>((day.year() - first_.year()) * 12 + day.month() - first_.month());
        const QDate monthStart(day.year(), day.month(), 1);
        const QString main = DemoShop::warehouses()[0];
        // Rent is paid on the 1st from account 1, utilities on the 5th, transport on the 12th and
        // 26th, and wages on the 15th. Other income arrives on the 18th of months 2, 5, 8 and so
        // on.
        if (d == 1)
            expense(day, QStringLiteral("房租"), whole(2'500), 1);
        if (d == 5)
            expense(day, QStringLiteral("水电费"), whole(random_.between(600, 1'400)), 0);
        if (d == 12 || d == 26)
            expense(day, QStringLiteral("运输费"), whole(random_.between(150, 600)), 0);
        if (d == 15)
            expense(day, QStringLiteral("员工工资"), whole(12'000), 1);
        if (d == 18 && month % 3 == 2)
            expense(day, QStringLiteral("其它收入"), whole(random_.between(200, 500)), 0, true);
        // On the 8th, supplier month mod the supplier count sends two of its codes, starting at
        // position (month mod 5) × 2, so month 3 takes positions 6 and 7. mid() returns fewer
        // codes near the end of the list, and stock() skips an empty result.
        if (d == 8) {
            // samples a supplier sends along go to the counter
            const int supplier = month % static_cast<int>(goodsOf_.size());
            std::vector<Want> wants;
            for (const PickedGoods& g : stockOf(DemoShop::warehouses()[1], goodsOf_[supplier].mid(month % 5 * 2, 2)))
                wants.push_back({g, whole(random_.between(5, 10))});
            stock(QStringLiteral("RK"), day,
                  {DemoShop::warehouses()[1], QString(), &supplierOf(supplier), QStringLiteral("赠品入库"),
                   QStringLiteral("供应商赠品")},
                  wants);
        }
        if (d == 25) {
            std::vector<Want> wants;
            for (const PickedGoods& g : stockOf(main, randomCodes(2)))
                if (g.stockQty >= whole(3))
                    wants.push_back({g, whole(random_.between(1, 3))});
            // Even months book breakage and odd months own use, each issuing 1 to 3 of two random
            // goods held at 3 or more.
            const bool broken = month % 2 == 0;
            stock(QStringLiteral("CK"), day,
                  {main, QString(), nullptr, broken ? QStringLiteral("报损出库") : QStringLiteral("领用出库"),
                   broken ? QStringLiteral("搬运破损") : QStringLiteral("门店自用")},
                  wants);
        }
        if (d == 20) {
            // On the 20th, supplier (month × 7) mod the count takes back two codes from position
            // month mod 6, 2 to 5 each, only where main holds at least 10.
            const int supplier = (month * 7) % static_cast<int>(goodsOf_.size());
            std::vector<Want> wants;
            for (const PickedGoods& g : stockOf(main, goodsOf_[supplier].mid(month % 6, 2)))
                if (g.stockQty >= whole(10))
                    wants.push_back({g, whole(random_.between(2, 5))});
            if (!wants.empty()) {
                const TradeParty party{&supplierOf(supplier), main, DemoShop::employees()[4].name,
                                       QStringLiteral("月结"), QStringLiteral("物流托运")};
                owe(payables_, trade(QStringLiteral("TH"), day, party, wants));
            }
        }
        // The count happens once, on the 28th of month months / 2, so month 3 of a six-month run.
        // Each line's qty of −2 to 1 becomes its counted difference.
        if (d == 28 && month == std::max(options_.months, 1) / 2) {
            // the half-year count: a few differences in every warehouse
            for (const QString& ck : DemoShop::warehouses()) {
                std::vector<Want> wants;
                for (const PickedGoods& g : stockOf(ck, randomCodes(15)))
                    if (g.stockQty > whole(5))
                        wants.push_back({g, whole(random_.between(-2, 1))});
                stock(QStringLiteral("PD"), day, {ck, QString(), nullptr, QString(), QStringLiteral("半年盘点")}, wants);
            }
        }
        // One advance receipt from the last trade customer in month 2 and one advance payment to
        // supplier 2 in month 3, both through account 1.
        if (d == 16 && month == 2)
            partnerMoney(QStringLiteral("mmYsMoney"), day,
                         DemoShop::customers()[static_cast<size_t>(tradeCustomers_.back())], whole(5'000),
                         QStringLiteral("下半年订货预付"), 1);
        if (d == 22 && month == 3)
            partnerMoney(QStringLiteral("mmYfMoney"), day, supplierOf(2), whole(10'000),
                         QStringLiteral("节前备货订金"), 1);
        // Receipts on the 10th cover documents dated before this month's first day. Counter
        // customers pay into account 0 (60%) or 2; trade customers pay into 1 and in 20% of cases
        // leave their newest document open.
        if (d == 10)
            for (const Partner& c : DemoShop::customers()) {
                const bool counter = c.retail;
                settle(Settlements::receipts(), day, c, monthStart, !counter && random_.chance(20),
                       counter ? (random_.chance(60) ? 0 : 2) : 1);
            }
        // Suppliers are paid in full through account 1, for documents dated before the month.
        if (d == 15)
            for (const Partner& s : DemoShop::suppliers())
                settle(Settlements::payments(), day, s, monthStart, false, 1);
    }

    fb::Database& db_;
    Options options_;
    Random random_;
    QDate first_;
    Tdm dm_;
    BillLines::Formats formats_;
    BillLines::PriceRules rules_;
    // Counts every stampAt call over the whole run.
    int stamps_ = 0;
    int restockTurn_ = 0;
    std::vector<QString> salesStaff_;
    std::vector<int> retailCustomers_;
    std::vector<int> tradeCustomers_;
    std::map<int, QStringList> goodsOf_; // by supplier
    // Open documents by partner code: added by owe() and by opening balances, removed by settle().
    std::map<QString, std::vector<Open>> receivables_;
    std::map<QString, std::vector<Open>> payables_;
    // Grows for the whole run and is scanned in full by every return.
    std::vector<Sold> sold_;
    // Codes of bills saved but left waiting for confirmation.
    QSet<QString> unconfirmed_;
    int recentBills_ = 0;
};

} // namespace

void fill(fb::Database& db, const Options& options, const Progress& progress)
{
    // A fresh Generator per call, so the random sequence restarts: equal options on equal
    // templates give equal data.
    Generator(db, options).run(progress);
}

namespace {

const QString kBuildingSuffix = QStringLiteral(".building");

// "<target>.<pid>.<random>.building": a build of its own for every caller,
// so two builds into one target never share a file, and the process that
// owns an abandoned one can be told.
QString newBuildingFile(const QString& target, const QString& templateFile)
{
    // QTemporaryFile replaces XXXXXX with random characters and creates the file exclusively, so
    // target a.fdb in process 4121 gives a.fdb.4121.<six characters>.building. autoRemove is off
    // so the copy survives close().
    QFile source(templateFile);
    if (!source.open(QIODevice::ReadOnly))
        throw fb::Error(QStringLiteral("无法复制账套模板。"));
    QTemporaryFile building(QStringLiteral("%1.%2.XXXXXX%3")
                                .arg(target, QString::number(QCoreApplication::applicationPid()), kBuildingSuffix));
    building.setAutoRemove(false);
    if (!building.open())
        throw fb::Error(QStringLiteral("无法复制账套模板。"));
    const QString name = building.fileName();
    bool copied = true;
    // Copied in 1 MiB chunks. An empty read before the end, a short write or a failed flush counts
    // as failure, and the partial copy is removed.
    while (copied && !source.atEnd()) {
        const QByteArray chunk = source.read(1 << 20);
        copied = !chunk.isEmpty() && building.write(chunk) == chunk.size();
    }
    copied = copied && building.flush();
    building.close();
    if (!copied) {
        QFile::remove(name);
        throw fb::Error(QStringLiteral("无法复制账套模板。"));
    }
    // Readable and writable by the owner only.
    QFile::setPermissions(name, QFile::ReadOwner | QFile::WriteOwner);
    return name;
}

} // namespace

void writeFile(const QString& templateFile, const QString& target, const QString& user, const Options& options,
               const Progress& progress)
{
    // Checked before any copying, so an existing target fails fast.
    if (QFile::exists(target))
        throw fb::Error(QStringLiteral("文件 %1 已存在。").arg(target));
    // Built under a name no list shows, so a failed or interrupted build
    // never leaves a half-filled account set behind.
    const QString building = newBuildingFile(target, templateFile);
    try {
        // Any exception, Cancelled included, removes the copy and is rethrown. The database is
        // detached before the rename.
        fb::Database db = fb::Database::attach(fb::ConnectionParams::embedded(building, user));
        fill(db, options, progress);
        db.detach();
    } catch (...) {
        QFile::remove(building);
        throw;
    }
    // QFile::rename never replaces a file that appeared meanwhile.
    if (!QFile::rename(building, target)) {
        QFile::remove(building);
        throw fb::Error(QStringLiteral("文件 %1 已存在。").arg(target));
    }
}

int removeAbandonedBuilds(const QString& folder)
{
    // Captures the process id between the target name and the dotless random part:
    // "a.fdb.4121.Ab12Cd.building" gives 4121. A name that does not match gets pid 0 and counts as
    // abandoned.
    static const QRegularExpression owned(QStringLiteral("\\.(\\d+)\\.[^.]*\\.building$"));
    int removed = 0;
    for (const QFileInfo& f : QDir(folder).entryInfoList({QStringLiteral("*") + kBuildingSuffix}, QDir::Files)) {
        const QRegularExpressionMatch m = owned.match(f.fileName());
        const qint64 pid = m.hasMatch() ? m.captured(1).toLongLong() : 0;
        // a build still running in another process stays
        const bool running = pid > 0 && (pid == QCoreApplication::applicationPid() || ::kill(static_cast<pid_t>(pid), 0) == 0
                                         || errno == EPERM);
        // kill with signal 0 only probes the process: success, or EPERM for a process of another
        // user, keeps the file, as does this process's own id. A removal that fails is not
        // counted.
        if (!running && QFile::remove(f.absoluteFilePath()))
            ++removed;
    }
    return removed;
}

} // namespace DemoAccountSet
