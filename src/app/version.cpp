// The application version: the one place that holds it. JORVABEL_VERSION is
// the project's version, or the next one for the test programs that play a
// newer release.
#include "runtime/identity.h"

namespace jorvabel::runtime::identity {

std::string_view version() { return JORVABEL_VERSION; }

}  // namespace jorvabel::runtime::identity
