/*
 * Builds the fixed master data of the demo shop: goods classes and goods, partner classes,
 * customers, suppliers, departments, employees, warehouses and money accounts. Each accessor fills
 * a function-local static once, on its first call, from constant tables and serial counters, so
 * every call returns the same list by reference and nothing depends on time or chance. Records
 * refer to one another by position: a goods' goodsClass indexes goodsClasses(), a class's parent
 * indexes the same list with -1 for a top, partnerClass indexes partnerClasses(), Shelf::supplier
 * indexes suppliers() and an employee's department indexes departments(). Reordering any of these
 * lists changes what those stored indexes point to.
 */
#include "demo/DemoShop.h"

#include <array>

namespace DemoShop {

namespace {

// One class of goods: seven products in two sizes each. Prices in fen; the
// larger size costs `bigFactor` tenths of the smaller.
struct Shelf {
    const char* top;
    const char* name;
    const char* unit;
    const char* small;
    const char* big;
    // Purchase price in fen of product 0 in the small size; later products and the big size are
    // derived from it in catalogue().
    int basePrice;
    // Ten times the big-to-small price ratio: 32 makes the 1.25L size 3.2 times the 330ml one
    // before rounding to jiao.
    int bigFactor;
    // Index into suppliers() of the regular source for every goods on this shelf.
    int supplier;
    std::array<const char*, 7> products;
};

// Twenty-one shelves under seven distinct top classes give 7 + 21 = 28 goods classes and 21 × 7 ×
// 2 = 294 goods; shelf order fixes every goods serial, code and barcode, so reordering renumbers
// them all.
constexpr Shelf kShelves[] = {
    {"饮料", "碳酸饮料", "瓶", "330ml", "1.25L", 200, 32, 0,
     {"可乐", "柠檬汽水", "橙味汽水", "苏打水", "姜汁汽水", "无糖可乐", "葡萄汽水"}},
    {"饮料", "果汁茶饮", "瓶", "500ml", "1L", 250, 18, 0,
     {"橙汁", "苹果汁", "冰红茶", "绿茶", "乌龙茶", "酸梅汤", "椰汁"}},
    {"饮料", "饮用水", "瓶", "550ml", "1.5L", 90, 22, 0,
     {"矿泉水", "纯净水", "天然泉水", "山泉水", "电解质水", "苏打矿泉水", "柠檬味水"}},
    {"饮料", "乳制品", "盒", "250ml", "1L", 220, 34, 1,
     {"纯牛奶", "酸奶", "早餐奶", "核桃奶", "高钙奶", "儿童奶", "燕麦奶"}},
    {"酒类", "白酒", "瓶", "250ml", "500ml", 1800, 19, 2,
     {"高粱酒", "浓香白酒", "清香白酒", "酱香白酒", "二锅头", "米酒", "老窖"}},
    {"酒类", "啤酒", "罐", "330ml", "500ml", 280, 14, 2,
     {"纯生啤酒", "原浆啤酒", "小麦啤酒", "黑啤", "清爽啤酒", "精酿啤酒", "冰啤"}},
    {"酒类", "葡萄酒", "瓶", "375ml", "750ml", 3800, 19, 2,
     {"干红葡萄酒", "干白葡萄酒", "桃红葡萄酒", "甜白葡萄酒", "起泡酒", "赤霞珠干红", "梅洛干红"}},
    {"休闲食品", "饼干糕点", "包", "100g", "400g", 350, 35, 1,
     {"苏打饼干", "夹心饼干", "黄油曲奇", "蛋黄派", "威化饼", "沙琪玛", "鸡蛋卷"}},
    {"休闲食品", "坚果炒货", "袋", "150g", "500g", 1200, 32, 3,
     {"开心果", "腰果", "碧根果", "五香瓜子", "花生米", "巴旦木", "混合坚果"}},
    {"休闲食品", "糖果巧克力", "盒", "50g", "200g", 600, 35, 1,
     {"牛奶巧克力", "黑巧克力", "奶糖", "水果硬糖", "薄荷糖", "水果软糖", "棒棒糖"}},
    {"休闲食品", "膨化食品", "包", "70g", "150g", 320, 19, 1,
     {"原味薯片", "虾条", "玉米片", "锅巴", "米饼", "海苔", "爆米花"}},
    {"粮油调味", "大米面粉", "袋", "2.5kg", "5kg", 1800, 19, 3,
     {"东北大米", "香米", "糯米", "高筋面粉", "中筋面粉", "鸡蛋挂面", "小米"}},
    {"粮油调味", "食用油", "桶", "1.8L", "5L", 2800, 26, 3,
     {"花生油", "大豆油", "菜籽油", "玉米油", "葵花籽油", "芝麻油", "橄榄油"}},
    {"粮油调味", "调味品", "瓶", "500ml", "1.6L", 550, 28, 3,
     {"生抽", "老抽", "陈醋", "香醋", "蚝油", "料酒", "鱼露"}},
    {"日用百货", "纸品", "提", "小包", "家庭装", 600, 80, 4,
     {"抽纸", "卷纸", "手帕纸", "湿巾", "厨房纸", "面巾纸", "餐巾纸"}},
    {"日用百货", "清洁用品", "瓶", "500g", "2kg", 700, 35, 4,
     {"洗衣液", "洗洁精", "洗衣粉", "消毒液", "玻璃清洁剂", "洁厕剂", "地板清洁剂"}},
    {"日用百货", "厨房用品", "包", "小号", "大号", 400, 18, 4,
     {"保鲜膜", "保鲜袋", "垃圾袋", "一次性筷子", "纸杯", "铝箔纸", "洗碗布"}},
    {"个人护理", "洗发沐浴", "瓶", "200ml", "750ml", 1200, 30, 4,
     {"洗发水", "护发素", "沐浴露", "香皂", "洗手液", "洗面奶", "润肤乳"}},
    {"个人护理", "口腔护理", "支", "单支", "三支装", 600, 26, 4,
     {"牙膏", "牙刷", "漱口水", "牙线", "电动牙刷刷头", "儿童牙膏", "美白牙膏"}},
    {"文具", "书写工具", "支", "0.5mm", "0.7mm", 120, 15, 5,
     {"中性笔", "圆珠笔", "自动铅笔", "记号笔", "荧光笔", "钢笔", "白板笔"}},
    {"文具", "本册纸张", "本", "A5", "A4", 250, 18, 5,
     {"笔记本", "作业本", "便利贴", "复印纸", "文件夹", "信封", "档案袋"}},
};

// Three house brands per top class, taken in turn by the products.
struct Brands {
    const char* top;
    std::array<const char*, 3> names;
};
// Found by comparing `top` bytes with Shelf::top, so each top used in kShelves needs a row here
// spelled identically.
constexpr Brands kBrands[] = {
    {"饮料", {"清泉", "果园", "鲜达"}},   {"酒类", {"酒乡", "麦田", "葡园"}},
    {"休闲食品", {"香脆坊", "果仁家", "甜心"}}, {"粮油调味", {"金穗", "田园", "厨香"}},
    {"日用百货", {"洁雅", "净一", "家安"}}, {"个人护理", {"清逸", "齿白", "柔肤"}},
    {"文具", {"墨林", "学友", "书香"}},
};

// Only the 书写工具 shelf takes a colour, cycling by product position plus size.
constexpr const char* kInkColours[] = {"黑色", "蓝色", "红色"};

// The literals in this file are UTF-8 source text, so converting them as UTF-8 keeps the Chinese
// names intact.
QString u(const char* text)
{
    return QString::fromUtf8(text);
}

// Fen counts go in with two decimal places, so 740 stands for 7.40.
Decimal fen(qint64 value)
{
    return Decimal::fromScaled(value, 2);
}

// An EAN-13 code "69" + twelve-digit body + check digit.
QString barcode(int serial)
{
    // Pads 1'234'000'000 + serial to ten digits, so serials 1 to 294 give bodies 691234000001 to
    // 691234000294; digits are weighted 1,3,1,3 from the left. Serial 1 sums to 58, so the check
    // digit is (10 − 8) % 10 = 2 and the code is 6912340000012.
    const QString body = QStringLiteral("69%1").arg(1'234'000'000 + serial, 10, 10, QLatin1Char('0'));
    int sum = 0;
    for (int i = 0; i < body.size(); ++i)
        sum += (body[i].unicode() - '0') * (i % 2 ? 3 : 1);
    return body + QString::number((10 - sum % 10) % 10);
}

// A shelf price in fen rounded to whole jiao, as a shop would price it.
qint64 toJiao(qint64 value)
{
    // Rounds half up to a multiple of ten for non-negative values: 736 becomes 740, 344 becomes
    // 340.
    return (value + 5) / 10 * 10;
}

// Eleven digits: "1", the `start` digit, then nine zero-padded digits scrambled from the serial.
// Serial 1 with start 3 gives 123456789 + 7919113 = 131375902, so 13131375902; the serials passed
// here stay below 90, so the product fits in an int.
QString phone(int serial, int start)
{
    return QStringLiteral("1%1%2").arg(start).arg((123'456'789 + serial * 7'919'113) % 1'000'000'000, 9, 10,
                                                  QLatin1Char('0'));
}

// A letter and a five-digit zero-padded serial, such as S00001.
QString code(QChar letter, int serial)
{
    return QStringLiteral("%1%2").arg(letter).arg(serial, 5, 10, QLatin1Char('0'));
}

struct Catalogue {
    std::vector<GoodsClass> classes;
    std::vector<Goods> goods;
};

// Built once on the first call by the initialising lambda; the static outlives all callers, so the
// accessors below can hand out references.
const Catalogue& catalogue()
{
    static const Catalogue c = [] {
        Catalogue out;
        // Tops are pushed first, in order of first appearance, so a top's index in `tops` equals
        // its index in out.classes.
        QStringList tops;
        for (const Shelf& s : kShelves) {
            const QString top = u(s.top);
            if (!tops.contains(top)) {
                tops << top;
                out.classes.push_back({top, -1});
            }
        }
        // Goods serials run on across all shelves: each product takes two consecutive serials,
        // small size first.
        int serial = 0;
        for (const Shelf& s : kShelves) {
            const int topIndex = static_cast<int>(tops.indexOf(u(s.top)));
            out.classes.push_back({u(s.name), topIndex});
            const int classIndex = static_cast<int>(out.classes.size()) - 1;
            const Brands* brands = nullptr;
            for (const Brands& b : kBrands)
                if (qstrcmp(b.top, s.top) == 0)
                    brands = &b;
            for (int p = 0; p < static_cast<int>(s.products.size()); ++p) {
                for (int size = 0; size < 2; ++size) {
                    ++serial;
                    Goods g;
                    g.code = code(QLatin1Char('S'), serial);
                    // Brands rotate by product position, so products 0, 3 and 6 of a shelf share
                    // the first brand of its top.
                    g.brand = u(brands->names[static_cast<size_t>(p % 3)]);
                    g.name = g.brand + u(s.products[static_cast<size_t>(p)]);
                    g.spec = u(size ? s.big : s.small);
                    g.unit = u(s.unit);
                    if (qstrcmp(s.name, "书写工具") == 0)
                        g.colour = u(kInkColours[static_cast<size_t>((p + size) % 3)]);
                    g.barcode = barcode(serial);
                    g.goodsClass = classIndex;
                    g.supplier = s.supplier;
                    // The purchase price rises by 15% of base per product position, truncated,
                    // then the big size is scaled by bigFactor tenths. Carbonated drinks, product
                    // 1, big size: 200 + 200·1·15/100 = 230, then 230·32/10 = 736, rounded to 740
                    // fen.
                    qint64 in = s.basePrice + s.basePrice * p * 15 / 100;
                    if (size)
                        in = in * s.bigFactor / 10;
                    in = toJiao(in);
                    // The sale price markup drops 4 points per product position and 3 for the big
                    // size; continuing the example, 740·(145 − 7)/100 = 1021, rounded to 1020 fen.
                    g.inPrice = fen(in);
                    // 20% to 45% on top, the cheap items carrying the most
                    g.outPrice = fen(toJiao(in * (145 - (p * 4 + size * 3)) / 100));
                    // per goods, for every warehouse: what even the branch should not fall below
                    g.low = Decimal::fromInt(size ? 2 : 3);
                    g.high = Decimal::fromInt(size ? 200 : 400);
                    out.goods.push_back(g);
                }
            }
        }
        return out;
    }();
    return c;
}

} // namespace

// Both accessors read the one catalogue, so each goods' goodsClass stays a valid index into
// goodsClasses().
const std::vector<GoodsClass>& goodsClasses()
{
    return catalogue().classes;
}

const std::vector<Goods>& goods()
{
    return catalogue().goods;
}

// Two tops, 0 for customers and 1 for suppliers, then their children; customers() uses classes 2
// to 4 and suppliers() uses 5 to 7.
const std::vector<GoodsClass>& partnerClasses()
{
    static const std::vector<GoodsClass> classes = {
        {u("客户"), -1},         {u("供应商"), -1},          {u("零售门店"), 0},
        {u("批发客户"), 0},      {u("单位客户"), 0},         {u("食品饮料供应商"), 1},
        {u("日化百货供应商"), 1}, {u("文具供应商"), 1},
    };
    return classes;
}

const std::vector<Partner>& customers()
{
    // 44 customers in fixed order: one walk-in, 28 retail shops, 9 wholesalers and 6 institutions,
    // coded K00001 to K00044 in that order.
    static const std::vector<Partner> list = [] {
        constexpr const char* places[] = {"城南", "城北", "东门", "西街", "新华路", "人民路", "解放路", "建设路",
                                          "滨江", "河西", "光明路", "长青路", "文化路", "中山路"};
        constexpr const char* shops[] = {"便利店", "超市", "商行", "食杂店"};
        constexpr const char* wholesale[] = {"商贸有限公司", "批发部", "贸易商行"};
        constexpr const char* units[] = {"实验小学食堂", "第二中学", "人民医院后勤部", "恒达物业公司",
                                         "兴业机械厂工会", "市图书馆"};
        constexpr const char* surnames[] = {"张", "王", "李", "赵", "刘", "陈", "杨", "黄", "周", "吴", "徐", "孙"};
        std::vector<Partner> out;
        int serial = 0;
        // Serial is incremented before use, so the walk-in is K00001; contact, phone and address
        // all derive from that same serial.
        const auto add = [&](const QString& name, int cls, bool retail) {
            Partner p;
            p.code = code(QLatin1Char('K'), ++serial);
            p.name = name;
            p.man = u(surnames[serial % 12]) + (serial % 3 ? u("先生") : u("女士"));
            p.phone = phone(serial, 3);
            // The house number is 10 + (serial·7 mod 190), so it lies between 10 and 199; serial 1
            // gives 城北17号.
            p.addr = u(places[serial % 14]) + QStringLiteral("%1号").arg(10 + serial * 7 % 190);
            p.partnerClass = cls;
            p.retail = retail;
            out.push_back(p);
        };
        add(u("零售散客"), 2, true);
        // Each place gets two shop kinds: place k pairs with kind k%4 in the first round and
        // (k+3)%4 in the second, so no name repeats; i = 14 gives 城南食杂店.
        for (int i = 0; i < 14 * 2; ++i)
            add(u(places[i % 14]) + u(shops[(i + i / 14) % 4]), 2, true);
        // Step 5 shares no factor with 14, so the nine wholesalers land on nine different places.
        for (int i = 0; i < 9; ++i)
            add(u(places[(i * 5 + 3) % 14]) + u(wholesale[i % 3]), 3, false);
        for (const char* name : units)
            add(u(name), 4, false);
        return out;
    }();
    return list;
}

const std::vector<Partner>& suppliers()
{
    // Index = the supplier of the goods' shelves (Shelf::supplier); later
    // ones are second sources that appear on returns only.
    static const std::vector<Partner> list = [] {
        constexpr const char* names[] = {
            "清泉饮品有限公司", "鲜达食品有限公司", "酒乡酒业有限公司", "金穗粮油贸易公司", "洁雅日化有限公司",
            "墨林文具厂", "华联食品批发公司", "顺达副食品有限公司", "惠民日用品批发部", "远通贸易有限公司",
            "丰收农产品合作社", "宏图纸业有限公司", "佳美百货批发中心", "福满楼食品厂", "一品调味品厂",
            "绿源饮用水公司", "新世纪商贸公司", "大洋进出口贸易公司", "康健乳业有限公司", "东方文化用品公司"};
        // Partner class per supplier, indexing partnerClasses(): 5 food and drink, 6 household
        // goods, 7 stationery.
        constexpr int classes[] = {5, 5, 5, 5, 6, 7, 5, 5, 6, 6, 5, 6, 6, 5, 5, 5, 6, 6, 5, 7};
        std::vector<Partner> out;
        for (int i = 0; i < 20; ++i) {
            Partner p;
            p.code = code(QLatin1Char('G'), i + 1);
            p.name = u(names[i]);
            p.man = QStringLiteral("%1经理").arg(u(i % 2 ? "王" : "林"));
            p.phone = phone(i + 40, 5);
            // Indexes divisible by three get 工业园区, the rest 经济开发区; the house number is i·11 + 8.
            p.addr = u(i % 3 ? "经济开发区" : "工业园区") + QStringLiteral("%1号").arg(i * 11 + 8);
            p.partnerClass = classes[i];
            out.push_back(p);
        }
        return out;
    }();
    return list;
}

const std::vector<GoodsClass>& departments()
{
    static const std::vector<GoodsClass> list = {
        {u("销售部"), -1}, {u("采购部"), -1}, {u("仓储部"), -1}, {u("财务部"), -1}};
    return list;
}

const std::vector<Employee>& employees()
{
    static const std::vector<Employee> list = [] {
        struct Row {
            const char* name;
            const char* sex;
            int department;
            bool sales;
        };
        constexpr Row rows[] = {{"张明", "男", 0, true},  {"李娜", "女", 0, true}, {"杨帆", "男", 0, true},
                                {"陈静", "女", 0, true},  {"刘洋", "男", 1, false}, {"王强", "男", 2, false},
                                {"周磊", "男", 2, false}, {"赵敏", "女", 3, false}};
        std::vector<Employee> out;
        int serial = 0;
        for (const Row& r : rows) {
            ++serial;
            // The department value indexes departments(); only the four 销售部 staff are flagged for
            // sales.
            out.push_back({code(QLatin1Char('E'), serial), u(r.name), u(r.sex), phone(serial + 80, 8), r.department,
                           r.sales});
        }
        return out;
    }();
    return list;
}

const QStringList& warehouses()
{
    static const QStringList list = {u("总仓库"), u("门市仓"), u("城东分仓")};
    return list;
}

// Three money accounts coded 001 to 003; the first two carry 20,000 and 300,000, the third a
// default-constructed Decimal.
const std::vector<Account>& accounts()
{
    static const std::vector<Account> list = {{QStringLiteral("001"), u("现金"), Decimal::fromInt(20'000)},
                                              {QStringLiteral("002"), u("工商银行"), Decimal::fromInt(300'000)},
                                              {QStringLiteral("003"), u("微信收款"), Decimal()}};
    return list;
}

QString companyName()
{
    return u("禾岚商贸（演示）");
}

} // namespace DemoShop
