// The generated template holds the schema contract: every table and column
// with its stated type and size, the stated keys, identity ids, and the rows a
// new account set starts with.

#include "data/ModuleCatalogue.h"
#include "data/PasswordHash.h"
#include "data/SqlScript.h"
#include "data/fb/Error.h"
#include "data/fb/Statement.h"
#include "support/TestProgramFolder.h"

#include <QMap>
#include <QSet>
#include <gtest/gtest.h>
#include <map>
#include <tuple>

namespace {

// Column types in a compact notation: V<n> = VARCHAR(n), V = VARCHAR of any
// size, N = NUMERIC(18,4), B = BOOLEAN, D = DATE, I = INTEGER,
// ID = INTEGER filled by the database, BLOB.
struct TableSpec {
    const char* table;
    // Entries are separated by blanks; the name is before the first colon and the type notation
    // after it.
    const char* columns; // "NAME:TYPE NAME:TYPE ..."
    const char* key;     // primary key columns, blank-separated; empty for none
};

// expectTables also demands that the database holds no user table beyond these, so a table added
// to the template needs its row here too.
const TableSpec kTables[] = {
    {"ZLSPINFO",
     "SPCODE:V1000 SPNAME:V1000 SPPINPAI:V1000 SPCOLOR:V1000 SPKG:V1000 SPSN:V1000 CLASSID:I SPDW:V1000 "
     "SPINPRICE:N SPOUTPRICE:N SPNOTE:V1000 INPUTDATE:V1000 LASTDATE:V1000 OPERMAN:V1000 SPSTATE:B SPLOW:N SPHI:N "
     "IMCODE:V1000 SPFIELD1:V200 SPFIELD2:V200 SPFIELD3:V200 SPFIELD4:V200 SPFIELD5:V200",
     "SPCODE"},
    {"ZLCUSTOM",
     "CUSCODE:V1000 CUSNAME:V1000 CUSADDR:V1000 CUSPHONE:V1000 CUSEMAIL:V1000 CUSURL:V1000 CUSFAX:V1000 "
     "CUSNOTE:V1000 CUSBANK:V1000 CUSACCNO:V1000 CUSTAXNO:V1000 CUSSTATE:B INPUTDATE:V1000 LASTDATE:V1000 "
     "OPERMAN:V1000 YSMONEY:N YFMONEY:N CLASSID:I CUSMAN:V1000 IMCODE:V1000 CUSFIELD1:V200 CUSFIELD2:V200 "
     "CUSFIELD3:V200 CUSFIELD4:V200 CUSFIELD5:V200",
     "CUSCODE"},
    {"ZLEMPLOYEE",
     "EMPCODE:V1000 EMPNAME:V1000 EMPSEX:V1000 EMPPHONE:V1000 EMPADDR:V1000 EMPINDATE:D EMPNOTE:V1000 EMPSTATE:B "
     "OPERMAN:V1000 CLASSID:I IMCODE:V1000 INPUTDATE:V1000 LASTDATE:V1000",
     ""},
    {"ZLSPCLASS", "ID:ID PARENTID:I CLASSNAME:V", "ID"},
    {"ZLCUSTOMCLASS", "ID:ID PARENTID:I CLASSNAME:V", "ID"},
    {"ZLEMPLOYEECLASS", "ID:ID PARENTID:I CLASSNAME:V", "ID"},
    {"ZLCKINFO",
     "CKNAME:V500 ADDR:V500 CKMAN:V500 CKPHONE:V500 CKSTATE:B CKNOTE:V500 INPUTDATE:V500 LASTDATE:V500 OPERMAN:V500",
     "CKNAME"},
    {"ZLBANK",
     "BANKCODE:V500 BANKNAME:V500 BANKSTATE:B INITMONEY:N BANKNOTE:V500 OPERMAN:V500 INPUTDATE:V200 LASTDATE:V200 "
     "BANKMONEY:N",
     "BANKCODE"},
    {"ZLTYPE", "ID:ID TYPENAME:V1000 TYPE:I", "ID"},
    {"BUSBILL",
     "BILLCODE:V1000 DDATE:D BILLMAN:V1000 CUSCODE:V1000 CUSNAME:V1000 CUSADDR:V1000 CUSPHONE:V1000 CUSMAN:V1000 "
     "DBILLCODE:V1000 BILLMONEY:N BILLQTY:N YSMONEY:N GETEDMONEY:N BILLNOTE:V1000 ISSH:B ISPRINT:B OPERMAN:V1000 "
     "INPUTDATE:V1000 LASTDATE:V1000 FPCODE:V1000 SHMAN:V1000 MONEYTYPE:V1000 SHTYPE:V1000 WLMONEY:N "
     "BILLTYPE:V1000 ISOVER:B MYBILLCODE:V1000 CARNO:V1000 CKNAME:V200 FIELD2:V200 FIELD3:V200 FIELD4:V200 "
     "FIELD5:V200 YHMONEY:N",
     "BILLCODE"},
    {"BUSBILL_2",
     "BILLCODE:V1000 SPCODE:V1000 SPNAME:V1000 SPKG:V1000 SPDW:V1000 SPPINPAI:V1000 SPCOLOR:V1000 SPSN:V1000 "
     "SPPRICE:N SPQTY:N JK:N JKPRICE:N SPMONEY:N SH:I SPNOTE:V1000 SPINPRICE:N SPINMONEY:N FIELD1_2:V200 "
     "FIELD2_2:V200 FIELD3_2:V200 FIELD4_2:V200 FIELD5_2:V200",
     ""},
    {"RKBILL",
     "BILLCODE:V50 DDATE:D BILLMAN:V200 CUSCODE:V200 CUSNAME:V200 CUSPHONE:V200 CUSADDR:V200 CUSMAN:V200 "
     "INOUTTYPE:V200 BILLMONEY:N BILLQTY:N BILLNOTE:V500 ISSH:B ISPRINT:B OPERMAN:V200 INPUTDATE:V200 "
     "LASTDATE:V200 SHMAN:V200 BILLTYPE:V50 MYBILLCODE:V200 CKNAME:V200 FIELD2:V200 FIELD3:V200 FIELD4:V200 "
     "FIELD5:V200",
     "BILLCODE"},
    {"RKBILL_2",
     "BILLCODE:V50 SPCODE:V1000 SPNAME:V1000 SPKG:V1000 SPDW:V1000 SPPINPAI:V1000 SPCOLOR:V1000 SPSN:V1000 "
     "SPPRICE:N SPQTY:N SPMONEY:N SH:I SPNOTE:V1000 FIELD1_2:V200 FIELD2_2:V200 FIELD3_2:V200 FIELD4_2:V200 "
     "FIELD5_2:V200",
     ""},
    {"DBBILL",
     "BILLCODE:V50 DDATE:D BILLMAN:V200 BILLNOTE:V500 ISSH:B ISPRINT:B OPERMAN:V200 INPUTDATE:V200 LASTDATE:V200 "
     "SHMAN:V200 MYBILLCODE:V200 OUTCK:V200 INCK:V200 BILLMONEY:N BILLQTY:N FIELD2:V200 FIELD3:V200 FIELD4:V200 "
     "FIELD5:V200",
     "BILLCODE"},
    {"DBBILL_2",
     "BILLCODE:V50 SPCODE:V1000 SPNAME:V1000 SPKG:V1000 SPDW:V1000 SPPINPAI:V1000 SPCOLOR:V1000 SPSN:V1000 "
     "SPPRICE:N SPQTY:N SPMONEY:N SH:I SPNOTE:V1000 FIELD1_2:V200 FIELD2_2:V200 FIELD3_2:V200 FIELD4_2:V200 "
     "FIELD5_2:V200",
     ""},
    {"PDBILL",
     "BILLCODE:V50 DDATE:D BILLMAN:V200 BILLNOTE:V500 ISSH:B ISPRINT:B OPERMAN:V200 INPUTDATE:V200 LASTDATE:V200 "
     "SHMAN:V200 MYBILLCODE:V200 CKNAME:V200 FIELD2:V200 FIELD3:V200 FIELD4:V200 FIELD5:V200",
     "BILLCODE"},
    {"PDBILL_2",
     "BILLCODE:V50 SPCODE:V1000 SPNAME:V1000 SPKG:V1000 SPDW:V1000 SPPINPAI:V1000 SPCOLOR:V1000 SPSN:V1000 "
     "SPSYSQTY:N SPPDQTY:N SPQTY:N SH:I SPNOTE:V1000 FIELD1_2:V200 FIELD2_2:V200 FIELD3_2:V200 FIELD4_2:V200 "
     "FIELD5_2:V200",
     ""},
    {"STOCKINFO",
     "CKNAME:V500 SPCODE:V500 SPNAME:V500 SPKG:V500 SPDW:V500 SPSN:V500 SPPINPAI:V500 SPCOLOR:V500 SPQTY:N SPPRICE:N",
     "CKNAME SPCODE"},
    {"SKFKBILL",
     "BILLCODE:V500 DDATE:D BILLMAN:V500 CUSCODE:V500 CUSNAME:V500 BILLNOTE:V500 BILLMONEY:N OPERMAN:V500 ISSH:B "
     "SHMAN:V500 INPUTDATE:V500 LASTDATE:V500 BANKCODE:V500 BANKNAME:V500 YSYF:B BILLTYPE:I MYBILLCODE:V500",
     "BILLCODE"},
    {"SKFKBILL_2", "BILLCODE:V BUSBILLCODE:V BILLTYPE:V GETEDMONEY:N GETNOTE:V SH:I", ""},
    {"INITMONEY",
     "BILLCODE:V500 BILLTYPE:I DDATE:D BILLMAN:V500 CUSCODE:V500 CUSNAME:V500 INPUTDATE:V500 LASTDATE:V500 "
     "BILLMONEY:N GETEDMONEY:N OPERMAN:V500 BILLNOTE:V500",
     "BILLCODE"},
    {"YSYFMONEY",
     "BILLCODE:V500 DDATE:D BILLMAN:V500 CUSCODE:V500 CUSNAME:V500 BILLTYPE:I BILLMONEY:N BANKCODE:V500 "
     "BANKNAME:V500 BILLNOTE:V500 ISSH:B SHMAN:V500 OPERMAN:V500 INPUTDATE:V500 LASTDATE:V500",
     "BILLCODE"},
    {"SZBILL",
     "BILLCODE:V500 DDATE:D BILLMAN:V500 SZTYPE:V500 FEETYPE:V500 BANKCODE:V500 BANKNAME:V500 BILLMONEY:N ISSH:B "
     "SHMAN:V500 OPERMAN:V500 INPUTDATE:V500 LASTDATE:V500 BILLNOTE:V500",
     "BILLCODE"},
    // Password and hint answer hold salted hashes: wider than a plain password.
    {"ZLUSERINFO",
     "USERNAME:V1000 USERPASSWORD:V USERNOTE:V1000 USESTATE:I USERWENTI:V1000 USERDAAN:V1000 USERCODE:V200",
     "USERCODE"},
    {"ZLFUNMODULE", "MAINKEY:I UPKEY:I MODULEENNAME:V MODULECHNAME:V IFFORM:I", "MAINKEY"},
    {"ZLUSERMODULE", "USERCODE:V MAINKEY:I UPKEY:I MODULEENNAME:V MODULECHNAME:V IFFORM:I CANPOP:I", ""},
    {"ZLCOMPANY",
     "COMPANYNAME:V COMPANYADDR:V COMPANYPHONE:V COMPANYFAX:V COMPANYMAN:V COMPANYEMAIL:V COMPANYURL:V "
     "COMPANYNOTE:V COMPANYYB:V",
     ""},
    {"SYSFIELDINFO", "FTABLENAME:V FFIELDNAME:V SHOWNAME:V FLAG:V", ""},
    {"REPORTS", "REPORTNAME:V500 ORDERNO:I ISVISIBLE:B TYPE:I REPORTOBJ:BLOB", "REPORTNAME"},
    {"TABLE_EX2",
     "FIELD01:ID FIELD02:V500 FIELD03:V500 FIELD04:V500 FIELD05:V500 FIELD06:V500 FIELD07:V500 FIELD08:V500 "
     "FIELD09:V500 FIELD10:V500",
     "FIELD01"},
};

// The catalogue is a separate database, checked against this list alone.
const TableSpec kCatalogueTables[] = {
    {"MUTILDBTABLE", "ID:ID DBNAME:V1000 DBPWD:V1000 DBDATE:D DBNOTE:V1000 UID:I", "ID"},
};

// The type of each column of a table in the notation above, read from the
// system tables.
QMap<QString, QString> columnTypes(fb::Transaction& tr, const QString& table)
{
    QMap<QString, QString> types;
    // One row per column: 0 name, 1 type code, 2 scale, 3 precision, 4 character length, 5
    // identity type, 6 character set. The character set join is LEFT because columns that are not
    // text have none.
    const auto rows = fb::query(
        tr,
        QStringLiteral("SELECT TRIM(rf.RDB$FIELD_NAME), f.RDB$FIELD_TYPE, f.RDB$FIELD_SCALE, f.RDB$FIELD_PRECISION, "
                       "f.RDB$CHARACTER_LENGTH, rf.RDB$IDENTITY_TYPE, TRIM(cs.RDB$CHARACTER_SET_NAME) "
                       "FROM RDB$RELATION_FIELDS rf JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE "
                       "LEFT JOIN RDB$CHARACTER_SETS cs ON cs.RDB$CHARACTER_SET_ID = f.RDB$CHARACTER_SET_ID "
                       "WHERE rf.RDB$RELATION_NAME = :t"),
        {{"t", table}});
    for (const auto& r : rows) {
        const int type = static_cast<int>(r[1].toInt());
        QString t;
        switch (type) {
        case 37: // VARCHAR
            // A VARCHAR gives its size only in UNICODE_FSS; in any other set it becomes "V-" plus
            // the set's name, which never equals a sized type such as V500.
            t = r[6].toString() == QLatin1String("UNICODE_FSS") ? QStringLiteral("V%1").arg(r[4].toInt())
                                                                : QStringLiteral("V-") + r[6].toString();
            break;
        case 16: // BIGINT and NUMERIC(18,x)
            // Precision 18 with scale -4 is NUMERIC(18,4), written N; anything else is spelled
            // out, e.g. NUMERIC(18,2) gives INT64(18,-2) and fails against N.
            t = (r[3].toInt() == 18 && r[2].toInt() == -4)
                    ? QStringLiteral("N")
                    : QStringLiteral("INT64(%1,%2)").arg(r[3].toInt()).arg(r[2].toInt());
            break;
        // An INTEGER with an identity type is filled by the database, written ID; without one it
        // is a plain I.
        case 8: t = r[5].isNull() ? QStringLiteral("I") : QStringLiteral("ID"); break;
        case 23: t = QStringLiteral("B"); break;
        case 12: t = QStringLiteral("D"); break;
        case 261: t = QStringLiteral("BLOB"); break;
        // Unknown codes keep their number so a mismatch message shows what the server holds.
        default: t = QStringLiteral("type%1").arg(type);
        }
        // QMap orders by column name, so comparing key lists ignores the order of columns in the
        // table.
        types.insert(r[0].toString(), t);
    }
    return types;
}

// Primary key columns in index position order; a table without one gives an empty list, matching a
// blank key in the spec.
QStringList primaryKey(fb::Transaction& tr, const QString& table)
{
    QStringList cols;
    for (const auto& r :
         fb::query(tr,
                   QStringLiteral("SELECT TRIM(s.RDB$FIELD_NAME) FROM RDB$RELATION_CONSTRAINTS c "
                                  "JOIN RDB$INDEX_SEGMENTS s ON s.RDB$INDEX_NAME = c.RDB$INDEX_NAME "
                                  "WHERE c.RDB$RELATION_NAME = :t AND c.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' "
                                  "ORDER BY s.RDB$FIELD_POSITION"),
                   {{"t", table}}))
        cols << r[0].toString();
    return cols;
}

// For each spec it compares the column names, each column's type and the primary key, then
// compares the set of every non-system table with the listed names.
void expectTables(fb::Database db, const TableSpec* begin, const TableSpec* end)
{
    fb::Transaction tr(db);
    QSet<QString> expectedTables;
    for (const TableSpec* spec = begin; spec != end; ++spec) {
        const QString table = QString::fromLatin1(spec->table);
        expectedTables.insert(table);
        const QMap<QString, QString> actual = columnTypes(tr, table);
        QMap<QString, QString> expected;
        // Literals are joined with trailing blanks, and SkipEmptyParts drops any empty piece a
        // doubled blank would leave.
        for (const QString& item : QString::fromLatin1(spec->columns).split(QLatin1Char(' '), Qt::SkipEmptyParts))
            expected.insert(item.section(QLatin1Char(':'), 0, 0), item.section(QLatin1Char(':'), 1));
        EXPECT_EQ(QStringList(actual.keys()), QStringList(expected.keys())) << spec->table;
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            const QString got = actual.value(it.key());
            // A plain V accepts any sized VARCHAR, e.g. V1000 or V32, but not the bare "V-"
            // prefix.
            const bool anySize =
                it.value() == QLatin1String("V") && got.startsWith(QLatin1Char('V')) && got != QLatin1String("V-");
            if (!anySize) {
                EXPECT_EQ(got, it.value()) << spec->table << "." << it.key().toStdString();
            }
        }
        // Key order counts: STOCKINFO must be keyed CKNAME then SPCODE, not the reverse.
        EXPECT_EQ(primaryKey(tr, table), QString::fromLatin1(spec->key).split(QLatin1Char(' '), Qt::SkipEmptyParts))
            << spec->table;
    }
    QSet<QString> actualTables;
    for (const auto& r :
         fb::query(tr, QStringLiteral(
                           "SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0")))
        actualTables.insert(r[0].toString());
    // An extra or missing table fails here even when every listed table matched.
    EXPECT_EQ(actualTables, expectedTables);
}

TEST(Schema, TemplateHoldsEveryTableAndColumnWithItsType)
{
    TestProgramFolder folder;
    expectTables(folder.openAccountSet(), std::begin(kTables), std::end(kTables));
}

TEST(Schema, CatalogueHoldsTheAccountSetTable)
{
    TestProgramFolder folder;
    fb::Database db = folder.openCatalogue();
    expectTables(db, std::begin(kCatalogueTables), std::end(kCatalogueTables));
    fb::Transaction tr(db);
    // A new catalogue starts with no account sets.
    EXPECT_EQ((*fb::queryOne(tr, QStringLiteral("SELECT COUNT(*) FROM MUTILDBTABLE")))[0].toInt(), 0);
}

// Each case inserts a row, then the same row again in the same uncommitted transaction; the second
// must raise a unique violation.
TEST(Schema, UniquenessTheProgramReliesOnIsEnforced)
{
    TestProgramFolder folder;
    fb::Database db = folder.openAccountSet();
    struct Case {
        const char* what;
        const char* insert;
    };
    const Case cases[] = {
        {"stock row per warehouse and goods", "INSERT INTO STOCKINFO (CKNAME, SPCODE) VALUES ('仓', 'S1')"},
        {"warehouse name", "INSERT INTO ZLCKINFO (CKNAME) VALUES ('仓')"},
        {"operator name", "INSERT INTO ZLUSERINFO (USERNAME, USERCODE) VALUES ('张三', 'E1')"},
        {"bill number", "INSERT INTO BUSBILL (BILLCODE) VALUES ('XS.20240305-00001')"},
    };
    for (const Case& c : cases) {
        fb::Transaction tr(db);
        fb::execute(tr, QString::fromUtf8(c.insert));
        // For the operator name the second insert changes USERCODE, so only uniqueness on USERNAME
        // can reject it.
        QString again = QString::fromUtf8(c.insert);
        if (QString::fromUtf8(c.what) == QLatin1String("operator name"))
            again.replace(QStringLiteral("'E1'"), QStringLiteral("'E2'")); // another code, the same name
        try {
            fb::execute(tr, again);
            ADD_FAILURE() << c.what << " accepted twice";
        } catch (const fb::Error& e) {
            EXPECT_TRUE(e.isUniqueViolation()) << c.what << ": " << e.message().toStdString();
        }
    }
}

TEST(Schema, IdsAreFilledByTheDatabase)
{
    TestProgramFolder folder;
    fb::Database db = folder.openAccountSet();
    fb::Transaction tr(db);
    // Both inserts omit ID and use RETURNING to get the value the database assigned; the later one
    // must be larger.
    const auto a =
        fb::Statement(db, QStringLiteral("INSERT INTO ZLSPCLASS (PARENTID, CLASSNAME) VALUES (0, '饮料') RETURNING ID"))
            .executeReturning(tr);
    const auto b =
        fb::Statement(db, QStringLiteral("INSERT INTO ZLSPCLASS (PARENTID, CLASSNAME) VALUES (0, '食品') RETURNING ID"))
            .executeReturning(tr);
    // ASSERT stops here so an empty result is never dereferenced below.
    ASSERT_TRUE(a && b);
    EXPECT_GT((*b)[0].toInt(), (*a)[0].toInt());
    const auto log =
        fb::Statement(db, QStringLiteral("INSERT INTO TABLE_EX2 (FIELD02) VALUES ('admin') RETURNING FIELD01"))
            .executeReturning(tr);
    EXPECT_FALSE((*log)[0].isNull());
}

TEST(Schema, BillListsHaveTheirOrderingAndFilterIndexes)
{
    TestProgramFolder folder;
    fb::Database db = folder.openAccountSet();
    fb::Transaction tr(db);
    struct Case {
        const char* table;
        const char* segments;
        bool descending;
    };
    // Bill headers must have BILLCODE descending plus their filter index; line tables and
    // STOCKINFO need ascending lookups.
    const Case cases[] = {
        {"BUSBILL", "BILLCODE", true},        {"BUSBILL", "BILLTYPE,DDATE", false},
        {"RKBILL", "BILLCODE", true},         {"RKBILL", "BILLTYPE,DDATE", false},
        {"DBBILL", "BILLCODE", true},         {"DBBILL", "DDATE", false},
        {"PDBILL", "BILLCODE", true},         {"PDBILL", "DDATE", false},
        {"SKFKBILL", "BILLCODE", true},       {"SKFKBILL", "BILLTYPE,DDATE", false},
        {"BUSBILL_2", "BILLCODE", false},     {"RKBILL_2", "BILLCODE", false},
        {"DBBILL_2", "BILLCODE", false},      {"PDBILL_2", "BILLCODE", false},
        {"SKFKBILL_2", "BUSBILLCODE", false}, {"SKFKBILL_2", "BILLCODE", false},
        {"STOCKINFO", "SPCODE", false},
    };
    // table, "SEG1,SEG2", descending — one entry per index
    QMap<QString, std::tuple<QString, QString, bool>> indexes;
    // One row per index segment, ordered by index name then position, so appending builds
    // "SEG1,SEG2" in key order; index type 1 counts as descending.
    for (const auto& r : fb::query(
             tr, QStringLiteral("SELECT TRIM(i.RDB$INDEX_NAME), TRIM(i.RDB$RELATION_NAME), TRIM(s.RDB$FIELD_NAME), "
                                "COALESCE(i.RDB$INDEX_TYPE, 0) FROM RDB$INDICES i "
                                "JOIN RDB$INDEX_SEGMENTS s ON s.RDB$INDEX_NAME = i.RDB$INDEX_NAME "
                                "ORDER BY i.RDB$INDEX_NAME, s.RDB$FIELD_POSITION"))) {
        // indexes[name] creates an empty entry on an index's first segment, and its later segments
        // extend the same entry.
        auto& [table, segments, descending] = indexes[r[0].toString()];
        table = r[1].toString();
        segments += (segments.isEmpty() ? QString() : QStringLiteral(",")) + r[2].toString();
        descending = r[3].toInt() == 1;
    }
    for (const Case& c : cases) {
        bool found = false;
        // Any index with the same table, segments and direction satisfies a case; index names are
        // not checked.
        for (const auto& [table, segments, descending] : indexes)
            found = found
                    || (table == QLatin1String(c.table) && segments == QLatin1String(c.segments)
                        && descending == c.descending);
        EXPECT_TRUE(found) << c.table << "(" << c.segments << ")" << (c.descending ? " DESC" : "");
    }
}

// The template's only user is admin, state 1, whose stored password is a hash of the empty
// password; a single blank must not verify.
TEST(TemplateContent, AdministratorLogsInWithAnEmptyPassword)
{
    TestProgramFolder folder;
    fb::Database db = folder.openAccountSet();
    fb::Transaction tr(db);
    const auto rows =
        fb::query(tr, QStringLiteral("SELECT USERNAME, USERCODE, USESTATE, USERPASSWORD FROM ZLUSERINFO"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][u"USERNAME"].toString(), QStringLiteral("admin"));
    EXPECT_EQ(rows[0][u"USERCODE"].toString(), QStringLiteral("admin"));
    EXPECT_EQ(rows[0][u"USESTATE"].toInt(), 1);
    const QString stored = rows[0][u"USERPASSWORD"].toString();
    EXPECT_FALSE(stored.isEmpty()) << "not NULL, not empty: a hash of the empty password";
    EXPECT_TRUE(PasswordHash::verify(QString(), stored));
    EXPECT_FALSE(PasswordHash::verify(QStringLiteral(" "), stored));
}

TEST(TemplateContent, OneCompanyRowAndStartingNamedLists)
{
    TestProgramFolder folder;
    fb::Database db = folder.openAccountSet();
    fb::Transaction tr(db);
    EXPECT_EQ((*fb::queryOne(tr, QStringLiteral("SELECT COUNT(*) FROM ZLCOMPANY")))[0].toInt(), 1);
    EXPECT_FALSE(
        (*fb::queryOne(tr, QStringLiteral("SELECT COMPANYNAME FROM ZLCOMPANY")))[0].toString().trimmed().isEmpty());
    // units, settlement and delivery methods, in and out types, fee types
    for (int type : {6, 7, 8, 10, 11, 12}) {
        // TYPE is quoted as a delimited identifier, matching the upper-case column name.
        const auto n = fb::queryOne(tr, QStringLiteral("SELECT COUNT(*) FROM ZLTYPE WHERE \"TYPE\"=:t"), {{"t", type}});
        EXPECT_GT((*n)[0].toInt(), 0) << "named list " << type;
    }
    // Business tables start with no rows.
    for (const char* empty : {"ZLSPINFO", "ZLCUSTOM", "ZLEMPLOYEE", "ZLCKINFO", "ZLBANK", "BUSBILL", "STOCKINFO"})
        EXPECT_EQ((*fb::queryOne(tr, QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(empty))))[0].toInt(),
                  0)
            << empty;
}

// Every second-level main-menu item, by its name.
const char* const kMenuItems[] = {
    "mmSysSet",
    "mmOperMan",
    "mmModWenTi",
    "mmModPas",
    "mmBackup",
    "mmRest",
    "mmSQL",
    "mmClean",
    "mmClose",
    "N9",
    "mmLock",
    "mmOut",
    "mmSpInfo",
    "mmCustom",
    "mmEmp",
    "mmCkInfo",
    "mmZlBank",
    "mmColor",
    "mmPinPai",
    "mmSpKG",
    "mmDW",
    "mmMoneyType",
    "mmShType",
    "mmCarNO",
    "mmOutType",
    "mmInType",
    "mmCKJH",
    "mmCKTH",
    "mmSXCH",
    "mmSXTH",
    "mmCKPD",
    "mmCKDB",
    "mmSPRK",
    "mmSPCK",
    "mmViewStock",
    "mmJXCSUM",
    "mmJXCDetail",
    "mmInOutDetailByUnit",
    "mmInitGetMoney",
    "mmInitPayMoney",
    "mmYsMoney",
    "mmYfMoney",
    "mmSXSK",
    "mmJHFK",
    "mmSZMoney",
    "mmYs",
    "mmYf",
    "mmBankDetail",
    "mmSXCHDetail",
    "mmSXTHDetail",
    "mmCKJHDetail",
    "mmCKTHDetail",
    "mmSPRKDetail",
    "mmSPCKDetail",
    "mmKCPDDetail",
    "mmCKDBDetail",
    "mmCKCount",
    "mmXSCount",
    "mmOtherCount",
    "mmSpLR",
    "mmBillLR",
    "mmDaySaleReport",
    "mmMonthSaleReport",
    "mmYearSaleReport",
    "mmkhsum",
    "mmEmpSum",
    "mmHelp",
    "mmAbout",
};

TEST(TemplateContent, ModuleCatalogueHasAScreenRowPerMenuItemAndTheirControls)
{
    TestProgramFolder folder;
    fb::Database db = folder.openAccountSet();
    fb::Transaction tr(db);
    std::map<int, fb::Row> byKey;
    QSet<QString> screens;
    // Rows are keyed by MAINKEY; rows with IFFORM 1 are screens, and they must be every menu item
    // plus mmInOutSum, which is not in the menu list.
    for (const auto& r : fb::query(tr, QStringLiteral("SELECT * FROM ZLFUNMODULE"))) {
        byKey.emplace(static_cast<int>(r[u"MAINKEY"].toInt()), r);
        if (r[u"IFFORM"].toInt() == 1)
            screens.insert(r[u"MODULEENNAME"].toString());
    }
    QSet<QString> expected{QStringLiteral("mmInOutSum")};
    for (const char* item : kMenuItems)
        expected.insert(QString::fromLatin1(item));
    EXPECT_EQ(screens, expected);

    for (const auto& entry : byKey) {
        const fb::Row& r = entry.second;
        const int up = static_cast<int>(r[u"UPKEY"].toInt());
        const int key = static_cast<int>(r[u"MAINKEY"].toInt());
        // UPKEY 0 marks a top-level row; any other UPKEY must name an existing row with a smaller
        // key, so following parents always descends and cannot loop.
        if (up != 0) {
            ASSERT_TRUE(byKey.count(up)) << "orphan module " << key;
            EXPECT_GT(key, up);
        }
        // A control's parent row must be a screen.
        if (r[u"IFFORM"].toInt() == ModuleCatalogue::kControl) {
            EXPECT_EQ(byKey.at(up)[u"IFFORM"].toInt(), ModuleCatalogue::kScreen) << "control " << key;
        }
    }

    // controls a right can switch off, by screen
    struct Case {
        const char* screen;
        const char* control;
    };
    const Case controls[] = {
        {"mmSXCH", "btnConfir"},        {"mmSXCH", "btnCancel"},           {"mmSpInfo", "btnPrint"},
        {"mmInOutSum", "btnPrint"},     {"mmViewStock", "miRecountStock"}, {"mmSZMoney", "btnConfir"},
        {"mmOperMan", "btnSaveRights"},
    };
    for (const Case& c : controls) {
        // The self-join finds a control by name under a named screen; the count must be exactly 1.
        const auto row =
            fb::queryOne(tr,
                         QStringLiteral("SELECT COUNT(*) FROM ZLFUNMODULE c JOIN ZLFUNMODULE s ON s.MAINKEY = c.UPKEY "
                                        "WHERE s.MODULEENNAME = :s AND c.MODULEENNAME = :c"),
                         {{"s", QString::fromLatin1(c.screen)}, {"c", QString::fromLatin1(c.control)}});
        EXPECT_EQ((*row)[0].toInt(), 1) << c.screen << "/" << c.control;
    }

    // the administrator holds an allowed copy of the whole catalogue
    const auto copy =
        fb::queryOne(tr, QStringLiteral("SELECT COUNT(*), MIN(CANPOP) FROM ZLUSERMODULE WHERE USERCODE='admin'"));
    // The administrator needs one ZLUSERMODULE row per catalogue row, and a minimum CANPOP of 1
    // means no row is set below 1.
    EXPECT_EQ((*copy)[0].toInt(), static_cast<int64_t>(byKey.size()));
    EXPECT_EQ((*copy)[1].toInt(), 1);
}

TEST(SqlScriptSplit, SplitsAtSemicolonsOutsideLiteralsAndComments)
{
    // A line comment holding a semicolon, a literal holding one, a block comment holding one, a
    // doubled quote inside a literal and a trailing comment; only three statements may come out.
    const QString script = QStringLiteral("-- heading; not a statement\n"
                                          "CREATE TABLE A (X VARCHAR(10));\n"
                                          "INSERT INTO A VALUES ('a;b');  /* ; */\n"
                                          "INSERT INTO \"A\" VALUES ('it''s;');\n"
                                          "-- trailing comment only\n");
    const QStringList parts = SqlScript::split(script);
    ASSERT_EQ(parts.size(), 3);
    EXPECT_EQ(parts[1], QStringLiteral("INSERT INTO A VALUES ('a;b')"));
    // Statements are returned without their semicolon, and the block comment after the second ';'
    // leads the third statement with its newline kept.
    EXPECT_EQ(parts[2], QStringLiteral("/* ; */\nINSERT INTO \"A\" VALUES ('it''s;')"));
}

} // namespace
