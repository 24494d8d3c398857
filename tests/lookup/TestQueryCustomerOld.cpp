#include "lookup/LookupFixture.h"

#include "core/IdentifierFormat.h"

#include <sys/stat.h>
#include <utime.h>

using namespace kavindo;
using namespace kavindo::test;

namespace {

class QueryCustomerOldTest : public LookupTest {
protected:
    void addHolder(int id, const QVariant& status, const QVariant& expiry, const QVariant& name = {},
                   const QVariant& account = QStringLiteral("A01"), const QVariant& outId = {})
    {
        m_database->exec(
            QStringLiteral("INSERT INTO T_Customers (CustomerID, DragonCardNo, CardNo, Name, Status, Account, "
                           "NoUseDate, MedicalType, AlterDt, outid) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {id, QStringLiteral("D%1").arg(id), id + 10000, name.isValid() ? name : QStringLiteral("旧%1").arg(id),
             status, account, expiry, 1, NullTime(), outId.isValid() ? outId : QStringLiteral("O%1").arg(id)});
    }
    bool lookUp(CardHolder& h) { return QueryCustomerOld(context(), h); }

    // Sets the cached file's modification time, in whole seconds.
    void setPhotoTime(const std::string& outId, const QDateTime& when)
    {
        const struct utimbuf times{when.toSecsSinceEpoch(), when.toSecsSinceEpoch()};
        ASSERT_EQ(::utime(photo(outId).c_str(), &times), 0);
    }
};

TEST_P(QueryCustomerOldTest, ClassifiesByDatabaseStatusCardStatusAndExpiry)
{
    // The expiry day itself already counts as expired in this schema.
    const ClassCase cases[] = {
        {1, HolderStatus::Normal, Expiry::Yesterday, StatusText(HolderStatus::Expired), 0},
        {1, HolderStatus::Normal, Expiry::Today, StatusText(HolderStatus::Expired), 0},
        {1, HolderStatus::Normal, Expiry::TodayNoon, StatusText(HolderStatus::Normal), 1},
        {1, HolderStatus::Normal, Expiry::Tomorrow, StatusText(HolderStatus::Normal), 1},
        {1, HolderStatus::Normal, Expiry::None, StatusText(HolderStatus::Normal), 1},
        {257, HolderStatus::Normal, Expiry::Tomorrow, StatusText(HolderStatus::Normal), 1},
        {1, HolderStatus::Lost, Expiry::Today, StatusText(HolderStatus::Expired), 0},
        {1, HolderStatus::Lost, Expiry::Tomorrow, StatusText(HolderStatus::CardLost), 0},
        {0, HolderStatus::Normal, Expiry::Yesterday, StatusText(HolderStatus::Expired), 0},
        {0, HolderStatus::Normal, Expiry::Tomorrow, StatusText(HolderStatus::DbLost), 0},
        {2, HolderStatus::Normal, Expiry::None, StatusText(HolderStatus::DbLost), 0},
        {0, HolderStatus::Lost, Expiry::Tomorrow, StatusText(HolderStatus::Lost), 0},
        {0, HolderStatus::Lost, Expiry::Today, StatusText(HolderStatus::Expired), 0},
        {NullInt(), HolderStatus::Normal, Expiry::Tomorrow, StatusText(HolderStatus::DbLost), 0},
    };
    int id = 4000;
    for (const ClassCase& c : cases) {
        ++id;
        SCOPED_TRACE("case of customer " + std::to_string(id));
        addHolder(id, c.status, ExpiryValue(c.expiry));
        CardHolder h = Card(std::to_string(id), std::to_string(id + 10000), c.cardStatus);
        m_outputAllowed = -1;
        EXPECT_TRUE(lookUp(h));
        EXPECT_EQ(StatusText(h.State), c.expectedStatus);
        EXPECT_EQ(m_outputAllowed, c.expectedOutput);
        EXPECT_EQ(h.DeptName, "计算机学院");
    }
    EXPECT_TRUE(m_beeper.tones().empty());
}

TEST_P(QueryCustomerOldTest, RecordComesFromTheTableNotTheCard)
{
    CardHolder h = Card("2001", "60001");
    ASSERT_TRUE(lookUp(h));
    EXPECT_EQ(h.Name, "郑一");
    EXPECT_EQ(h.IDCardNo, "D2001");
    EXPECT_EQ(h.OutID, "S2024001");
    EXPECT_EQ(h.MedicalType, 0);
    EXPECT_EQ(h.Barcode, "CARD-BARCODE") << "this schema has no barcode";
    EXPECT_EQ(h.DeptName, "计算机学院");

    // NULL DragonCardNo becomes empty; an account code without a department row stays as it is.
    CardHolder noDepartment = Card("2004", "60004");
    ASSERT_TRUE(lookUp(noDepartment));
    EXPECT_EQ(noDepartment.IDCardNo, "");
    EXPECT_EQ(noDepartment.DeptName, "Z99");
    EXPECT_EQ(noDepartment.MedicalType, 1);
}

// The identifier is chosen from the holder as the lookup completed it, as the
// card-event handler does after every lookup; this schema has no barcode, so
// the card's stands.
TEST_P(QueryCustomerOldTest, IdentifierFollowsIDType)
{
    const std::pair<int, std::string> cases[] = {
        {0, "D2001"}, {1, "S2024001"},  {2, "60001"}, {3, "CARD-BARCODE"}, {4, "2001"},
        {5, "+0"},    {6, "00000000"}, {7, "郑一"},  {99, "60001"},
    };
    for (const auto& [idType, expected] : cases) {
        SCOPED_TRACE("IDType " + std::to_string(idType));
        m_settings.IDType = idType;
        CardHolder h = Card("2001", "60001");
        ASSERT_TRUE(lookUp(h));
        EXPECT_EQ(FormatIdentifier(idType, false, h), expected);
    }
}

TEST_P(QueryCustomerOldTest, NullNameAccountOrOutIdIsAMismatchThatKeepsTheConnection)
{
    addHolder(4101, 1, NullTime(), NullText());
    addHolder(4102, 1, NullTime(), {}, NullText());
    addHolder(4103, 1, NullTime(), {}, QStringLiteral("A01"), NullText());
    for (const int id : {2005, 4101, 4102, 4103}) {
        SCOPED_TRACE(id);
        CardHolder h = Card(std::to_string(id), std::to_string(id == 2005 ? 60005 : id + 10000));
        EXPECT_FALSE(lookUp(h));
        EXPECT_EQ(StatusText(h.State), StatusText(HolderStatus::DbMismatch));
        EXPECT_EQ(m_outputAllowed, 0);
    }
    EXPECT_EQ(m_beeper.tones().size(), 4u);
    EXPECT_NE(logText().find("|100|column Name is NULL"), std::string::npos);
    EXPECT_TRUE(m_connection->DBConnected());
}

TEST_P(QueryCustomerOldTest, NotFoundReturnsFalseAndKeepsTheConnection)
{
    CardHolder h = Card("9999", "60001");
    m_outputAllowed = 1;
    EXPECT_FALSE(lookUp(h));
    EXPECT_EQ(StatusText(h.State), StatusText(HolderStatus::NotFound));
    EXPECT_EQ(h.DeptName, kDeptNotFound);
    EXPECT_EQ(m_outputAllowed, 0);
    EXPECT_TRUE(m_connection->DBConnected());
    EXPECT_TRUE(m_beeper.tones().empty());

    CardHolder zero = Card("0", "60001");
    EXPECT_FALSE(lookUp(zero));
    EXPECT_EQ(StatusText(zero.State), StatusText(HolderStatus::Incomplete));
}

TEST_P(QueryCustomerOldTest, DepartmentErrorKeepsTheClassification)
{
    m_database->exec(QStringLiteral("DROP VIEW v_depment"));
    CardHolder h = Card("2001", "60001");
    EXPECT_FALSE(lookUp(h));
    EXPECT_EQ(StatusText(h.State), StatusText(HolderStatus::Normal));
    EXPECT_EQ(m_outputAllowed, 1);
    EXPECT_EQ(h.DeptName, "A01");
    EXPECT_EQ(m_beeper.tones().size(), 1u);
    EXPECT_TRUE(m_connection->DBConnected());
}

TEST_P(QueryCustomerOldTest, PhotoIsRefreshedWhenTheRecordChangedAfterIt)
{
    m_settings.DisplayPhoto = true;
    CardHolder first = Card("2001", "60001");
    ASSERT_TRUE(lookUp(first));
    ASSERT_EQ(cachedPhoto("S2024001"), SeedPhoto("S2024001"));

    // Changed in the database, but the record's AlterDt (2024) is older than the file: kept.
    m_database->exec(QStringLiteral("UPDATE T_Customers SET Photo = ? WHERE CustomerID = 2001"), {SeedPhoto("S2024002")});
    CardHolder second = Card("2001", "60001");
    ASSERT_TRUE(lookUp(second));
    EXPECT_EQ(cachedPhoto("S2024001"), SeedPhoto("S2024001"));

    // The record changed after the file was written: fetched again.
    const QDateTime changed = QDateTime::currentDateTime().addSecs(-3600);
    m_database->exec(QStringLiteral("UPDATE T_Customers SET AlterDt = ? WHERE CustomerID = 2001"), {changed});
    setPhotoTime("S2024001", changed.addSecs(-60));
    CardHolder third = Card("2001", "60001");
    ASSERT_TRUE(lookUp(third));
    EXPECT_EQ(cachedPhoto("S2024001"), SeedPhoto("S2024002"));

    // Written after the change: kept even when the database changes again.
    m_database->exec(QStringLiteral("UPDATE T_Customers SET Photo = ? WHERE CustomerID = 2001"), {SeedPhoto("T1990007")});
    CardHolder fourth = Card("2001", "60001");
    ASSERT_TRUE(lookUp(fourth));
    EXPECT_EQ(cachedPhoto("S2024001"), SeedPhoto("S2024002"));
}

TEST_P(QueryCustomerOldTest, NoPhotoFileWithoutPhotoBytes)
{
    m_settings.DisplayPhoto = true;
    m_database->exec(QStringLiteral("UPDATE T_Customers SET Photo = ? WHERE CustomerID = 2001"), {QByteArray()});
    for (const auto& [customer, card] : {std::pair{"2001", "60001"}, {"2003", "60003"}}) {
        CardHolder h = Card(customer, card);
        EXPECT_TRUE(lookUp(h));
    }
    EXPECT_EQ(photoFiles(), 0u);
}

TEST_P(QueryCustomerOldTest, OutIdWithASlashGetsNoPhotoFile)
{
    m_settings.DisplayPhoto = true;
    addHolder(4201, 1, NullTime(), {}, QStringLiteral("A01"), QStringLiteral("../../escape"));
    m_database->exec(QStringLiteral("UPDATE T_Customers SET Photo = ? WHERE CustomerID = 4201"), {SeedPhoto("S2024001")});
    CardHolder h = Card("4201", "14201");
    EXPECT_TRUE(lookUp(h));
    EXPECT_EQ(StatusText(h.State), StatusText(HolderStatus::Normal));
    EXPECT_EQ(photoFiles(), 0u);
    EXPECT_FALSE(std::filesystem::exists(m_work.path().parent_path() / "escape.jpg"));
}

KAVINDO_ON_BOTH_ENGINES(QueryCustomerOldTest);

} // namespace
