/*
 * Supplies the sample rows and decides which language they appear in. The language is settled
 * first by seed_language, and demo_seeds then builds a fresh array, switching only the
 * translatable texts and source names. Source keys and content types are the same in both
 * languages, so icons and clip kinds do not depend on the choice.
 */
#include "demo/seeds.h"

#include <cctype>

#include "runtime/identity.h"

namespace jorvabel::demo {
namespace {

using history::model::ContentType;

constexpr std::string_view kShortcutCardEnglish =
    "macOS  \u2303\u2318C  Open\n"
    "Windows  Ctrl+Alt+C  Open\n"
    "\u2191 \u2193  Select\n"
    "\u2190 \u2192  Change page\n"
    "1\u20130  Quick select\n"
    "Space  Preview\n"
    "Enter  Paste\n"
    "Shift+Enter  Paste plain text\n"
    "Esc  Close";

constexpr std::string_view kShortcutCardChinese =
    "macOS  \u2303\u2318C  呼出\n"
    "Windows  Ctrl+Alt+C  呼出\n"
    "\u2191 \u2193  选择\n"
    "\u2190 \u2192  翻页\n"
    "1\u20130  快速选择\n"
    "Space  预览\n"
    "Enter  粘贴\n"
    "Shift+Enter  纯文本粘贴\n"
    "Esc  关闭";

constexpr std::string_view kSettingsSummaryEnglish =
    "Clipboard history retention\n"
    "1 / 7 / 30 / 90 days / 1 year / Forever\n"
    "\n"
    "Clipboard history limit\n"
    "100 / 500 / 1,000 / 5,000 items / Unlimited";

constexpr std::string_view kSettingsSummaryChinese =
    "剪贴历史保留时间\n"
    "1 天 / 7 天 / 30 天 / 90 天 / 1 年 / 永久\n"
    "\n"
    "剪贴历史数量上限\n"
    "100 条 / 500 条 / 1,000 条 / 5,000 条 / 不限制";

}  // namespace

// The source names and keys are views of string literals and stay valid after the return, while
// the content strings are owned by each row because some are built here from the repository
// address.
std::array<DemoSeed, kSeedRows> demo_seeds(SeedLanguage language) {
  const bool zh = language == SeedLanguage::Chinese;
  const std::string repository(runtime::identity::kRepositoryPage);
  return {{
      {repository, "Google Chrome", "chrome", ContentType::Link},
      {std::string(zh ? kShortcutCardChinese : kShortcutCardEnglish), "Jorvabel", "jorvabel", ContentType::Text},
      {"console.log(\"Hello, Jorvabel\");", "Codex", "codex", ContentType::Text},
      {repository + "/releases/latest", "Safari", "safari", ContentType::Link},
      {zh ? "Jorvabel 应用图标" : "Jorvabel app icon", zh ? "预览" : "Preview", "preview", ContentType::Image},
      {"Jorvabel.dmg", zh ? "访达" : "Finder", "finder", ContentType::File},
      {"#ECEEF0", "Claude", "claude", ContentType::Color},
      {zh ? "保存、搜索、预览与粘贴，都在这台设备上完成。" : "Save, search, preview, and paste\u2014all on this device.",
       "Microsoft Edge", "edge", ContentType::Text},
      {zh ? "无法自动粘贴时，内容仍会留在系统剪贴板。"
          : "If direct paste is unavailable, your content stays on the system clipboard.",
       "Google Chrome", "chrome", ContentType::Text},
      {std::string(zh ? kSettingsSummaryChinese : kSettingsSummaryEnglish), "Jorvabel", "jorvabel", ContentType::Text},
  }};
}

SeedLanguage seed_language(settings::model::LanguagePreference language,
                           const std::optional<std::string>& system_language) {
  using settings::model::LanguagePreference;
  // An explicit choice is settled before the system language is looked at.
  if (language == LanguagePreference::ZhCn) return SeedLanguage::Chinese;
  // Past this line the preference is to follow the system and a language is known to be present,
  // which makes the dereference below valid.
  if (language == LanguagePreference::En || !system_language) return SeedLanguage::English;
  std::string lower = *system_language;
  // The cast to unsigned char is needed because tolower is undefined for negative values other
  // than EOF, and char may be signed.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // Only the first two letters count: "ZH-Hant-TW" becomes "zh-hant-tw" and gives Chinese, while
  // "fr-FR" gives English.
  return lower.size() >= 2 && lower.starts_with("zh") ? SeedLanguage::Chinese : SeedLanguage::English;
}

}  // namespace jorvabel::demo
