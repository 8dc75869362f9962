// A release build: no test variable is read, the built-in values hold.
#include "config/test_hooks.h"

namespace jorvabel::config {

const TestHooks& test_hooks() {
  static const TestHooks none;
  return none;
}

}  // namespace jorvabel::config
