#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "client/web/DispatchScript.h"
#include "client/web/InputForwarding.h"
#include "client/web/PageFiles.h"
#include "client/web/PageOrigin.h"

namespace qor::client {
namespace {

TEST(PageOrigin, PrivateHostUnderInvalid) {
  EXPECT_EQ(PageOriginPrefix(), "https://pages.qor.invalid/");
  EXPECT_EQ(PageUrl("hud", "ui/index.html"), "https://pages.qor.invalid/hud/ui/index.html");
  EXPECT_FALSE(IsUnderPageOrigin("https://pages.qor.invalid.example.com/hud/index.html"));
  EXPECT_FALSE(IsUnderPageOrigin("https://pages.qor.invalid"));
  EXPECT_FALSE(IsUnderPageOrigin("http://pages.qor.invalid/hud/"));
}

TEST(PageOrigin, RequestTable) {
  struct Case {
    const char* url;
    PageRequest::Kind kind;
    const char* path;
  } cases[] = {
      {"https://pages.qor.invalid/hud/index.html?x=1#top", PageRequest::ThisPage, "index.html"},
      {"https://pages.qor.invalid/hud/a/b.css#x?y", PageRequest::ThisPage, "a/b.css"},
      {"https://pages.qor.invalid/hud/", PageRequest::ThisPage, ""},
      {"https://pages.qor.invalid/hud", PageRequest::OtherPage, ""},
      {"https://pages.qor.invalid/hudx/index.html", PageRequest::OtherPage, ""},
      {"https://pages.qor.invalid/map/index.html", PageRequest::OtherPage, ""},
      {"https://pages.qor.invalid/hu%64/index.html", PageRequest::OtherPage, ""},
      {"https://pages.qor.invalid/", PageRequest::OtherPage, ""},
      {"https://cdn.example.com/hud/index.html", PageRequest::Outside, ""},
      {"https://pages.qor.invalid.evil.test/hud/index.html", PageRequest::Outside, ""},
  };
  for (const Case& c : cases) {
    PageRequest r = ClassifyPageRequest(c.url, "hud");
    EXPECT_EQ(r.kind, c.kind) << c.url;
    EXPECT_EQ(r.path, c.path) << c.url;
  }
  EXPECT_EQ(ClassifyPageRequest("https://pages.qor.invalid/my%20page/x.js", "my page").kind, PageRequest::ThisPage);
  EXPECT_EQ(ClassifyPageRequest("https://pages.qor.invalid/a%2Fb/x.js", "a/b").kind, PageRequest::OtherPage);
}

// A resource's name may hold slashes: its page prefix is the whole name, not its first segment.
TEST(PageOrigin, NamesWithSlashes) {
  struct Case {
    const char* url;
    const char* page;
    PageRequest::Kind kind;
    const char* path;
  } cases[] = {
      {"https://pages.qor.invalid/maps/hud/index.html", "maps/hud", PageRequest::ThisPage, "index.html"},
      {"https://pages.qor.invalid/maps/hud/ui/a.css?v=2", "maps/hud", PageRequest::ThisPage, "ui/a.css"},
      {"https://pages.qor.invalid/a/b/c/x.js", "a/b/c", PageRequest::ThisPage, "x.js"},
      {"https://pages.qor.invalid/my%20maps/h%C3%BCd/x.js",
       "my maps/h\xC3\xBC"
       "d",
       PageRequest::ThisPage, "x.js"},
      {"https://pages.qor.invalid/maps/hud", "maps/hud", PageRequest::OtherPage, ""},
      {"https://pages.qor.invalid/maps/other/index.html", "maps/hud", PageRequest::OtherPage, ""},
      {"https://pages.qor.invalid/maps/index.html", "maps", PageRequest::ThisPage, "index.html"},
      {"https://pages.qor.invalid/maps/hud/index.html", "maps", PageRequest::ThisPage, "hud/index.html"},
      {"https://pages.qor.invalid/maps%2Fhud/x/index.html", "maps/hud", PageRequest::OtherPage, ""},
  };
  for (const Case& c : cases) {
    PageRequest r = ClassifyPageRequest(c.url, c.page);
    EXPECT_EQ(r.kind, c.kind) << c.url;
    EXPECT_EQ(r.path, c.path) << c.url;
  }
}

// The start URL names the resource as the browser writes it, and its files are found under that.
TEST(PageOrigin, NamesAsTheBrowserWritesThem) {
  struct Case {
    const char* page;
    const char* start;
  } cases[] = {
      {"a\\b", "a%5Cb/"},  {"a/./b", "a/b/"},         {"x/../y", "y/"},          {".", ""},
      {"..", ""},          {"../x/..", ""},           {"a?b", "a%3Fb/"},         {"a#b", "a%23b/"},
      {"100%", "100%25/"}, {"my page", "my%20page/"}, {"h\xC3\xBC", "h%C3%BC/"}, {"a/", "a//"},
      {"a//..", "a/"},     {"n\x01\n", "n%01%0A/"},   {"x-y_z.~", "x-y_z.~/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    EXPECT_EQ(PageUrl(c.page, "index.html"), std::string("https://pages.qor.invalid/") + c.start + "index.html");
    PageRequest r = ClassifyPageRequest(PageUrl(c.page, "css/a.css?v=1#x"), c.page);
    EXPECT_EQ(r.kind, PageRequest::ThisPage);
    EXPECT_EQ(r.path, "css/a.css");
  }
  EXPECT_EQ(ClassifyPageRequest("https://pages.qor.invalid/a/b/x.js", "a\\b").kind, PageRequest::OtherPage);
  EXPECT_EQ(ClassifyPageRequest("https://pages.qor.invalid/a?b/x.js", "a?b").kind, PageRequest::OtherPage);
}

TEST(PageFiles, MimeTable) {
  struct Case {
    const char* path;
    const char* mime;
  } cases[] = {
      {"index.html", "text/html"},
      {"a.htm", "text/html"},
      {"s.css", "text/css"},
      {"m.js", "text/javascript"},
      {"m.mjs", "text/javascript"},
      {"d.json", "application/json"},
      {"data.map", "application/json"},
      {"i.png", "image/png"},
      {"i.jpg", "image/jpeg"},
      {"i.jpeg", "image/jpeg"},
      {"i.gif", "image/gif"},
      {"i.webp", "image/webp"},
      {"i.svg", "image/svg+xml"},
      {"f.woff", "font/woff"},
      {"f.woff2", "font/woff2"},
      {"f.ttf", "font/ttf"},
      {"f.otf", "font/otf"},
      {"s.mp3", "audio/mpeg"},
      {"s.ogg", "audio/ogg"},
      {"s.wav", "audio/wav"},
      {"v.mp4", "video/mp4"},
      {"v.webm", "video/webm"},
      {"w.wasm", "application/wasm"},
      {"favicon.ico", "image/x-icon"},
      {"r.txt", "text/plain"},
      {"x.xml", "application/xml"},
      {"img/LOGO.PNG", "application/octet-stream"},
      {"a.b/c", "application/octet-stream"},
      {"README", "application/octet-stream"},
      {"x.", "application/octet-stream"},
  };
  for (const Case& c : cases) EXPECT_EQ(MimeTypeForPath(c.path), c.mime) << c.path;
}

TEST(PageFiles, ExactPathFirstThenDecoded) {
  WebFileMap files{{"my file.html", "spaced"},
                   {"caf\xC3\xA9.css", "accent"},
                   {"100%.txt", "literal"},
                   {"a%20b.txt", "encoded name"},
                   {"a b.txt", "plain name"}};
  auto find = [&](const std::string& path) -> std::string {
    const std::string* f = FindPageFile(files, path);
    return f ? *f : "<none>";
  };
  EXPECT_EQ(find("my%20file.html"), "spaced");
  EXPECT_EQ(find("caf%C3%A9.css"), "accent");
  EXPECT_EQ(find("100%.txt"), "literal");
  EXPECT_EQ(find("a%20b.txt"), "encoded name");
  EXPECT_EQ(find("a b.txt"), "plain name");
  EXPECT_EQ(find("%ZZ.txt"), "<none>");
  EXPECT_EQ(find("missing%20file"), "<none>");
  EXPECT_EQ(PercentDecode("a%2"), std::nullopt);
  EXPECT_EQ(PercentDecode("%41%62c"), "Abc");
}

TEST(DispatchScript, StringLiteralsFromTheJsonLibrary) {
  std::string script = BuildDispatchScript("say \"hi\"", "{\"t\":\"a\\\\b</script>\xE2\x80\xA8\"}");
  const std::string head = "window.qor && window.qor._dispatch(";
  ASSERT_EQ(script.rfind(head, 0), 0u);
  ASSERT_EQ(script.substr(script.size() - 2), ");");
  // The two arguments read back as exactly the texts given.
  auto args = nlohmann::json::parse("[" + script.substr(head.size(), script.size() - head.size() - 2) + "]");
  EXPECT_EQ(args[0], "say \"hi\"");
  EXPECT_EQ(args[1], "{\"t\":\"a\\\\b</script>\xE2\x80\xA8\"}");
  EXPECT_EQ(BuildDispatchScript("e", "null"), "window.qor && window.qor._dispatch(\"e\",\"null\");");
  EXPECT_EQ(BuildDispatchScript("\x01\n", "\xC3\xA9"),
            "window.qor && window.qor._dispatch(\"\\u0001\\n\",\"\xC3\xA9\");");
}

TEST(DispatchScript, InvalidUtf8Throws) {
  EXPECT_THROW(BuildDispatchScript("bad\xFF", "null"), nlohmann::json::type_error);
  EXPECT_THROW(BuildDispatchScript("ok", "\"\xC3\""), nlohmann::json::type_error);
}

TEST(InputForwarding, MousePlan) {
  MouseMemory memory;
  auto first = PlanMouse(memory, 10, 20, false, false, false, 0);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].kind, MouseCommand::Move);
  EXPECT_TRUE(PlanMouse(memory, 10, 20, false, false, false, 0).empty());

  auto press = PlanMouse(memory, 10, 20, true, true, false, 0);
  ASSERT_EQ(press.size(), 2u);
  EXPECT_EQ(press[0].button, MBT_LEFT);
  EXPECT_FALSE(press[0].mouseUp);
  EXPECT_EQ(press[1].button, MBT_RIGHT);
  EXPECT_EQ(press[0].event.modifiers, uint32_t(EVENTFLAG_LEFT_MOUSE_BUTTON | EVENTFLAG_RIGHT_MOUSE_BUTTON));

  auto release = PlanMouse(memory, 11, 20, false, true, true, 0.5f);
  ASSERT_EQ(release.size(), 4u);
  EXPECT_EQ(release[0].kind, MouseCommand::Move);
  EXPECT_EQ(release[1].button, MBT_LEFT);
  EXPECT_TRUE(release[1].mouseUp);
  EXPECT_EQ(release[2].button, MBT_MIDDLE);
  EXPECT_FALSE(release[2].mouseUp);
  EXPECT_EQ(release[3].kind, MouseCommand::Wheel);
  EXPECT_EQ(release[3].deltaY, 60);
  EXPECT_EQ(release[3].event.modifiers, uint32_t(EVENTFLAG_MIDDLE_MOUSE_BUTTON | EVENTFLAG_RIGHT_MOUSE_BUTTON));

  auto wheel = PlanMouse(memory, 11, 20, false, true, true, -1.25f);
  ASSERT_EQ(wheel.size(), 1u);
  EXPECT_EQ(wheel[0].deltaY, -150);

  MouseMemory fresh;
  EXPECT_TRUE(PlanMouse(fresh, -1, -1, false, false, false, 0).empty());
}

TEST(InputForwarding, KeyTable) {
  struct Case {
    uint32_t message;
    std::optional<cef_key_event_type_t> type;
    bool system;
  } cases[] = {
      {kWmKeyDown, KEYEVENT_RAWKEYDOWN, false}, {kWmSysKeyDown, KEYEVENT_RAWKEYDOWN, true},
      {kWmKeyUp, KEYEVENT_KEYUP, false},        {kWmSysKeyUp, KEYEVENT_KEYUP, true},
      {kWmChar, KEYEVENT_CHAR, false},          {kWmSysChar, KEYEVENT_CHAR, true},
      {kWmDeadChar, std::nullopt, false},       {0x0200, std::nullopt, false},
  };
  for (const Case& c : cases) {
    auto event =
        BuildKeyEvent(c.message, 0x41, 0x1E0001,
                      EVENTFLAG_SHIFT_DOWN | EVENTFLAG_ALT_DOWN | EVENTFLAG_CAPS_LOCK_ON | EVENTFLAG_LEFT_MOUSE_BUTTON);
    ASSERT_EQ(event.has_value(), c.type.has_value()) << c.message;
    if (!event) continue;
    EXPECT_EQ(event->type, *c.type);
    EXPECT_EQ(event->is_system_key != 0, c.system);
    EXPECT_EQ(event->windows_key_code, 0x41);
    EXPECT_EQ(event->native_key_code, 0x1E0001);
    EXPECT_EQ(event->modifiers, uint32_t(EVENTFLAG_SHIFT_DOWN | EVENTFLAG_ALT_DOWN | EVENTFLAG_CAPS_LOCK_ON));
    EXPECT_EQ(event->character, c.type == KEYEVENT_CHAR ? u'A' : 0);
  }
  EXPECT_EQ(BuildKeyEvent(kWmChar, 0x1F600 & 0xFFFF, 0, 0)->character, char16_t(0xF600));
}

}  // namespace
}  // namespace qor::client
