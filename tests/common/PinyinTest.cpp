#include "common/Pinyin.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr int kWhole = kPinyinWholeSyllables;
constexpr int kMark = kPinyinMarkUnmapped;
constexpr int kKeep = kPinyinKeepOther;

std::string Code(const char* utf8, int flags, int maxLen = 255)
{
    return MakePinyinCode(QString::fromUtf8(utf8), flags, maxLen).toStdString();
}

std::string GbkCode(const QByteArray& gbk, int flags, int maxLen = 255)
{
    return MakePinyinCodeFromGbk(gbk, flags, maxLen).toStdString();
}

struct Case {
    const char* text;
    int flags;
    const char* expected;
};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << '"' << c.text << "\" flags " << c.flags;
}

class PinyinCode : public testing::TestWithParam<Case> {};

TEST_P(PinyinCode, MakesTheExpectedCode)
{
    const Case& c = GetParam();
    EXPECT_EQ(Code(c.text, c.flags), c.expected);
}

// How the screens call it (flags 2) on the names people type.
INSTANTIATE_TEST_SUITE_P(Names, PinyinCode,
                         testing::Values(Case{"商品资料", kMark, "SPZL"}, Case{"5号电池", kMark, "5HDC"},
                                         Case{"红色T恤", kMark, "HSTX"}, Case{"北京", kMark, "BJ"},
                                         Case{"仓库", kMark, "CK"}, Case{"进销存", kMark, "JXC"},
                                         Case{"华为Mate60 Pro手机", kMark, "HWMATE60PROSJ"},
                                         Case{"康师傅 红烧牛肉面(袋)", kMark, "KSFHSNRMD"},
                                         Case{"A4复印纸 70g/500张", kMark, "A4FYZ70G500Z"}, Case{"", kMark, ""}));

INSTANTIATE_TEST_SUITE_P(WholeSyllables, PinyinCode,
                         testing::Values(Case{"北京", kWhole, "BEIJING"}, Case{"进销存", kWhole | kMark, "JINXIAOCUN"},
                                         Case{"双床", kWhole, "SHUANGCHUANG"}, Case{"女绿略", kWhole, "NVLVLVE"},
                                         Case{"A4纸", kWhole, "A4ZHI"}, Case{"嗯", kWhole, "EN"}));

// Single-byte characters other than letters and digits.
INSTANTIATE_TEST_SUITE_P(Punctuation, PinyinCode,
                         testing::Values(Case{"A-1 b/2", 0, "A1B2"}, Case{"A-1 b/2", kMark, "A1B2"},
                                         Case{"A-1 b/2", kKeep, "A-1 B/2"}, Case{"a_b.c", kKeep | kMark, "A_B.C"},
                                         Case{"纸-巾", kKeep, "Z-J"}, Case{"\t", kKeep, "\t"},
                                         // The euro sign is GBK's single byte 0x80.
                                         Case{"€9", 0, "9"}, Case{"€9", kKeep, "€9"}));

// Double-byte characters with no pinyin: GBK punctuation, kana, pinyin
// letters, box drawing.
INSTANTIATE_TEST_SUITE_P(Unmapped, PinyinCode,
                         testing::Values(Case{"衬衫、裤子", kMark, "CS?KZ"}, Case{"衬衫、裤子", 0, "CSKZ"},
                                         Case{"あア", kMark, "??"}, Case{"あア", kKeep, ""}, Case{"é", kMark, "?"},
                                         Case{"─", kMark, "?"}, Case{"〆", kWhole | kMark, "?"}));

// Full-width ASCII keeps only letters and digits, in their own case, and
// never gives "?".
INSTANTIATE_TEST_SUITE_P(FullWidth, PinyinCode,
                         testing::Values(Case{"ＡＢ１２", kMark, "AB12"}, Case{"ａｂｃ", kMark, "abc"},
                                         Case{"Ｘ型ｚ", kWhole, "XXINGz"}, Case{"（！＃）", kMark | kKeep, ""},
                                         Case{"０９", 0, "09"}));

INSTANTIATE_TEST_SUITE_P(Greek, PinyinCode,
                         testing::Values(Case{"α", kMark, "A"}, Case{"θ", kMark, "TH"}, Case{"ψ", kMark, "PS"},
                                         Case{"ΑΒΓΔΕΖΗΘ", 0, "ABGDEZETH"}, Case{"ικλμνξοπ", 0, "IKLMNXOP"},
                                         Case{"ΡΣΤΥΦΧΨΩ", 0, "RSTUPHKHPSO"}, Case{"ω射线", kMark, "OSX"},
                                         // Vertical presentation forms share the Greek row.
                                         Case{"︵", kMark, "?"}, Case{"︵", 0, ""}));

INSTANTIATE_TEST_SUITE_P(NumberedForms, PinyinCode,
                         testing::Values(Case{"⑤", kMark, "5"}, Case{"⒇", kMark, "20"}, Case{"ⅲ", kMark, "3"},
                                         Case{"ⅰⅹ", 0, "110"}, Case{"⒈⒛", 0, "120"}, Case{"⑴⑽", 0, "110"},
                                         Case{"①⑩", 0, "110"}, Case{"㈠㈩", 0, "110"}, Case{"第⑶号", kMark, "D3H"},
                                         // Capital Roman numerals are not among the numbers.
                                         Case{"Ⅲ", kMark, ""}, Case{"Ⅻ", kMark | kKeep, ""}));

// Characters GBK cannot encode count as unmapped, one "?" each.
INSTANTIATE_TEST_SUITE_P(OutsideGbk, PinyinCode,
                         testing::Values(Case{"A😀B", kMark, "A?B"}, Case{"A😀B", 0, "AB"},
                                         Case{"😀😀", kMark | kKeep, "??"}, Case{"𠀀米", kMark, "?M"},
                                         Case{"•", kMark, "?"}, Case{"ς", kWhole | kMark, "?"}));

// One fixed reading per character; these are the ones a shop notices.
INSTANTIATE_TEST_SUITE_P(FixedReadings, PinyinCode,
                         testing::Values(Case{"行", kWhole, "XING"}, Case{"长", kWhole, "ZHANG"},
                                         Case{"重", kWhole, "ZHONG"}, Case{"乐", kWhole, "LE"},
                                         Case{"便", kWhole, "BIAN"}, Case{"地", kWhole, "DI"},
                                         Case{"单", kWhole, "DAN"}, Case{"会", kWhole, "HUI"},
                                         Case{"还", kWhole, "HAI"}, Case{"谁", kWhole, "SHUI"}));

// Characters whose first reading is an interjection, colloquial or dialect
// syllable outside standard Mandarin get the nearest standard one.
INSTANTIATE_TEST_SUITE_P(StandardSyllables, PinyinCode,
                         testing::Values(Case{"谁", kWhole, "SHUI"}, Case{"谁", kMark, "S"}, Case{"嗯", kWhole, "EN"},
                                         Case{"嗯", kMark, "E"}, Case{"剋", kWhole, "KE"}, Case{"呣", kWhole, "MOU"},
                                         Case{"噷", kWhole, "HEN"}, Case{"挼", kWhole, "RUO"}, Case{"欻", kWhole, "XU"},
                                         Case{"歘", kWhole, "XU"}, Case{"覅", kWhole, "FEI"}, Case{"黁", kWhole, "NEN"},
                                         // Standard syllables of their own, kept as they are.
                                         Case{"扽", kWhole, "DEN"}, Case{"囖", kWhole, "LO"}, Case{"哟", kWhole, "YO"},
                                         Case{"哦", kWhole, "O"}));

struct CutCase {
    const char* text;
    int flags;
    int maxLen;
    const char* expected;
};

TEST(PinyinCodeLength, IsCutToMaxLen)
{
    const std::vector<CutCase> cases = {
        {"商品资料", kMark, 3, "SPZ"},
        {"商品资料", kMark, 4, "SPZL"},
        {"北京", kWhole, 5, "BEIJI"},
        {"⒇⒇", 0, 3, "202"},
        {"θ", 0, 1, "T"},
        {"A😀B", kMark, 2, "A?"},
        {"商品", kMark, 0, ""},
        {"商品", kMark, -1, ""},
    };
    for (const CutCase& c : cases)
        EXPECT_EQ(Code(c.text, c.flags, c.maxLen), c.expected)
            << c.text << " flags " << c.flags << " maxLen " << c.maxLen;
}

TEST(PinyinCodeLength, LongTextKeepsGoingPastTheConversionBuffer)
{
    QString text;
    std::string expected;
    for (int i = 0; i < 1500; ++i) {
        text += QString::fromUtf8(i % 3 == 0 ? "货" : i % 3 == 1 ? "😀" : "7");
        expected += i % 3 == 0 ? "H" : i % 3 == 1 ? "?" : "7";
    }
    EXPECT_EQ(MakePinyinCode(text, kMark, 5000).toStdString(), expected);
    EXPECT_EQ(MakePinyinCode(text, kMark, 1000).toStdString(), expected.substr(0, 1000));
}

struct GbkCase {
    QByteArray bytes;
    int flags;
    const char* expected;
};

// Byte sequences no conversion produces, which the scan must still take
// apart the same way every time.
TEST(PinyinCodeFromGbk, ScansRawBytes)
{
    const std::vector<GbkCase> cases = {
        {QByteArray("\xB1\xB1\xBE\xA9"), kMark, "BJ"},        // 北京
        {QByteArray("\xB1\xB1\xBE"), kMark, "B"},             // lead alone at the end
        {QByteArray("\xB1\xB1\xBE"), kKeep, "B\xEF\xBF\xBD"}, // ... kept as U+FFFD
        {QByteArray("\xBE"
                    "1a"),
         kMark, "1A"},                                             // lead before a digit
        {QByteArray("\xBE\x3F\xB1\xB1"), kKeep, "\xEF\xBF\xBD?B"}, // lead before "?"
        {QByteArray("\xA2\x40"), kMark, "?"},                      // numbered row below 0xA1
        {QByteArray("\xA2\x40"), 0, ""},
        {QByteArray("\xA2\xAB\xA2\xE3\xA2\xFE"), kMark, ""}, // gaps in the numbered row
        {QByteArray("\xA3\x41\xA3\xB5"), kMark, "5"},        // full-width row, low trail
        {QByteArray("\xA6\xB9\xA6\xD9"), kMark, "??"},       // just past the Greek letters
        {QByteArray("\xA6\xB9"), 0, ""},
        {QByteArray("\xFF\x40"), kMark, "?"}, // lead 0xFF: no GBK code
        {QByteArray("\xB1\xFF"), kMark, "?"}, // trail 0xFF
        {QByteArray("\xB1\x7F"), kMark, "?"}, // trail 0x7F
        {QByteArray("\x80"
                    "A"),
         kKeep,
         "\xE2\x82\xAC"
         "A"},
        {QByteArray(), kMark, ""},
    };
    for (const GbkCase& c : cases)
        EXPECT_EQ(GbkCode(c.bytes, c.flags), c.expected) << c.bytes.toHex().toStdString() << " flags " << c.flags;
}

// Initials checked one character at a time. Characters with several
// readings are here only when all of them share the initial.
struct InitialRow {
    char initial;
    const char* characters;
};

const InitialRow kInitials[] = {
    {'A', "爱安按暗岸案昂凹熬袄奥澳阿啊"},
    {'B', "八巴把白百摆败拜班般板版办半伴帮绑棒包宝饱保报抱杯悲北贝备倍被本笨泵鼻比笔币必毕闭边编扁变便遍标表别宾冰兵饼"
          "病拨波玻菠播伯脖博补不布步部"},
    {'C', "擦猜才材财采彩菜参餐残仓苍舱藏操槽草册侧测层插茶查察差拆柴产厂场尝常超潮车彻尘沉陈衬称成承城乘程橙吃池迟尺齿"
          "翅充冲虫抽绸筹丑出初除厨橱储处触川穿传船窗床创吹炊垂春纯唇词瓷辞磁此次刺葱聪从粗促醋村存寸错"},
    {'D', "搭达答打大呆代带贷待袋戴单担胆但淡蛋弹当挡党刀导岛倒到道稻得灯登等低滴笛底弟帝递第典点电垫店掉吊钓调跌碟蝶丁"
          "顶订定丢东冬懂动冻洞都斗豆读独堵赌杜肚度渡端短段断锻堆队对吨蹲盾顿多夺朵躲"},
    {'E', "鹅额恶饿儿耳二而"},
    {'F', "发乏罚阀法帆番翻凡烦繁反返犯饭范贩方芳防房仿访纺放飞非肥废沸费分纷芬粉份奋丰风枫封疯峰锋蜂逢缝凤否夫肤扶服浮"
          "符幅福府斧辅腐父付妇负附复副富腹覆"},
    {'G', "该改盖概干甘杆肝赶敢感刚钢缸港高糕搞稿告哥鸽割歌革格隔个各给根跟更耕工弓公功攻供宫恭巩拱共贡勾沟钩狗构购够估"
          "姑孤菇古谷股骨鼓固故顾瓜刮挂乖怪关观官冠管馆惯灌罐光广归规龟轨鬼柜贵桂滚棍锅国果裹过"},
    {'H', "孩海害含寒韩汉汗旱焊航毫豪好号浩耗喝合何和河核盒荷贺黑很恨恒横衡轰红宏洪虹鸿猴后厚候呼忽壶湖葫糊蝴虎互户护花"
          "华滑化划画话怀坏欢环缓换唤黄皇煌灰挥恢回毁汇会绘惠婚浑魂混活火伙货获"},
    {'J', "机肌鸡积基激及吉级即极急集辑籍计记纪技际剂季既济继寄加夹佳家嘉甲价驾架假嫁间肩艰兼监煎拣俭减剪检简见件建剑健"
          "舰渐践鉴键箭江将姜浆讲奖降交郊胶焦角饺脚搅叫轿较教窖阶接街节杰洁结捷截姐解介戒届界借巾斤今金津筋仅紧锦尽进近"
          "晋浸禁京经惊晶睛精井景警净径竞竟敬境静镜纠究九久酒旧救就舅居局菊橘举巨句拒具俱剧据距聚卷倦绢决绝觉军均君菌"},
    {'K', "咖卡开凯刊砍看康抗炕考烤靠科棵颗壳可渴克刻客课肯坑空孔控口扣枯哭苦库裤酷夸垮跨块快宽款筐狂矿框况亏葵魁昆捆困"
          "扩括阔"},
    {'L', "拉啦喇蜡辣来赖兰拦栏蓝篮览懒烂狼廊朗浪捞劳牢老乐勒雷蕾垒泪类累冷梨离璃礼李里理力历厉立丽利励例栗粒俩连帘莲联"
          "廉脸练炼恋链良凉梁粮两亮辆量晾疗聊料列劣烈猎裂邻林临淋磷灵铃陵零龄领另令溜刘流留琉硫柳六龙笼隆垄拢楼漏露炉芦"
          "卢鲁陆录鹿路驴旅铝屡律虑率绿卵乱掠略伦轮论罗萝逻锣箩骡螺裸洛络骆落"},
    {'M', "妈麻马码蚂骂吗埋买迈麦卖脉蛮满慢漫忙芒盲茫猫毛矛茅茂冒贸帽貌么没眉梅煤霉每美妹门闷萌盟猛蒙孟梦迷米秘密蜜眠棉"
          "免面苗描秒妙庙灭民敏名明鸣铭命摸模膜摩磨蘑抹末沫陌莫墨默谋某母亩木目牧墓幕慕"},
    {'N', "拿哪那纳乃奶耐男南难囊恼脑闹呢内嫩能尼泥你拟逆年念娘酿鸟尿捏您宁凝牛扭纽农浓弄奴努怒女暖挪诺"},
    {'O', "欧偶藕殴鸥呕"},
    {'P', "爬怕拍排牌派攀盘判叛盼庞旁胖抛炮跑泡陪培赔佩配喷盆朋棚蓬硼鹏捧碰批披皮疲脾匹屁片偏篇骗漂飘票拼贫品聘乒平评凭"
          "苹瓶萍坡泼婆破魄剖铺葡蒲朴普谱"},
    {'Q', "七妻期欺漆齐其奇歧骑棋旗企启起气汽弃器恰千迁牵铅谦签前钱钳潜浅欠歉枪腔强墙抢敲乔桥巧切且窃亲侵琴勤青轻氢倾清"
          "情晴请庆穷秋求球区曲驱屈渠取去趣圈全权泉拳犬劝券缺却确裙群"},
    {'R', "然燃染嚷壤让饶扰绕惹热人仁忍认任扔仍日绒荣容溶熔融柔肉如乳入软锐瑞润若弱"},
    {'S', "撒洒萨赛三伞散桑嗓丧扫嫂色森僧杀沙纱砂傻筛晒山删衫闪陕扇善伤商赏上尚烧稍勺少绍哨舌蛇舍设社射摄申伸身深神审婶"
          "肾甚渗升生声牲绳省圣胜盛剩尸失师诗施湿十什石时识实拾食史使始驶士氏市示式事势视试饰室是适释收手守首寿受售兽瘦"
          "书叔殊梳舒疏输蔬熟暑属署鼠数术束述树竖刷耍衰摔甩帅双霜爽谁水税睡顺说丝司私思斯撕死四寺饲松宋送搜艘苏俗诉素速"
          "宿塑酸蒜算虽随岁碎穗孙损笋缩所索锁"},
    {'T', "他她它塔踏台抬太态泰贪摊滩坛谈潭坦毯叹炭探汤唐堂糖塘躺趟烫涛掏桃逃陶淘萄讨套特疼腾藤梯踢提题蹄体替天添田甜填"
          "挑条跳贴铁厅听亭庭停挺通同铜童统桶筒痛偷头投透突图徒涂途土吐兔团推腿退吞屯托拖脱驼妥拓"},
    {'W', "挖蛙娃瓦袜歪外弯湾丸完玩顽晚碗万汪王网往忘旺望危威微为围违唯维伟伪尾委卫未位味胃喂温文纹闻蚊稳问翁窝我沃卧握"
          "乌污屋无吴五午伍武舞务物误雾"},
    {'X', "夕西吸希析息牺悉惜稀溪锡熄膝习席袭洗喜戏系细虾瞎峡狭霞下吓夏仙先纤鲜闲弦咸衔显险县现线限宪陷馅羡献乡相香箱详"
          "祥享响想向项象像橡削消宵销小晓孝效校笑些歇协斜携鞋写泄泻卸谢心辛欣新薪信兴星腥刑形型醒杏幸性姓兄凶胸雄熊休修"
          "秀袖绣锈须虚需徐许序叙绪续蓄宣悬旋选穴学雪血寻巡询循训讯迅"},
    {'Y', "压呀押鸭牙芽崖哑雅亚咽烟淹延严言岩沿盐颜掩眼演艳宴验焰雁燕央扬羊阳杨洋仰养氧样腰邀摇遥咬药要钥耀爷也野业叶页"
          "夜液一衣医依仪宜姨移遗疑乙已以艺忆议亦异役译易益谊意毅翼因阴音银引饮印英樱鹰迎营蝇赢影应硬拥永泳勇涌用优忧悠"
          "尤由邮油游友有又右幼诱于余鱼娱渔愉榆与宇羽雨语玉育狱浴预域欲遇御裕愈誉冤元员园原圆援缘源远怨院愿约月岳悦阅跃"
          "越云匀允运晕韵"},
    {'Z', "杂砸灾栽载宰再在咱暂赞脏葬遭糟早枣澡灶皂造噪燥躁则择泽责贼怎增赠扎渣闸眨炸摘宅窄债寨沾粘展占战站张章涨掌丈仗"
          "帐账胀障招找召兆照罩遮折哲者这浙针侦珍真诊枕阵振镇震争征挣睁蒸整正证政症之支汁芝枝知织肢脂执直值职植殖止只旨"
          "址纸指至志制质治致秩智置中忠终钟肿种众重州舟周洲粥轴宙昼皱骤朱珠株诸猪蛛竹烛逐主煮嘱住助注驻柱祝著筑抓爪专砖"
          "转赚庄装壮状撞追准捉桌着资姿滋子紫字自宗综棕踪总纵走奏租足族阻组祖钻嘴最罪醉尊遵昨左作坐座做"},
};

TEST(PinyinInitials, CommonCharacters)
{
    int checked = 0;
    for (const InitialRow& row : kInitials) {
        const QString characters = QString::fromUtf8(row.characters);
        for (const QChar character : characters) {
            EXPECT_EQ(MakePinyinCode(QString(character), kMark, 255).toStdString(), std::string(1, row.initial))
                << QString(character).toStdString();
            ++checked;
        }
    }
    EXPECT_GT(checked, 1500);
}

// Level 1 of GB2312 (0xB0A1..0xD7F9) is ordered by pinyin, which the table
// was not made from: a table shifted by a row or a column, or built from the
// wrong character set, would scatter these initials.
TEST(PinyinInitials, FollowTheOrderOfGb2312LevelOne)
{
    std::string initials;
    for (int lead = 0xB0; lead <= 0xD7; ++lead) {
        for (int trail = 0xA1; trail <= (lead == 0xD7 ? 0xF9 : 0xFE); ++trail) {
            const char bytes[] = {char(lead), char(trail)};
            const std::string code = GbkCode(QByteArray(bytes, 2), kMark);
            ASSERT_EQ(code.size(), 1u) << std::hex << lead << trail;
            initials += code;
        }
    }
    ASSERT_EQ(initials.size(), 3755u);

    // Characters out of order are those whose fixed reading differs from
    // the one GB2312 sorted them by (长 is filed under C, read ZHANG here).
    // Counted as the length of the text minus its longest ordered run.
    std::vector<int> longestEndingIn(26, 0);
    for (const char initial : initials) {
        const int letter = initial - 'A';
        ASSERT_GE(letter, 0);
        ASSERT_LT(letter, 26);
        int best = 0;
        for (int before = 0; before <= letter; ++before)
            best = std::max(best, longestEndingIn[before]);
        longestEndingIn[letter] = best + 1;
    }
    const int ordered = *std::max_element(longestEndingIn.begin(), longestEndingIn.end());
    EXPECT_LE(int(initials.size()) - ordered, 40);
}

// Every hanzi of GB2312 level 2 (0xD8A1..0xF7FE), the rarer half people
// still type in names, has a reading of one to six letters.
TEST(PinyinInitials, EveryGb2312HanziHasASyllable)
{
    for (int lead = 0xD8; lead <= 0xF7; ++lead) {
        for (int trail = 0xA1; trail <= 0xFE; ++trail) {
            const char bytes[] = {char(lead), char(trail)};
            const std::string syllable = GbkCode(QByteArray(bytes, 2), kWhole | kMark);
            ASSERT_GE(syllable.size(), 1u) << std::hex << lead << trail;
            ASSERT_LE(syllable.size(), 6u) << std::hex << lead << trail;
            for (const char letter : syllable)
                ASSERT_TRUE(letter >= 'A' && letter <= 'Z') << std::hex << lead << trail << " " << syllable;
        }
    }
}

// No hanzi anywhere in GBK reads as one of the syllables standard Mandarin
// lacks. The symbol rows 0xA1..0xA9 are left out: their full-width M and N
// rightly give "M" and "N".
TEST(PinyinInitials, OnlyStandardSyllables)
{
    const std::vector<std::string> outside = {
        "M", "N", "NG", "HM", "HNG", "SHEI", "ZHEI", "KEI", "TEI", "RUA", "CHUA", "FIAO", "NUN", "R",
    };
    int checked = 0;
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        if (lead >= 0xA1 && lead <= 0xA9)
            continue;
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            if (trail == 0x7F)
                continue;
            const char bytes[] = {char(lead), char(trail)};
            const std::string syllable = GbkCode(QByteArray(bytes, 2), kWhole);
            EXPECT_EQ(std::find(outside.begin(), outside.end(), syllable), outside.end())
                << std::hex << lead << trail << " " << syllable;
            ++checked;
        }
    }
    EXPECT_GT(checked, 20000);
}

} // namespace
