/*
 * Holds the fixed tables of words, host names, file extensions and source apps that the
 * benchmark's made-up history is based on, and lends them out as read-only spans. The arrays are
 * compile-time constants in an unnamed namespace, so other files reach them through the five
 * functions at the end. Nothing is built or changed at run time, so those functions need no set-up
 * and can be called in any order. The entries also shape the measurements: the searches in
 * store_measurements.cpp rely on how common certain words are, and its facet statements take the
 * first source app, so an edit here can move the figures.
 */
#include "vocabulary.h"

#include <array>

namespace jorvabel::bench {
namespace {

// Roughly the frequency order of written English, with the office and web
// words that fill clipboards (meetings, invoices, addresses) mixed in where
// they would fall.
constexpr std::string_view kProse[] = {
    "the", "of", "and", "to", "a", "in", "is", "you", "that", "it", "for", "on", "was", "with", "as", "are",
    "this", "be", "at", "have", "or", "from", "by", "we", "not", "but", "can", "all", "your", "will", "an",
    "they", "if", "has", "our", "one", "more", "about", "which", "there", "their", "what", "so", "up", "out",
    "when", "would", "please", "new", "time", "he", "my", "been", "also", "some", "them", "just", "these",
    "other", "like", "into", "than", "its", "only", "could", "do", "how", "any", "then", "first", "two",
    "should", "here", "after", "use", "work", "need", "data", "see", "well", "people", "because", "get",
    "know", "make", "way", "team", "report", "may", "over", "where", "most", "back", "before", "thanks",
    "project", "through", "much", "still", "meeting", "good", "next", "each", "year", "day", "between",
    "same", "week", "review", "update", "number", "list", "file", "change", "those", "both", "being",
    "while", "under", "last", "found", "since", "today", "information", "set", "user", "without", "email",
    "customer", "order", "issue", "account", "never", "again", "name", "system", "many", "version",
    "service", "send", "price", "test", "résumé", "during", "please", "access", "tomorrow", "another",
    "document", "call", "page", "support", "program", "design", "question", "message", "address", "total",
    "invoice", "monday", "friday", "office", "free", "group", "public", "morning", "client", "draft",
    "change", "right", "might", "great", "small", "large", "local", "every", "long", "little", "world",
    "company", "market", "business", "product", "release", "budget", "schedule", "agenda", "notes", "share",
    "link", "phone", "contact", "website", "password", "login", "available", "payment", "shipping",
    "delivery", "status", "attached", "following", "current", "previous", "important", "possible", "different",
    "however", "already", "around", "country", "student", "school", "family", "state", "city", "water",
    "house", "place", "point", "hand", "home", "money", "story", "fact", "month", "lot", "study", "book",
    "job", "word", "side", "kind", "head", "problem", "service", "area", "member", "power", "hour", "game",
    "line", "end", "law", "car", "night", "idea", "body", "level", "office", "door", "health", "person",
    "art", "war", "history", "party", "result", "reason", "research", "girl", "guy", "moment", "air",
    "teacher", "force", "education", "foot", "boy", "age", "policy", "music", "market", "sense", "nation",
    "plan", "college", "interest", "death", "experience", "effect", "class", "control", "care", "field",
    "development", "role", "effort", "rate", "heart", "drug", "show", "leader", "light", "voice", "wife",
    "police", "mind", "process", "action", "minute", "season", "decision", "event", "january", "february",
    "march", "april", "june", "july", "august", "september", "october", "november", "december", "tuesday",
    "wednesday", "thursday", "saturday", "sunday", "quarter", "revenue", "forecast", "deadline", "contract",
    "signature", "approval", "feedback", "proposal", "estimate", "quote", "receipt", "refund", "discount",
    "subscription", "renewal", "license", "warranty", "ticket", "priority", "urgent", "reminder", "follow",
    "confirm", "confirmed", "cancel", "cancelled", "scheduled", "reschedule", "available", "unavailable",
    "conference", "presentation", "slides", "spreadsheet", "summary", "overview", "analysis", "results",
    "metrics", "dashboard", "target", "goal", "milestone", "roadmap", "launch", "campaign", "newsletter",
    "announcement", "policy", "guidelines", "handbook", "onboarding", "training", "workshop", "webinar",
    "interview", "candidate", "position", "salary", "benefits", "vacation", "holiday", "travel", "flight",
    "hotel", "booking", "reservation", "itinerary", "airport", "station", "train", "taxi", "parking",
    "restaurant", "dinner", "lunch", "breakfast", "coffee", "recipe", "kitchen", "garden", "weather",
    "weekend", "birthday", "anniversary", "wedding", "gift", "present", "package", "tracking", "warehouse",
    "supplier", "vendor", "partner", "stakeholder", "manager", "director", "engineer", "designer",
    "developer", "analyst", "consultant", "assistant", "coordinator", "specialist", "administrator",
    "department", "finance", "marketing", "sales", "legal", "operations", "engineering", "research",
    "security", "privacy", "compliance", "audit", "risk", "incident", "outage", "maintenance", "upgrade",
    "migration", "backup", "restore", "deployment", "server", "network", "database", "storage", "cloud",
    "browser", "laptop", "monitor", "keyboard", "printer", "scanner", "camera", "battery", "charger",
    "cable", "adapter", "screen", "window", "folder", "directory", "upload", "download", "attachment",
    "signature", "template", "format", "paragraph", "sentence", "chapter", "section", "appendix", "table",
    "figure", "chart", "graph", "column", "row", "cell", "formula", "value", "average", "maximum",
    "minimum", "percent", "amount", "balance", "credit", "debit", "transfer", "deposit", "withdrawal",
    "statement", "tax", "expense", "reimbursement", "purchase", "sale", "cost", "profit", "loss",
    "growth", "increase", "decrease", "improve", "reduce", "measure", "compare", "consider", "discuss",
    "explain", "describe", "suggest", "recommend", "require", "provide", "include", "allow", "continue",
    "remember", "understand", "believe", "expect", "happen", "appear", "become", "remain", "suppose",
    "receive", "decide", "choose", "manage", "finish", "start", "stop", "open", "close", "move", "live",
    "believe", "bring", "hold", "write", "stand", "hear", "lead", "learn", "create", "spend", "grow",
    "offer", "remember", "love", "consider", "buy", "wait", "serve", "die", "build", "stay", "fall",
    "reach", "kill", "raise", "pass", "sell", "pull", "river", "mountain", "ocean", "island", "forest",
    "desert", "valley", "bridge", "street", "avenue", "road", "building", "floor", "room", "apartment",
    "neighbor", "village", "capital", "region", "province", "border", "north", "south", "east", "west",
    "central", "national", "international", "global", "european", "american", "asian", "african",
    "kumquat", "quickly", "slowly", "carefully", "exactly", "probably", "certainly", "actually", "finally",
    "recently", "usually", "especially", "immediately", "together", "otherwise", "perhaps", "anyway",
    "definitely", "honestly", "absolutely", "apparently", "basically", "eventually", "initially",
    "beautiful", "wonderful", "terrible", "amazing", "simple", "complex", "difficult", "easy", "clear",
    "strange", "familiar", "foreign", "modern", "ancient", "early", "late", "recent", "future", "final",
    "annual", "monthly", "weekly", "daily", "quarterly", "yearly", "brief", "detailed", "complete",
    "partial", "official", "private", "personal", "professional", "technical", "financial", "economic",
    "political", "social", "cultural", "environmental", "medical", "legal", "physical", "digital",
    "virtual", "remote", "hybrid", "flexible", "secure", "reliable", "efficient", "effective",
    "accurate", "relevant", "significant", "substantial", "sufficient", "adequate", "appropriate",
    "elephant", "giraffe", "penguin", "dolphin", "butterfly", "squirrel", "tortoise", "kangaroo",
    "violin", "trumpet", "saxophone", "orchestra", "symphony", "melody", "harmony", "rhythm",
    "algebra", "geometry", "calculus", "physics", "chemistry", "biology", "geology", "astronomy",
    "philosophy", "psychology", "sociology", "anthropology", "linguistics", "archaeology", "economics",
    "literature", "poetry", "novel", "biography", "memoir", "essay", "journal", "magazine", "newspaper",
    "headline", "editorial", "column", "interview", "podcast", "episode", "documentary", "festival",
    "exhibition", "gallery", "museum", "theater", "cinema", "stadium", "tournament", "championship",
    "marathon", "bicycle", "motorcycle", "helicopter", "submarine", "satellite", "telescope",
    "microscope", "thermometer", "barometer", "compass", "lantern", "umbrella", "backpack", "suitcase",
    "wardrobe", "cupboard", "curtain", "blanket", "pillow", "mattress", "carpet", "ceiling", "chimney",
    "balcony", "staircase", "elevator", "corridor", "basement", "attic", "garage", "driveway",
    "pineapple", "strawberry", "blueberry", "raspberry", "watermelon", "avocado", "broccoli", "spinach",
    "cucumber", "pumpkin", "mushroom", "cinnamon", "vanilla", "chocolate", "caramel", "espresso",
    "cappuccino", "croissant", "baguette", "pancake", "omelette", "sandwich", "burrito", "lasagna",
    "quarantine", "vaccine", "symptom", "diagnosis", "prescription", "pharmacy", "clinic", "surgeon",
    "café", "naïve", "Zürich", "über", "zeppelin", "quixotic", "labyrinth", "kaleidoscope", "serendipity", "ephemeral", "ubiquitous",
    "juxtapose", "paradigm", "quintessential", "idiosyncratic", "obfuscate", "perfunctory", "zenith",
    "xylophonist",
};

// Program text: keywords, common identifiers and library names.
constexpr std::string_view kCode[] = {
    "return", "const", "if", "the", "value", "name", "int", "string", "function", "self", "this", "for",
    "import", "from", "def", "let", "var", "true", "false", "null", "none", "data", "result", "error",
    "else", "new", "class", "public", "static", "void", "await", "async", "type", "id", "key", "index",
    "list", "map", "config", "options", "user", "request", "response", "status", "message", "path",
    "file", "url", "query", "params", "args", "input", "output", "buffer", "size", "length", "count",
    "items", "item", "node", "parent", "child", "children", "state", "props", "context", "handler",
    "callback", "event", "listener", "timeout", "interval", "promise", "resolve", "reject", "catch",
    "throw", "try", "finally", "while", "break", "continue", "switch", "case", "default", "struct",
    "enum", "impl", "trait", "match", "println", "printf", "console", "log", "debug", "info", "warn",
    "assert", "expect", "test", "describe", "mock", "fixture", "setup", "teardown", "init", "start",
    "stop", "run", "main", "app", "server", "client", "socket", "stream", "reader", "writer", "parse",
    "format", "encode", "decode", "serialize", "deserialize", "json", "yaml", "toml", "xml", "html",
    "css", "sql", "select", "insert", "update", "delete", "where", "join", "order", "group", "limit",
    "offset", "table", "column", "schema", "migration", "transaction", "commit", "rollback", "cursor",
    "session", "token", "auth", "secret", "hash", "salt", "cache", "redis", "queue", "worker", "thread",
    "mutex", "lock", "atomic", "channel", "spawn", "join", "future", "poll", "ready", "pending",
    "vector", "array", "tuple", "slice", "iterator", "range", "filter", "reduce", "collect", "sort",
    "unwrap", "expect", "optional", "variant", "template", "typename", "namespace", "include", "define",
    "pragma", "ifdef", "endif", "extern", "inline", "virtual", "override", "final", "private",
    "protected", "friend", "operator", "sizeof", "nullptr", "unique_ptr", "shared_ptr", "make_shared",
    "getUserById", "fetchData", "handleClick", "onSubmit", "setState", "useEffect", "useState",
    "componentDidMount", "render", "dispatch", "reducer", "selector", "middleware", "router", "route",
    "endpoint", "controller", "service", "repository", "entity", "model", "view", "template", "widget",
    "layout", "padding", "margin", "border", "display", "flex", "grid", "width", "height", "color",
    "background", "font", "weight", "opacity", "transform", "transition", "animation", "keyframes",
    "kubectl", "docker", "compose", "container", "image", "volume", "deploy", "pod", "namespace",
    "ingress", "nginx", "systemctl", "journalctl", "grep", "awk", "sed", "curl", "wget", "chmod",
    "chown", "sudo", "apt", "git", "checkout", "rebase", "merge", "branch", "remote", "origin", "push",
    "pull", "fetch", "stash", "cherry", "bisect", "blame", "diff", "patch", "tag", "release",
    "webpack", "babel", "eslint", "prettier", "typescript", "javascript", "python", "golang", "rustc",
    "cargo", "npm", "yarn", "pip", "virtualenv", "pytest", "jest", "mocha", "gradle", "maven", "cmake",
    "makefile", "dockerfile", "readme", "changelog", "license", "gitignore", "editorconfig",
};

constexpr std::string_view kHosts[] = {
    "docs.example.com", "www.example.org", "mail.example.net", "news.example.com", "shop.example.com",
    "wiki.example.org", "forum.example.net", "maps.example.com", "video.example.com", "blog.example.org",
    "status.example.com", "api.example.com", "support.example.net", "calendar.example.com",
    "drive.example.com", "tickets.example.org", "code.example.com", "travel.example.net",
    "bank.example.com", "learn.example.org", "photos.example.com", "cdn.example.net",
    "intranet.example.local", "jobs.example.com", "recipes.example.org",
};

// Written without the leading dot, so a file name needs one put in between: "report" and "pdf"
// make "report.pdf". One entry, "tar.gz", has a dot inside it. It joins in the same way, but code
// that cuts the name "report.tar.gz" at its last dot gets back "gz", which is not in this list.
// Compare whole endings when a name has to be matched to its entry again.
constexpr std::string_view kExtensions[] = {
    "pdf", "png", "jpg", "docx", "txt", "xlsx", "zip", "md", "csv", "pptx", "mp4", "json", "svg",
    "tar.gz", "odt", "mp3", "html", "log",
};

// Each entry pairs the path of a desktop file with a readable name. The pairs are filled in by
// position, so their order must follow the fields declared in SourceAppEntry. The benchmark's
// statements compare an entry's id with source_id, so two entries with the same id would be
// counted as one source. The "Terminal" that measure_capture binds for its full-text refresh plan
// is written out there and not read from this table, so renaming the entry here leaves that plan's
// parameter as it was.
constexpr SourceAppEntry kSources[] = {
    {"/usr/share/applications/org.example.WebBrowser.desktop", "Web Browser"},
    {"/usr/share/applications/org.example.Terminal.desktop", "Terminal"},
    {"/usr/share/applications/org.example.CodeEditor.desktop", "Code Editor"},
    {"/usr/share/applications/org.example.Chat.desktop", "Chat"},
    {"/usr/share/applications/org.example.Mail.desktop", "Mail"},
    {"/usr/share/applications/org.example.TextEditor.desktop", "Text Editor"},
    {"/usr/share/applications/org.example.Files.desktop", "Files"},
    {"/usr/share/applications/org.example.Notes.desktop", "Notes"},
    {"/usr/share/applications/org.example.WordProcessor.desktop", "Word Processor"},
    {"/usr/share/applications/org.example.Spreadsheet.desktop", "Spreadsheet"},
    {"/usr/share/applications/org.example.PdfViewer.desktop", "PDF Viewer"},
    {"/usr/share/applications/org.example.ImageViewer.desktop", "Image Viewer"},
    {"/usr/share/applications/org.example.Screenshot.desktop", "Screenshot"},
    {"/usr/share/applications/org.example.PasswordManager.desktop", "Password Manager"},
    {"/usr/share/applications/org.example.Calendar.desktop", "Calendar"},
    {"/usr/share/applications/org.example.DatabaseClient.desktop", "Database Client"},
    {"/usr/share/applications/org.example.VideoCall.desktop", "Video Call"},
    {"/usr/share/applications/org.example.Drawing.desktop", "Drawing"},
    {"/usr/share/applications/org.example.RemoteDesktop.desktop", "Remote Desktop"},
    {"/usr/share/applications/org.example.Settings.desktop", "Settings"},
};
// Stops the build when an app is added or removed without a look at the code that counts on 20. In
// measure_facets the plan label says "one of up to 20", and the fingerprint is total * 1000 +
// sources * 21 + available. The factor 21 leaves room for 0 to 20 available sources: 20 sources,
// all available, give 440, still below the 1000 that one more clip adds. With larger tables two
// different answers could share a number: 21 sources with 21 available give 462, and so do 22 with
// none.
static_assert(std::size(kSources) == 20);

}  // namespace

// The searches in store_measurements.cpp depend on this list. "the" opens it, "kumquat" stands far
// down, and "xylophonist" is the last entry, which is how the rare search word is described there,
// so add new words before it. "ophoni" occurs in "xylophonist" and in no other entry of either
// word list; "saxophone" comes close but ends in "e". No entry may contain "zzqqxxnotfound", the
// search meant to find nothing. Some words, such as "please" and "change", stand here twice, so
// the span's size counts entries, not different words.
std::span<const std::string_view> prose_words() { return kProse; }
// This list overlaps the prose words: "the", "data" and "file" are in both, so a search for "the"
// can match program text as well as prose. "kumquat" is in the prose list alone, but "kubectl"
// here also begins with "ku", so the two-letter search can reach clips that the full word does
// not. Adding a search word of the benchmark to this list would raise its number of matches and
// change what that search measures. Entries repeat here too, "join" and "expect" among them.
std::span<const std::string_view> code_words() { return kCode; }
// Callers get views, not copies. The array has static storage and its entries point at string
// literals, so both the span and the single string_views stay valid for the whole run and can be
// kept without owning anything. This holds for the other functions here as well, as long as their
// tables remain constants; a table built inside the function would leave callers with dangling
// views.
std::span<const std::string_view> link_hosts() { return kHosts; }
// The span takes its length from the array's type, 18 entries at present, so a new extension needs
// no count changed here. Callers should work from size() and not from a number of their own,
// because indexing a span with operator[] does not promise a range check.
std::span<const std::string_view> file_extensions() { return kExtensions; }
// The order matters to callers: measure_facets and measure_diagnostics take front().id as the
// source whose clips they count, at present the web browser. Putting another app first would make
// them count a different source, with another number of clips and perhaps another time. front()
// also needs a table that is not empty, which the size check above guarantees.
std::span<const SourceAppEntry> source_apps() { return kSources; }

}  // namespace jorvabel::bench
