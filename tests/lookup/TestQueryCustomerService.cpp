#include "ServiceFixture.h"

#include "app/CardLookup.h"
#include "app/HolderValidation.h"
#include "core/HolderStatus.h"
#include "lookup/CustomerLookup.h"
#include "lookup/QueryCustomerService.h"

#include <algorithm>

using namespace kavindo;
using namespace kavindo::test;

namespace {

class QueryCustomerServiceTest : public ServiceFixture {};

struct StatusCase {
    const char* serviceStatus;
    std::string_view text;
    std::int32_t outputAllowed;
    bool answered = true; // false: the lookup failed
};

TEST_F(QueryCustomerServiceTest, StatusCodeDecidesStatusTextAndOutput)
{
    const StatusCase cases[] = {
        {"0", StatusText(HolderStatus::Normal), 1},           {"-1", StatusText(HolderStatus::BlackCard), 0},  {"-2", StatusText(HolderStatus::BlackCard), 0},
        {"-3", StatusText(HolderStatus::Lost), 0},            {"-4", StatusText(HolderStatus::OffBookCard), 0}, {"-5", StatusText(HolderStatus::WrongCardState), 0},
        {"1", StatusText(HolderStatus::WrongCardState), 0},   {"4294967296", StatusText(HolderStatus::Normal), 1}, // low 32 bits are 0
        {"oops", StatusText(HolderStatus::WrongCardState), 0, false}, // not a number: the exchange failed (-12)
    };
    for (const StatusCase& c : cases) {
        answerStatus(c.serviceStatus);
        m_outputAllowed = 1 - c.outputAllowed;
        EXPECT_EQ(QueryCustomerService(m_sorvane, m_settings, m_holder, m_outputAllowed), c.answered) << c.serviceStatus;
        EXPECT_EQ(StatusText(m_holder.State), c.text) << c.serviceStatus;
        EXPECT_EQ(m_outputAllowed, c.outputAllowed) << c.serviceStatus;
    }
}

TEST_F(QueryCustomerServiceTest, StatusCallCarriesOutIdCardNumberAndAppId)
{
    answerStatus("0");
    m_holder.CardNo = "  0098x";
    QueryCustomerService(m_sorvane, m_settings, m_holder, m_outputAllowed);
    const std::string body = m_server.requests().front().body;
    EXPECT_NE(body.find("<outID>20230001</outID><cardNo>98</cardNo><appid>42</appid>"), std::string::npos) << body;
}

TEST_F(QueryCustomerServiceTest, BarcodeAndDepartmentComeFromTheService)
{
    answerStatus("0");
    answer("getOtherCusomterInfoNew", "<cusInfo_info><BARCODE>B%d-0001</BARCODE></cusInfo_info>");
    answer("GetDeptNameByOutIDNew", "<GetDeptNameByOutIDNewResult>计算机学院</GetDeptNameByOutIDNewResult>");
    QueryCustomerService(m_sorvane, m_settings, m_holder, m_outputAllowed);
    EXPECT_EQ(m_holder.Barcode, "B%d-0001");
    EXPECT_EQ(m_holder.DeptName, "计算机学院");
    // Without DisplayPhoto no photo is asked for.
    EXPECT_EQ(operations(),
              (std::vector<std::string>{"GetCustStatusNew", "getOtherCusomterInfoNew", "GetDeptNameByOutIDNew"}));
}

TEST_F(QueryCustomerServiceTest, UnreachableServiceIsAFailedLookupThatAsksNothingMore)
{
    m_settings.DisplayPhoto = true;
    const std::string closedUrl = [] {
        LoopbackHttpServer gone([](const LoopbackHttpServer::Request&) { return std::nullopt; });
        return gone.url();
    }();
    for (const std::string& url : {closedUrl, std::string("not a url")}) {
        m_settings.SorvaneUrl = url;
        m_holder.Barcode = "stale";
        EXPECT_FALSE(QueryCustomerService(m_sorvane, m_settings, m_holder, m_outputAllowed));
        EXPECT_EQ(StatusText(m_holder.State), StatusText(HolderStatus::WrongCardState)) << url;
        EXPECT_EQ(m_outputAllowed, 0);
        EXPECT_EQ(m_holder.Barcode, "");
        EXPECT_EQ(m_holder.DeptName, kDeptNotConnected);
        EXPECT_FALSE(std::filesystem::exists("Photos/20230001.jpg"));
    }
}

// The card lookup over the real service call: a service that gives no answer
// is a source out of reach, so InputOnDBFail decides; an answer about the card
// decides by itself.
class ServiceOnly : public HolderValidation {
public:
    ServiceOnly(const WebServiceLibrary& sorvane, const Settings& settings, CardHolder& holder,
                std::atomic<std::int32_t>& outputAllowed)
        : m_sorvane(sorvane), m_settings(settings), m_holder(holder), m_outputAllowed(outputAllowed)
    {
    }
    bool databaseConnected() const override { return false; }
    void connectDatabase() override {}
    bool queryCustomerService() override { return QueryCustomerService(m_sorvane, m_settings, m_holder, m_outputAllowed); }
    bool queryCustomerNew() override { return false; }
    bool queryCustomerOld() override { return false; }

private:
    const WebServiceLibrary& m_sorvane;
    const Settings& m_settings;
    CardHolder& m_holder;
    std::atomic<std::int32_t>& m_outputAllowed;
};

TEST_F(QueryCustomerServiceTest, AServiceWithoutAnswerDecidesAsAFailedLookup)
{
    struct Case {
        const char* status; // nothing: the service is gone
        bool inputOnDBFail;
        std::int32_t output;
    };
    const std::string goneUrl = [] {
        LoopbackHttpServer gone([](const LoopbackHttpServer::Request&) { return std::nullopt; });
        return gone.url();
    }();
    const Case cases[] = {{nullptr, true, 1}, {nullptr, false, 0}, {"-3", true, 0}, {"0", false, 1}};
    m_settings.DBConfirm = kDBConfirmWebService;
    for (const Case& c : cases) {
        m_settings.InputOnDBFail = c.inputOnDBFail;
        m_settings.SorvaneUrl = c.status ? m_server.url() : goneUrl;
        if (c.status)
            answerStatus(c.status);
        ServiceOnly validation(m_sorvane, m_settings, m_holder, m_outputAllowed);
        CardLookup(m_settings, m_holder, m_outputAllowed).run(validation);
        EXPECT_EQ(m_outputAllowed, c.output) << (c.status ? c.status : "no answer") << " " << c.inputOnDBFail;
    }
}

TEST_F(QueryCustomerServiceTest, PhotoIsFetchedOnceIntoTheCache)
{
    m_settings.DisplayPhoto = true;
    answerStatus("0");
    answer("GetCustPhotonByOutIDNew", "<GetCustPhotonByOutIDNewResult><PHOTO>/9j/4A==</PHOTO></GetCustPhotonByOutIDNewResult>");
    QueryCustomerService(m_sorvane, m_settings, m_holder, m_outputAllowed);
    EXPECT_EQ(ReadFile("Photos/20230001.jpg"), "\xFF\xD8\xFF\xE0");
    const auto first = operations();
    EXPECT_EQ(std::count(first.begin(), first.end(), "GetCustPhotonByOutIDNew"), 1);

    QueryCustomerService(m_sorvane, m_settings, m_holder, m_outputAllowed);
    const auto asked = operations();
    EXPECT_EQ(std::count(asked.begin(), asked.end(), "GetCustPhotonByOutIDNew"), 1) << "an existing photo is never refreshed";
}

TEST_F(QueryCustomerServiceTest, OutIdThatLeavesThePhotoFolderGetsNoPhotoRequest)
{
    m_settings.DisplayPhoto = true;
    answerStatus("0");
    m_holder.OutID = "../../home/x";
    QueryCustomerService(m_sorvane, m_settings, m_holder, m_outputAllowed);
    const auto asked = operations();
    EXPECT_EQ(std::count(asked.begin(), asked.end(), "GetCustPhotonByOutIDNew"), 0);
}

TEST_F(QueryCustomerServiceTest, CardWithoutOutIdAsksForNoDepartment)
{
    answerStatus("0");
    m_holder.OutID.clear();
    QueryCustomerService(m_sorvane, m_settings, m_holder, m_outputAllowed);
    EXPECT_EQ(operations(), (std::vector<std::string>{"GetCustStatusNew", "getOtherCusomterInfoNew"}));
    EXPECT_EQ(m_holder.DeptName, "from the card");
}

TEST_F(QueryCustomerServiceTest, MissingLibraryCountsAsAFailedExchange)
{
    const WebServiceLibrary missing("libSorvaneMissing.so");
    ASSERT_FALSE(missing.loaded());
    EXPECT_NE(missing.loadError().find("libSorvaneMissing.so"), std::string::npos) << missing.loadError();
    m_settings.DisplayPhoto = true;
    EXPECT_FALSE(QueryCustomerService(missing, m_settings, m_holder, m_outputAllowed));
    EXPECT_EQ(StatusText(m_holder.State), StatusText(HolderStatus::WrongCardState));
    EXPECT_EQ(m_outputAllowed, 0);
    EXPECT_EQ(m_holder.Barcode, "");
    EXPECT_EQ(m_holder.DeptName, kDeptNotConnected);
    EXPECT_EQ(m_server.connections(), 0);
}

} // namespace
