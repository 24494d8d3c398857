#include "CardRecord.h"

#include "FieldDecoding.h"
#include "SectorGeometry.h"
#include "common/Utf8.h"

#include <cstring>

namespace trelmo {

namespace {

constexpr std::int32_t kOtherStatus = 0;

// The card's blocks holding the field's bytes.
std::pair<int, int> BlockRange(const FieldPlace& place)
{
    const int first = FirstBlock(place.sector) + place.block;
    return {first, first + (place.offset + place.length - 1) / kBlockSize};
}

std::vector<std::uint8_t> FieldBytes(const CardBlocks& blocks, const FieldPlace& place)
{
    const auto [first, last] = BlockRange(place);
    std::vector<std::uint8_t> joined;
    for (int block = first; block <= last; ++block)
        joined.insert(joined.end(), blocks.at(block).begin(), blocks.at(block).end());
    const auto start = joined.begin() + place.offset;
    return {start, start + place.length};
}

struct Holder {
    std::map<Field, std::int32_t> numbers;
    std::map<Field, std::string> texts;
};

std::string DecodeFields(const CardProfile& profile, const CardBlocks& blocks, Holder& holder)
{
    for (const auto& [field, place] : profile.fields) {
        const std::vector<std::uint8_t> bytes = FieldBytes(blocks, place);
        bool decoded = false;
        if (IsTextField(field)) {
            std::optional<std::string> text = DecodeText(bytes, place.encoding);
            if ((decoded = text.has_value()))
                holder.texts[field] = std::move(*text);
        } else if (const std::optional<std::int32_t> value = DecodeNumber(bytes, place.encoding)) {
            holder.numbers[field] = *value;
            decoded = true;
        }
        if (!decoded)
            return std::string("读卡失败：卡上的 ") + FieldName(field) + " 与卡片档案所说的编码不符";
    }
    return {};
}

} // namespace

std::map<int, std::set<int>> FieldBlocks(const CardProfile& profile)
{
    std::map<int, std::set<int>> blocksOfSector;
    for (const auto& [field, place] : profile.fields) {
        const auto [first, last] = BlockRange(place);
        for (int block = first; block <= last; ++block)
            blocksOfSector[place.sector].insert(block);
    }
    return blocksOfSector;
}

std::string FillRecord(const CardProfile& profile, const CardBlocks& blocks, RWD_CUSTINFO& info)
{
    Holder holder;
    if (std::string error = DecodeFields(profile, blocks, holder); !error.empty())
        return error;
    const auto number = [&](Field field, std::int32_t absent) {
        const auto found = holder.numbers.find(field);
        return found == holder.numbers.end() ? absent : found->second;
    };
    info.CustomerID = number(Field::CustomerID, 0);
    info.CardNo = number(Field::CardNo, 0);
    const std::int32_t status = number(Field::CardStatus, profile.normalStatus);
    info.CardStatus = status == profile.normalStatus ? RWD_CARD_STATUS_NORMAL
                      : status == RWD_CARD_STATUS_NORMAL ? kOtherStatus
                                                         : status;
    info.MedicalType = number(Field::MedicalType, kNoMedicalType);
    info.IdentFlag = number(Field::IdentFlag, 0);
    CopyText(info.Name, RWD_NAME_SIZE, holder.texts[Field::Name]);
    CopyText(info.OutID, RWD_OUTID_SIZE, holder.texts[Field::OutID]);
    CopyText(info.IDCardNo, RWD_IDCARDNO_SIZE, holder.texts[Field::IDCardNo]);
    CopyText(info.Barcode, RWD_BARCODE_SIZE, holder.texts[Field::Barcode]);
    return {};
}

void CopyText(char* field, std::size_t capacity, std::string_view text)
{
    if (!field || capacity == 0)
        return;
    const std::string_view fitting = kavindo::CutToBytes(text, capacity - 1);
    std::memcpy(field, fitting.data(), fitting.size());
    field[fitting.size()] = '\0';
}

} // namespace trelmo
