#include "LoopbackHttpServer.h"

#include "sorvane/SoapRecords.h"
#include "sorvane/SoapResponseParser.h"

#include <gtest/gtest.h>

using namespace ProxySorvane;
using kavindo::test::SoapEnvelope;
using kavindo::test::SoapFault;
using kavindo::test::SoapResponse;
using Outcome = SoapResponseParser::Outcome;

namespace {

constexpr const char* kServiceNamespace = "http://tempuri.org/";

// The photo operation's response block, parsed from one body.
struct PhotoParse {
    PROXY_BASE_CUSTOMERS_PHOTO photo;
    OptText extra;
    Outcome outcome;
};

PhotoParse ParsePhoto(const std::string& body, std::size_t pieceSize = std::string::npos)
{
    PhotoParse p{};
    const Operation op{"GetCustPhotonByOutIDNew", {}, {{"GetCustPhotonByOutIDNewResult", Fields(p.photo)}, {"Extra", &p.extra}}};
    SoapResponseParser parser(op, kServiceNamespace);
    for (std::size_t i = 0; i < body.size(); i += std::min(pieceSize, body.size()))
        if (!parser.feed(body.data() + i, std::min(pieceSize, body.size() - i)))
            break;
    p.outcome = parser.finish();
    return p;
}

std::string PhotoResponse(const std::string& recordChildren)
{
    return SoapResponse("GetCustPhotonByOutIDNew",
                        "<GetCustPhotonByOutIDNewResult>" + recordChildren + "</GetCustPhotonByOutIDNewResult>");
}

TEST(SoapResponseParser, ReadsRecordFieldsByNameInAnyOrderWithUnknownElementsSkipped)
{
    const std::string body = PhotoResponse("<Unknown><PHOTO>AAAA</PHOTO></Unknown><PHOTO>TWFu</PHOTO>"
                                           "<PHOTOID>12</PHOTOID><OUTID>A&amp;B&lt;&#x4E2D;&#x1F600;</OUTID>");
    // The same bytes in one piece and one byte at a time: the reader is a stream.
    for (const std::size_t piece : {std::string::npos, std::size_t{1}}) {
        const PhotoParse p = ParsePhoto(body, piece);
        ASSERT_EQ(p.outcome, Outcome::Ok);
        EXPECT_EQ(p.photo.OUTID, "A&B<中😀");
        EXPECT_EQ(p.photo.PHOTOID, 12);
        EXPECT_EQ(p.photo.PHOTO, (std::vector<std::uint8_t>{'M', 'a', 'n'}));
    }
}

TEST(SoapResponseParser, NilMakesValuesAbsentAndMissingOnesStayZero)
{
    const PhotoParse p = ParsePhoto(PhotoResponse("<OUTID xsi:nil=\"true\"/><PHOTO xsi:nil=\"1\"/>"));
    ASSERT_EQ(p.outcome, Outcome::Ok);
    EXPECT_FALSE(p.photo.OUTID);
    EXPECT_FALSE(p.photo.PHOTO);
    EXPECT_EQ(p.photo.PHOTOID, 0);
    EXPECT_FALSE(p.extra);
}

TEST(SoapResponseParser, EmptyElementIsAnEmptyValueNotAnAbsentOne)
{
    const PhotoParse p = ParsePhoto(PhotoResponse("<OUTID/><PHOTO></PHOTO>"));
    ASSERT_EQ(p.outcome, Outcome::Ok);
    EXPECT_EQ(p.photo.OUTID, "");
    EXPECT_EQ(p.photo.PHOTO, std::vector<std::uint8_t>{});
}

struct RejectCase {
    const char* what;
    std::string body;
    Outcome outcome;
};

class ParserRejects : public testing::TestWithParam<RejectCase> {};

TEST_P(ParserRejects, Body)
{
    EXPECT_EQ(ParsePhoto(GetParam().body).outcome, GetParam().outcome) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, ParserRejects,
    testing::Values(
        RejectCase{"wrapper of another operation", SoapResponse("GetDeptNameByOutIDNew", ""), Outcome::Rejected},
        RejectCase{"wrapper in another namespace",
                   SoapResponse("GetCustPhotonByOutIDNew", "", "http://other.example/"), Outcome::Rejected},
        RejectCase{"SOAP 1.2 envelope",
                   "<e:Envelope xmlns:e=\"http://www.w3.org/2003/05/soap-envelope\"><e:Body>"
                   "<GetCustPhotonByOutIDNewResponse xmlns=\"http://tempuri.org/\"/></e:Body></e:Envelope>",
                   Outcome::Rejected},
        RejectCase{"not an envelope", "<html><body>Service Unavailable</body></html>", Outcome::Rejected},
        RejectCase{"fault", SoapFault("boom"), Outcome::Rejected},
        RejectCase{"empty body", SoapEnvelope(""), Outcome::Rejected},
        RejectCase{"decimal that is not one", PhotoResponse("<PHOTOID>twelve</PHOTOID>"), Outcome::Rejected},
        RejectCase{"bad base64", PhotoResponse("<PHOTO>!!!!</PHOTO>"), Outcome::Rejected},
        RejectCase{"markup inside a value", PhotoResponse("<PHOTOID><b>1</b></PHOTOID>"), Outcome::Rejected},
        RejectCase{"truncated", PhotoResponse("<PHOTOID>1</PHOTOID>").substr(0, 200), Outcome::NotWellFormed},
        RejectCase{"no body at all", "", Outcome::NotWellFormed},
        RejectCase{"mismatched tags",
                   "<e:Envelope xmlns:e=\"http://schemas.xmlsoap.org/soap/envelope/\"><e:Body></e:Envelope>",
                   Outcome::NotWellFormed},
        RejectCase{"undefined entity", PhotoResponse("<OUTID>&nbsp;</OUTID>"), Outcome::NotWellFormed}));

TEST(SoapResponseParser, RequiredResultMustBePresentAndNotNil)
{
    const auto parse = [](const std::string& children) {
        std::int64_t status = 0;
        const Operation op{"GetCustStatusNew", {}, {{"GetCustStatusNewResult", &status}}, "GetCustStatusNewResult"};
        SoapResponseParser parser(op, kServiceNamespace);
        const std::string body = SoapResponse("GetCustStatusNew", children);
        parser.feed(body.data(), body.size());
        return std::make_pair(parser.finish(), status);
    };
    EXPECT_EQ(parse("<GetCustStatusNewResult>-4</GetCustStatusNewResult>"), std::make_pair(Outcome::Ok, std::int64_t{-4}));
    EXPECT_EQ(parse("").first, Outcome::Rejected);
    EXPECT_EQ(parse("<GetCustStatusNewResult xsi:nil=\"true\"/>").first, Outcome::Rejected);
}

} // namespace
