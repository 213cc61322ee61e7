// The Chromium runtime's paint rate, frame decode and page round trip on a page whose CSS animation covers the
// whole view, against what the same Chromium does for a plain DevTools client that only counts the screencast
// frames it is sent and acknowledges each at once (the ceiling), and against zlib alone inflating the same
// frames' image data (the floor of decoding them). Not a test: tools/bench-pages runs it under
// tools/with-chromium. Usage: qor_page_bench [seconds per measurement] [round trips]

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "client/web/PageOrigin.h"
#include "client/web/View.h"
#include "platform/cef/chromium/ChromiumRuntime.h"
#include "platform/cef/chromium/DevToolsConnection.h"
#include "platform/cef/chromium/JsonFields.h"
#include "platform/cef/chromium/PngImage.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Json = nlohmann::json;
using namespace cef_chromium;
using qor::client::View;
using qor::client::WebFileMap;
using qor::client::WebLayerShared;

// A gradient four times the view's size slides across it, so that every pixel changes in every frame.
constexpr char kPage[] = R"(<!doctype html><html><head><style>
  html, body { margin: 0; width: 100%; height: 100%; overflow: hidden; background: transparent; }
  #sky { position: fixed; left: 0; top: 0; right: 0; bottom: 0; animation: slide 3s linear infinite alternate;
    background: linear-gradient(115deg, #e05020, #2050e0 30%, rgba(32, 192, 128, 0.5) 60%, #e0c020);
    background-size: 400% 400%; }
  @keyframes slide { from { background-position: 0% 30%; } to { background-position: 100% 70%; } }
</style></head><body><div id="sky"></div><script>
  if (window.qor) {
    qor.on('ping', function (n) { qor.emit('pong', n); });
    qor.emit('ready', 1);
  }
</script></body></html>)";

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

struct Ceiling {
  double fps = 0;
  std::vector<double> evaluateMs;   // Runtime.evaluate answered, while the page animates
  std::vector<std::string> frames;  // PNG files, as Chromium sent them
};

// The plain client: a target of its own at that size, the same page, every frame acknowledged at once.
Ceiling MeasureCeiling(const Endpoint& endpoint, int width, int height, double seconds) {
  Ceiling ceiling;
  DevToolsConnection devtools;
  std::mutex lock;
  std::atomic<long> counted{0};
  std::atomic<bool> counting{false};
  std::string session;
  DevToolsConnection* self = &devtools;
  auto sink = [&](const std::string& from, const std::string& method, const Json& params) {
    if (method != "Page.screencastFrame") return;
    self->Send("Page.screencastFrameAck", {{"sessionId", Field(params, "sessionId")}}, from);
    if (!counting) return;
    ++counted;
    std::lock_guard guard(lock);
    if (ceiling.frames.size() < 40) {
      if (auto png = DecodeBase64(Text(params, "data"))) ceiling.frames.push_back(std::move(*png));
    }
  };
  if (!devtools.Open(endpoint, sink, 10s)) return ceiling;
  auto target = devtools.Call("Target.createTarget", {{"url", "about:blank"}}, "", 10s);
  if (!target) return ceiling;
  auto attached =
      devtools.Call("Target.attachToTarget", {{"targetId", Text(*target, "targetId")}, {"flatten", true}}, "", 10s);
  if (!attached) return ceiling;
  session = Text(*attached, "sessionId");
  const Json transparent = {{"r", 0}, {"g", 0}, {"b", 0}, {"a", 0}};
  devtools.Call("Page.enable", Json::object(), session, 10s);
  devtools.Call("Emulation.setDeviceMetricsOverride",
                {{"width", width}, {"height", height}, {"deviceScaleFactor", 1}, {"mobile", false}}, session, 10s);
  devtools.Call("Emulation.setDefaultBackgroundColorOverride", {{"color", transparent}}, session, 10s);
  devtools.Call("Emulation.setFocusEmulationEnabled", {{"enabled", true}}, session, 10s);
  devtools.Call("Page.startScreencast", {{"format", "png"}, {"everyNthFrame", 1}}, session, 10s);
  devtools.Call("Page.navigate", {{"url", "data:text/html;base64," + EncodeBase64(kPage)}}, session, 10s);
  std::this_thread::sleep_for(2s);
  counting = true;
  auto start = Clock::now();
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  counting = false;
  ceiling.fps = static_cast<double>(counted) / Seconds(Clock::now() - start);
  for (int i = 0; i < 20; ++i) {
    auto sent = Clock::now();
    if (!devtools.Call("Runtime.evaluate", {{"expression", "1"}}, session, 10s)) break;
    ceiling.evaluateMs.push_back(Seconds(Clock::now() - sent) * 1000);
    std::this_thread::sleep_for(20ms);
  }
  devtools.Call("Page.stopScreencast", Json::object(), session, 10s);
  devtools.Call("Target.closeTarget", {{"targetId", Text(*target, "targetId")}}, "", 10s);
  std::lock_guard guard(lock);
  return ceiling;
}

uint32_t BigEndian32(const std::string& s, size_t at) {
  return (uint32_t{static_cast<uint8_t>(s[at])} << 24) | (uint32_t{static_cast<uint8_t>(s[at + 1])} << 16) |
         (uint32_t{static_cast<uint8_t>(s[at + 2])} << 8) | static_cast<uint8_t>(s[at + 3]);
}

// The IDAT data of the file joined, and the size of its raw scanlines.
bool ImageData(const std::string& png, std::string& idat, size_t& rawSize) {
  idat.clear();
  for (size_t at = 8; at + 12 <= png.size();) {
    uint32_t length = BigEndian32(png, at);
    std::string type = png.substr(at + 4, 4);
    if (type == "IHDR") {
      uint32_t width = BigEndian32(png, at + 8), height = BigEndian32(png, at + 12);
      int channels = png[at + 17] == 6 ? 4 : 3;
      rawSize = (size_t{width} * channels + 1) * height;
    } else if (type == "IDAT") {
      idat.append(png, at + 8, length);
    }
    at += 12 + length;
  }
  return !idat.empty();
}

struct DecodeTimes {
  double decodeMs = 0, floorMs = 0;
  size_t frames = 0;
  bool allDecoded = true;
};

// Each frame decoded as the runtime does (into a reused buffer), and inflated by zlib alone, a few rounds.
DecodeTimes MeasureDecode(const std::vector<std::string>& frames, int width, int height) {
  DecodeTimes times;
  BgraImage image;
  std::vector<uint8_t> raw;
  std::string idat;
  constexpr int kRounds = 5;
  Clock::duration decode{}, floor{};
  for (int round = 0; round < kRounds; ++round) {
    for (auto& png : frames) {
      auto start = Clock::now();
      bool decoded = DecodePng(png, image, width, height);
      decode += Clock::now() - start;
      times.allDecoded = times.allDecoded && decoded;
      size_t rawSize = 0;
      if (!ImageData(png, idat, rawSize)) continue;
      raw.resize(rawSize);
      start = Clock::now();
      z_stream z{};
      inflateInit(&z);
      z.next_in = reinterpret_cast<Bytef*>(idat.data());
      z.avail_in = static_cast<uInt>(idat.size());
      z.next_out = raw.data();
      z.avail_out = static_cast<uInt>(raw.size());
      int ret = inflate(&z, Z_FINISH);
      inflateEnd(&z);
      floor += Clock::now() - start;
      times.allDecoded = times.allDecoded && ret == Z_STREAM_END;
    }
  }
  times.frames = frames.size();
  const double n = static_cast<double>(frames.size() * kRounds);
  if (n > 0) {
    times.decodeMs = Seconds(decode) * 1000 / n;
    times.floorMs = Seconds(floor) * 1000 / n;
  }
  return times;
}

struct RuntimeFigures {
  double fps = 0;
  std::vector<double> roundTripsMs, stillRoundTripsMs;
  bool ready = false;
};

bool Until(const std::function<bool()>& done, std::chrono::seconds timeout = 30s) {
  for (auto end = Clock::now() + timeout; Clock::now() < end;) {
    if (done()) return true;
    std::this_thread::sleep_for(1ms);
  }
  return done();
}

// The client's page in the runtime: paints handed to its OnPaint over the time, then round trips from the host
// into the page and back while it animates.
RuntimeFigures MeasureRuntime(int width, int height, double seconds, int roundTrips) {
  RuntimeFigures figures;
  auto shared = std::make_shared<WebLayerShared>();
  shared->width = width;
  shared->height = height;
  auto files = std::make_shared<const WebFileMap>(WebFileMap{{"index.html", kPage}});
  CefRefPtr<View> view = new View(shared, "bench", files);
  CefBrowserSettings settings;
  settings.windowless_frame_rate = 60;
  if (!CreateBrowser(CefWindowInfo(), view, qor::client::PageUrl("bench", "index.html"), settings)) return figures;
  std::vector<qor::client::WebMessage> got;
  auto take = [&](const std::string& event) -> std::optional<std::string> {
    for (auto& message : shared->Take()) got.push_back(message);
    for (auto it = got.begin(); it != got.end(); ++it) {
      if (it->event != event) continue;
      std::string json = it->json;
      got.erase(it);
      return json;
    }
    return std::nullopt;
  };
  figures.ready = Until([&] { return take("ready").has_value(); });
  if (!figures.ready) {
    view->CloseViewBrowser();
    return figures;
  }
  auto serial = [&] {
    uint64_t now = 0;
    view->UseFrame([&](int, int, const uint8_t*, uint64_t s) { now = s; });
    return now;
  };
  std::this_thread::sleep_for(2s);
  uint64_t first = serial();
  auto start = Clock::now();
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  figures.fps = static_cast<double>(serial() - first) / Seconds(Clock::now() - start);

  auto roundTrip = [&](int count, std::vector<double>& into) {
    for (int i = 0; i < count; ++i) {
      const std::string n = std::to_string(i);
      auto sent = Clock::now();
      // What the layer's Emit runs in the page.
      view->ExecuteOrQueueScript("window.qor && window.qor._dispatch(\"ping\", \"" + n + "\");");
      std::optional<std::string> answer;
      if (!Until([&] { return (answer = take("pong")).has_value(); }, 10s) || *answer != n) break;
      into.push_back(Seconds(Clock::now() - sent) * 1000);
      std::this_thread::sleep_for(20ms);
    }
  };
  roundTrip(roundTrips, figures.roundTripsMs);
  // The same with the animation held, which shows what the page's drawing adds.
  view->ExecuteOrQueueScript("document.getElementById('sky').style.animationPlayState = 'paused';");
  std::this_thread::sleep_for(1s);
  roundTrip(std::max(roundTrips / 5, 5), figures.stillRoundTripsMs);
  view->CloseViewBrowser();
  std::this_thread::sleep_for(500ms);
  return figures;
}

double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, static_cast<size_t>(p * static_cast<double>(values.size() - 1) + 0.5))];
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 10;
  const int roundTrips = argc > 2 ? std::atoi(argv[2]) : 100;
  const char* url = std::getenv(kEndpointVariable);
  auto endpoint = url ? ParseDevToolsUrl(url) : std::nullopt;
  if (!endpoint) {
    std::fprintf(stderr, "%s names no DevTools endpoint: run under tools/with-chromium\n", kEndpointVariable);
    return 2;
  }
  CefSettings settings;
  CefString(&settings.log_file) = (std::filesystem::temp_directory_path() / "qor_page_bench.log").string();
  settings.log_severity = LOGSEVERITY_WARNING;
  if (!Initialize(settings, nullptr)) {
    std::fprintf(stderr, "the Chromium runtime did not start\n");
    return 2;
  }
#ifdef _WIN32
  const char* build = "the runtime's Windows build (mingw-w64, RelWithDebInfo) under Wine";
#else
  const char* build = "the runtime's native Linux build";
#endif
  std::printf("page bench: %s; headless Chromium on loopback; %.0f s per measurement\n", build, seconds);
  int failures = 0;
  const std::pair<int, int> sizes[] = {{1920, 1080}, {800, 450}};
  for (auto [width, height] : sizes) {
    Ceiling ceiling = MeasureCeiling(*endpoint, width, height, seconds);
    RuntimeFigures runtime = MeasureRuntime(width, height, seconds, width == 1920 ? roundTrips : roundTrips / 5);
    DecodeTimes decode = MeasureDecode(ceiling.frames, width, height);
    if (!runtime.ready || ceiling.frames.empty() || !decode.allDecoded) ++failures;
    const double paintRatio = ceiling.fps > 0 ? runtime.fps / ceiling.fps : 0;
    const double decodeRatio = decode.floorMs > 0 ? decode.decodeMs / decode.floorMs : 0;
    std::printf(
        "%dx%d paints: runtime OnPaint %.1f/s, ceiling (plain DevTools client) %.1f/s, ratio %.2f (target >= 0.90)\n",
        width, height, runtime.fps, ceiling.fps, paintRatio);
    std::printf(
        "%dx%d decode: DecodePng %.2f ms/frame, floor (zlib inflate of the IDAT data) %.2f ms/frame, ratio %.2f "
        "(target <= 1.50; %zu of Chromium's frames, %zu bytes each on average)\n",
        width, height, decode.decodeMs, decode.floorMs, decodeRatio, decode.frames,
        ceiling.frames.empty() ? size_t{0} : [&] {
          size_t total = 0;
          for (auto& f : ceiling.frames) total += f.size();
          return total / ceiling.frames.size();
        }());
    if (width == 1920) {
      if (runtime.roundTripsMs.size() != static_cast<size_t>(roundTrips)) ++failures;
      std::printf(
          "%dx%d round trip script -> page -> script while it animates: median %.1f ms, p95 %.1f ms, max %.1f ms "
          "over %zu (target < 50 ms)\n",
          width, height, Percentile(runtime.roundTripsMs, 0.5), Percentile(runtime.roundTripsMs, 0.95),
          Percentile(runtime.roundTripsMs, 1.0), runtime.roundTripsMs.size());
    } else {
      std::printf("%dx%d round trip while it animates: median %.1f ms, max %.1f ms over %zu\n", width, height,
                  Percentile(runtime.roundTripsMs, 0.5), Percentile(runtime.roundTripsMs, 1.0),
                  runtime.roundTripsMs.size());
    }
    std::printf(
        "%dx%d for comparison: the round trip with the animation held, median %.1f ms over %zu; the plain "
        "client's Runtime.evaluate answered while it animates, median %.1f ms, max %.1f ms over %zu\n",
        width, height, Percentile(runtime.stillRoundTripsMs, 0.5), runtime.stillRoundTripsMs.size(),
        Percentile(ceiling.evaluateMs, 0.5), Percentile(ceiling.evaluateMs, 1.0), ceiling.evaluateMs.size());
    std::fflush(stdout);
  }
  if (failures) std::printf("page bench: %d measurement(s) incomplete\n", failures);
  std::fflush(stdout);
  // The runtime's threads outlive main, as the framework's do; nothing is left to wait for.
  std::_Exit(failures ? 1 : 0);
}
