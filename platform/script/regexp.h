// The language's regular expression object, made by `New RegExp`, with the Match, Matches and SubMatches objects
// that its Execute gives.
#pragma once

#include "value.h"

#include <memory>

namespace tv::script {

// A new RegExp object with the language's defaults: an empty pattern, Global, IgnoreCase and Multiline off.
std::shared_ptr<Object> MakeRegExp();

}  // namespace tv::script
