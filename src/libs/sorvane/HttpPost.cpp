#include "sorvane/HttpPost.h"

#include <curl/curl.h>

#include <chrono>
#include <memory>

namespace ProxySorvane {

namespace {

struct EasyDeleter {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct ListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// libcurl's global state lives as long as the library: it is released when
// the library is unloaded, after the last call has ended.
class HttpGlobal {
public:
    HttpGlobal() { m_ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }
    ~HttpGlobal()
    {
        if (m_ready)
            curl_global_cleanup();
    }
    HttpGlobal(const HttpGlobal&) = delete;
    HttpGlobal& operator=(const HttpGlobal&) = delete;

private:
    bool m_ready = false;
};

using Clock = std::chrono::steady_clock;

struct Transfer {
    CURL* curl;
    SoapResponseParser& parser;
    std::chrono::milliseconds timeout;
    long status = 0;
    bool stoppedByUs = false;
    curl_off_t moved = 0;
    Clock::time_point lastProgress = Clock::now();
};

// Every wait for the peer is bounded: once neither a byte went out nor one
// came in for the time-out, the exchange ends. libcurl calls this about once
// a second while the connection is idle.
int OnProgress(void* user, curl_off_t, curl_off_t received, curl_off_t, curl_off_t sent)
{
    auto& t = *static_cast<Transfer*>(user);
    const Clock::time_point now = Clock::now();
    if (received + sent != t.moved) {
        t.moved = received + sent;
        t.lastProgress = now;
        return 0;
    }
    return now - t.lastProgress >= t.timeout ? 1 : 0;
}

std::size_t OnBody(char* data, std::size_t, std::size_t size, void* user)
{
    auto& t = *static_cast<Transfer*>(user);
    if (t.status == 0)
        curl_easy_getinfo(t.curl, CURLINFO_RESPONSE_CODE, &t.status);
    // Only a 200 body is the response envelope; for any other status the
    // outcome is known and the rest need not be read.
    if (t.status != 200 || !t.parser.feed(data, size)) {
        t.stoppedByUs = true;
        return 0;
    }
    return size;
}

std::string UserAgent()
{
    return std::string("User-Agent: Sorvane/1.0 libcurl/") + curl_version_info(CURLVERSION_NOW)->version;
}

std::unique_ptr<curl_slist, ListDeleter> HeaderLines(const EndpointUrl& endpoint, std::string_view soapAction,
                                                     std::size_t bodySize)
{
    const std::string lines[] = {
        "Content-Length: " + std::to_string(bodySize),
        "Content-Type: text/xml; charset=utf-8",
        "SOAPAction: \"" + std::string(soapAction) + "\"",
        "Accept: text/xml",
        // libcurl moves a given Host line up to right after the request line,
        // where HTTP/1.1 wants it; the value is the host without the port.
        "Host: " + endpoint.host,
        UserAgent(),
        // An empty value keeps libcurl from adding its own line.
        "Expect:",
    };
    curl_slist* list = nullptr;
    for (const std::string& line : lines) {
        curl_slist* longer = curl_slist_append(list, line.c_str());
        if (!longer) {
            curl_slist_free_all(list);
            return nullptr;
        }
        list = longer;
    }
    return std::unique_ptr<curl_slist, ListDeleter>(list);
}

void SetOptions(CURL* curl, const EndpointUrl& endpoint, long timeoutMs, curl_slist* headers, const std::string& body,
                Transfer& transfer)
{
    curl_easy_setopt(curl, CURLOPT_URL, endpoint.url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    // A direct connection: an empty proxy also overrides the proxy variables of the environment.
    curl_easy_setopt(curl, CURLOPT_PROXY, "");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &OnProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &OnBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
}

} // namespace

void EnsureHttpReady()
{
    static HttpGlobal global;
}

HttpOutcome HttpPost(const EndpointUrl& endpoint, long timeoutMs, std::string_view soapAction,
                     const std::string& body, SoapResponseParser& parser)
{
    std::unique_ptr<CURL, EasyDeleter> curl(curl_easy_init());
    const auto headers = HeaderLines(endpoint, soapAction, body.size());
    if (!curl || !headers)
        return HttpOutcome::Failed;
    Transfer transfer{curl.get(), parser, std::chrono::milliseconds(timeoutMs)};
    SetOptions(curl.get(), endpoint, timeoutMs, headers.get(), body, transfer);
    const CURLcode result = curl_easy_perform(curl.get());
    curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &transfer.status);
    const bool complete = result == CURLE_OK || (result == CURLE_WRITE_ERROR && transfer.stoppedByUs);
    if (!complete)
        return HttpOutcome::Failed;
    if (transfer.status == 200)
        return HttpOutcome::Answered;
    if (transfer.status == 202)
        return HttpOutcome::NoBody;
    return HttpOutcome::Failed;
}

} // namespace ProxySorvane
