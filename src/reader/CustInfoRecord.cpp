#include "reader/CustInfoRecord.h"

#include <cstring>

namespace kavindo {

namespace {

// Where each text lies in the area and its capacity, terminator included, in
// the order the library fills them.
struct TextPlace {
    char* RWD_CUSTINFO::*field;
    std::size_t offset;
    std::size_t capacity;
};

constexpr TextPlace kTextPlaces[] = {
    {&RWD_CUSTINFO::CardText, 0, RWD_CARDTEXT_SIZE},
    {&RWD_CUSTINFO::Text80, 21, 7},
    {&RWD_CUSTINFO::Text84, 28, 63},
    {&RWD_CUSTINFO::Text88, 91, 7},
    {&RWD_CUSTINFO::Text92, 98, 21},
    {&RWD_CUSTINFO::Text96, 119, 9},
    {&RWD_CUSTINFO::Text108, 128, 16},
    {&RWD_CUSTINFO::Text124, 144, 5},
    {&RWD_CUSTINFO::Name, 149, RWD_NAME_SIZE},
    {&RWD_CUSTINFO::OutID, 170, RWD_OUTID_SIZE},
    {&RWD_CUSTINFO::IDCardNo, 191, RWD_IDCARDNO_SIZE},
    {&RWD_CUSTINFO::Barcode, 210, RWD_BARCODE_SIZE},
    {&RWD_CUSTINFO::Text148, 231, 11},
    {&RWD_CUSTINFO::Text152, 242, 7},
    {&RWD_CUSTINFO::Text156, 249, 7},
    {&RWD_CUSTINFO::Text160, 256, 11},
    {&RWD_CUSTINFO::Text164, 267, 11},
    {&RWD_CUSTINFO::Text168, 278, 11},
    {&RWD_CUSTINFO::ErrorText, 289, RWD_ERRORTEXT_SIZE},
};

static_assert(289 + RWD_ERRORTEXT_SIZE == RWD_CUSTINFO_TEXT_AREA, "the last text ends the area");

} // namespace

void CustInfoRecord::reset()
{
    std::memset(&m_info, 0, sizeof m_info);
    std::memset(m_area, 0, sizeof m_area);
    for (const TextPlace& place : kTextPlaces)
        m_info.*place.field = m_area + place.offset;
}

std::string CustInfoRecord::text(char* RWD_CUSTINFO::*field) const
{
    for (const TextPlace& place : kTextPlaces)
        if (place.field == field)
            return std::string(m_area + place.offset, ::strnlen(m_area + place.offset, place.capacity));
    return {};
}

} // namespace kavindo
