// Source-application icons: the demo sources' built-in pictures, the icon
// theme look-up from a .desktop file, and the per-environment cache.
#include <gtest/gtest.h>

#include "assets/builtin_icons.h"
#include "assets/desktop/icon_theme.h"
#include "assets/desktop/run_tool.h"
#include "assets/desktop/source_app_icon.h"
#include "support/log.h"
#include "unit/assets/asset_fixture.h"

namespace jorvabel::assets_testing {
namespace {

namespace fs = std::filesystem;
namespace ap = assets::desktop;
using preview_testing::write_file;

// A data tree of icon themes under a test directory.
class IconTree : public tests::common::TempDirTest {
 protected:
  fs::path icons() const { return dir() / "share" / "icons"; }

  void theme(const std::string& name, const std::string& inherits, const std::string& dirs_section) {
    fs::create_directories(icons() / name);
    std::string dirs;
    std::string sections;
    for (std::string_view rest = dirs_section; !rest.empty();) {
      const auto end = rest.find(';');
      const std::string line(rest.substr(0, end));
      rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
      const auto colon = line.find(':');
      const std::string d = line.substr(0, colon);
      dirs += (dirs.empty() ? "" : ",") + d;
      sections += "[" + d + "]\n" + line.substr(colon + 1) + "\n";
    }
    write_file(icons() / name / "index.theme", "[Icon Theme]\nName=" + name + "\nInherits=" + inherits +
                                                   "\nDirectories=" + dirs + "\n\n" + sections);
  }

  fs::path icon(const std::string& theme, const std::string& subdir, const std::string& file,
                const std::vector<std::uint8_t>& bytes) {
    fs::create_directories(icons() / theme / subdir);
    write_file(icons() / theme / subdir / file, std::string(bytes.begin(), bytes.end()));
    return icons() / theme / subdir / file;
  }

  ap::IconSearch search(const std::string& theme_name = "Test") const {
    return {{icons()}, {dir() / "share" / "pixmaps"}, theme_name};
  }

  fs::path desktop_file(const std::string& icon_value) {
    fs::create_directories(dir() / "share" / "applications");
    const fs::path entry = dir() / "share" / "applications" / "editor.desktop";
    write_file(entry, "[Desktop Entry]\nType=Application\nName=Editor\nIcon[de]=wrong\nIcon=" + icon_value + "\n");
    return entry;
  }
};

TEST_F(IconTree, ThemesAreSearchedAtThePreferredSizeThenInheritedThemesThenPixmaps) {
  theme("Test", "Parent", "48x48/apps:Size=48\nType=Fixed;256x256/apps:Size=256\nType=Fixed;512x512/apps:Size=512\nType=Fixed");
  theme("Parent", "", "128x128/apps:Size=128\nType=Fixed;scalable/apps:Size=128\nType=Scalable\nMinSize=8\nMaxSize=512");
  theme("hicolor", "", "128x128/apps:Size=128\nType=Threshold");
  const auto png = png_of(4, 4);
  const auto small = icon("Test", "48x48/apps", "larger.png", png);
  const auto big = icon("Test", "256x256/apps", "larger.png", png);
  icon("Test", "512x512/apps", "larger.png", png);
  icon("Test", "48x48/apps", "smaller.png", png);
  const auto inherited = icon("Parent", "scalable/apps", "inherited.svg", png);
  const auto fallback = icon("hicolor", "128x128/apps", "fallback.png", png);
  fs::create_directories(dir() / "share" / "pixmaps");
  write_file(dir() / "share" / "pixmaps" / "pixmap.png", "p");
  const struct {
    const char* name;
    std::optional<fs::path> found;
  } cases[] = {
      {"larger", big},             // nearest larger than 128 wins over smaller and farther
      {"larger.png", big},         // an extension in the name is dropped
      {"smaller", small.parent_path() / "smaller.png"},  // only a smaller one: taken
      {"inherited", inherited},    // a scalable SVG counts as 128
      {"fallback", fallback},      // hicolor after the user's themes
      {"pixmap", dir() / "share" / "pixmaps" / "pixmap.png"},
      {"absent", std::nullopt},
      {"../48x48/apps/larger", std::nullopt},  // a name never leaves the tree
      {"..", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ap::find_icon(search(), c.name), c.found) << c.name;
}

TEST_F(IconTree, DesktopEntriesNameAThemedOrAnAbsoluteIcon) {
  theme("hicolor", "", "128x128/apps:Size=128\nType=Fixed");
  const auto png = png_of(8, 8);
  icon("hicolor", "128x128/apps", "editor.png", png);
  const std::string expected = "data:image/png;base64," + support::crypto::base64_encode(png);
  EXPECT_EQ(ap::source_app_icon(desktop_file("editor").string(), search()), expected);
  EXPECT_EQ(ap::source_app_icon(desktop_file((icons() / "hicolor/128x128/apps/editor.png").string()).string(), search()),
            expected);
  EXPECT_EQ(ap::source_app_icon(desktop_file("not-there").string(), search()), std::nullopt);
  EXPECT_EQ(ap::source_app_icon("/usr/bin/some-executable", search()), std::nullopt);
  EXPECT_EQ(ap::source_app_icon("relative.desktop", search()), std::nullopt);
  // A file named .png that is no PNG is not sent as one.
  icon("hicolor", "128x128/apps", "fake.png", preview_testing::bytes_of("GIF89a"));
  EXPECT_EQ(ap::source_app_icon(desktop_file("fake").string(), search()), std::nullopt);
}

TEST_F(IconTree, AnSvgIconIsRenderedToAPngAndItsTemporaryFileRemoved) {
  theme("hicolor", "", "scalable/apps:Size=128\nType=Scalable\nMinSize=8\nMaxSize=512");
  const std::string svg =
      R"(<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64"><rect width="64" height="64" fill="#3a6"/></svg>)";
  icon("hicolor", "scalable/apps", "vector.svg", preview_testing::bytes_of(svg));
  const auto url = ap::source_app_icon(desktop_file("vector").string(), search());
  EXPECT_EQ(png_size_of(url), (assets::Size{128, 128}));
  for (const auto& entry : fs::directory_iterator(fs::temp_directory_path())) {
    EXPECT_FALSE(entry.path().filename().string().starts_with("jorvabel-icon-")) << entry.path();
  }
}

TEST(RunTool, ATimeLimitEndsAToolThatDoesNotFinish) {
  auto slow = ap::run_tool({"/bin/sleep", "30"}, std::chrono::milliseconds(100));
  ASSERT_FALSE(slow.has_value());
  EXPECT_EQ(slow.error().code(), "PLATFORM_ERROR");
  EXPECT_EQ(ap::run_tool({"/bin/sh", "-c", "exit 3"}, std::chrono::seconds(10)), 3);
  EXPECT_FALSE(ap::run_tool({"/no/such/tool"}, std::chrono::seconds(10)).has_value());
}

class SourceIcons : public preview_testing::PreviewTest {
 protected:
  std::string clip_from(const std::string& source_id) {
    history::model::NewClip clip;
    clip.preview = "t";
    clip.plain_text = "t";
    clip.flavors = {{"text/plain", preview_testing::bytes_of("t")}};
    clip.source_app = history::model::SourceApp{source_id, "App"};
    return add(std::move(clip));
  }
};

TEST_F(SourceIcons, DemoSourcesHaveBuiltInPicturesAndOtherSourcesAreLookedUpOnce) {
  int lookups = 0;
  assets::AssetService icons(*history, [&](std::string_view) -> std::optional<std::string> {
    ++lookups;
    return std::nullopt;
  });
  EXPECT_TRUE(icons.source_app_icon(clip_from("demo:safari"))->data_url->starts_with("data:image/png;base64,"));
  EXPECT_TRUE(icons.source_app_icon(clip_from("demo:edge"))->data_url->starts_with("data:image/svg+xml;base64,"));
  const auto own = icons.source_app_icon(clip_from("demo:jorvabel"))->data_url;
  EXPECT_EQ(own, "data:image/png;base64," + support::crypto::base64_encode(assets::app_icon_png()));
  EXPECT_EQ(lookups, 0);

  support::log::ScopedCapture log;
  const std::string missing = clip_from("/usr/share/applications/gone.desktop");
  const std::string other_demo = clip_from("demo:unknown");
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(icons.source_app_icon(missing)->body(),
              R"({"data_url":null,"byte_size":null,"access_denied":false,"is_directory":false})");
  }
  EXPECT_EQ(icons.source_app_icon(other_demo)->data_url, std::nullopt);
  EXPECT_EQ(lookups, 2);
  ASSERT_EQ(log.sink().records().size(), 2u);
  EXPECT_EQ(log.sink().records()[0].message, "source icon unavailable for /usr/share/applications/gone.desktop");
  EXPECT_EQ(log.sink().records()[0].target, "jorvabel_lib::assets");
  EXPECT_EQ(log.sink().records()[1].message, "source icon unavailable for demo:unknown");

  EXPECT_EQ(icons.source_app_icon(add_text("no source"))->data_url, std::nullopt);
  EXPECT_EQ(icons.source_app_icon("no-such-clip").error().code(), "NOT_FOUND");
}

}  // namespace
}  // namespace jorvabel::assets_testing
