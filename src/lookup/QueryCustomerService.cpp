#include "lookup/QueryCustomerService.h"

#include "common/NumberText.h"
#include "common/Utf8.h"
#include "core/HolderStatus.h"
#include "lookup/CustomerLookup.h"
#include "lookup/PhotoCache.h"

#include <cstring>
#include <filesystem>
#include <optional>

namespace kavindo {

namespace {

// The buffers the program hands to the library, as the library documents them.
constexpr std::size_t kBarcodeBuffer = SORVANE_BARCODE_BUFFER_SIZE;
constexpr std::size_t kTextBuffer = SORVANE_DEPT_NAME_BUFFER_SIZE;

struct StatusMeaning {
    HolderStatus status;
    bool allowsOutput;
};

StatusMeaning Classify(int status)
{
    switch (status) {
    case 0:
        return {HolderStatus::Normal, true};
    case -1:
    case -2:
        return {HolderStatus::BlackCard, false};
    case -3:
        return {HolderStatus::Lost, false};
    case -4:
        return {HolderStatus::OffBookCard, false};
    default:
        return {HolderStatus::WrongCardState, false};
    }
}

// The photo cache name for an external identifier, or nothing when the
// identifier would name a file outside the cache folder or does not fit the
// library's buffer.
std::optional<std::string> PhotoFileName(const std::string& outId)
{
    const auto file = PhotoFilePath(outId);
    if (!file || file->string().size() >= kTextBuffer)
        return std::nullopt;
    return file->string();
}

void FetchPhotoIfMissing(const WebServiceLibrary& sorvane, const Settings& settings, const CardHolder& holder)
{
    const auto name = PhotoFileName(holder.OutID);
    std::error_code ec;
    if (!name || std::filesystem::exists(*name, ec))
        return;
    char path[kTextBuffer] = {};
    std::memcpy(path, name->data(), name->size());
    sorvane.GetCustPhoto(settings.SorvaneUrl.c_str(), holder.OutID.c_str(), path, settings.AppID);
}

} // namespace

bool QueryCustomerService(const WebServiceLibrary& sorvane, const Settings& settings, CardHolder& holder,
                          std::atomic<std::int32_t>& OutputAllowed)
{
    OutputAllowed = 0;
    const char* url = settings.SorvaneUrl.c_str();
    const char* outId = holder.OutID.c_str();

    const int status = sorvane.CustStatus(url, outId, ReadNumber(holder.CardNo), settings.AppID);
    const StatusMeaning meaning = Classify(status);
    holder.State = meaning.status;
    OutputAllowed = meaning.allowsOutput ? 1 : 0;

    holder.Barcode.clear();
    // Without an answer there is nothing more to ask: the lookup failed, as
    // one whose database cannot be reached.
    if (WebServiceLibrary::NoAnswer(status)) {
        holder.DeptName = kDeptNotConnected;
        return false;
    }
    char barcode[kBarcodeBuffer] = {};
    if (sorvane.GetOtherCustInfo(url, outId, barcode, settings.AppID) == 0)
        holder.Barcode = FieldText(barcode);

    if (settings.DisplayPhoto)
        FetchPhotoIfMissing(sorvane, settings, holder);

    if (!holder.OutID.empty()) {
        char dept[kTextBuffer] = {};
        if (sorvane.GetDeptName(url, outId, dept, settings.AppID) > 0)
            holder.DeptName = FieldText(dept);
    }
    return true;
}

} // namespace kavindo
