#pragma once

#include "sorvane/EndpointUrl.h"
#include "sorvane/SoapRecords.h"

#include <cstdint>
#include <string>

namespace ProxySorvane {

struct Operation;

// What one operation call came to. Only GenericFailure is reported to the
// caller of the exports; after the specific failures they go on with the
// starting values of their result.
enum class SoapStatus {
    Ok,
    InvalidPointer,   // no place for the result; nothing was sent
    GenericFailure,   // the exchange failed: network, time-out, status, SOAP Fault, not the expected response
    ReaderNotCreated, // the XML reader could not be created
    RequestNotWritten,// the request could not be built (no memory, an unusable target namespace)
    NotWellFormed,    // the body is not well-formed XML
    NoResponseBody,   // status 202: accepted, with nothing to read
};

// The card centre's web service. One object serves one export call: it is
// given its endpoint and time-out, performs one operation and is destroyed.
// The out values are written only when the whole exchange succeeds.
class ServiceProxy {
public:
    ServiceProxy();

    // False when the URL cannot be escaped and parsed; the endpoint is then unchanged.
    bool SetUrl(const char* url);
    void SetTimeout(long milliseconds);

    SoapStatus GetDeptNameByOutIDNew(const OptText& sOutID, std::int32_t appId, OptText* GetDeptNameByOutIDNewResult);
    SoapStatus GetCustStatusNew(const OptText& outID, double cardNo, std::int32_t appid,
                                std::int64_t* GetCustStatusNewResult);
    SoapStatus getOtherCusomterInfoNew(PROXY_BASE_CUSTOMERS_INFO* cusInfo_info, std::int32_t appId);
    SoapStatus GetByDeptCodeNew(const OptText& DeptCode, std::int32_t appId,
                                PROXY_BASE_CUSTDEPT* GetByDeptCodeNewResult);
    SoapStatus GetCustPhotonByOutIDNew(const OptText& OUTID, std::int32_t appid,
                                       PROXY_BASE_CUSTOMERS_PHOTO* GetCustPhotonByOutIDNewResult);

private:
    SoapStatus invoke(const Operation& operation) const;

    EndpointUrl m_endpoint;
    long m_timeoutMs = 10000;
};

} // namespace ProxySorvane
