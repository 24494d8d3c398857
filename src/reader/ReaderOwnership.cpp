#include "reader/ReaderOwnership.h"

#include <atomic>

namespace kavindo {

namespace {

std::atomic<std::uint64_t> g_owner{0};

} // namespace

std::uint64_t ReaderOwnership::TakeOver()
{
    return ++g_owner;
}

bool ReaderOwnership::Owns(std::uint64_t token)
{
    return g_owner == token;
}

} // namespace kavindo
