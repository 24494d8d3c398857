#pragma once

#include <cstdint>
#include <string_view>

namespace kavindo {

// What the reader and the lookups found out about a card holder. Only Normal
// lets the identifier be typed; the information window picks its colours by it.
enum class HolderStatus : std::uint8_t {
    PlaceCard,        // no card read yet
    Normal,
    Lost,             // the card says it was reported lost
    CardLost,         // the card says lost, the database says normal
    DbLost,           // the database says lost, the card says normal
    Expired,
    NotFound,
    Incomplete,
    DbMismatch,       // the database failed or does not match the card
    BlackCard,        // the web service's statuses
    OffBookCard,
    WrongCardState,
    NoIdentification, // the card cannot identify its holder
};

// The text shown for a status (UTF-8), as the information window and the
// message tip print it.
std::string_view StatusText(HolderStatus status);

} // namespace kavindo
