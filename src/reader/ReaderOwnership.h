#pragma once

#include <cstdint>

namespace kavindo {

// The process has one reader. Each reader thread takes it over when it
// starts; a thread that was given up and wakes later is no longer its owner
// and must leave it open for the thread that now reads from it.
class ReaderOwnership {
public:
    // A token for a new reader thread; every earlier token stops owning the reader.
    static std::uint64_t TakeOver();
    static bool Owns(std::uint64_t token);
};

} // namespace kavindo
