#include "ExportFixture.h"

#include "support/TestEnvironment.h"

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <cstring>

using namespace kavindo::test;

namespace {

class ExportAnswers : public ExportFixture {};

std::string StatusBody(const std::string& value)
{
    return SoapResponse("GetCustStatusNew", "<GetCustStatusNewResult>" + value + "</GetCustStatusNewResult>");
}

struct StatusCase {
    const char* what;
    std::string response;
    int expected;
};

TEST_F(ExportAnswers, StatusCallResultForEachKindOfAnswer)
{
    const StatusCase cases[] = {
        {"normal", HttpResponse(200, "OK", StatusBody("0")), 0},
        {"off-book card", HttpResponse(200, "OK", StatusBody("-4")), -4},
        {"low 32 bits of 2^32 + 5", HttpResponse(200, "OK", StatusBody("4294967301")), 5},
        {"low 32 bits of 2^31", HttpResponse(200, "OK", StatusBody("2147483648")), -2147483647 - 1},
        {"chunked", ChunkedHttpResponse(StatusBody("7"), 5), 7},
        {"SOAP Fault", HttpResponse(500, "Internal Server Error", SoapFault("appId rejected")), -12},
        {"not found", HttpResponse(404, "Not Found", "<html/>", "text/html"), -12},
        {"redirect is not followed",
         "HTTP/1.1 302 Found\r\nLocation: http://127.0.0.1:1/\r\nContent-Length: 0\r\n\r\n", -12},
        {"wrapper with the wrong name", HttpResponse(200, "OK", SoapResponse("GetCustStatus", "")), -12},
        {"fault inside a 200", HttpResponse(200, "OK", SoapFault("odd")), -12},
        {"status that is no number", HttpResponse(200, "OK", StatusBody("normal")), -12},
        {"no status in the answer", HttpResponse(200, "OK", SoapResponse("GetCustStatusNew", "")), -12},
        // These leave the starting value -1 in place.
        {"accepted without a body", "HTTP/1.1 202 Accepted\r\nContent-Length: 0\r\n\r\n", -1},
        {"malformed XML", HttpResponse(200, "OK", StatusBody("0").substr(0, 120)), -1},
        {"empty 200", HttpResponse(200, "OK", ""), -1},
    };
    for (const StatusCase& c : cases) {
        answer(c.response);
        EXPECT_EQ(xCustStatusFunc(url().c_str(), "20230001", 1, 42), c.expected) << c.what;
    }
}

TEST_F(ExportAnswers, ClosedPortFailsTheExchange)
{
    const std::string closedUrl = [] {
        LoopbackHttpServer gone([](const LoopbackHttpServer::Request&) { return std::nullopt; });
        return gone.url();
    }();
    EXPECT_EQ(xCustStatusFunc(closedUrl.c_str(), "1", 1, 0), -12);
}

TEST_F(ExportAnswers, SilentServerTimesOutAfterTenSeconds)
{
    answer(std::nullopt);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(xCustStatusFunc(url().c_str(), "1", 1, 0), -12);
    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Bounded by the 10 s wait, not by anything shorter; generous above for a loaded machine.
    EXPECT_GE(seconds, 9.0);
    EXPECT_LT(seconds, 60.0);
}

TEST_F(ExportAnswers, BarcodeIsCopiedUnchangedAndCutToTheBuffer)
{
    const auto barcodeFor = [this](const std::string& element, int expectedResult = 0) {
        answerOk("getOtherCusomterInfoNew", "<cusInfo_info><OUTID>1</OUTID>" + element + "</cusInfo_info>");
        char buffer[SORVANE_BARCODE_BUFFER_SIZE + 8];
        std::memset(buffer, 'Z', sizeof buffer);
        EXPECT_EQ(xGetOtherCustInfo(url().c_str(), "1", buffer, 42), expectedResult);
        EXPECT_EQ(buffer[SORVANE_BARCODE_BUFFER_SIZE], 'Z') << "written beyond the buffer";
        return std::string(buffer, strnlen(buffer, SORVANE_BARCODE_BUFFER_SIZE));
    };
    EXPECT_EQ(barcodeFor("<BARCODE>B%d%s100</BARCODE>"), "B%d%s100");
    EXPECT_EQ(barcodeFor("<BARCODE xsi:nil=\"true\"/>"), "");
    EXPECT_EQ(barcodeFor(""), "");
    EXPECT_EQ(barcodeFor("<BARCODE>123456789012345678901234</BARCODE>"), "123456789012345678901");
    // 21 bytes would end inside the seventh Chinese character.
    EXPECT_EQ(barcodeFor("<BARCODE>a条码条码条码条码</BARCODE>"), "a条码条码条码");
}

TEST_F(ExportAnswers, BarcodeCallThatCannotReadTheAnswerGivesTheStartingSpace)
{
    answer(HttpResponse(200, "OK", "<not xml"));
    char buffer[SORVANE_BARCODE_BUFFER_SIZE] = "untouched";
    EXPECT_EQ(xGetOtherCustInfo(url().c_str(), "1", buffer, 42), 0);
    EXPECT_STREQ(buffer, " ");
    answer(HttpResponse(500, "Internal Server Error", SoapFault("x")));
    std::strcpy(buffer, "untouched");
    EXPECT_EQ(xGetOtherCustInfo(url().c_str(), "1", buffer, 42), -12);
    EXPECT_STREQ(buffer, "untouched");
}

TEST_F(ExportAnswers, DepartmentByCodeShowsLowerLevelsOnlyAsPadding)
{
    const auto deptFor = [this](const std::string& children, const std::string& response = "") {
        answer(response.empty()
                   ? HttpResponse(200, "OK",
                                  SoapResponse("GetByDeptCodeNew",
                                               "<GetByDeptCodeNewResult>" + children + "</GetByDeptCodeNewResult>"))
                   : response);
        char buffer[SORVANE_DEPT_CODE_BUFFER_SIZE] = "untouched";
        const int result = xGetByDeptCode(url().c_str(), "0102", buffer, 42);
        return std::make_pair(result, std::string(buffer));
    };
    EXPECT_EQ(deptFor("<DPNAME1>理学院</DPNAME1><DPNAME2>物理系</DPNAME2><DPNAME3>a</DPNAME3><DPNAME4>b</DPNAME4>"),
              std::make_pair(0, std::string("理学院00000000")));
    EXPECT_EQ(deptFor("<DPNAME1>理学院</DPNAME1><DPNAME2 xsi:nil=\"true\"/>"), std::make_pair(0, std::string("理学院")));
    EXPECT_EQ(deptFor("", HttpResponse(200, "OK", "garbage")),
              std::make_pair(0, std::string(20, ' ') + "00000000"));
    EXPECT_EQ(deptFor("", HttpResponse(404, "Not Found", "")), std::make_pair(-12, std::string("untouched")));
}

TEST_F(ExportAnswers, DepartmentNameReplacesTheBufferOnlyWhenThereIsOne)
{
    const auto nameFor = [this](const std::string& children, const std::string& response = "") {
        answer(response.empty() ? HttpResponse(200, "OK", SoapResponse("GetDeptNameByOutIDNew", children)) : response);
        char buffer[SORVANE_DEPT_NAME_BUFFER_SIZE + 8];
        std::memset(buffer, 'Z', sizeof buffer);
        std::strcpy(buffer, "untouched");
        const int result = xGetDeptName(url().c_str(), "1", buffer, 42);
        EXPECT_EQ(buffer[SORVANE_DEPT_NAME_BUFFER_SIZE], 'Z') << "written beyond the buffer";
        return std::make_pair(result, std::string(buffer, strnlen(buffer, SORVANE_DEPT_NAME_BUFFER_SIZE)));
    };
    const std::string r = "GetDeptNameByOutIDNewResult";
    EXPECT_EQ(nameFor("<" + r + ">计算机学院 &amp; 软件学院</" + r + ">"), std::make_pair(1, std::string("计算机学院 & 软件学院")));
    EXPECT_EQ(nameFor("<" + r + "></" + r + ">"), std::make_pair(1, std::string("untouched")));
    EXPECT_EQ(nameFor("<" + r + " xsi:nil=\"true\"/>"), std::make_pair(1, std::string("untouched")));
    EXPECT_EQ(nameFor("", HttpResponse(500, "Internal Server Error", SoapFault("x"))),
              std::make_pair(-12, std::string("untouched")));
    // 66 characters of three bytes: 198 bytes fit, the 67th would need 201.
    std::string longName;
    for (int i = 0; i < 70; ++i)
        longName += "院";
    EXPECT_EQ(nameFor("<" + r + ">" + longName + "</" + r + ">").second, longName.substr(0, 198));
}

class PhotoAnswers : public ExportAnswers {
protected:
    void answerPhoto(const std::string& photoElement)
    {
        answerOk("GetCustPhotonByOutIDNew", "<GetCustPhotonByOutIDNewResult><OUTID>1</OUTID><PHOTOID>5</PHOTOID>"
                                                + photoElement + "</GetCustPhotonByOutIDNewResult>");
    }
    TempDir m_dir;
    std::string m_path = (m_dir / "1.jpg").string();
};

std::string Base64Of(const std::string& bytes)
{
    static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        std::uint32_t group = 0;
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        for (std::size_t k = 0; k < 3; ++k)
            group = group << 8 | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0);
        for (std::size_t k = 0; k < 4; ++k)
            out += k <= n ? alphabet[(group >> (18 - 6 * k)) & 0x3F] : '=';
    }
    return out;
}

TEST_F(PhotoAnswers, PhotoReplacesAnExistingLongerFileWholly)
{
    std::string photo(1000, '\0');
    for (std::size_t i = 0; i < photo.size(); ++i)
        photo[i] = static_cast<char>(i * 7);
    WriteFile(m_path, std::string(3000, 'x'));
    answerPhoto("<PHOTO>" + Base64Of(photo) + "</PHOTO>");
    EXPECT_EQ(xGetCustPhoto(url().c_str(), "1", m_path.c_str(), 42), 1000);
    EXPECT_EQ(ReadFile(m_path), photo);
}

TEST_F(PhotoAnswers, NewPhotoFileIsReadableByTheOwnerOnly)
{
    answerPhoto("<PHOTO>" + Base64Of("\xFF\xD8\xFF\xE0 jpeg") + "</PHOTO>");
    EXPECT_EQ(xGetCustPhoto(url().c_str(), "1", m_path.c_str(), 42), 9);
    struct stat info {};
    ASSERT_EQ(::stat(m_path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(PhotoAnswers, NoPhotoBytesCreateNoFile)
{
    for (const char* element : {"<PHOTO xsi:nil=\"true\"/>", "<PHOTO></PHOTO>", ""}) {
        answerPhoto(element);
        EXPECT_EQ(xGetCustPhoto(url().c_str(), "1", m_path.c_str(), 42), -13) << element;
        EXPECT_FALSE(std::filesystem::exists(m_path)) << element;
    }
    answer(HttpResponse(500, "Internal Server Error", SoapFault("x")));
    EXPECT_EQ(xGetCustPhoto(url().c_str(), "1", m_path.c_str(), 42), -12);
    answer(HttpResponse(200, "OK", "<broken"));
    EXPECT_EQ(xGetCustPhoto(url().c_str(), "1", m_path.c_str(), 42), -13);
    EXPECT_FALSE(std::filesystem::exists(m_path));
}

TEST_F(PhotoAnswers, FileThatCannotBeOpenedStillCountsTheBytes)
{
    answerPhoto("<PHOTO>" + Base64Of("abcdef") + "</PHOTO>");
    EXPECT_EQ(xGetCustPhoto(url().c_str(), "1", (m_dir / "missing-folder" / "1.jpg").c_str(), 42), 6);
    EXPECT_EQ(xGetCustPhoto(url().c_str(), "1", nullptr, 42), 6);
}

TEST(ConcurrentCalls, EachCallKeepsItsOwnAnswer)
{
    // The service echoes the card number as the status, so a call that got
    // another call's answer would show.
    LoopbackHttpServer server([](const LoopbackHttpServer::Request& request) -> std::optional<std::string> {
        const std::size_t start = request.body.find("<cardNo>") + 8;
        const std::string cardNo = request.body.substr(start, request.body.find('<', start) - start);
        return HttpResponse(200, "OK", StatusBody(cardNo));
    });
    const std::string url = server.url();
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 5; ++i)
                if (xCustStatusFunc(url.c_str(), "1", t * 100 + i, 42) != t * 100 + i)
                    ++wrong;
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong, 0);
}

TEST(DealState, AlwaysMinusOne)
{
    EXPECT_EQ(xGetDealState(0, 0, 0, 0), -1);
    EXPECT_EQ(xGetDealState(1, -1, 2147483647, 42), -1);
}

} // namespace
