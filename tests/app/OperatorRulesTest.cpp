// The operator rules without a window: what adding, changing and deleting an
// operator and saving rights write, and what the administrator is spared.

#include "OperatorFixture.h"
#include "app/Operators.h"
#include "data/PasswordHash.h"
#include "data/fb/Error.h"
#include "framework/DmScreens.h"

#include <QAction>
#include <memory>

using namespace admin_test;

namespace {

using OperatorRules = OperatorTest;

TEST_F(OperatorRules, NewOperatorGetsTheWholeCatalogueDeniedSoEveryCataloguedMenuItemIsOff)
{
    // The code, name, question, answer and note are padded with spaces, so the reads below show
    // whether addOperator trims each of them before storing.
    OperatorAdmin::OperatorInput in{QStringLiteral(" E5 "),     QStringLiteral(" 孙七 "),
                                    QStringLiteral("Pw.1"),     QStringLiteral("Pw.1"),
                                    OperatorAdmin::kStateInUse, QStringLiteral(" 我的家乡在那里 "),
                                    QStringLiteral(" 杭州 "),   QStringLiteral(" 仓管 ")};
    OperatorAdmin::addOperator(t.dm, in);

    // every catalogue row copied, every right denied
    const auto& catalogue = ModuleCatalogue::all();
    // Each catalogue entry must give exactly one rights row for the new operator.
    ASSERT_EQ(rightsRows(QStringLiteral("E5")), static_cast<qint64>(catalogue.size()));
    {
        fb::Transaction tr(t.db());
        // The join matches on every copied column, so a row counts only if MAINKEY, UPKEY, both
        // names and IFFORM all equal the catalogue's. A count equal to the catalogue size means no
        // row was altered in copying.
        const auto copied = fb::query(
            tr, QStringLiteral("SELECT u.CANPOP FROM ZLUSERMODULE u JOIN ZLFUNMODULE f ON f.MAINKEY=u.MAINKEY AND "
                               "f.UPKEY=u.UPKEY AND f.MODULEENNAME=u.MODULEENNAME AND f.MODULECHNAME=u.MODULECHNAME "
                               "AND f.IFFORM=u.IFFORM WHERE u.USERCODE='E5'"));
        tr.commit();
        ASSERT_EQ(copied.size(), catalogue.size());
        for (const auto& r : copied)
            EXPECT_EQ(r[0].toInt(), 0);
    }

    // trimmed values; password and answer only as hashes
    EXPECT_EQ(storedColumn("E5", "USERNAME"), "孙七");
    EXPECT_EQ(storedColumn("E5", "USERWENTI"), "我的家乡在那里");
    EXPECT_EQ(storedColumn("E5", "USERNOTE"), "仓管");
    EXPECT_EQ(storedColumn("E5", "USESTATE"), "1");
    // Password and answer are stored only as hashes, so they are checked with PasswordHash::verify
    // rather than compared.
    EXPECT_TRUE(PasswordHash::verify("Pw.1", storedColumn("E5", "USERPASSWORD")));
    EXPECT_TRUE(PasswordHash::verify("杭州", storedColumn("E5", "USERDAAN")));
    // checkLogin takes the trimmed name and password and yields the operator's code, here E5.
    EXPECT_EQ(Operators::checkLogin(t.dm, "孙七", "Pw.1"), std::optional<QString>("E5"));

    // after his login the main menu has every catalogued item off
    login("E5");
    // Only entries with ifForm == kScreen become actions. The unique_ptrs keep them alive while
    // `menu` holds raw pointers.
    std::vector<std::unique_ptr<QAction>> items;
    QList<QAction*> menu;
    for (const auto& m : catalogue)
        if (m.ifForm == ModuleCatalogue::kScreen) {
            items.push_back(std::make_unique<QAction>());
            items.back()->setObjectName(m.enName);
            menu << items.back().get();
        }
    ASSERT_FALSE(menu.isEmpty());
    // Every right of E5 is denied, so MenuPop must leave each of these actions disabled.
    MenuPop(t.dm, menu);
    for (QAction* item : menu)
        EXPECT_FALSE(item->isEnabled()) << item->objectName().toStdString();

    // a stopped operator is stored so
    in.code = "E6";
    in.name = "周八";
    in.state = OperatorAdmin::kStateStopped;
    OperatorAdmin::addOperator(t.dm, in);
    EXPECT_EQ(storedColumn("E6", "USESTATE"), "0");
}

TEST_F(OperatorRules, EditKeepsTheSecretsThatAreLeftEmpty)
{
    // The hashes are read before the edit so the test can show that empty secret fields leave them
    // byte for byte unchanged.
    const QString password = storedColumn("E1", "USERPASSWORD");
    const QString answer = storedColumn("E1", "USERDAAN");
    // The password, question and answer are empty, which means keep the stored ones. Name and note
    // are padded to test trimming, and the state switches to stopped.
    OperatorAdmin::OperatorInput in{"E1", " 张三丰 ", "", "", OperatorAdmin::kStateStopped, "", "", " 新描述 "};
    // The padded " E1 " still finds row E1, so editOperator trims the code it is given.
    OperatorAdmin::editOperator(t.dm, " E1 ", in, appContext().op);
    EXPECT_EQ(storedColumn("E1", "USERNAME"), "张三丰");
    EXPECT_EQ(storedColumn("E1", "USESTATE"), "0");
    EXPECT_EQ(storedColumn("E1", "USERNOTE"), "新描述");
    EXPECT_EQ(storedColumn("E1", "USERPASSWORD"), password);
    EXPECT_EQ(storedColumn("E1", "USERWENTI"), "我的生日是多少");
    EXPECT_EQ(storedColumn("E1", "USERDAAN"), answer);

    in = {"E1", "张三", " New!1 ", " New!1 ", OperatorAdmin::kStateInUse, " 我的中学老师是谁 ", " 刘 ", ""};
    OperatorAdmin::editOperator(t.dm, "E1", in, appContext().op);
    EXPECT_TRUE(PasswordHash::verify("New!1", storedColumn("E1", "USERPASSWORD")));
    EXPECT_EQ(storedColumn("E1", "USERWENTI"), "我的中学老师是谁");
    EXPECT_TRUE(PasswordHash::verify("刘", storedColumn("E1", "USERDAAN")));
    EXPECT_EQ(storedColumn("E1", "USERNOTE"), "");
    EXPECT_EQ(storedColumn("E2", "USERNAME"), "李四"); // only the row edited

    // No row E9 exists, so the edit throws fb::Error instead of silently doing nothing.
    EXPECT_THROW(OperatorAdmin::editOperator(t.dm, "E9", in, appContext().op), fb::Error);
}

TEST_F(OperatorRules, TheLoggedInOperatorFollowsHisOwnRename)
{
    login("E1");
    // login stores the placeholder name 某人, so the context is set to the stored name 张三 to match
    // the row before the rename.
    appContext().op.name = QStringLiteral("张三");
    OperatorAdmin::OperatorInput in{"E1", " 张三丰 ", "", "", OperatorAdmin::kStateInUse, "", "", ""};
    // Renaming the logged-in operator's own row also rewrites appContext().op.name to the trimmed
    // new name.
    OperatorAdmin::editOperator(t.dm, "E1", in, appContext().op);
    EXPECT_EQ(appContext().op.name, QStringLiteral("张三丰"));
    // his password change finds his row under the new name
    EXPECT_NO_THROW(Operators::setPassword(t.dm, appContext().op.name, QStringLiteral("Neu.2")));
    EXPECT_TRUE(PasswordHash::verify("Neu.2", storedColumn("E1", "USERPASSWORD")));

    in = {"E2", " 李四光 ", "", "", OperatorAdmin::kStateInUse, "", "", ""};
    // E2 is not the logged-in operator, so renaming him leaves both the name and the code of the
    // context alone.
    OperatorAdmin::editOperator(t.dm, "E2", in, appContext().op); // someone else: the login stays
    EXPECT_EQ(appContext().op.name, QStringLiteral("张三丰"));
    EXPECT_EQ(appContext().op.code.trimmed(), QStringLiteral("E1"));
}

TEST_F(OperatorRules, DeleteRemovesTheOperatorAndHisRightsTogetherButNeverTheAdministrator)
{
    // E2's rights are counted before the delete to show that removing E1 leaves other operators'
    // rights untouched.
    const qint64 others = rightsRows("E2");
    OperatorAdmin::deleteOperator(t.dm, "E1");
    EXPECT_EQ(operatorRows("E1"), 0);
    EXPECT_EQ(rightsRows("E1"), 0);
    EXPECT_EQ(rightsRows("E2"), others);

    // gone already (another workstation): refused, nothing else touched
    EXPECT_THROW(OperatorAdmin::deleteOperator(t.dm, "E1"), fb::Error);
    // The built-in admin is recognised in any letter case and after trimming. Each spelling
    // throws, and the admin row and its rights remain.
    for (const char* admin : {"admin", "ADMIN", " Admin "})
        EXPECT_THROW(OperatorAdmin::deleteOperator(t.dm, admin), fb::Error) << admin;
    EXPECT_EQ(operatorRows("admin"), 1);
    EXPECT_GT(rightsRows("admin"), 0);
}

TEST_F(OperatorRules, SaveRightsWritesExactlyTheTicksAndSparesTheAdministrator)
{
    // loadRights returns one item per catalogue entry, ordered so that upKey never decreases.
    const auto items = OperatorAdmin::loadRights(t.dm, "E1");
    ASSERT_EQ(items.size(), ModuleCatalogue::all().size());
    for (size_t i = 1; i < items.size(); ++i) // parents before children
        EXPECT_LE(items[i - 1].upKey, items[i].upKey);

    std::vector<OperatorAdmin::RightTick> ticks;
    QMap<int, int> expected;
    for (size_t i = 0; i < items.size(); ++i) {
        // Every third item is ticked: for items 0 to 5 the stored CANPOP becomes 1,0,0,1,0,0.
        ticks.push_back({items[i].mainKey, i % 3 == 0});
        expected.insert(items[i].mainKey, i % 3 == 0 ? 1 : 0);
    }
    OperatorAdmin::saveRights(t.dm, "E1", ticks);
    EXPECT_EQ(storedRights("E1"), expected);
    // The save for E1 must not touch E2, whose rights stay all denied.
    for (int canPop : storedRights("E2"))
        EXPECT_EQ(canPop, 0);

    // a module row gone meanwhile: the whole batch is refused
    t.exec("DELETE FROM ZLUSERMODULE WHERE USERCODE='E1' AND MAINKEY=:k", {{"k", items.back().mainKey}});
    expected.remove(items.back().mainKey);
    for (auto& tick : ticks)
        tick.allowed = !tick.allowed;
    EXPECT_THROW(OperatorAdmin::saveRights(t.dm, "E1", ticks), fb::Error);
    EXPECT_EQ(storedRights("E1"), expected);

    const QMap<int, int> admin = storedRights("admin");
    // Saving rights for admin is refused in either letter case, and admin's stored rights stay
    // unchanged.
    for (const char* code : {"admin", "ADMIN"})
        EXPECT_THROW(OperatorAdmin::saveRights(t.dm, code, {{items.front().mainKey, false}}), fb::Error);
    EXPECT_EQ(storedRights("admin"), admin);
}

TEST_F(OperatorRules, WhoMayChangeWhom)
{
    using namespace OperatorAdmin;
    const QString notAdminOthers = "您不是系统管理员，不能修改其它操作员信息，请联系管理员来操作。";
    // Each case gives the refusal text of the five checks for a current and a selected operator.
    // An empty string means the action is allowed.
    struct Case {
        const char* current;
        const char* selected;
        QString edit, del, save, selectAll, clearAll;
    };
    const QString delNotAdmin = "不是系统管理员，不能删除操作员，请用系统管理员登陆再操作。";
    const QString delAdmin = "系统内置的管理员帐号不能删除。";
    const Case cases[] = {
        // the administrator, in any letter case, manages everyone but himself
        {"admin", "E1", "", "", "", "", ""},
        {"ADMIN", "E1", "", "", "", "", ""},
        {"Admin", "admin", "", delAdmin, "当前选中的为系统管理员，不能更改权限。",
         "当前选中的为系统管理员，具有最高权限，不需再执行此操作。", "系统管理员为内置账号，不能修改权限。"},
        // anyone else only himself, and deletes nobody
        {"E1", "E1", "", delNotAdmin, "", "", ""},
        {"E1", " E1 ", "", delNotAdmin, "", "", ""},
        {"E1", "E2", "您不是系统管理员，不能修改其它操作员信息。", delNotAdmin, notAdminOthers,
         "您不是系统管理员，不能更改其它操作员信息，请联系管理员来操作。",
         "您不是管理员，不能更改其它操作员信息，请联系管理员来操作。"},
        {"E1", "admin", "您不是系统管理员，不能修改其它操作员信息。", delNotAdmin,
         "当前选中的为系统管理员，不能更改权限。", "您不是系统管理员，不能更改其它操作员信息，请联系管理员来操作。",
         "您不是管理员，不能更改其它操作员信息，请联系管理员来操作。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.current) + " -> " + c.selected);
        EXPECT_EQ(editRefusal(c.current, c.selected), c.edit);
        EXPECT_EQ(deleteRefusal(c.current, c.selected), c.del);
        EXPECT_EQ(saveRightsRefusal(c.current, c.selected), c.save);
        EXPECT_EQ(selectAllRefusal(c.current, c.selected), c.selectAll);
        EXPECT_EQ(clearAllRefusal(c.current, c.selected), c.clearAll);
    }
}

TEST_F(OperatorRules, PasswordCharacters)
{
    // Letters, digits and ! . _ ~ are accepted, and the empty string passes. Space, #, CJK,
    // hyphen, accented letters, tab and apostrophe each fail.
    EXPECT_TRUE(OperatorAdmin::isPasswordText("AZaz09!._~"));
    EXPECT_TRUE(OperatorAdmin::isPasswordText(""));
    for (const char* bad : {" ", "#", "中", "a-b", "é", "\t", "'"})
        EXPECT_FALSE(OperatorAdmin::isPasswordText(QString::fromUtf8(bad))) << bad;
}

} // namespace
