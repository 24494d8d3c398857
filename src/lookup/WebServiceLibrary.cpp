#include "lookup/WebServiceLibrary.h"

#include "core/LoadableLibrary.h"
#include "core/ServiceStatus.h"

namespace kavindo {

WebServiceLibrary::WebServiceLibrary(const std::string& libraryName)
    : m_library(libraryName, [this](void* module) { bind(module); })
{
}

void WebServiceLibrary::bind(void* module)
{
    m_xCustStatusFunc = Bound<xCustStatusFunc_t>(module, "xCustStatusFunc");
    m_xGetCustPhoto = Bound<xGetCustPhoto_t>(module, "xGetCustPhoto");
    m_xGetOtherCustInfo = Bound<xGetOtherCustInfo_t>(module, "xGetOtherCustInfo");
    m_xGetByDeptCode = Bound<xGetByDeptCode_t>(module, "xGetByDeptCode");
    m_xGetDealState = Bound<xGetDealState_t>(module, "xGetDealState");
    m_xGetDeptName = Bound<xGetDeptName_t>(module, "xGetDeptName");
}

int WebServiceLibrary::CustStatus(const char* url, const char* outId, int cardNo, int appId) const
{
    const int status = loaded() && m_xCustStatusFunc ? m_xCustStatusFunc(url, outId, cardNo, appId) : kExchangeFailed;
    if (m_status)
        m_status->report(Service::WebService, !NoAnswer(status), NoAnswerText(status));
    return status;
}

int WebServiceLibrary::GetCustPhoto(const char* url, const char* outId, const char* photoPath, int appId) const
{
    return loaded() && m_xGetCustPhoto ? m_xGetCustPhoto(url, outId, photoPath, appId) : kExchangeFailed;
}

int WebServiceLibrary::GetOtherCustInfo(const char* url, const char* outId, char* barcode, int appId) const
{
    return loaded() && m_xGetOtherCustInfo ? m_xGetOtherCustInfo(url, outId, barcode, appId) : kExchangeFailed;
}

int WebServiceLibrary::GetDeptName(const char* url, const char* outId, char* deptName, int appId) const
{
    return loaded() && m_xGetDeptName ? m_xGetDeptName(url, outId, deptName, appId) : kExchangeFailed;
}

} // namespace kavindo
