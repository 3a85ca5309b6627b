#pragma once
#include <atomic>
#include <cstdint>

namespace dtm_base
{
// Process-wide: GetDTMForSystemTag calls minus ReleaseDTMForSystemTag calls of every DTM.
std::atomic<std::int32_t>& SystemTagBalance();
} // namespace dtm_base
