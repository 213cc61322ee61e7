// The Chromium runtime's paint rate, frame decode and page round trip on a page whose CSS animation covers the
// whole view. Paints are set against what the same Chromium sends a plain DevTools client that only counts the
// screencast frames it is sent and acknowledges each at once (the ceiling), decode against zlib alone inflating the
// same frames' image data (the floor). The round trip is driven from outside: once its page waits for them at a
// size, the program prints "roundtrip WxH ready" and answers each "trip" line on its standard input with one round
// trip, "took <ms>" and its legs (page to the host's page handler, the wait for the tick, tick to the page); "move"
// and "hold" start and stop the animation, and "done" ends the size. Not a test: tools/bench-pages runs it under
// tools/bench-pages-plain, whose plain client of its own is the round trip's floor.
// Usage: qor_page_bench [seconds of paints]

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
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
#include "platform/cef/chromium/TripProbe.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Json = nlohmann::json;
using namespace cef_chromium;
using qor::client::View;
using qor::client::WebFileMap;
using qor::client::WebLayerShared;

// A gradient four times the view's size slides across it, so that every pixel changes in every frame. A round trip
// is timed by the page itself: it emits "ping", the host's tick answers "pong" with when the ping reached the page's
// handler and when the tick answered it (wall-clock milliseconds, as the page's own time origin is), and the page
// sends back what it took and its legs. `__hold` stops or starts the animation.
constexpr char kPage[] = R"(<!doctype html><html><head><style>
  html, body { margin: 0; width: 100%; height: 100%; overflow: hidden; background: transparent; }
  #sky { position: fixed; left: 0; top: 0; right: 0; bottom: 0; animation: slide 3s linear infinite alternate;
    background: linear-gradient(115deg, #e05020, #2050e0 30%, rgba(32, 192, 128, 0.5) 60%, #e0c020);
    background-size: 400% 400%; }
  @keyframes slide { from { background-position: 0% 30%; } to { background-position: 100% 70%; } }
</style></head><body><div id="sky"></div><script>
  window.__hold = function (held) {
    document.getElementById('sky').style.animationPlayState = held ? 'paused' : 'running';
  };
  if (window.qor) {
    var trip = 0, sent = 0;
    window.__trip = function () { trip += 1; sent = performance.now(); qor.emit('ping', trip); };
    qor.on('pong', function (v) {
      if (v[0] !== trip) return;
      var now = performance.now(), at = performance.timeOrigin;
      qor.emit('took', [now - sent, v[1] - (at + sent), v[2] - v[1], at + now - v[2]]);
    });
    qor.emit('ready', 1);
  }
</script></body></html>)";

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

double WallMs() {
  return std::chrono::duration<double, std::milli>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// When the runtime last saw the ping on its way in and the pong on its way out, wall-clock milliseconds.
std::atomic<double> g_pingReadAt{0}, g_pongTakenAt{0}, g_pongSentAt{0};

void NoteTrip(TripPoint point, std::string_view text) {
  if (point == TripPoint::BindingRead) {
    if (text.find("\"ping\"") != std::string_view::npos) g_pingReadAt = WallMs();
  } else if (text.find("\"pong\"") != std::string_view::npos) {
    (point == TripPoint::EvaluateTaken ? g_pongTakenAt : g_pongSentAt) = WallMs();
  }
}

std::string HoldScript(bool held) { return std::string("window.__hold(") + (held ? "true" : "false") + ");"; }

// The plain client: a target of its own at that size, the same page, every frame acknowledged at once.
class PlainClient {
 public:
  bool Open(const Endpoint& endpoint, int width, int height) {
    auto sink = [this](const std::string& from, const std::string& method, const Json& params) {
      if (method != "Page.screencastFrame") return;
      devtools_.Send("Page.screencastFrameAck", {{"sessionId", Field(params, "sessionId")}}, from);
      if (!counting_) return;
      ++counted_;
      std::lock_guard guard(lock_);
      if (frames_.size() < 40) {
        if (auto png = DecodeBase64(Text(params, "data"))) frames_.push_back(std::move(*png));
      }
    };
    if (!devtools_.Open(endpoint, sink, 10s)) return false;
    auto target = devtools_.Call("Target.createTarget", {{"url", "about:blank"}}, "", 10s);
    if (!target) return false;
    target_ = Text(*target, "targetId");
    auto attached = devtools_.Call("Target.attachToTarget", {{"targetId", target_}, {"flatten", true}}, "", 10s);
    if (!attached) return false;
    session_ = Text(*attached, "sessionId");
    const Json transparent = {{"r", 0}, {"g", 0}, {"b", 0}, {"a", 0}};
    Call("Page.enable", Json::object());
    Call("Emulation.setDeviceMetricsOverride",
         {{"width", width}, {"height", height}, {"deviceScaleFactor", 1}, {"mobile", false}});
    Call("Emulation.setDefaultBackgroundColorOverride", {{"color", transparent}});
    Call("Emulation.setFocusEmulationEnabled", {{"enabled", true}});
    Call("Page.startScreencast", {{"format", "png"}, {"everyNthFrame", 1}});
    Call("Page.navigate", {{"url", "data:text/html;base64," + EncodeBase64(kPage)}});
    std::this_thread::sleep_for(2s);
    return Hold(true);
  }
  bool Hold(bool held) { return Call("Runtime.evaluate", {{"expression", HoldScript(held)}}).has_value(); }
  void StartCounting() {
    counted_ = 0;
    counting_ = true;
    since_ = Clock::now();
  }
  // Frames sent per second since StartCounting.
  double StopCounting() {
    counting_ = false;
    return static_cast<double>(counted_) / Seconds(Clock::now() - since_);
  }
  void Close() {
    Call("Page.stopScreencast", Json::object());
    devtools_.Call("Target.closeTarget", {{"targetId", target_}}, "", 10s);
  }
  std::vector<std::string> Frames() {
    std::lock_guard guard(lock_);
    return frames_;
  }

 private:
  std::optional<Json> Call(const std::string& method, Json params) {
    return devtools_.Call(method, std::move(params), session_, 10s);
  }

  DevToolsConnection devtools_;
  std::string target_, session_;
  std::atomic<long> counted_{0};
  std::atomic<bool> counting_{false};
  Clock::time_point since_;
  std::mutex lock_;
  std::vector<std::string> frames_;  // PNG files, as Chromium sent them
};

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

bool Until(const std::function<bool()>& done, std::chrono::seconds timeout = 30s) {
  for (auto end = Clock::now() + timeout; Clock::now() < end;) {
    if (done()) return true;
    std::this_thread::sleep_for(1ms);
  }
  return done();
}

// The client's page, noting when a ping reaches its handler.
class BenchView : public View {
 public:
  using View::View;
  bool OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, CefProcessId source,
                                CefRefPtr<CefProcessMessage> message) override {
    if (message && message->GetArgumentList()->GetString(0).ToString() == "ping") pingAt = WallMs();
    return View::OnProcessMessageReceived(browser, frame, source, message);
  }
  std::atomic<double> pingAt{0};
};

// The client's page in the runtime, with a host that does what the script tick does once a game frame at 60
// frames a second: takes the page's events and answers each "ping" with a "pong" at once, as a script's
// web.emit would.
class RuntimePage {
 public:
  bool Open(int width, int height) {
    shared_->width = width;
    shared_->height = height;
    auto files = std::make_shared<const WebFileMap>(WebFileMap{{"index.html", kPage}});
    view_ = new BenchView(shared_, "bench", files);
    CefBrowserSettings settings;
    settings.windowless_frame_rate = 60;
    if (!CreateBrowser(CefWindowInfo(), view_, qor::client::PageUrl("bench", "index.html"), settings)) return false;
    tick_ = std::thread([this] { Tick(); });
    if (!Until([this] { return ready_.load(); })) return false;
    std::this_thread::sleep_for(1s);
    Hold(true);
    return true;
  }
  // A page that moves is the one the player uses, focused.
  void Hold(bool held) {
    if (auto host = view_->GetViewHost()) host->SetFocus(!held);
    view_->ExecuteOrQueueScript(HoldScript(held));
  }
  void StartCounting() {
    first_ = Serial();
    since_ = Clock::now();
  }
  // Paints handed to OnPaint per second since StartCounting.
  double StopCounting() { return static_cast<double>(Serial() - first_) / Seconds(Clock::now() - since_); }
  // One round trip as the page timed it, and its legs; empty when none came back.
  std::vector<double> RoundTrip() {
    size_t before = Took().size();
    view_->ExecuteOrQueueScript("window.__trip && window.__trip();");
    if (!Until([&] { return Took().size() > before; }, 10s)) return {};
    // The page's own legs, then within them: page to the reader thread, reader to the handler; tick to the UI
    // thread, the command's send, and Chromium to the page.
    std::vector<double> legs = Took().back();
    if (legs.size() != 4) return {};
    const double pingAt = view_->pingAt, readAt = g_pingReadAt, takenAt = g_pongTakenAt, sentAt = g_pongSentAt;
    const double pageSent = pingAt - legs[1], tickAt = pingAt + legs[2], pageGot = tickAt + legs[3];
    legs.insert(legs.end(), {readAt - pageSent, pingAt - readAt, takenAt - tickAt, sentAt - takenAt, pageGot - sentAt});
    return legs;
  }
  void Close() {
    stop_ = true;
    if (tick_.joinable()) tick_.join();
    if (view_) view_->CloseViewBrowser();
    std::this_thread::sleep_for(500ms);
  }

 private:
  uint64_t Serial() {
    uint64_t now = 0;
    view_->UseFrame([&](int, int, const uint8_t*, uint64_t s) { now = s; });
    return now;
  }
  std::vector<std::vector<double>> Took() {
    std::lock_guard guard(lock_);
    return took_;
  }
  void Tick() {
    constexpr auto kFrame = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / 60));
    for (auto next = Clock::now(); !stop_; next += kFrame) {
      std::this_thread::sleep_until(next);
      for (auto& message : shared_->Take()) {
        if (message.event == "ready") {
          ready_ = true;
        } else if (message.event == "ping") {
          const Json pong = {Json::parse(message.json, nullptr, false), view_->pingAt.load(), WallMs()};
          view_->ExecuteOrQueueScript("window.qor && window.qor._dispatch(\"pong\", " + Json(pong.dump()).dump() +
                                      ");");
        } else if (message.event == "took") {
          Json took = Json::parse(message.json, nullptr, false);
          std::lock_guard guard(lock_);
          if (took.is_array()) took_.push_back(took.get<std::vector<double>>());
        }
      }
    }
  }

  std::shared_ptr<WebLayerShared> shared_ = std::make_shared<WebLayerShared>();
  CefRefPtr<BenchView> view_;
  std::thread tick_;
  std::atomic<bool> stop_{false}, ready_{false};
  uint64_t first_ = 0;
  Clock::time_point since_;
  std::mutex lock_;
  std::vector<std::vector<double>> took_;
};

double Mean(const std::vector<double>& values) {
  double sum = 0;
  for (double v : values) sum += v;
  return values.empty() ? 0 : sum / static_cast<double>(values.size());
}

// Round trips as the driver asks for them, until it says the size is done (or goes away).
void AnswerRoundTrips(RuntimePage& page, int width, int height) {
  std::printf("roundtrip %dx%d ready\n", width, height);
  std::fflush(stdout);
  for (std::string command; std::getline(std::cin, command);) {
    while (!command.empty() && command.back() == '\r') command.pop_back();
    if (command == "done") return;
    if (command == "hold" || command == "move") page.Hold(command == "hold");
    if (command == "trip") {
      std::vector<double> legs = page.RoundTrip();
      if (legs.size() != 9) legs.assign(9, -1);
      std::printf("took");
      for (double leg : legs) std::printf(" %.3f", leg);
      std::printf("\n");
    }
    std::fflush(stdout);
  }
}

}  // namespace

// The plain client and the runtime side by side on the same Chromium, both pages animating, for the paints; then
// the round trips, driven from outside.
int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 10;
  constexpr int kPaintRounds = 2;
  const char* url = std::getenv(kEndpointVariable);
  auto endpoint = url ? ParseDevToolsUrl(url) : std::nullopt;
  if (!endpoint) {
    std::fprintf(stderr, "%s names no DevTools endpoint: run under tools/with-chromium\n", kEndpointVariable);
    return 2;
  }
  CefSettings settings;
  CefString(&settings.log_file) = (std::filesystem::temp_directory_path() / "qor_page_bench.log").string();
  settings.log_severity = LOGSEVERITY_WARNING;
  SetTripProbe(NoteTrip);
  if (!Initialize(settings, nullptr)) {
    std::fprintf(stderr, "the Chromium runtime did not start\n");
    return 2;
  }
#ifdef _WIN32
  const char* build = "the runtime's Windows build (mingw-w64, RelWithDebInfo) under Wine";
#else
  const char* build = "the runtime's native Linux build";
#endif
  std::printf("page bench: %s; headless Chromium on loopback; paints over %d rounds of %.0f s a size\n", build,
              kPaintRounds, seconds);
  int failures = 0;
  const std::pair<int, int> sizes[] = {{1280, 720}, {1920, 1080}};
  for (auto [width, height] : sizes) {
    PlainClient plainClient;
    RuntimePage runtimePage;
    if (!plainClient.Open(*endpoint, width, height) || !runtimePage.Open(width, height)) {
      std::printf("%dx%d: a page did not open\n", width, height);
      ++failures;
      runtimePage.Close();
      continue;
    }
    std::vector<double> plainRates, runtimeRates;
    plainClient.Hold(false);
    runtimePage.Hold(false);
    std::this_thread::sleep_for(1s);
    for (int round = 0; round < kPaintRounds; ++round) {
      plainClient.StartCounting();
      runtimePage.StartCounting();
      std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
      plainRates.push_back(plainClient.StopCounting());
      runtimeRates.push_back(runtimePage.StopCounting());
      std::printf("%dx%d paints round %d: plain %.1f frames/s, runtime %.1f paints/s\n", width, height, round,
                  plainRates.back(), runtimeRates.back());
      std::fflush(stdout);
    }
    plainClient.Close();
    const double paintRatio = Mean(plainRates) > 0 ? Mean(runtimeRates) / Mean(plainRates) : 0;
    std::printf(
        "%dx%d paints: runtime OnPaint %.1f/s, ceiling (plain DevTools client) %.1f/s, ratio %.2f (target >= 0.90)\n",
        width, height, Mean(runtimeRates), Mean(plainRates), paintRatio);
    std::fflush(stdout);
    AnswerRoundTrips(runtimePage, width, height);
    runtimePage.Close();
    DecodeTimes decode = MeasureDecode(plainClient.Frames(), width, height);
    if (plainClient.Frames().empty() || !decode.allDecoded) ++failures;
    const double decodeRatio = decode.floorMs > 0 ? decode.decodeMs / decode.floorMs : 0;
    std::printf(
        "%dx%d decode: DecodePng %.2f ms/frame, floor (zlib inflate of the IDAT data) %.2f ms/frame, ratio %.2f "
        "(target <= 1.50; %zu of Chromium's frames, %zu bytes each on average)\n",
        width, height, decode.decodeMs, decode.floorMs, decodeRatio, decode.frames,
        plainClient.Frames().empty() ? size_t{0} : [&] {
          size_t total = 0;
          for (auto& f : plainClient.Frames()) total += f.size();
          return total / plainClient.Frames().size();
        }());
    std::fflush(stdout);
  }
  if (failures) std::printf("page bench: %d measurement(s) incomplete\n", failures);
  std::fflush(stdout);
  // The runtime's threads outlive main, as the framework's do; nothing is left to wait for.
  std::_Exit(failures ? 1 : 0);
}
