// Built only with JORVABEL_TEST_HOOKS: the one place that reads the test
// variables. A release build does not contain their names.
#include "config/test_hooks.h"

#include <cstdlib>

namespace jorvabel::config {
namespace {

std::string variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

}  // namespace

const TestHooks& test_hooks() {
  static const TestHooks hooks{
      variable("JORVABEL_TEST_UPDATE_ENDPOINT"), variable("JORVABEL_TEST_UPDATE_CA_FILE"),
      variable("JORVABEL_TEST_UPDATE_PUBKEY"),   variable("JORVABEL_TEST_INSTALL_TARGET"),
      variable("JORVABEL_TEST_FEED_ORIGIN"),     variable("JORVABEL_TEST_PANELS_QUIET_SECONDS"),
  };
  return hooks;
}

}  // namespace jorvabel::config
