// What a test build (CMake option JORVABEL_TEST_HOOKS) takes from its
// environment at start-up: the update feed's address, the CA file it trusts,
// the update signing key, the file an install replaces, the origin of the
// release-notes feed, and how long the panels stay hidden before the pages'
// caches are dropped. A release build reads none of it: every field stays
// empty and the built-in values hold.
#pragma once

#include <string>

namespace jorvabel::config {

struct TestHooks {
  std::string update_endpoint;  // replaces the manifest address
  std::string update_ca_file;   // replaces the CA store of the update requests
  std::string update_pubkey;    // replaces the update signing key
  std::string install_target;   // replaces the file an install renames over
  std::string feed_origin;      // the release-notes feed's origin, added to connect-src
  std::string panels_quiet;     // whole seconds that replace the minute both panels stay hidden
};

// Read once, on the first call (the programs call it as they start).
// Defined in src/app/test_hooks.cpp (a test build) or
// src/app/no_test_hooks.cpp (every field empty); no other object differs
// between the two builds.
const TestHooks& test_hooks();

}  // namespace jorvabel::config
