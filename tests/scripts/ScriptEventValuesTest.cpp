// Values that scripts send with events: whole within the limits, and a script error past them, never a cut.

#include <fmt/format.h>

#include "tests/peers/game_server/GameServerScriptEvents.h"
#include "tests/scripts/ScriptHostFixture.h"

namespace qor::test {
namespace {

constexpr char kRows[] = R"(
  rows = {}
  for r = 1, 4096 do
    local row = {}
    for c = 1, 16 do row[c] = r * 100 + c end
    rows[r] = row
  end
)";

TEST_F(ScriptHostTest, ATableWithinTheLimitsReachesAnotherResourceWhole) {
  Start("send", kRows);
  Start("get", R"(
    events.on("rows", function(t)
      count, cells, sum = #t, 0, 0
      for _, row in ipairs(t) do
        cells = cells + #row
        for _, v in ipairs(row) do sum = sum + v end
      end
    end)
  )");
  EXPECT_EQ(Eval("send", "select('#', events.emit('rows', rows))"), "0");
  EXPECT_EQ(Eval("get", "count .. ' ' .. cells"), "4096 65536");
  // Each row r sums to 1600 r + 136.
  EXPECT_EQ(Eval("get", "math.tointeger(sum)"), std::to_string(1600LL * 4096 * 4097 / 2 + 136LL * 4096));
}

TEST_F(ScriptHostTest, ATableWithinTheLimitsReachesTheServerWhole) {
  GameServerPeer server;
  server.AnswerHelloWithWelcome(wire::Welcome{});
  ASSERT_TRUE(Join(server));
  Start("send", kRows);
  EXPECT_EQ(Eval("send", "select('#', events.emitServer('rows', rows))"), "0");
  std::string want = "'rows' from send: {";
  for (int r = 1; r <= 4096; ++r) {
    want += fmt::format("{}{} = {{", r == 1 ? "" : ", ", r);
    for (int c = 1; c <= 16; ++c) want += fmt::format("{}{} = {}", c == 1 ? "" : ", ", c, r * 100 + c);
    want += "}";
  }
  want += "}";
  std::optional<std::string> got;
  ASSERT_TRUE(ServiceUntil([&] {
    for (const ClientMessage& message : server.Messages()) {
      if (message.id() == 64) got = wire::DescribeScriptEvent(message.bytes);
    }
    return got.has_value();
  }));
  EXPECT_TRUE(*got == want) << got->substr(0, 200);
}

// Past a limit the value would arrive cut; the sending script gets an error and nothing is sent or delivered.
TEST_F(ScriptHostTest, AValuePastALimitIsAnErrorOfTheSendingScript) {
  Start("get", "events.on('v', function() got = true end)");
  Start("send", R"(
    function nested(n) local t = {} local c = t for i = 2, n do c[1] = {} c = c[1] end return t end
    function sized(n) local t = {} for i = 1, n do t[i] = i end return t end
    function shared() local t = {1} for i = 1, 15 do t = {t, t, t, t} end return t end
    function cyclic() local t = {} t.self = t return t end
    function try(send, value)
      local ok, message = pcall(send, "v", value)
      return ok and "sent" or message
    end
  )");
  struct Case {
    const char* value;
    const char* local;   // events.emit
    const char* server;  // events.emitServer
  };
  const Case cases[] = {
      {"nested(16)", "sent", "sent"},
      {"sized(4096)", "sent", "sent"},
      {"string.rep('x', 16384)", "sent", "sent"},
      {"nested(17)", "events.emit: table nested too deep", "events.emitServer: table nested too deep"},
      {"sized(4097)", "events.emit: table too big", "events.emitServer: table too big"},
      {"{sized(4097)}", "events.emit: table too big", "events.emitServer: table too big"},
      {"shared()", "events.emit: table too big", "events.emitServer: table too big"},
      {"cyclic()", "events.emit: table nested too deep", "events.emitServer: table nested too deep"},
      {"{s = string.rep('x', 16385)}", "sent", "events.emitServer: string too long"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Eval("send", fmt::format("try(events.emit, {})", c.value)), c.local) << c.value;
    EXPECT_EQ(Eval("get", "got"), std::string(c.local) == "sent" ? "true" : "nil") << c.value;
    Eval("get", "(function() got = nil return 0 end)()");
    EXPECT_EQ(Eval("send", fmt::format("try(events.emitServer, {})", c.value)), c.server) << c.value;
  }
}

}  // namespace
}  // namespace qor::test
