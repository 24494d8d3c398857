#pragma once

#include <cstdint>

namespace kavindo {

// Sends a journal record to the database while the deduction waits for it.
class RecordForwarding {
public:
    virtual ~RecordForwarding() = default;

    // True when the record of the purse write with this journal id is stored.
    virtual bool forward(std::int64_t id) = 0;
};

} // namespace kavindo
