#include "ExportFixture.h"
#include "GoldenFile.h"

#include "support/TestEnvironment.h"

#include <sstream>

using namespace kavindo::test;

namespace {

class ExportRequests : public ExportFixture {};

std::vector<std::string> HeadLines(const std::string& head)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start <= head.size()) {
        const std::size_t end = std::min(head.find("\r\n", start), head.size());
        lines.push_back(head.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// libcurl writes Host right after the request line, as HTTP/1.1 recommends;
// the other lines keep the service's order.
TEST_F(ExportRequests, HeaderLinesInTheServicesOrder)
{
    answerOk("GetCustStatusNew", "<GetCustStatusNewResult>0</GetCustStatusNewResult>");
    xCustStatusFunc(m_server.url("/card/Sorvane.asmx?site=a%20b").c_str(), "20230001", 12345, 0);
    const auto request = onlyRequest();
    const auto lines = HeadLines(request.head);
    ASSERT_EQ(lines.size(), 7u) << request.head;
    EXPECT_EQ(lines[0], "POST /card/Sorvane.asmx?site=a%20b HTTP/1.1");
    EXPECT_EQ(lines[1], "Host: 127.0.0.1");
    EXPECT_EQ(lines[2], "Content-Length: " + std::to_string(request.body.size()));
    EXPECT_EQ(lines[3], "Content-Type: text/xml; charset=utf-8");
    EXPECT_EQ(lines[4], "SOAPAction: \"http://tempuri.org/GetCustStatusNew\"");
    EXPECT_EQ(lines[5], "Accept: text/xml");
    EXPECT_TRUE(lines[6].starts_with("User-Agent: Sorvane/")) << lines[6];
}

TEST_F(ExportRequests, UnsafeCharactersBeforeTheQueryAreEscaped)
{
    xGetDeptName(m_server.url("/card dir/\"x\"^.asmx?q=\"1\"").c_str(), "1", nullptr, 0);
    EXPECT_TRUE(onlyRequest().head.starts_with("POST /card%20dir/%22x%22%5E.asmx?q=\"1\" HTTP/1.1\r\n"));
}

struct GoldenCase {
    const char* file;
    const char* soapAction;
    std::function<void(const std::string& url)> call;
};

TEST_F(ExportRequests, EachExportSendsItsEnvelopeByteForByte)
{
    char buffer[200] = {};
    const GoldenCase cases[] = {
        {"GetCustStatusNew.xml", "GetCustStatusNew",
         [](const std::string& u) { xCustStatusFunc(u.c_str(), "20230001", 12345, 0); }},
        {"GetDeptNameByOutIDNew-escaped.xml", "GetDeptNameByOutIDNew",
         [&](const std::string& u) { xGetDeptName(u.c_str(), "A&B<C>D \"q\" 'a' 中😀\t", buffer, 7); }},
        {"GetDeptNameByOutIDNew-nil.xml", "GetDeptNameByOutIDNew",
         [&](const std::string& u) { xGetDeptName(u.c_str(), nullptr, buffer, 7); }},
        {"getOtherCusomterInfoNew.xml", "getOtherCusomterInfoNew",
         [&](const std::string& u) { xGetOtherCustInfo(u.c_str(), "20230001", buffer, 42); }},
        {"GetByDeptCodeNew.xml", "GetByDeptCodeNew",
         [&](const std::string& u) { xGetByDeptCode(u.c_str(), "0102", buffer, 42); }},
        {"GetCustPhotonByOutIDNew.xml", "GetCustPhotonByOutIDNew",
         [](const std::string& u) { xGetCustPhoto(u.c_str(), "20230001", "/nonexistent/photo.jpg", 42); }},
    };
    for (const GoldenCase& c : cases) {
        LoopbackHttpServer server([](const LoopbackHttpServer::Request&) { return HttpResponse(404, "Not Found", ""); });
        c.call(server.url());
        const auto requests = server.requests();
        ASSERT_EQ(requests.size(), 1u) << c.file;
        EXPECT_EQ(requests[0].body, GoldenEnvelope(c.file)) << c.file;
        EXPECT_EQ(requests[0].header("SOAPAction"), "\"http://tempuri.org/" + std::string(c.soapAction) + "\"");
    }
}

TEST_F(ExportRequests, UnusableUrlsSendNothing)
{
    const std::string tooLong = url() + "/" + std::string(2100, 'a');
    const std::string tooLongOnceEscaped = url() + "/" + std::string(700, ' ');
    for (const char* bad : {"", "not a url", "Sorvane.asmx", "ftp://127.0.0.1/x", "http://", "file:///etc/passwd",
                            tooLong.c_str(), tooLongOnceEscaped.c_str()}) {
        char buffer[200] = "untouched";
        EXPECT_EQ(xCustStatusFunc(bad, "1", 1, 0), -11) << bad;
        EXPECT_EQ(xGetCustPhoto(bad, "1", "/nonexistent/p.jpg", 0), -11) << bad;
        EXPECT_EQ(xGetOtherCustInfo(bad, "1", buffer, 0), -11) << bad;
        EXPECT_EQ(xGetByDeptCode(bad, "1", buffer, 0), -11) << bad;
        EXPECT_EQ(xGetDeptName(bad, "1", buffer, 0), -11) << bad;
        EXPECT_STREQ(buffer, "untouched");
    }
    EXPECT_EQ(xCustStatusFunc(nullptr, "1", 1, 0), -11);
    EXPECT_EQ(m_server.connections(), 0);
}

TEST_F(ExportRequests, TargetNamespaceComesFromTheEnvironmentAtEachCall)
{
    const std::string ns = "http://card.example/ws/";
    answer(HttpResponse(200, "OK",
                        SoapResponse("GetCustStatusNew", "<GetCustStatusNewResult>3</GetCustStatusNewResult>", ns)));
    {
        ScopedEnv env("SORVANE_TARGET_NAMESPACE", ns);
        EXPECT_EQ(xCustStatusFunc(url().c_str(), "1", 1, 0), 3);
        const auto request = onlyRequest();
        EXPECT_EQ(request.header("SOAPAction"), "\"" + ns + "GetCustStatusNew\"");
        EXPECT_NE(request.body.find("<GetCustStatusNew xmlns=\"" + ns + "\">"), std::string::npos);
    }
    // Back on the default namespace, an answer in the other one is not this operation's response.
    ScopedEnv env("SORVANE_TARGET_NAMESPACE", std::nullopt);
    EXPECT_EQ(xCustStatusFunc(url().c_str(), "1", 1, 0), -12);
}

TEST_F(ExportRequests, NamespaceThatCannotGoIntoTheRequestSendsNothing)
{
    for (const char* bad : {"http://x/\r\nX-Injected: 1", "http://x/\"", "http://a b/"}) {
        ScopedEnv env("SORVANE_TARGET_NAMESPACE", std::string(bad));
        EXPECT_EQ(xCustStatusFunc(url().c_str(), "1", 1, 0), -1) << bad;
    }
    EXPECT_EQ(m_server.connections(), 0);
}

} // namespace
