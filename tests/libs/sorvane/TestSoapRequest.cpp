#include "GoldenFile.h"

#include "sorvane/SoapOperation.h"
#include "sorvane/SoapRecords.h"
#include "sorvane/ValueText.h"
#include "sorvane/XmlText.h"

#include <gtest/gtest.h>

using namespace ProxySorvane;
using kavindo::test::GoldenEnvelope;

namespace {

constexpr const char* kTempuri = "http://tempuri.org/";

std::string DeptNameRequest(OptText key)
{
    std::int32_t appId = 7;
    OptText result;
    const Operation op{"GetDeptNameByOutIDNew", {{"sOutID", &key}, {"appId", &appId}}, {{"Result", &result}}};
    return WriteRequest(op, kTempuri);
}

TEST(SoapRequest, EscapesMarkupAndWritesEveryOtherCharacterAsUpperCaseReference)
{
    EXPECT_EQ(DeptNameRequest("A&B<C>D \"q\" 'a' 中😀\t"), GoldenEnvelope("GetDeptNameByOutIDNew-escaped.xml"));
}

TEST(SoapRequest, AbsentTextIsAnEmptyNilElement)
{
    EXPECT_EQ(DeptNameRequest(std::nullopt), GoldenEnvelope("GetDeptNameByOutIDNew-nil.xml"));
}

TEST(SoapRequest, StatusRequestCarriesCardNumberWithoutDecimalPoint)
{
    OptText outId = "20230001";
    double cardNo = 12345;
    std::int32_t appid = 0;
    std::int64_t result = 0;
    const Operation op{
        "GetCustStatusNew", {{"outID", &outId}, {"cardNo", &cardNo}, {"appid", &appid}}, {{"R", &result}}};
    EXPECT_EQ(WriteRequest(op, kTempuri), GoldenEnvelope("GetCustStatusNew.xml"));
}

TEST(SoapRequest, RecordChildIsWrittenWithAllItsElementsInOrder)
{
    PROXY_BASE_CUSTOMERS_INFO info;
    info.OUTID = "x";
    info.BIRTHDAY.text = "1990-01-02T00:00:00";
    info.CUSTSF = 2.5;
    std::int32_t appId = 1;
    const Operation op{"getOtherCusomterInfoNew", {{"cusInfo_info", Fields(info)}, {"appId", &appId}}, {}};
    const std::string body = WriteRequest(op, kTempuri);
    EXPECT_NE(body.find("<cusInfo_info><OUTID>x</OUTID><DUTY xsi:nil=\"1\"/>"), std::string::npos);
    EXPECT_NE(body.find("<CUSTSF>2.5</CUSTSF>"), std::string::npos);
    EXPECT_NE(body.find("<BIRTHDAY>1990-01-02T00:00:00</BIRTHDAY>"), std::string::npos);
    EXPECT_NE(body.find("<FirstDpName xsi:nil=\"1\"/></cusInfo_info><appId>1</appId>"), std::string::npos);
}

TEST(SoapRequest, TargetNamespaceIsTheWrappersDefaultNamespace)
{
    std::int32_t appId = 3;
    const Operation op{"GetByDeptCodeNew", {{"appId", &appId}}, {}};
    EXPECT_NE(WriteRequest(op, "http://card.example/ws/").find("<GetByDeptCodeNew xmlns=\"http://card.example/ws/\">"),
              std::string::npos);
}

struct EscapeCase {
    const char* text;
    const char* escaped;
};

class EscapeTest : public testing::TestWithParam<EscapeCase> {};

TEST_P(EscapeTest, WritesTheServiceForm)
{
    std::string out;
    AppendEscaped(out, GetParam().text);
    EXPECT_EQ(out, GetParam().escaped);
}

INSTANTIATE_TEST_SUITE_P(Characters, EscapeTest,
                         testing::Values(EscapeCase{"plain 0-9 ~", "plain 0-9 ~"},
                                         EscapeCase{"&<>", "&amp;&lt;&gt;"},
                                         EscapeCase{"\"'", "\"'"},
                                         EscapeCase{"\x7F\x1F", "&#x007F;&#x001F;"},
                                         EscapeCase{"é", "&#x00E9;"},
                                         EscapeCase{"中文", "&#x4E2D;&#x6587;"},
                                         EscapeCase{"\xF0\x9F\x98\x80", "&#x01F600;"},
                                         EscapeCase{"\xF4\x8F\xBF\xBF", "&#x10FFFF;"},
                                         // Bytes that are no UTF-8 become the default character.
                                         EscapeCase{"a\xFFz", "a?z"},
                                         EscapeCase{"\xC0\xAF", "??"},
                                         EscapeCase{"\xED\xA0\x80", "???"},
                                         EscapeCase{"\xE4\xB8", "??"}));

TEST(XmlText, CutKeepsWholeCharacters)
{
    EXPECT_EQ(CutToBytes("ab中", 4), "ab");
    EXPECT_EQ(CutToBytes("ab中", 5), "ab中");
    EXPECT_EQ(CutToBytes("abc", 10), "abc");
    EXPECT_EQ(CutToBytes("😀x", 3), "");
}

} // namespace
