// The user's language as the environment names it: the same answer for the
// web views' preferred languages and the demo history's sample texts.
#pragma once

#include <optional>
#include <string>

namespace jorvabel::platform::common {

// The language tag of the first of LC_ALL, LC_MESSAGES and LANG that is set
// and not empty, as for the C library: "zh_CN.UTF-8" gives "zh-CN". None
// when that value is "C" or "POSIX", or when none is set.
std::optional<std::string> user_language();

}  // namespace jorvabel::platform::common
