#include "sorvane/ServiceProxy.h"

#include "sorvane/HttpPost.h"
#include "sorvane/SoapOperation.h"
#include "sorvane/SoapResponseParser.h"
#include "sorvane/TargetNamespace.h"

#include <new>

namespace ProxySorvane {

namespace {

SoapStatus FromParse(SoapResponseParser::Outcome outcome)
{
    switch (outcome) {
    case SoapResponseParser::Outcome::Ok:
        return SoapStatus::Ok;
    case SoapResponseParser::Outcome::Rejected:
        return SoapStatus::GenericFailure;
    case SoapResponseParser::Outcome::NotWellFormed:
        return SoapStatus::NotWellFormed;
    case SoapResponseParser::Outcome::ReaderNotCreated:
        return SoapStatus::ReaderNotCreated;
    }
    return SoapStatus::GenericFailure;
}

} // namespace

ServiceProxy::ServiceProxy()
    : m_endpoint{"http://localhost/Sorvane", "localhost"}
{
    // The first client of the process prepares the network layer.
    EnsureHttpReady();
}

bool ServiceProxy::SetUrl(const char* url)
{
    if (!url)
        return false;
    auto endpoint = ParseEndpointUrl(url);
    if (!endpoint)
        return false;
    m_endpoint = std::move(*endpoint);
    return true;
}

void ServiceProxy::SetTimeout(long milliseconds)
{
    m_timeoutMs = milliseconds;
}

SoapStatus ServiceProxy::invoke(const Operation& operation) const
{
    const auto targetNamespace = TargetNamespace();
    if (!targetNamespace)
        return SoapStatus::RequestNotWritten;
    SoapResponseParser parser(operation, *targetNamespace);
    if (!parser.created())
        return SoapStatus::ReaderNotCreated;
    std::string body;
    try {
        body = WriteRequest(operation, *targetNamespace);
    } catch (const std::bad_alloc&) {
        return SoapStatus::RequestNotWritten;
    }
    const std::string soapAction = *targetNamespace + std::string(operation.name);
    switch (HttpPost(m_endpoint, m_timeoutMs, soapAction, body, parser)) {
    case HttpOutcome::Answered:
        return FromParse(parser.finish());
    case HttpOutcome::NoBody:
        return SoapStatus::NoResponseBody;
    case HttpOutcome::Failed:
        return SoapStatus::GenericFailure;
    }
    return SoapStatus::GenericFailure;
}

SoapStatus ServiceProxy::GetDeptNameByOutIDNew(const OptText& sOutID, std::int32_t appId,
                                                 OptText* GetDeptNameByOutIDNewResult)
{
    if (!GetDeptNameByOutIDNewResult)
        return SoapStatus::InvalidPointer;
    OptText inText = sOutID;
    OptText result;
    const Operation operation{"GetDeptNameByOutIDNew",
                              {{"sOutID", &inText}, {"appId", &appId}},
                              {{"GetDeptNameByOutIDNewResult", &result}}};
    const SoapStatus status = invoke(operation);
    if (status == SoapStatus::Ok)
        *GetDeptNameByOutIDNewResult = std::move(result);
    return status;
}

SoapStatus ServiceProxy::GetCustStatusNew(const OptText& outID, double cardNo, std::int32_t appid,
                                            std::int64_t* GetCustStatusNewResult)
{
    if (!GetCustStatusNewResult)
        return SoapStatus::InvalidPointer;
    OptText inText = outID;
    std::int64_t result = 0;
    const Operation operation{"GetCustStatusNew",
                              {{"outID", &inText}, {"cardNo", &cardNo}, {"appid", &appid}},
                              {{"GetCustStatusNewResult", &result}},
                              "GetCustStatusNewResult"};
    const SoapStatus status = invoke(operation);
    if (status == SoapStatus::Ok)
        *GetCustStatusNewResult = result;
    return status;
}

SoapStatus ServiceProxy::getOtherCusomterInfoNew(PROXY_BASE_CUSTOMERS_INFO* cusInfo_info, std::int32_t appId)
{
    if (!cusInfo_info)
        return SoapStatus::InvalidPointer;
    PROXY_BASE_CUSTOMERS_INFO request = *cusInfo_info;
    PROXY_BASE_CUSTOMERS_INFO result;
    const Operation operation{"getOtherCusomterInfoNew",
                              {{"cusInfo_info", Fields(request)}, {"appId", &appId}},
                              {{"cusInfo_info", Fields(result)}}};
    const SoapStatus status = invoke(operation);
    if (status == SoapStatus::Ok)
        *cusInfo_info = std::move(result);
    return status;
}

SoapStatus ServiceProxy::GetByDeptCodeNew(const OptText& DeptCode, std::int32_t appId,
                                            PROXY_BASE_CUSTDEPT* GetByDeptCodeNewResult)
{
    if (!GetByDeptCodeNewResult)
        return SoapStatus::InvalidPointer;
    OptText inText = DeptCode;
    PROXY_BASE_CUSTDEPT result;
    const Operation operation{"GetByDeptCodeNew",
                              {{"DeptCode", &inText}, {"appId", &appId}},
                              {{"GetByDeptCodeNewResult", Fields(result)}}};
    const SoapStatus status = invoke(operation);
    if (status == SoapStatus::Ok)
        *GetByDeptCodeNewResult = std::move(result);
    return status;
}

SoapStatus ServiceProxy::GetCustPhotonByOutIDNew(const OptText& OUTID, std::int32_t appid,
                                                   PROXY_BASE_CUSTOMERS_PHOTO* GetCustPhotonByOutIDNewResult)
{
    if (!GetCustPhotonByOutIDNewResult)
        return SoapStatus::InvalidPointer;
    OptText inText = OUTID;
    PROXY_BASE_CUSTOMERS_PHOTO result;
    const Operation operation{"GetCustPhotonByOutIDNew",
                              {{"OUTID", &inText}, {"appid", &appid}},
                              {{"GetCustPhotonByOutIDNewResult", Fields(result)}}};
    const SoapStatus status = invoke(operation);
    if (status == SoapStatus::Ok)
        *GetCustPhotonByOutIDNewResult = std::move(result);
    return status;
}

} // namespace ProxySorvane
