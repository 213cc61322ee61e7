// What the Chromium-backed runtime reads and writes on its DevTools connection: the PNG decoding of paint
// frames, base64, WebSocket frames and messages, the endpoint URL and the input events' parameters. The two
// PNG fixtures were made with Python's zlib, a reference encoder; the others are written here with zlib.

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/cef/chromium/DevToolsInput.h"
#include "platform/cef/chromium/DevToolsMessage.h"
#include "platform/cef/chromium/PngImage.h"
#include "platform/cef/chromium/WebSocketFrames.h"
#include "tests/web/TestPng.h"

namespace cef_chromium {
namespace {

using namespace std::string_literals;
using qor::test::Compress;
using qor::test::Filtered;
using qor::test::PngAround;

// 4 x 5 RGBA, rows filtered with None, Sub, Up, Average and Paeth; its data split over two IDAT chunks.
const std::string kRgbaPng =
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x04\x00\x00\x00\x05\x08\x06\x00\x00\x00\x62\xad\x4d\xdb\x00\x00\x00\x0a\x49\x44\x41\x54\x78\xda\x63\x60\x60\xf8\xcf\x60\xc3\x7b\xa0\xed\x37\x8b\x00\x00\x00\x33\x49\x44\x41\x54\xdd\xad\x42\x6a\x7d\xcf\x16\xf5\xf6\x4b\x8c\x82\x51\x5f\xe5\x6c\x78\x6f\xb8\xc1\x30\x93\x60\xd4\x37\x39\x64\xcc\xac\xb4\x25\xc7\x46\x7d\xcb\x73\x23\x28\xde\xc4\x02\x96\xe1\x85\x63\x37\x00\x1c\xc1\x1f\x37\xb4\x30\x64\xe1\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82"s;
// 2 x 1 RGB.
const std::string kRgbPng =
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x02\x00\x00\x00\x01\x08\x02\x00\x00\x00\x7b\x40\xe8\xdd\x00\x00\x00\x0f\x49\x44\x41\x54\x78\x9c\x63\xe0\x12\x91\xd3\x30\xb2\x01\x00\x02\x37\x00\xd3\x5b\x56\x51\xd8\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82"s;

struct Picture {
  int width, height, channels;
  std::vector<uint8_t> pixels;  // in the file's channel order
  std::vector<uint8_t> bgra;    // what the decoder must give
};

Picture Pattern(int width, int height, int channels) {
  Picture p{width, height, channels, {}, {}};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint8_t r = static_cast<uint8_t>(x * 7 + y * 3), g = static_cast<uint8_t>(x ^ y), b = static_cast<uint8_t>(y * 5);
      uint8_t a = static_cast<uint8_t>(x * y + 1), grey = static_cast<uint8_t>(x + y * 11);
      if (channels == 1) p.pixels.insert(p.pixels.end(), {grey});
      if (channels == 2) p.pixels.insert(p.pixels.end(), {grey, a});
      if (channels == 3) p.pixels.insert(p.pixels.end(), {r, g, b});
      if (channels == 4) p.pixels.insert(p.pixels.end(), {r, g, b, a});
      if (channels <= 2) p.bgra.insert(p.bgra.end(), {grey, grey, grey, channels == 2 ? a : uint8_t{255}});
      if (channels >= 3) p.bgra.insert(p.bgra.end(), {b, g, r, channels == 4 ? a : uint8_t{255}});
    }
  }
  return p;
}

int ColourType(int channels) { return channels == 1 ? 0 : channels == 2 ? 4 : channels == 3 ? 2 : 6; }

TEST(ChromiumWire, DecodesPngToBgraWithAlpha) {
  auto image = DecodePng(kRgbaPng);
  ASSERT_TRUE(image);
  ASSERT_EQ(image->width, 4);
  ASSERT_EQ(image->height, 5);
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 4; ++x) {
      const uint8_t* p = image->bgra.data() + (y * 4 + x) * 4;
      EXPECT_EQ(p[2], (x * 60 + y * 17) & 255) << x << "," << y;
      EXPECT_EQ(p[1], (x * 13 + y * 90) & 255) << x << "," << y;
      EXPECT_EQ(p[0], (255 - x * 40 - y * 10) & 255) << x << "," << y;
      EXPECT_EQ(p[3], (x * 70 + y * 30) & 255) << x << "," << y;
    }
  }
  auto rgb = DecodePng(kRgbPng);
  ASSERT_TRUE(rgb);
  EXPECT_EQ(rgb->bgra, (std::vector<uint8_t>{30, 20, 10, 255, 60, 50, 40, 255}));

  EXPECT_FALSE(DecodePng(kRgbaPng.substr(0, kRgbaPng.size() - 12)));  // no IEND
  EXPECT_FALSE(DecodePng("GIF89a" + kRgbaPng.substr(6)));
}

// Frames of a view's size through every filter, stored and compressed streams and small and large IDAT chunks;
// a reused buffer from a larger frame gives the same pixels.
TEST(ChromiumWire, DecodesEveryFilterAndLayoutExactly) {
  const struct {
    int width, height, channels, level;
    std::vector<uint8_t> filters;
    size_t idat;
  } cases[] = {
      {800, 450, 4, 6, {0, 1, 2, 3, 4}, 65536},
      {800, 450, 4, 1, {4}, 1000},
      {333, 77, 3, 9, {3, 1, 0, 2, 4}, 8192},
      {64, 48, 4, 0, {2}, 100},
      {31, 9, 1, 6, {1, 4}, 50},
      {17, 5, 2, 6, {0, 3}, 4096},
  };
  BgraImage reused;
  reused.bgra.assign(1000u * 1000 * 4, 0xEE);
  for (auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + "x" + std::to_string(c.channels));
    Picture picture = Pattern(c.width, c.height, c.channels);
    std::string png =
        PngAround(c.width, c.height, ColourType(c.channels),
                  Compress(Filtered(picture.pixels, c.width, c.height, c.channels, c.filters), c.level), c.idat);
    auto image = DecodePng(png, c.width, c.height);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, c.width);
    EXPECT_EQ(image->height, c.height);
    EXPECT_TRUE(image->bgra == picture.bgra);
    ASSERT_TRUE(DecodePng(png, reused));
    EXPECT_TRUE(reused.bgra == picture.bgra);
  }
}

// Files of any other kind libspng reads come out the same: interlaced (passes with empty columns included),
// 16 bits a sample (the high byte kept) and a palette with transparency.
TEST(ChromiumWire, DecodesInterlacedDeepAndPalettePngs) {
  struct Case {
    const char* what;
    int width, height;
    std::string png;
    std::vector<uint8_t> bgra;
  };
  std::vector<Case> cases;
  for (auto [width, height, channels] : {std::array{13, 11, 4}, {40, 30, 3}, {3, 2, 1}, {1, 1, 2}, {9, 1, 4}}) {
    Picture p = Pattern(width, height, channels);
    cases.push_back({"interlaced", width, height,
                     PngAround(width, height, ColourType(channels),
                               Compress(qor::test::Adam7(p.pixels, width, height, channels), 6), 1000, 8, true),
                     p.bgra});
  }
  {
    Picture p = Pattern(9, 4, 4);
    std::vector<uint8_t> deep;
    for (uint8_t v : p.pixels) deep.insert(deep.end(), {v, static_cast<uint8_t>(~v)});
    cases.push_back(
        {"16-bit", 9, 4, PngAround(9, 4, 6, Compress(Filtered(deep, 9, 4, 8, {0, 4}), 6), 1000, 16), p.bgra});
    cases.push_back({"16-bit interlaced", 9, 4,
                     PngAround(9, 4, 6, Compress(qor::test::Adam7(deep, 9, 4, 8), 6), 1000, 16, true), p.bgra});
  }
  {
    // Three colours, the second half transparent, the third without an entry in tRNS (opaque).
    const std::string palette =
        qor::test::PngChunk("PLTE", "\x10\x20\x30\x40\x50\x60\x70\x80\x90"s) + qor::test::PngChunk("tRNS", "\xff\x80"s);
    const std::vector<uint8_t> indices = {0, 1, 2, 2, 1, 0};
    cases.push_back({"palette",
                     3,
                     2,
                     PngAround(3, 2, 3, Compress(Filtered(indices, 3, 2, 1, {0}), 6), 1000, 8, false, palette),
                     {0x30, 0x20, 0x10, 0xff, 0x60, 0x50, 0x40, 0x80, 0x90, 0x80, 0x70, 0xff,
                      0x90, 0x80, 0x70, 0xff, 0x60, 0x50, 0x40, 0x80, 0x30, 0x20, 0x10, 0xff}});
  }
  BgraImage reused;
  reused.bgra.assign(100u * 100 * 4, 0xEE);
  for (auto& c : cases) {
    SCOPED_TRACE(std::string(c.what) + " " + std::to_string(c.width) + "x" + std::to_string(c.height));
    auto image = DecodePng(c.png, c.width, c.height);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, c.width);
    EXPECT_EQ(image->height, c.height);
    EXPECT_TRUE(image->bgra == c.bgra);
    ASSERT_TRUE(DecodePng(c.png, reused));
    EXPECT_TRUE(reused.bgra == c.bgra);
    // Cut anywhere before its end, it is no frame.
    EXPECT_FALSE(DecodePng(c.png.substr(0, c.png.size() - 13)));
  }
}

// Damage fails the frame, also where the chunks' checksums were made over the damaged bytes; so does a frame
// larger than the limits, which stand for the view. (libspng stops reading the stream at the last row, so the
// Adler-32 after it goes unread; each chunk's CRC-32 still covers it.)
TEST(ChromiumWire, DamagedCutOrOversizedPngsFail) {
  Picture picture = Pattern(40, 30, 4);
  const std::string raw = Filtered(picture.pixels, 40, 30, 4, {0, 1, 2, 3, 4});
  const std::string zlib = Compress(raw, 6);
  const std::string good = PngAround(40, 30, 6, zlib, 1000);
  ASSERT_TRUE(DecodePng(good, 40, 30));

  std::string flippedData = good;
  flippedData[good.size() / 2] ^= 0x08;  // inside the IDAT data; its checksum now differs
  std::string flippedStream = zlib;
  flippedStream[zlib.size() / 2] ^= 0x08;
  std::string badFilter = raw;
  badFilter[(40 * 4 + 1) * 7] = 5;  // row 7's filter type
  const std::pair<const char*, std::string> damaged[] = {
      {"no IEND", good.substr(0, good.size() - 12)},
      {"cut in IDAT", good.substr(0, good.size() / 2)},
      {"not a PNG", "GIF89a" + good.substr(6)},
      {"chunk checksum", flippedData},
      {"deflate data", PngAround(40, 30, 6, flippedStream, 1000)},
      {"too few rows", PngAround(40, 30, 6, Compress(raw.substr(0, raw.size() - 161), 6), 1000)},
      {"filter type 5", PngAround(40, 30, 6, Compress(badFilter, 6), 1000)},
      {"no stream", PngAround(40, 30, 6, "", 1000)},
      {"", ""},
  };
  for (auto& [what, png] : damaged) EXPECT_FALSE(DecodePng(png, 40, 30)) << what;

  const std::pair<int, int> limits[] = {{39, 30}, {40, 29}, {0, 30}};
  for (auto& [width, height] : limits) EXPECT_FALSE(DecodePng(good, width, height)) << width << "x" << height;
  EXPECT_TRUE(DecodePng(good, 1920, 1080));
  // A small file that claims the largest frame there is fails when its data runs out, and one past it at once.
  const std::string bomb = PngAround(kMaxPngSide, kMaxPngSide, 6, Compress(std::string(1000, '\0'), 9), 1000);
  EXPECT_FALSE(DecodePng(bomb));
  EXPECT_FALSE(DecodePng(PngAround(kMaxPngSide + 1, 1, 6, zlib, 1000)));
}

TEST(ChromiumWire, Base64BothWays) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"\xff\x00\x10"s, "/wAQ"}};
  for (auto& [bytes, text] : cases) {
    EXPECT_EQ(EncodeBase64(bytes), text);
    EXPECT_EQ(DecodeBase64(text).value_or("<failed>"), bytes);
  }
  for (const char* bad : {"Zg=", "Z!==", "Zg==Zg==", "Zm9"}) EXPECT_FALSE(DecodeBase64(bad)) << bad;
}

TEST(ChromiumWire, EndpointIsLoopbackOnly) {
  auto endpoint = ParseDevToolsUrl("ws://127.0.0.1:9222/devtools/browser/ab-12");
  ASSERT_TRUE(endpoint);
  EXPECT_EQ(endpoint->port, 9222);
  EXPECT_EQ(endpoint->path, "/devtools/browser/ab-12");
  EXPECT_TRUE(ParseDevToolsUrl("ws://localhost:1/"));
  for (const char* bad : {"ws://10.0.0.1:9222/x", "ws://example.com:9222/x", "http://127.0.0.1:9222/x",
                          "ws://127.0.0.1/x", "ws://127.0.0.1:0/x", "ws://127.0.0.1:70000/x", "ws://127.0.0.1:9a/x"}) {
    EXPECT_FALSE(ParseDevToolsUrl(bad)) << bad;
  }
}

TEST(ChromiumWire, ClientFramesAreMaskedAndServerFramesTakenWhole) {
  for (size_t size : {5u, 200u, 70000u}) {
    std::string payload(size, 'x');
    std::string frame = ClientFrame(kText, payload, 0x01020304);
    size_t head = size < 126 ? 2 : size <= 0xFFFF ? 4 : 10;
    ASSERT_EQ(frame.size(), head + 4 + size);
    EXPECT_EQ(static_cast<uint8_t>(frame[0]), 0x81);
    EXPECT_EQ(static_cast<uint8_t>(frame[1]) & 0x80, 0x80) << "masked";
    EXPECT_EQ(frame.substr(head, 4), "\x01\x02\x03\x04"s);
    EXPECT_EQ(frame[head + 4], static_cast<char>('x' ^ 1));
    EXPECT_EQ(frame[head + 5], static_cast<char>('x' ^ 2));
  }

  std::string buffer =
      "\x81\x03"
      "abc"
      "\x01\x7e\x00\x80"s +
      std::string(128, 'y') + "\x80\x01"s;
  ServerFrame frame;
  ASSERT_EQ(TakeServerFrame(buffer, frame, 1000), FrameRead::Frame);
  EXPECT_EQ(frame.payload, "abc");
  ASSERT_EQ(TakeServerFrame(buffer, frame, 1000), FrameRead::Frame);
  EXPECT_FALSE(frame.fin);
  EXPECT_EQ(frame.payload, std::string(128, 'y'));
  EXPECT_EQ(TakeServerFrame(buffer, frame, 1000), FrameRead::Incomplete);
  buffer += "z";
  ASSERT_EQ(TakeServerFrame(buffer, frame, 1000), FrameRead::Frame);
  EXPECT_EQ(frame.opcode, kContinuation);
  EXPECT_EQ(frame.payload, "z");
  EXPECT_TRUE(buffer.empty());

  std::string masked =
                  "\x81\x81"
                  "abcdx"s,
              big = "\x82\x7e\x04\x00"s;
  EXPECT_EQ(TakeServerFrame(masked, frame, 1000), FrameRead::Bad);
  EXPECT_EQ(TakeServerFrame(big, frame, 1000), FrameRead::TooLarge);
}

TEST(ChromiumWire, FragmentsJoinIntoMessagesWithinTheLimit) {
  using R = MessageJoiner::Result;
  struct Step {
    Opcode opcode;
    bool fin;
    std::string payload;
    R result;
    std::string message = {};  // after Whole
  };
  const std::vector<std::vector<Step>> cases = {
      {{kText, true, "whole", R::Whole, "whole"}},
      {{kText, false, "ab", R::Pending},
       {kContinuation, false, "cd", R::Pending},
       {kContinuation, true, "ef", R::Whole, "abcdef"}},
      {{kText, false, "01234", R::Pending}, {kContinuation, true, "56789", R::Whole, "0123456789"}},  // at the limit
      {{kText, false, "01234", R::Pending},
       {kContinuation, false, "56789", R::Pending},
       {kContinuation, true, "x", R::TooLarge}},
      {{kText, true, "0123456789x", R::TooLarge}},
      {{kContinuation, true, "x", R::Bad}},
      {{kText, false, "a", R::Pending}, {kText, true, "b", R::Bad}},
      {{kText, true, "a", R::Whole, "a"}, {kBinary, true, "b", R::Whole, "b"}},
  };
  for (auto& steps : cases) {
    MessageJoiner joiner(10);
    for (size_t i = 0; i < steps.size(); ++i) {
      const Step& step = steps[i];
      SCOPED_TRACE(steps[0].payload + " step " + std::to_string(i));
      ASSERT_EQ(joiner.Add({step.opcode, step.fin, step.payload}), step.result);
      if (step.result != R::Whole) continue;
      EXPECT_EQ(joiner.Message(), step.message);
      EXPECT_EQ(joiner.MessageOpcode(), step.opcode == kContinuation ? kText : step.opcode);
    }
  }
}

// Base64 text of that many characters, as a paint frame carries.
std::string Base64Text(size_t size) {
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text(size, 'A');
  for (size_t i = 0; i < size; ++i) text[i] = kAlphabet[(i * 7 + i / 64) % 64];
  return text;
}

TEST(ChromiumWire, MessagesReadAsTheJsonParserReadsThem) {
  const std::string data = Base64Text(70000);
  const std::string frameHead = R"({"method":"Page.screencastFrame","params":{"data":")";
  const std::string frameTail = R"(","metadata":{"offsetTop":0,"deviceWidth":1280},"sessionId":7},"sessionId":"S1"})";
  auto AtSize = [&](size_t size) {
    const std::string tail = R"("}})";
    return frameHead + Base64Text(size - frameHead.size() - tail.size()) + tail;
  };
  std::vector<std::pair<const char*, std::string>> cases = {
      {"a paint frame", frameHead + data + frameTail},
      {"a screenshot reply", R"({"id":42,"result":{"data":")" + data + R"("},"sessionId":"S1"})"},
      {"a small frame", frameHead + "iVBORw0KGgo=" + frameTail},
      {"an escape in the data", frameHead + data.substr(0, 1000) + R"(\/)" + data + frameTail},
      {"a second data field after it", frameHead + data + R"(","data":"AAAA"},"sessionId":"S1"})"},
      {"another order of fields",
       R"({"method":"Page.screencastFrame","params":{"metadata":{},"data":")" + data + R"(","sessionId":7}})"},
      {"an event with a large text of the page's", R"({"method":"Runtime.bindingCalled","params":{"payload":")" + data +
                                                       R"(","name":"__qorBinding"},"sessionId":"S1"})"},
      {"a reply without a number", R"({"id":,"result":{"data":")" + data + R"("}})"},
      {"a reply closed wrongly", R"({"id":3,"result":{"data":")" + data + R"("]})"},
      {"a frame cut short", frameHead + data},
      {"a frame whose end is not JSON", frameHead + data + R"(",}})"},
      {"a unicode escape in the data", frameHead + data + R"(\u0041")" + frameTail.substr(1)},
      {"a control character in the data", frameHead + data + "\n" + frameTail},
      {"a NUL in the data", frameHead + data + std::string(1, '\0') + frameTail},
      {"a byte past ASCII in the data", frameHead + data + "\xff" + frameTail},
      {"an empty data field given again", frameHead + data + R"(","data":""},"sessionId":"S1"})"},
      {"the params given again", frameHead + data + R"("},"params":{"data":""}})"},
      {"an empty reply data given again", R"({"id":5,"result":{"data":")" + data + R"(","data":""}})"},
      {"a nested key named data",
       frameHead + data + R"(","metadata":{"data":"","params":{"data":""}}},"sessionId":"S1"})"},
      {"the session first",
       R"({"sessionId":"S1","method":"Page.screencastFrame","params":{"data":")" + data + R"(","sessionId":7}})"},
      {"whitespace after the message", frameHead + data + frameTail + " \r\n\t "},
      {"text after the message", frameHead + data + frameTail + "x"},
      {"exactly the size at which data is cut out", AtSize(65536)},
      {"just under it", AtSize(65535)},
  };
  // The data is scanned several bytes at a time: each kind of byte that needs the parser, at each place of a word.
  for (const auto& [name, odd] : {std::pair{"a control character", std::string("\x1f")},
                                  {"a DEL", "\x7f"},
                                  {"a byte past ASCII", "\x80"},
                                  {"an escape", R"(\/)"},
                                  {"a space", " "}}) {
    for (size_t at = 0; at < 9; ++at) {
      std::string odds = data;
      odds.insert(40000 + at, odd);
      cases.emplace_back(name, frameHead + odds + frameTail);
    }
  }
  for (auto& [name, text] : cases) {
    SCOPED_TRACE(name);
    const nlohmann::json expected = nlohmann::json::parse(text, nullptr, false);
    std::string given = text;
    const nlohmann::json read = ParseDevToolsMessage(given);
    EXPECT_EQ(read.is_discarded(), expected.is_discarded());
    if (!expected.is_discarded()) {
      EXPECT_EQ(read, expected);
    }
  }
}

// The reader thread that brings a page's events reads every paint frame before them: its megabytes of data are
// handed on in the buffer they came in, never parsed or copied, from the WebSocket frame to the decoder's string.
TEST(ChromiumWire, APaintFrameIsHandedOnInTheBufferItCameIn) {
  const std::string frame = R"({"method":"Page.screencastFrame","params":{"data":")" + Base64Text(2u << 20) +
                            R"(","metadata":{},"sessionId":1},"sessionId":"S1"})";
  const std::string reply = R"({"id":9,"result":{"data":")" + Base64Text(2u << 20) + R"("}})";
  for (const auto& [text, holder] : {std::pair{frame, "params"}, std::pair{reply, "result"}}) {
    SCOPED_TRACE(holder);
    MessageJoiner joiner(16u << 20);
    ServerFrame whole{kText, true, text};
    const char* buffer = whole.payload.data();
    ASSERT_EQ(joiner.Add(std::move(whole)), MessageJoiner::Result::Whole);
    EXPECT_EQ(joiner.Message().data(), buffer);
    const nlohmann::json read = ParseDevToolsMessage(joiner.Message());
    ASSERT_EQ(read, nlohmann::json::parse(text));
    EXPECT_EQ(read[holder]["data"].get_ref<const std::string&>().data(), buffer);
  }
}

TEST(ChromiumWire, MouseEventsInDevToolsTerms) {
  CefMouseEvent mouse;
  mouse.x = 30;
  mouse.y = 40;
  mouse.modifiers = EVENTFLAG_SHIFT_DOWN | EVENTFLAG_CONTROL_DOWN | EVENTFLAG_LEFT_MOUSE_BUTTON;
  auto press = MouseClickParams(mouse, MBT_LEFT, false, 1);
  EXPECT_EQ(press["type"], "mousePressed");
  EXPECT_EQ(press["button"], "left");
  EXPECT_EQ(press["modifiers"], 10);  // shift 8 + ctrl 2
  EXPECT_EQ(press["buttons"], 1);
  EXPECT_EQ(press["x"], 30);
  mouse.modifiers = EVENTFLAG_ALT_DOWN | EVENTFLAG_RIGHT_MOUSE_BUTTON | EVENTFLAG_MIDDLE_MOUSE_BUTTON;
  auto release = MouseClickParams(mouse, MBT_MIDDLE, true, 1);
  EXPECT_EQ(release["type"], "mouseReleased");
  EXPECT_EQ(release["button"], "middle");
  EXPECT_EQ(release["modifiers"], 1);
  EXPECT_EQ(release["buttons"], 6);
  EXPECT_EQ(MouseMoveParams(mouse)["button"], "right");
  auto wheel = MouseWheelParams(mouse, 0, 120);
  EXPECT_EQ(wheel["deltaY"], -120);  // up in the framework is up on the page
}

CefKeyEvent Key(cef_key_event_type_t type, int windowsKeyCode, int nativeKeyCode, uint32_t modifiers = 0) {
  CefKeyEvent event;
  event.type = type;
  event.windows_key_code = windowsKeyCode;
  event.native_key_code = nativeKeyCode;
  event.modifiers = modifiers;
  if (type == KEYEVENT_CHAR) event.character = event.unmodified_character = static_cast<char16_t>(windowsKeyCode);
  return event;
}

// Virtual key and the lParam of its key message, as the window gives them; the printable ones in a US layout.
TEST(ChromiumWire, KeysCarryTheirDomKeyAndCode) {
  constexpr uint32_t kShift = EVENTFLAG_SHIFT_DOWN, kCtrl = EVENTFLAG_CONTROL_DOWN, kAlt = EVENTFLAG_ALT_DOWN;
  const struct {
    int virtualKey;
    int lParam;
    uint32_t modifiers;
    const char* key;
    const char* code;
    int location;  // 1 left, 2 right, 3 the number pad
  } cases[] = {
      {0x0D, 0x001C0001, 0, "Enter", "Enter", 0},
      {0x0D, 0x011C0001, 0, "Enter", "NumpadEnter", 3},
      {'K', 0x00250001, 0, "k", "KeyK", 0},
      {'K', 0x00250001, kShift, "K", "KeyK", 0},
      {'K', 0x00250001, kCtrl, "k", "KeyK", 0},
      {'K', 0x00250001, EVENTFLAG_CAPS_LOCK_ON, "K", "KeyK", 0},
      {'1', 0x00020001, kShift, "!", "Digit1", 0},
      {0xBA, 0x00270001, 0, ";", "Semicolon", 0},
      {0x20, 0x00390001, 0, " ", "Space", 0},
      {0x10, 0x002A0001, kShift, "Shift", "ShiftLeft", 1},
      {0x10, 0x00360001, kShift, "Shift", "ShiftRight", 2},
      {0x11, 0x011D0001, kCtrl, "Control", "ControlRight", 2},
      {0x12, 0x20380001, kAlt, "Alt", "AltLeft", 1},
      {0x25, 0x014B0001, 0, "ArrowLeft", "ArrowLeft", 0},
      {0x25, 0x004B0001, 0, "ArrowLeft", "Numpad4", 3},  // the number pad without Num Lock
      {0x64, 0x004B0001, 0, "4", "Numpad4", 3},
      {0x6E, 0x00530001, 0, ".", "NumpadDecimal", 3},
      {0x2E, 0x01530001, 0, "Delete", "Delete", 0},
      {0x1B, 0x00010001, 0, "Escape", "Escape", 0},
      {0x08, 0x000E0001, 0, "Backspace", "Backspace", 0},
      {0x09, 0x000F0001, kShift, "Tab", "Tab", 0},
      {0xDB, 0x001A0001, 0, "[", "BracketLeft", 0},
      {0xDD, 0x001B0001, 0, "]", "BracketRight", 0},
      {0x70, 0x003B0001, 0, "F1", "F1", 0},
      {0x7B, 0x00580001, 0, "F12", "F12", 0},
      {0x87, 0x00760001, 0, "F24", "F24", 0},
      {0x13, 0x00450001, 0, "Pause", "Pause", 0},
      {0x90, 0x01450001, 0, "NumLock", "NumLock", 0},
      {0x5B, 0x015B0001, 0, "Meta", "MetaLeft", 1},
      {0x5D, 0x015D0001, 0, "ContextMenu", "ContextMenu", 0},
      {0xE7, 0, 0, "Unidentified", "", 0},  // a character that no key made
      {0xFF, 0x00FF0001, 0, "Unidentified", "", 0},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(std::string(c.code) + " " + c.key);
    KeyInput keys;
    for (auto type : {KEYEVENT_RAWKEYDOWN, KEYEVENT_KEYUP}) {
      auto params = keys.Params(Key(type, c.virtualKey, c.lParam, c.modifiers));
      ASSERT_TRUE(params);
      EXPECT_EQ((*params)["type"], type == KEYEVENT_RAWKEYDOWN ? "rawKeyDown" : "keyUp");
      EXPECT_EQ((*params)["key"], c.key);
      EXPECT_EQ((*params)["code"], c.code);
      EXPECT_EQ(params->value("location", 0), c.location == 3 ? 0 : c.location);
      EXPECT_EQ(params->value("isKeypad", false), c.location == 3);
      EXPECT_EQ((*params)["windowsVirtualKeyCode"], c.virtualKey);
      EXPECT_FALSE(params->contains("text"));
    }
  }
  KeyInput keys;
  EXPECT_EQ((*keys.Params(Key(KEYEVENT_RAWKEYDOWN, 'K', 0x00250001)))["autoRepeat"], false);
  EXPECT_EQ((*keys.Params(Key(KEYEVENT_RAWKEYDOWN, 'K', 0x40250001)))["autoRepeat"], true);
  EXPECT_EQ((*keys.Params(Key(KEYEVENT_KEYDOWN, 'K', 0x00250001)))["type"], "keyDown");
}

// Character events, each sequence to a fresh browser: what each event sent, as its key and text.
TEST(ChromiumWire, CharactersArriveWholeWithTheirKey) {
  const std::u16string kGrin = u"\U0001F600";
  const struct {
    std::vector<CefKeyEvent> events;
    std::vector<std::string> sent;
  } cases[] = {
      {{Key(KEYEVENT_CHAR, 0xE9, 0x00270001)}, {"\xc3\xa9 \xc3\xa9"}},
      // Two halves, with the key messages of a character typed through the input method between them.
      {{Key(KEYEVENT_RAWKEYDOWN, 0xE7, 0), Key(KEYEVENT_CHAR, kGrin[0], 0), Key(KEYEVENT_KEYUP, 0xE7, 0),
        Key(KEYEVENT_RAWKEYDOWN, 0xE7, 0), Key(KEYEVENT_CHAR, kGrin[1], 0), Key(KEYEVENT_KEYUP, 0xE7, 0)},
       {"Unidentified -", "Unidentified -", "Unidentified -", "\xf0\x9f\x98\x80 \xf0\x9f\x98\x80", "Unidentified -"}},
      {{Key(KEYEVENT_CHAR, kGrin[0], 0), Key(KEYEVENT_CHAR, 'a', 0x001E0001)}, {"a a"}},  // a first half alone
      {{Key(KEYEVENT_CHAR, kGrin[1], 0), Key(KEYEVENT_CHAR, 'b', 0x00300001)}, {"b b"}},  // a second half alone
      {{Key(KEYEVENT_CHAR, '\r', 0x001C0001)}, {"Enter \r"}},
      {{Key(KEYEVENT_CHAR, 0x1B, 0x00010001)}, {"Escape \x1b"}},
      {{Key(KEYEVENT_CHAR, 0x01, 0x001E0001, EVENTFLAG_CONTROL_DOWN)}, {"a \x01"}},
      {{Key(KEYEVENT_CHAR, 0x01, 0x001E0001, EVENTFLAG_CONTROL_DOWN | EVENTFLAG_CAPS_LOCK_ON)}, {"A \x01"}},
      {{Key(KEYEVENT_CHAR, 0x01, 0x001E0001, EVENTFLAG_CONTROL_DOWN | EVENTFLAG_CAPS_LOCK_ON | EVENTFLAG_SHIFT_DOWN)},
       {"a \x01"}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.sent.back());
    KeyInput keys;
    std::vector<std::string> sent;
    for (auto& event : c.events) {
      auto params = keys.Params(event);
      if (!params) continue;
      std::string text = params->value("text", "-");
      sent.push_back(params->value("key", "?") + " " + text);
      if (event.type == KEYEVENT_CHAR) {
        EXPECT_EQ((*params)["type"], "char");
        EXPECT_EQ((*params)["unmodifiedText"], text);
      }
    }
    EXPECT_EQ(sent, c.sent);
  }
  CefKeyEvent system = Key(KEYEVENT_CHAR, 'x', 0x202D0001);
  system.is_system_key = 1;
  EXPECT_EQ((*KeyInput().Params(system))["isSystemKey"], true);
}

// Windows types AltGr characters with Control and Alt held; Chromium on Linux inserts no text that comes with
// Control, so such a character must leave without them to reach a text field, as it does on Windows.
TEST(ChromiumWire, CharactersTypedWithAltGrLeaveWithoutControl) {
  constexpr uint32_t kShift = EVENTFLAG_SHIFT_DOWN, kCtrl = EVENTFLAG_CONTROL_DOWN, kAlt = EVENTFLAG_ALT_DOWN;
  const struct {
    char16_t character;
    uint32_t modifiers;
    int sent;  // DevTools' bits: Alt 1, Ctrl 2, Shift 8
  } cases[] = {
      {u'@', kCtrl | kAlt, 0},                // AltGr+Q in a German layout
      {u'\u0105', kCtrl | kAlt | kShift, 8},  // AltGr+Shift+A in a Polish one
      {u'@', kAlt, 1},
      {u'x', kShift, 8},
      {0x01, kCtrl, 2},  // Ctrl+A: a control character, no text
      {0x1B, kCtrl | kAlt, 3},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.character));
    auto params = KeyInput().Params(Key(KEYEVENT_CHAR, c.character, 0x00100001, c.modifiers));
    ASSERT_TRUE(params);
    EXPECT_EQ((*params)["modifiers"], c.sent);
  }
  // The key going down keeps what is held.
  EXPECT_EQ((*KeyInput().Params(Key(KEYEVENT_RAWKEYDOWN, 'Q', 0x00100001, kCtrl | kAlt)))["modifiers"], 3);
}

}  // namespace
}  // namespace cef_chromium
