// The fetch both browser runtimes put a page's request through: what a client's resource handler answers, read
// to the end in pieces, and what counts as its failure.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "include/cef_client.h"
#include "include/cef_resource_handler.h"
#include "include/cef_resource_request_handler.h"
#include "platform/cef/runtime/ResourceFetch.h"

namespace cef_runtime {
namespace {

std::string Body(size_t size) {
  std::string body(size, '\0');
  for (size_t i = 0; i < size; ++i) body[i] = static_cast<char>(i % 251);
  return body;
}

// Serves its body in pieces of at most `piece` bytes; after `failAt` bytes it fails as the framework's handlers
// do, with a negative count; `overclaim` says one byte more than it was given room for.
struct Serving {
  size_t piece = 1 << 30;
  size_t failAt = std::string::npos;
  bool overclaim = false;
  bool opens = true;
};

class Handler : public CefResourceHandler {
 public:
  Handler(std::string body, Serving serving) : body_(std::move(body)), serving_(serving) {}
  bool Open(CefRefPtr<CefRequest>, bool& handleRequest, CefRefPtr<CefCallback>) override {
    handleRequest = serving_.opens;
    return serving_.opens;
  }
  void GetResponseHeaders(CefRefPtr<CefResponse> response, int64_t& length, CefString&) override {
    response->SetStatus(203);
    response->SetStatusText("Partly");
    response->SetMimeType("text/plain");
    response->SetHeaderMap({{"X-B", "2"}, {"X-A", "1"}});
    length = static_cast<int64_t>(body_.size());
  }
  bool Read(void* out, int room, int& read, CefRefPtr<CefResourceReadCallback>) override {
    if (at_ >= serving_.failAt) {
      read = -2;
      return false;
    }
    if (serving_.overclaim) {
      read = room + 1;
      return true;
    }
    const size_t n = std::min({static_cast<size_t>(room), serving_.piece, body_.size() - at_});
    read = static_cast<int>(n);
    if (n == 0) return false;
    std::memcpy(out, body_.data() + at_, n);
    at_ += n;
    return true;
  }
  void Cancel() override {}

 private:
  const std::string body_;
  const Serving serving_;
  size_t at_ = 0;
  IMPLEMENT_REFCOUNTING(Handler);
};

// A handler whose Read is the framework's default: a failure at once.
class NoReadHandler : public Handler {
 public:
  NoReadHandler() : Handler("", {}) {}
  bool Read(void* out, int room, int& read, CefRefPtr<CefResourceReadCallback> callback) override {
    return CefResourceHandler::Read(out, room, read, callback);
  }
};

class Client : public CefClient, public CefRequestHandler, public CefResourceRequestHandler {
 public:
  explicit Client(CefRefPtr<CefResourceHandler> handler) : handler_(std::move(handler)) {}
  CefRefPtr<CefRequestHandler> GetRequestHandler() override { return this; }
  CefRefPtr<CefResourceRequestHandler> GetResourceRequestHandler(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>,
                                                                 CefRefPtr<CefRequest> request, bool, bool,
                                                                 const CefString&, bool&) override {
    url_ = request->GetURL().ToString();
    return this;
  }
  CefRefPtr<CefResourceHandler> GetResourceHandler(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>,
                                                   CefRefPtr<CefRequest>) override {
    return handler_;
  }
  std::string url_;

 private:
  CefRefPtr<CefResourceHandler> handler_;
  IMPLEMENT_REFCOUNTING(Client);
};

FetchedResource Fetch(CefRefPtr<CefResourceHandler> handler) {
  CefRefPtr<Client> client = new Client(handler);
  FetchedResource fetched = FetchResource(client, nullptr, nullptr, "https://page.test/a.js", false);
  EXPECT_EQ(client->url_, "https://page.test/a.js");
  return fetched;
}

TEST(ResourceFetch, ReadsTheWholeBodyWhateverItsPieces) {
  const struct {
    size_t size;
    size_t piece;
  } cases[] = {{0, 1 << 30},     {1, 1 << 30},      {16383, 1 << 30}, {16384, 1 << 30},
               {16385, 1 << 30}, {100000, 1 << 30}, {40000, 1000},    {3, 1}};
  for (const auto& c : cases) {
    const std::string body = Body(c.size);
    const FetchedResource fetched = Fetch(new Handler(body, {.piece = c.piece}));
    ASSERT_EQ(fetched.outcome, FetchedResource::Outcome::Answered) << c.size;
    EXPECT_TRUE(fetched.body == body) << c.size << " bytes in pieces of " << c.piece << ": got " << fetched.body.size();
  }
}

TEST(ResourceFetch, CarriesTheResponseAsTheHandlerGaveIt) {
  const FetchedResource fetched = Fetch(new Handler("x", {}));
  ASSERT_EQ(fetched.outcome, FetchedResource::Outcome::Answered);
  EXPECT_EQ(fetched.status, 203);
  EXPECT_EQ(fetched.statusText, "Partly");
  EXPECT_EQ(fetched.mimeType, "text/plain");
  const decltype(fetched.headers) headers = {{"X-A", "1"}, {"X-B", "2"}};  // the header map's order
  EXPECT_EQ(fetched.headers, headers);
}

// A body cut short by the handler's failure must not reach the page as if it were whole.
TEST(ResourceFetch, AHandlerThatFailsOrMisreportsIsAFailure) {
  const struct {
    const char* what;
    CefRefPtr<CefResourceHandler> handler;
  } cases[] = {
      {"fails after one full piece", new Handler(Body(40000), {.failAt = 16384})},
      {"fails after a small piece", new Handler(Body(40000), {.piece = 10, .failAt = 10})},
      {"fails before any byte", new Handler(Body(40000), {.failAt = 0})},
      {"reads as the framework's default", new NoReadHandler()},
      {"claims more than its room", new Handler(Body(40000), {.overclaim = true})},
      {"does not open", new Handler(Body(10), {.opens = false})},
  };
  for (const auto& c : cases) {
    const FetchedResource fetched = Fetch(c.handler);
    EXPECT_EQ(fetched.outcome, FetchedResource::Outcome::Failed) << c.what;
    EXPECT_TRUE(fetched.body.empty()) << c.what;
  }
}

TEST(ResourceFetch, NoHandlerLeavesTheRequestUntaken) {
  EXPECT_EQ(Fetch(nullptr).outcome, FetchedResource::Outcome::NotTaken);
  EXPECT_EQ(FetchResource(nullptr, nullptr, nullptr, "https://page.test/", true).outcome,
            FetchedResource::Outcome::NotTaken);
}

}  // namespace
}  // namespace cef_runtime
