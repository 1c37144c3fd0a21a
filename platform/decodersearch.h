#pragma once
// The search of a decoder once it has answered, while it stands still: whatever of its answer it
// still holds would keep memory past the picture, and what it keeps mapped costs the system page
// tables that no limit of the decoder's counts.
#include "platform/decoderlife.h"

namespace vb {

// The most mappings a decoder may keep between pictures: an honest one keeps about 320 (the
// libraries, fonts and threads of the toolkit). Where they lie a GiB apart each costs the system
// two pages of page tables: 8 MiB in all.
constexpr int DecoderMappings = 1024;

// Whether it holds a memory file (in its descriptors or in any mapping, shared or private, readable
// or writable), keeps more mappings than it may, or has more to search than the search's bound or
// its deadline allow: each is a lie.
bool keepsAfterAnswer(const DecoderLife& life, const QDeadlineTimer& deadline);

} // namespace vb
