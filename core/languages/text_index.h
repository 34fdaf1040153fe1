// Every text of the windows that a language file can give. Each area keeps
// its words next to its code and offers them through an add_..._wordings
// function in its own header; the index gathers the areas. The test of this
// index compares it with the keys written in the sources.
#pragma once

#include <span>

#include "core/text/words.h"

namespace lumivex {

std::span<const Wording> indexed_wordings();

}  // namespace lumivex
