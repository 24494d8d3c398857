// Figures for the web-service client:
//  - one xCustStatusFunc call against a loopback server, as a ratio to a plain
//    libcurl POST of the same bytes to the same server in the same run
//    (target: ratio at most 1.2);
//  - reading a response that carries a 1 MB photo, parser alone and the whole
//    xGetCustPhoto call with its file (target: at least 100 MB/s of response).
// Run: build/bench/webclient/bench_sorvane
#include "LoopbackHttpServer.h"

#include "sorvane/SoapRecords.h"
#include "sorvane/SoapResponseParser.h"
#include "sorvane/Sorvane.h"
#include "sorvane/ValueText.h"

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

using namespace kavindo::test;
using Clock = std::chrono::steady_clock;

namespace {

const std::string kStatusResponse =
    HttpResponse(200, "OK", SoapResponse("GetCustStatusNew", "<GetCustStatusNewResult>0</GetCustStatusNewResult>"));

std::size_t Discard(char*, std::size_t, std::size_t size, void*)
{
    return size;
}

// What any client has to do for one call: a new connection, the same request
// bytes and header lines, the whole answer read.
void PlainPost(const std::string& url, const std::string& body)
{
    CURL* curl = curl_easy_init();
    curl_slist* headers = nullptr;
    headers = curl_slist_append(headers, "Content-Type: text/xml; charset=utf-8");
    headers = curl_slist_append(headers, "SOAPAction: \"http://tempuri.org/GetCustStatusNew\"");
    headers = curl_slist_append(headers, "Accept: text/xml");
    headers = curl_slist_append(headers, "Expect:");
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROXY, "");
    curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Discard);
    if (curl_easy_perform(curl) != CURLE_OK)
        std::abort();
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
}

void StatusCallVersusPlainPost(benchmark::State& state)
{
    LoopbackHttpServer server([](const LoopbackHttpServer::Request&) { return kStatusResponse; });
    const std::string url = server.url();
    xCustStatusFunc(url.c_str(), "20230001", 12345, 42);
    const std::string body = server.requests().front().body;

    // Alternating the two in one loop lets both see the same machine load.
    Clock::duration sorvane{}, plain{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(xCustStatusFunc(url.c_str(), "20230001", 12345, 42));
        const auto t1 = Clock::now();
        PlainPost(url, body);
        const auto t2 = Clock::now();
        sorvane += t1 - t0;
        plain += t2 - t1;
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["sorvane_us"] = std::chrono::duration<double, std::micro>(sorvane).count() / n;
    state.counters["plain_curl_us"] = std::chrono::duration<double, std::micro>(plain).count() / n;
    state.counters["ratio"] = std::chrono::duration<double>(sorvane) / std::chrono::duration<double>(plain);
}
BENCHMARK(StatusCallVersusPlainPost)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(2.0);

std::string PhotoBody()
{
    std::vector<std::uint8_t> photo(1 << 20);
    for (std::size_t i = 0; i < photo.size(); ++i)
        photo[i] = static_cast<std::uint8_t>(i * 2654435761u >> 24);
    std::string base64;
    ProxySorvane::AppendBase64(base64, photo);
    return SoapResponse("GetCustPhotonByOutIDNew", "<GetCustPhotonByOutIDNewResult><OUTID>20230001</OUTID>"
                                                   "<PHOTOID>1</PHOTOID><PHOTO>" + base64 + "</PHOTO>"
                                                   "</GetCustPhotonByOutIDNewResult>");
}

void ParsePhotoResponse(benchmark::State& state)
{
    const std::string body = PhotoBody();
    constexpr std::size_t kPiece = 16384; // what libcurl hands over at a time
    for (auto _ : state) {
        ProxySorvane::PROXY_BASE_CUSTOMERS_PHOTO photo;
        const ProxySorvane::Operation op{
            "GetCustPhotonByOutIDNew", {}, {{"GetCustPhotonByOutIDNewResult", ProxySorvane::Fields(photo)}}};
        ProxySorvane::SoapResponseParser parser(op, "http://tempuri.org/");
        for (std::size_t i = 0; i < body.size(); i += kPiece)
            parser.feed(body.data() + i, std::min(kPiece, body.size() - i));
        if (parser.finish() != ProxySorvane::SoapResponseParser::Outcome::Ok || photo.PHOTO->size() != 1u << 20)
            std::abort();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
}
BENCHMARK(ParsePhotoResponse)->Unit(benchmark::kMillisecond);

void GetCustPhotoWholeCall(benchmark::State& state)
{
    const std::string body = PhotoBody();
    const std::string response = HttpResponse(200, "OK", body);
    LoopbackHttpServer server([&](const LoopbackHttpServer::Request&) { return response; });
    const std::string url = server.url();
    const std::string path = (std::filesystem::temp_directory_path() / "bench-sorvane-photo.jpg").string();
    for (auto _ : state)
        if (xGetCustPhoto(url.c_str(), "20230001", path.c_str(), 42) != 1 << 20)
            std::abort();
    std::filesystem::remove(path);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
}
BENCHMARK(GetCustPhotoWholeCall)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
