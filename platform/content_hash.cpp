// XXH3, compiled in from the header of libxxhash.
#include "platform/content_hash.hpp"

#define XXH_INLINE_ALL
#include <xxhash.h>

namespace zb {

struct ContentHasher::State {
  XXH3_state_t xxh;
};

std::uint64_t ContentHash(std::string_view data) { return XXH3_64bits(data.data(), data.size()); }

ContentHasher::ContentHasher() : state_(std::make_unique<State>()) { XXH3_64bits_reset(&state_->xxh); }
// Defined here, where State is complete, because the unique_ptr member needs its full type to
// delete it.
ContentHasher::~ContentHasher() = default;

void ContentHasher::Add(std::string_view data) { XXH3_64bits_update(&state_->xxh, data.data(), data.size()); }

// Digesting leaves the state unchanged, so more pieces may be added afterwards.
std::uint64_t ContentHasher::Result() const { return XXH3_64bits_digest(&state_->xxh); }

}  // namespace zb
