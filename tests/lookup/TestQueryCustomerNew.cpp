#include "lookup/LookupFixture.h"

#include "core/IdentifierFormat.h"

using namespace kavindo;
using namespace kavindo::test;

namespace {

class QueryCustomerNewTest : public LookupTest {
protected:
    void addHolder(int id, const QVariant& status, const QVariant& expiry, const QString& outId)
    {
        m_database->exec(QStringLiteral("INSERT INTO base_customers VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                         {id, QStringLiteral("持卡人%1").arg(id), id + 10000, status, outId, expiry,
                          QStringLiteral("ID%1").arg(id), QStringLiteral("0101")});
        m_database->exec(QStringLiteral("INSERT INTO base_customers_info (outid, barcode) VALUES (?, ?)"),
                         {outId, QStringLiteral("BC%1").arg(id)});
    }
    void setPhoto(const QString& outId, const QVariant& bytes)
    {
        m_database->exec(QStringLiteral("UPDATE BASE_CUSTOMERS_PHOTO SET photo = ? WHERE outid = ?"), {bytes, outId});
    }
    bool lookUp(CardHolder& h) { return QueryCustomerNew(context(), h); }
};

TEST_P(QueryCustomerNewTest, ClassifiesByDatabaseStatusCardStatusAndExpiry)
{
    // An expiry date of today is still valid in this schema.
    const ClassCase cases[] = {
        {1, HolderStatus::Normal, Expiry::Yesterday, StatusText(HolderStatus::Expired), 0},
        {1, HolderStatus::Normal, Expiry::YesterdayLate, StatusText(HolderStatus::Expired), 0},
        {1, HolderStatus::Normal, Expiry::Today, StatusText(HolderStatus::Normal), 1},
        {1, HolderStatus::Normal, Expiry::TodayNoon, StatusText(HolderStatus::Normal), 1},
        {1, HolderStatus::Normal, Expiry::None, StatusText(HolderStatus::Normal), 1},
        {1, HolderStatus::Lost, Expiry::Yesterday, StatusText(HolderStatus::Expired), 0},
        {1, HolderStatus::Lost, Expiry::Today, StatusText(HolderStatus::CardLost), 0},
        {1, HolderStatus::Lost, Expiry::None, StatusText(HolderStatus::CardLost), 0},
        {2, HolderStatus::Normal, Expiry::Yesterday, StatusText(HolderStatus::Expired), 0},
        {2, HolderStatus::Normal, Expiry::Today, StatusText(HolderStatus::DbLost), 0},
        {0, HolderStatus::Normal, Expiry::None, StatusText(HolderStatus::DbLost), 0},
        {2, HolderStatus::Lost, Expiry::Yesterday, StatusText(HolderStatus::Expired), 0},
        {2, HolderStatus::Lost, Expiry::Today, StatusText(HolderStatus::Lost), 0},
        {2, HolderStatus::Lost, Expiry::None, StatusText(HolderStatus::Lost), 0},
        {NullInt(), HolderStatus::Normal, Expiry::None, StatusText(HolderStatus::DbLost), 0},
    };
    int id = 3000;
    for (const ClassCase& c : cases) {
        ++id;
        SCOPED_TRACE("case of customer " + std::to_string(id));
        addHolder(id, c.status, ExpiryValue(c.expiry), QStringLiteral("O%1").arg(id));
        CardHolder h = Card(std::to_string(id), std::to_string(id + 10000), c.cardStatus);
        m_outputAllowed = -1;
        EXPECT_TRUE(lookUp(h));
        EXPECT_EQ(StatusText(h.State), c.expectedStatus);
        EXPECT_EQ(m_outputAllowed, c.expectedOutput);
        EXPECT_EQ(h.Name, QStringLiteral("持卡人%1").arg(id).toStdString());
        EXPECT_EQ(h.DeptName, "计算机学院");
    }
    EXPECT_TRUE(m_beeper.tones().empty());
}

// The identifier is chosen from the holder as the lookup completed it, as the
// card-event handler does after every lookup.
TEST_P(QueryCustomerNewTest, IdentifierFollowsIDType)
{
    const std::pair<int, std::string> cases[] = {
        {0, "110101200001011234"}, {1, "S2024001"}, {2, "50001"}, {3, "L0001001"}, {4, "1001"},
        {5, "+0"},                 {6, "00000000"}, {7, "张三"}, {-1, "50001"},
    };
    for (const auto& [idType, expected] : cases) {
        SCOPED_TRACE("IDType " + std::to_string(idType));
        m_settings.IDType = idType;
        CardHolder h = Card("1001", "50001");
        ASSERT_TRUE(lookUp(h));
        EXPECT_EQ(FormatIdentifier(idType, false, h), expected);
    }
}

TEST_P(QueryCustomerNewTest, NullTextColumnsKeepTheCardsValues)
{
    m_database->exec(QStringLiteral("INSERT INTO base_department (DPCODE, DPNAME) VALUES ('0301', NULL)"));
    m_database->exec(QStringLiteral("INSERT INTO base_customers VALUES (3100, NULL, 13100, 1, 'N3100', NULL, NULL, '0301')"));
    m_database->exec(QStringLiteral("INSERT INTO base_customers_info (outid, barcode) VALUES ('N3100', NULL)"));
    m_settings.IDType = 3;
    CardHolder h = Card("3100", "13100");
    h.DeptName = "卡上部门";
    ASSERT_TRUE(lookUp(h));
    EXPECT_EQ(StatusText(h.State), StatusText(HolderStatus::Normal));
    EXPECT_EQ(h.Name, "卡上姓名");
    EXPECT_EQ(h.IDCardNo, "CARD-IDCARD");
    EXPECT_EQ(h.Barcode, "CARD-BARCODE");
    EXPECT_EQ(FormatIdentifier(m_settings.IDType, false, h), "CARD-BARCODE");
    EXPECT_EQ(h.DeptName, "卡上部门");
    EXPECT_EQ(h.OutID, "N3100");
}

TEST_P(QueryCustomerNewTest, CustomerNotFound)
{
    // 1005 has no row in base_customers_info; 9999 does not exist; the card
    // number must match too.
    const std::pair<const char*, const char*> cards[] = {{"1005", "50005"}, {"9999", "50001"}, {"1001", "50002"}};
    for (const auto& [customer, card] : cards) {
        SCOPED_TRACE(customer);
        CardHolder h = Card(customer, card);
        m_outputAllowed = 1;
        EXPECT_TRUE(lookUp(h));
        EXPECT_EQ(StatusText(h.State), StatusText(HolderStatus::NotFound));
        EXPECT_EQ(h.DeptName, kDeptNotFound);
        EXPECT_EQ(m_outputAllowed, 0);
    }
    EXPECT_TRUE(m_connection->DBConnected());
}

TEST_P(QueryCustomerNewTest, MissingCustomerNumberSendsNoQuery)
{
    for (const char* customer : {"", "0"}) {
        SCOPED_TRACE(customer);
        CardHolder h = Card(customer, "50001");
        m_outputAllowed = 1;
        EXPECT_FALSE(lookUp(h));
        EXPECT_EQ(StatusText(h.State), StatusText(HolderStatus::Incomplete));
        EXPECT_EQ(m_outputAllowed, 0);
    }
    EXPECT_TRUE(m_beeper.tones().empty());
}

TEST_P(QueryCustomerNewTest, NotConnected)
{
    m_connection->ConnectionLost();
    CardHolder h = Card("1001", "50001");
    m_outputAllowed = 1;
    EXPECT_FALSE(lookUp(h));
    EXPECT_EQ(h.DeptName, kDeptNotConnected);
    EXPECT_EQ(StatusText(h.State), StatusText(HolderStatus::Normal)) << "the card's status stands";
    EXPECT_EQ(m_outputAllowed, 0);
}

TEST_P(QueryCustomerNewTest, QuotesAndSqlInCardFieldsChangeNothingButTheirOwnLookup)
{
    CardHolder h = Card("1001", "50001");
    h.Name = "x'; DROP TABLE base_customers; --";
    h.OutID = "' OR '1'='1";
    h.Barcode = "\"; DELETE FROM base_customers_info; --";
    EXPECT_TRUE(lookUp(h));
    EXPECT_EQ(StatusText(h.State), StatusText(HolderStatus::Normal));
    EXPECT_EQ(h.Name, "张三");

    CardHolder injectedCustomer = Card("1001 OR 1=1", "50001");
    EXPECT_FALSE(lookUp(injectedCustomer));
    EXPECT_EQ(StatusText(injectedCustomer.State), StatusText(HolderStatus::Incomplete));
    CardHolder injectedCard = Card("1002", "0 OR 1=1");
    EXPECT_TRUE(lookUp(injectedCard));
    EXPECT_EQ(StatusText(injectedCard.State), StatusText(HolderStatus::NotFound));

    CardHolder again = Card("1007", "50007");
    EXPECT_TRUE(lookUp(again));
    EXPECT_EQ(StatusText(again.State), StatusText(HolderStatus::Normal));
    EXPECT_EQ(again.Barcode, "L0001007");
}

TEST_P(QueryCustomerNewTest, DatabaseErrorGivesMismatchAndKeepsTheConnection)
{
    m_database->exec(QStringLiteral("DROP VIEW V_CUSTDEPT"));
    CardHolder h = Card("1001", "50001");
    m_outputAllowed = 1;
    EXPECT_FALSE(lookUp(h));
    EXPECT_EQ(StatusText(h.State), StatusText(HolderStatus::DbMismatch));
    EXPECT_EQ(m_outputAllowed, 0);
    EXPECT_EQ(m_beeper.tones().size(), 1u);
    EXPECT_NE(logText().find("|100|"), std::string::npos);
    EXPECT_TRUE(m_connection->DBConnected());
}

TEST_P(QueryCustomerNewTest, PhotoIsFetchedOnceAndNeverRefreshed)
{
    m_settings.DisplayPhoto = true;
    CardHolder first = Card("1001", "50001");
    ASSERT_TRUE(lookUp(first));
    EXPECT_EQ(cachedPhoto("S2024001"), SeedPhoto("S2024001"));

    setPhoto(QStringLiteral("S2024001"), SeedPhoto("T1990007"));
    CardHolder second = Card("1001", "50001");
    ASSERT_TRUE(lookUp(second));
    EXPECT_EQ(cachedPhoto("S2024001"), SeedPhoto("S2024001"));
    EXPECT_EQ(photoFiles(), 1u);
}

TEST_P(QueryCustomerNewTest, NoPhotoFileWithoutPhotoBytesOrWithoutDisplayPhoto)
{
    m_settings.DisplayPhoto = true;
    setPhoto(QStringLiteral("S2024001"), QByteArray());
    setPhoto(QStringLiteral("S2024002"), QVariant(QMetaType::fromType<QByteArray>()));
    // 1004 has no photo row at all.
    for (const auto& [customer, card] : {std::pair{"1001", "50001"}, {"1002", "50002"}, {"1004", "50004"}}) {
        CardHolder h = Card(customer, card);
        EXPECT_TRUE(lookUp(h));
    }
    m_settings.DisplayPhoto = false;
    CardHolder h = Card("1007", "50007");
    EXPECT_TRUE(lookUp(h));
    EXPECT_EQ(photoFiles(), 0u);
}

TEST_P(QueryCustomerNewTest, PhotoStepErrorKeepsTheClassificationsOutput)
{
    m_settings.DisplayPhoto = true;
    m_database->exec(QStringLiteral("DROP TABLE BASE_CUSTOMERS_PHOTO"));
    CardHolder h = Card("1001", "50001");
    EXPECT_FALSE(lookUp(h));
    EXPECT_EQ(StatusText(h.State), StatusText(HolderStatus::DbMismatch));
    EXPECT_EQ(m_outputAllowed, 1);
    EXPECT_EQ(h.Name, "张三");
    EXPECT_EQ(m_beeper.tones().size(), 1u);
}

TEST_P(QueryCustomerNewTest, OutIdsNeverLeaveThePhotoFolder)
{
    m_settings.DisplayPhoto = true;
    const QString outIds[] = {QStringLiteral("../escape"), QStringLiteral("sub/dir"), QStringLiteral("/tmp/abs"),
                              QStringLiteral(".."), QStringLiteral("O'Brien; DROP TABLE x; --")};
    int id = 3200;
    for (const QString& outId : outIds) {
        ++id;
        SCOPED_TRACE(outId.toStdString());
        addHolder(id, 1, NullTime(), outId);
        m_database->exec(QStringLiteral("INSERT INTO BASE_CUSTOMERS_PHOTO (outid, photo) VALUES (?, ?)"),
                         {outId, SeedPhoto("S2024002")});
        CardHolder h = Card(std::to_string(id), std::to_string(id + 10000));
        EXPECT_TRUE(lookUp(h));
        EXPECT_EQ(StatusText(h.State), StatusText(HolderStatus::Normal));
    }
    EXPECT_FALSE(std::filesystem::exists(m_work / "escape.jpg"));
    EXPECT_FALSE(std::filesystem::exists(m_work / "Photos" / "sub"));
    EXPECT_FALSE(std::filesystem::exists("/tmp/abs.jpg"));
    // Without a slash a name stays inside the folder, whatever it holds.
    EXPECT_EQ(cachedPhoto("O'Brien; DROP TABLE x; --"), SeedPhoto("S2024002"));
    EXPECT_EQ(cachedPhoto(".."), SeedPhoto("S2024002"));
    EXPECT_EQ(photoFiles(), 2u);
}

TEST_P(QueryCustomerNewTest, PlantedLinkIsReplacedNotFollowed)
{
    m_settings.DisplayPhoto = true;
    const std::filesystem::path outside = m_work / "outside.jpg";
    std::filesystem::create_symlink(outside, photo("S2024001"));
    CardHolder h = Card("1001", "50001");
    ASSERT_TRUE(lookUp(h));
    EXPECT_FALSE(std::filesystem::exists(outside));
    EXPECT_FALSE(std::filesystem::is_symlink(photo("S2024001")));
    EXPECT_EQ(cachedPhoto("S2024001"), SeedPhoto("S2024001"));
}

KAVINDO_ON_BOTH_ENGINES(QueryCustomerNewTest);

} // namespace
