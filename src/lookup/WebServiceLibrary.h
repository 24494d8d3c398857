#pragma once

#include "core/LibraryOnFirstUse.h"
#include "sorvane/Sorvane.h"

#include <memory>
#include <string>
#include <string_view>

namespace kavindo {

class ServiceStatus;

// Shown by the main window when the client library cannot be loaded; it names
// this library, not the card reader's.
inline constexpr std::string_view kMessageSorvaneLoadFailed = "装载Web服务客户端动态库libSorvane.so失败！";

// The web-service client library, bound by name on its first use (a call, or
// the question whether it is loaded) for the life of the main window: settings
// without a web service never load it and what it pulls in (libcurl and its
// TLS libraries). A missing library or export is not fatal: the calls through
// an unbound entry point are not made and answer -12, a failed exchange.
class WebServiceLibrary {
public:
    static constexpr const char* kLibraryName = "libSorvane.so";
    // The library's time-out for each network wait of a call.
    static constexpr long kNetworkTimeoutMs = 10000;
    // The library's own failures: the URL cannot be used, the exchange failed.
    static constexpr int kUrlUnusable = -11;
    static constexpr int kExchangeFailed = -12;

    // Whether a result says the service gave no answer at all, as opposed to
    // an answer about the card.
    static bool NoAnswer(int result) { return result == kUrlUnusable || result == kExchangeFailed; }
    // What such a result means, for a monitor.
    static std::string NoAnswerText(int result)
    {
        return result == kUrlUnusable ? "SorvaneUrl cannot be used (-11)" : "no answer (" + std::to_string(result) + ")";
    }

    // A bare name is looked for in the program's own folder first, then in
    // the system's library search order; a name with a "/" is used as it is.
    explicit WebServiceLibrary(const std::string& libraryName = kLibraryName);
    virtual ~WebServiceLibrary() = default;
    WebServiceLibrary(const WebServiceLibrary&) = delete;
    WebServiceLibrary& operator=(const WebServiceLibrary&) = delete;

    // False when the library could not be loaded: the shell then shows
    // kMessageSorvaneLoadFailed; loadError() says why, for the log or a console.
    bool loaded() const { return m_library.load(); }
    const std::string& loadError() const { return m_library.loadError(); }
    // Where each status call reports whether the service could be reached.
    void reportStateTo(std::shared_ptr<ServiceStatus> status) { m_status = std::move(status); }

    int CustStatus(const char* url, const char* outId, int cardNo, int appId) const;
    int GetCustPhoto(const char* url, const char* outId, const char* photoPath, int appId) const;
    int GetOtherCustInfo(const char* url, const char* outId, char* barcode, int appId) const;
    int GetDeptName(const char* url, const char* outId, char* deptName, int appId) const;

private:
    void bind(void* module);

    // The six exports in the library's order; xGetByDeptCode and
    // xGetDealState are bound for completeness and not called.
    xCustStatusFunc_t m_xCustStatusFunc = nullptr;
    xGetCustPhoto_t m_xGetCustPhoto = nullptr;
    xGetOtherCustInfo_t m_xGetOtherCustInfo = nullptr;
    xGetByDeptCode_t m_xGetByDeptCode = nullptr;
    xGetDealState_t m_xGetDealState = nullptr;
    xGetDeptName_t m_xGetDeptName = nullptr;
    std::shared_ptr<ServiceStatus> m_status;
    LibraryOnFirstUse m_library;
};

} // namespace kavindo
