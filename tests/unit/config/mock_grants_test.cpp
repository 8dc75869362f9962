// The front end's mock bridge grants what the shell grants: every entry of its table
// (frontend/tests/support/bridge/grants.json) agrees with config::is_granted for every window.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

#include "config/command_grants.h"
#include "support/json.h"

namespace jorvabel::config {
namespace {

constexpr const char* kMockGrants = JORVABEL_TEST_DATA "/../../frontend/tests/support/bridge/grants.json";

TEST(MockGrants, EveryEntryAgreesWithTheShellTable) {
  std::ifstream file(kMockGrants);
  ASSERT_TRUE(file) << "cannot read " << kMockGrants;
  std::stringstream text;
  text << file.rdbuf();
  auto parsed = support::json::parse(text.str());
  ASSERT_TRUE(parsed) << parsed.error().text();
  const auto* table = parsed->object();
  ASSERT_NE(table, nullptr);
  ASSERT_FALSE(table->empty());

  for (const auto& [key, windows] : *table) {
    const auto* listed = windows.array();
    ASSERT_NE(listed, nullptr) << key;
    for (std::string window : {"main", "quick", "permission-guide"}) {
      bool in_mock = std::ranges::any_of(*listed, [&](const support::json::Value& entry) {
        return entry.string() != nullptr && *entry.string() == window;
      });
      EXPECT_EQ(in_mock, is_granted(key, window)) << key << " for window " << window;
    }
  }
}

}  // namespace
}  // namespace jorvabel::config
