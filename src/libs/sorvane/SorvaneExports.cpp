#include "sorvane/Sorvane.h"

#include "common/AtomicFile.h"
#include "sorvane/ServiceProxy.h"
#include "sorvane/XmlText.h"

#include <cstring>
#include <string_view>

using namespace ProxySorvane;

namespace {

constexpr int kBadUrl = -11;
constexpr int kExchangeFailed = -12;
constexpr int kNoPhoto = -13;
constexpr long kNetworkTimeoutMs = 10000;
constexpr const char* kStartingDate = "2008-08-08T20:00:00";

// A client pointed at the caller's URL, or nothing when the URL is unusable.
bool Prepare(ServiceProxy& client, const char* url)
{
    if (!client.SetUrl(url))
        return false;
    client.SetTimeout(kNetworkTimeoutMs);
    return true;
}

OptText Key(const char* key)
{
    return key ? OptText(key) : std::nullopt;
}

void CopyOut(char* buffer, std::size_t capacity, std::string_view text)
{
    if (!buffer)
        return;
    const std::string_view fitting = CutToBytes(text, capacity - 1);
    std::memcpy(buffer, fitting.data(), fitting.size());
    buffer[fitting.size()] = '\0';
}

PROXY_BASE_CUSTOMERS_INFO StartingCustomerInfo(const char* outId)
{
    PROXY_BASE_CUSTOMERS_INFO info;
    info.OUTID = Key(outId);
    for (OptText* text : {&info.DUTY, &info.ADDRESS, &info.EMAIL, &info.POLITICSIDENTITY, &info.TELEPHONE,
                          &info.POSTALCODE, &info.BARCODE, &info.BKXLZSBH, &info.SSXLZSBH, &info.XSXWZSBH,
                          &info.SSXWZSBH, &info.MEDICALNO, &info.ASPWD, &info.OutCustDept, &info.Company,
                          &info.FullSpell, &info.FirstDpCode, &info.FirstDpName})
        *text = " ";
    for (DateText* date : {&info.BOOKDT, &info.BODYDT, &info.BEDDT, &info.BIRTHDAY, &info.ASNOUSEDATE})
        date->text = kStartingDate;
    info.PRINTSEQUENCESTRING = "    ";
    return info;
}

void WritePhotoFile(const char* path, const std::vector<std::uint8_t>& photo)
{
    if (!path)
        return;
    // Replaced whole, never written into: a file or link already under the
    // name is not followed, and a failed write leaves no half photo.
    kavindo::ReplaceFile(path, std::string_view(reinterpret_cast<const char*>(photo.data()), photo.size()), 0600);
}

// Nothing may leave a C entry point as an exception; running out of memory
// mid-call counts as a failed exchange.
template <class Body>
int Guarded(Body body)
{
    try {
        return body();
    } catch (...) {
        return kExchangeFailed;
    }
}

} // namespace

extern "C" {

int xCustStatusFunc(const char* url, const char* outId, int cardNo, int appId)
{
    return Guarded([&] {
        ServiceProxy client;
        if (!Prepare(client, url))
            return kBadUrl;
        std::int64_t status = -1;
        if (client.GetCustStatusNew(Key(outId), cardNo, appId, &status) == SoapStatus::GenericFailure)
            return kExchangeFailed;
        return static_cast<int>(static_cast<std::int32_t>(static_cast<std::uint32_t>(status)));
    });
}

int xGetCustPhoto(const char* url, const char* outId, const char* photoPath, int appId)
{
    return Guarded([&] {
        ServiceProxy client;
        if (!Prepare(client, url))
            return kBadUrl;
        PROXY_BASE_CUSTOMERS_PHOTO photo;
        if (client.GetCustPhotonByOutIDNew(Key(outId), appId, &photo) == SoapStatus::GenericFailure)
            return kExchangeFailed;
        if (!photo.PHOTO || photo.PHOTO->empty())
            return kNoPhoto;
        WritePhotoFile(photoPath, *photo.PHOTO);
        return static_cast<int>(photo.PHOTO->size());
    });
}

int xGetOtherCustInfo(const char* url, const char* outId, char* barcode, int appId)
{
    return Guarded([&] {
        ServiceProxy client;
        if (!Prepare(client, url))
            return kBadUrl;
        PROXY_BASE_CUSTOMERS_INFO info = StartingCustomerInfo(outId);
        if (client.getOtherCusomterInfoNew(&info, appId) == SoapStatus::GenericFailure)
            return kExchangeFailed;
        CopyOut(barcode, SORVANE_BARCODE_BUFFER_SIZE, info.BARCODE.value_or(""));
        return 0;
    });
}

int xGetByDeptCode(const char* url, const char* deptCode, char* result, int appId)
{
    return Guarded([&] {
        ServiceProxy client;
        if (!Prepare(client, url))
            return kBadUrl;
        PROXY_BASE_CUSTDEPT dept;
        const std::string twentySpaces(20, ' ');
        dept.DPNAME1 = dept.DPNAME2 = dept.DPNAME3 = dept.DPNAME4 = twentySpaces;
        if (client.GetByDeptCodeNew(Key(deptCode), appId, &dept) == SoapStatus::GenericFailure)
            return kExchangeFailed;
        // Of the lower levels only their presence shows, as zero padding.
        std::string text = dept.DPNAME1.value_or("");
        text += dept.DPNAME2 ? "00" : "";
        text += dept.DPNAME3 ? "000" : "";
        text += dept.DPNAME4 ? "000" : "";
        CopyOut(result, SORVANE_DEPT_CODE_BUFFER_SIZE, text);
        return 0;
    });
}

int xGetDeptName(const char* url, const char* outId, char* deptName, int appId)
{
    return Guarded([&] {
        ServiceProxy client;
        if (!Prepare(client, url))
            return kBadUrl;
        OptText name;
        if (client.GetDeptNameByOutIDNew(Key(outId), appId, &name) == SoapStatus::GenericFailure)
            return kExchangeFailed;
        if (name && !name->empty())
            CopyOut(deptName, SORVANE_DEPT_NAME_BUFFER_SIZE, *name);
        return 1;
    });
}

int xGetDealState(int, int, int, int)
{
    return -1;
}

} // extern "C"
