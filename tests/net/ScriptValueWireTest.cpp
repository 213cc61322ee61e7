#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "client/net/ScriptValueWire.h"
#include "tests/net/fakes/RecordingGame.h"
#include "tests/peers/game_server/GameServerWire.h"

namespace qor {
namespace {

using qor::test::DescribeValues;
namespace w = qor::test::wire;

ScriptValues ReadList(const std::vector<uint8_t>& bytes, bool* ok) {
  ByteReader reader(bytes.data(), bytes.size());
  ScriptValues values = ReadScriptValueList(reader);
  *ok = reader.ok();
  return values;
}

// A table nested `levels` deep on the wire: the outermost at depth 0.
void PutNested(w::Bytes& b, int levels) {
  if (levels == 0) {
    b.U8(0);
    return;
  }
  b.U8(5).U16(1).U8(3).F64(1);
  PutNested(b, levels - 1);
}

TEST(ScriptValueWire, ReadsWhatTheServerWrites) {
  w::Bytes b;
  w::PutValues(b, {w::Nil(), w::Bool(false), w::Bool(true), w::Num(7), w::Text("hi"),
                   w::Table({{w::Text("k"), w::Table({{w::Num(1), w::Bool(true)}})}})});
  bool ok = false;
  const ScriptValues values = ReadList(b.data, &ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(DescribeValues(values), "[nil,false,true,7,\"hi\",{\"k\"={1=true}}]");
}

TEST(ScriptValueWire, RefusedInput) {
  const auto list = [](std::function<void(w::Bytes&)> fill) {
    w::Bytes b;
    fill(b);
    return b.data;
  };
  w::Bytes deep16, deep17;
  deep16.U8(1);
  PutNested(deep16, 16);
  deep17.U8(1);
  PutNested(deep17, 17);
  const std::vector<std::pair<const char*, std::pair<std::vector<uint8_t>, bool>>> rows = {
      {"33 values",
       {list([](w::Bytes& b) {
          b.U8(33);
          for (int i = 0; i < 33; ++i) b.U8(0);
        }),
        false}},
      {"32 values",
       {list([](w::Bytes& b) {
          b.U8(32);
          for (int i = 0; i < 32; ++i) b.U8(0);
        }),
        true}},
      {"string 16384", {list([](w::Bytes& b) { b.U8(1).U8(4).Str(std::string(16384, 'x')); }), true}},
      {"string 16385", {list([](w::Bytes& b) { b.U8(1).U8(4).Str(std::string(16385, 'x')); }), false}},
      {"tag 6", {list([](w::Bytes& b) { b.U8(1).U8(6); }), false}},
      {"tag 255", {list([](w::Bytes& b) { b.U8(1).U8(255); }), false}},
      {"number short", {list([](w::Bytes& b) { b.U8(1).U8(3).U32(0); }), false}},
      {"4097 pairs", {list([](w::Bytes& b) { b.U8(1).U8(5).U16(4097); }), false}},
      {"pairs missing", {list([](w::Bytes& b) { b.U8(1).U8(5).U16(2).U8(0).U8(0); }), false}},
      {"count missing", {{}, false}},
      {"16 deep", {deep16.data, true}},
      {"17 deep", {deep17.data, false}},
  };
  for (const auto& [name, row] : rows) {
    bool ok = false;
    ReadList(row.first, &ok);
    EXPECT_EQ(ok, row.second) << name;
  }
}

TEST(ScriptValueWire, WriterCutsSoLengthsMatchWhatFollows) {
  auto big = std::make_shared<ScriptValue::Table>();
  big->resize(5000);
  for (int i = 0; i < 5000; ++i) {
    (*big)[i].first.value = double(i);
    (*big)[i].second.value = true;
  }
  ByteWriter writer;
  ScriptValues sent;
  sent.emplace_back(std::string(20000, 's'));
  sent.emplace_back(big);
  sent.emplace_back(7.0);
  ASSERT_TRUE(WriteScriptValueList(writer, sent));
  ByteReader reader(writer.bytes().data(), writer.size());
  const ScriptValues back = ReadScriptValueList(reader);
  ASSERT_TRUE(reader.ok());
  EXPECT_EQ(reader.remaining(), 0u);
  EXPECT_EQ(back[0].AsString().size(), 16384u);
  EXPECT_EQ(back[1].AsTable().size(), 4096u);
  EXPECT_EQ(back[2].AsNumber(), 7.0);
  // Tag 3 and the double's bytes for the number.
  EXPECT_EQ(writer.bytes()[writer.size() - 9], 3);

  ByteWriter refused;
  EXPECT_FALSE(WriteScriptValueList(refused, ScriptValues(256)));
  EXPECT_EQ(refused.size(), 0u);
}

}  // namespace
}  // namespace qor
