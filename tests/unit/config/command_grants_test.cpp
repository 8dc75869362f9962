// The shell commands each window may call.
#include <gtest/gtest.h>

#include "config/command_grants.h"

namespace jorvabel::config {
namespace {

// The refused rows also pin how keys match: a plug-in name without a command gets nothing, a key
// without the plugin prefix gets nothing, and "plugin:Event|listen" fails on its capital letter.
TEST(CommandGrants, TableByWindow) {
  // The three flags are the expected answers for the windows labelled "main", "permission-guide"
  // and "quick".
  struct Case {
    std::string key;
    bool main, guide, quick;
  } cases[] = {
      {"plugin:event|listen", true, true, true},
      {"plugin:event|unlisten", true, true, true},
      {"plugin:event|emit", true, true, false},
      {"plugin:event|emit_to", true, true, false},
      {"plugin:process|restart", true, false, false},
      {"plugin:updater|check", true, false, false},
      {"plugin:window|start_dragging", true, false, false},
      {"plugin:app|version", true, false, false},
      // Window setters and unlisted plug-ins are granted to nobody.
      {"plugin:window|set_size", false, false, false},
      {"plugin:window|show", false, false, false},
      {"plugin:global-shortcut|register", false, false, false},
      {"plugin:process|exit", false, false, false},
      {"plugin:event", false, false, false},
      {"query_history", false, false, false},
      {"plugin:Event|listen", false, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_granted(c.key, "main"), c.main) << c.key;
    EXPECT_EQ(is_granted(c.key, "permission-guide"), c.guide) << c.key;
    EXPECT_EQ(is_granted(c.key, "quick"), c.quick) << c.key;
    // An unknown window label gets nothing, even for listen and unlisten, which all three known
    // windows may call.
    EXPECT_FALSE(is_granted(c.key, "other")) << c.key;
  }
}

TEST(CommandGrants, RefusalText) {
  // The refused key appears in the text unchanged, plug-in prefix included.
  EXPECT_EQ(acl_refusal_text("plugin:event|emit"), "Command plugin:event|emit not allowed by ACL");
}

}  // namespace
}  // namespace jorvabel::config
