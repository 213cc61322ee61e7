// Not a test: how fast content packs come down, against a plain ENet receiver that asks for the same
// chunks the same way (the launcher's own cost) and a bulk stream (what ENet gives at most on these
// settings); one large file, then as many bytes in 10,000 small files, asked for by the plain receiver
// too (the network's own cost of many files); where the download's file work goes, step by step, and how
// long its network loop waits on it; the download's peak memory; the digest check of the large file. Each
// download runs in a process of its own, so its memory is its own and the pack server's copy of the bytes
// stays in this one. tools/bench-dlc runs it, and compares the digest check with sha256sum.

#include <windows.h>
// windows.h first
#include <psapi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "launcher/DlcSync.h"
#include "launcher/PackPaths.h"
#include "shared/Enet.h"
#include "shared/Sha256.h"
#include "tests/peers/pack_server/PackServer.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kSmallFiles = 10000;
constexpr size_t kSmallMin = 1024, kSmallMax = 16384;
constexpr size_t kSmallPack = size_t{4} << 20;  // the one-file pack the memory is compared with
// What the list of files may take a file at the download's peak: its paths, size and digest, and their
// lookups; any file's bytes held would pass it.
constexpr double kListBytesAFile = 2048;
// The download's targets: its time on the small files against the plain receiver's on the same files, its
// speed on the one file against the plain receiver's, and its peak memory growing with the bytes.
constexpr double kManyTarget = 1.25;
constexpr double kOneTarget = 0.95;
constexpr double kSizeShareTarget = 0.003;
// The launcher's own settings, so that the plain receiver asks as it does.
constexpr uint64_t kChunk = qor::launcher::kDlcChunkSize;
constexpr int kInFlight = qor::launcher::kDlcMaxRequestsInFlight;
const uint32_t kServiceWaitMs = qor::launcher::DlcSyncOptions{}.serviceWaitMs;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }
double Mib(uint64_t bytes) { return static_cast<double>(bytes) / (1 << 20); }

uint64_t ReadLe(const uint8_t* p, int bytes) {
  uint64_t value = 0;
  for (int i = 0; i < bytes; ++i) value |= uint64_t{p[i]} << (8 * i);
  return value;
}

void PutLe(uint8_t* out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out[i] = static_cast<uint8_t>(value >> (8 * i));
}

// --- the download side, run in a child process ---

struct Listed {
  uint16_t pack, file;
  uint64_t size;
  uint64_t next = 0;
};

// The 'R' layout read straight from the bytes; nothing when it does not read whole.
std::optional<std::vector<Listed>> ReadList(const uint8_t* p, size_t size) {
  size_t at = 1;
  auto take = [&](size_t n) -> const uint8_t* {
    if (size - at < n) return nullptr;
    at += n;
    return p + at - n;
  };
  auto string = [&]() -> bool {
    const uint8_t* length = take(2);
    return length != nullptr && take(ReadLe(length, 2)) != nullptr;
  };
  std::vector<Listed> files;
  const uint8_t* packs = take(2);
  if (packs == nullptr) return std::nullopt;
  for (uint16_t pack = 0; pack < ReadLe(packs, 2); ++pack) {
    if (!string()) return std::nullopt;
    const uint8_t* count = take(2);
    if (count == nullptr) return std::nullopt;
    for (uint16_t file = 0; file < ReadLe(count, 2); ++file) {
      const uint8_t* fileSize = string() ? take(8) : nullptr;
      if (fileSize == nullptr || take(32) == nullptr) return std::nullopt;
      files.push_back({pack, file, ReadLe(fileSize, 8)});
    }
  }
  return files;
}

// A plain ENet receiver on the launcher's connection settings and service loop (one event per call,
// 50 ms wait). Asking: the launcher's requests (32 chunks of 64 KiB in flight, list order), data
// counted and dropped. Not asking: the server streams everything after the list. `own`: the loop's time
// outside its service calls once the list is in.
std::optional<double> Receive(uint16_t port, bool ask, double& own) {
  ENetAddress address{};
  enet_address_set_host_ip(&address, "127.0.0.1");
  address.port = port;
  // Timed from making the host to destroying it, as the launcher's download is.
  const auto start = Clock::now();
  ENetHost* host = enet_host_create(nullptr, 1, 2, 0, 0);
  if (host == nullptr) return std::nullopt;
  host->mtu = qor::launcher::kDlcMtu;
  ENetPeer* peer = enet_host_connect(host, &address, 2, 0);
  auto send = [&](const uint8_t* bytes, size_t size) {
    ENetPacket* packet = enet_packet_create(bytes, size, ENET_PACKET_FLAG_RELIABLE);
    if (enet_peer_send(peer, 0, packet) < 0) enet_packet_destroy(packet);
  };
  std::optional<std::vector<Listed>> files;
  uint64_t total = 0, received = 0;
  size_t cursor = 0;
  int inFlight = 0;
  bool connected = false, failed = false;
  auto lastReceive = Clock::now();
  auto serviced = Clock::now();
  own = 0;
  while (!failed && (!files || received < total)) {
    if (files && ask) {
      while (inFlight < kInFlight) {
        while (cursor < files->size() && (*files)[cursor].next >= (*files)[cursor].size) ++cursor;
        if (cursor == files->size()) break;
        Listed& file = (*files)[cursor];
        uint8_t request[13] = {'S'};
        PutLe(request + 1, file.pack, 2);
        PutLe(request + 3, file.file, 2);
        PutLe(request + 5, file.next, 8);
        send(request, sizeof request);
        file.next = std::min(file.size, file.next + kChunk);
        ++inFlight;
      }
    }
    ENetEvent event;
    if (files) own += Seconds(Clock::now() - serviced);
    const int got = enet_host_service(host, &event, kServiceWaitMs);
    serviced = Clock::now();
    if (got > 0 && event.type == ENET_EVENT_TYPE_CONNECT) {
      connected = true;
      const uint8_t request[5] = {'Q', 35, 0, 0, 0};
      send(request, sizeof request);
    } else if (got > 0 && event.type == ENET_EVENT_TYPE_DISCONNECT) {
      failed = true;
    } else if (got > 0 && event.type == ENET_EVENT_TYPE_RECEIVE) {
      lastReceive = Clock::now();
      const uint8_t* data = event.packet->data;
      const size_t size = event.packet->dataLength;
      if (!files && size > 0 && data[0] == 'R') {
        files = ReadList(data, size);
        failed = !files;
        for (const Listed& file : files.value_or(std::vector<Listed>{})) total += file.size;
      } else if (files && size >= 17 && data[0] == 'T' && size - 17 >= ReadLe(data + 13, 4)) {
        received += ReadLe(data + 13, 4);
        --inFlight;
      }
      enet_packet_destroy(event.packet);
    } else if (got <= 0 && Clock::now() - lastReceive > std::chrono::seconds(connected ? 20 : 8)) {
      failed = true;
    }
  }
  enet_peer_disconnect_now(peer, 0);
  enet_host_flush(host);
  enet_host_destroy(host);
  if (failed) return std::nullopt;
  return Seconds(Clock::now() - start);
}

uint64_t PeakWorkingSet() {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  return GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters) ? counters.PeakWorkingSetSize : 0;
}

// qor_dlc_bench --fetch sync|plain|bulk <port> <root> <result file>: writes "<seconds> <peak bytes> <peak
// before>", then for the pack download its timings: each step's nanoseconds and count, the chunks held back
// and their nanoseconds, and the nanoseconds waited at the end; last the network loop's own nanoseconds.
int Fetch(const std::string& kind, uint16_t port, const fs::path& root, const fs::path& result) {
  std::optional<double> seconds;
  const uint64_t before = PeakWorkingSet();
  qor::launcher::PackTimings timings;
  if (kind.starts_with("sync")) {
    std::error_code ec;
    fs::remove_all(root, ec);
    qor::EnetGuard enet;
    qor::launcher::DlcSyncOptions options;
    options.timings = &timings;
    if (kind == "sync-one-writer") options.fileWriters = 1;
    qor::launcher::DlcSync sync(root, options);
    const auto start = Clock::now();
    const qor::launcher::DlcStatus status = sync.RunNow("127.0.0.1", port);
    if (status.state == qor::launcher::DlcState::Ready) {
      seconds = Seconds(Clock::now() - start);
    } else {
      std::fprintf(stderr, "pack sync failed: %s\n", status.error.c_str());
    }
  } else {
    // ENet's own start, not the launcher's helper: the floor shares no code with what it is compared with.
    if (enet_initialize() != 0) return 1;
    double own = 0;
    seconds = Receive(port, kind == "plain", own);
    timings.networkNanoseconds = static_cast<uint64_t>(own * 1e9);
    enet_deinitialize();
  }
  if (!seconds) return 1;
  std::ofstream out(result);
  out << *seconds << ' ' << PeakWorkingSet() << ' ' << before;
  for (int step = 0; step < qor::launcher::PackTimings::kSteps; ++step) {
    out << ' ' << timings.nanoseconds[step] << ' ' << timings.counts[step];
  }
  out << ' ' << timings.heldBackNanoseconds << ' ' << timings.heldBackChunks << ' ' << timings.tailNanoseconds << ' '
      << timings.networkNanoseconds << '\n';
  return 0;
}

// --- the measuring side ---

constexpr int kSteps = qor::launcher::PackTimings::kSteps;

struct Sample {
  double seconds = 0;
  uint64_t peak = 0;
  uint64_t startPeak = 0;
  double stepSeconds[kSteps] = {};
  uint64_t stepCounts[kSteps] = {};
  double heldBackSeconds = 0;
  uint64_t heldBackChunks = 0;
  double tailSeconds = 0;
  double networkSeconds = 0;  // the network loop's own work
};

std::optional<Sample> RunChild(const std::string& kind, uint16_t port, const fs::path& root) {
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  const fs::path result = fs::temp_directory_path() / ("qor_dlc_bench_" + std::to_string(GetCurrentProcessId()));
  std::wstring command = L"\"" + std::wstring(self) + L"\" --fetch " + std::wstring(kind.begin(), kind.end()) + L" " +
                         std::to_wstring(port) + L" \"" + root.wstring() + L"\" \"" + result.wstring() + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  std::error_code ec;
  fs::remove(result, ec);
  if (!CreateProcessW(self, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    return std::nullopt;
  }
  if (WaitForSingleObject(process.hProcess, 600000) != WAIT_OBJECT_0) TerminateProcess(process.hProcess, 1);
  DWORD code = 1;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  Sample sample;
  std::ifstream in(result);
  if (code != 0 || !(in >> sample.seconds >> sample.peak >> sample.startPeak)) return std::nullopt;
  uint64_t nanoseconds = 0;
  for (int step = 0; step < kSteps; ++step) {
    if (!(in >> nanoseconds >> sample.stepCounts[step])) return std::nullopt;
    sample.stepSeconds[step] = static_cast<double>(nanoseconds) / 1e9;
  }
  uint64_t tail = 0;
  uint64_t network = 0;
  if (!(in >> nanoseconds >> sample.heldBackChunks >> tail >> network)) return std::nullopt;
  sample.networkSeconds = static_cast<double>(network) / 1e9;
  sample.heldBackSeconds = static_cast<double>(nanoseconds) / 1e9;
  sample.tailSeconds = static_cast<double>(tail) / 1e9;
  in.close();
  fs::remove(result, ec);
  return sample;
}

double MedianOf(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}
double Lowest(const std::vector<double>& values) { return *std::min_element(values.begin(), values.end()); }
double Highest(const std::vector<double>& values) { return *std::max_element(values.begin(), values.end()); }

struct Figure {
  std::vector<Sample> samples;
  std::vector<double> AllSeconds() const {
    std::vector<double> seconds;
    for (const Sample& s : samples) seconds.push_back(s.seconds);
    return seconds;
  }
  double Seconds() const { return MedianOf(AllSeconds()); }
  double Median(const std::function<double(const Sample&)>& field) const {
    std::vector<double> values;
    for (const Sample& s : samples) values.push_back(field(s));
    return MedianOf(values);
  }
  uint64_t PeakMax() const {
    uint64_t m = 0;
    for (const Sample& s : samples) m = std::max(m, s.peak);
    return m;
  }
};

void PrintSpeed(const char* label, const Figure& figure, uint64_t bytes) {
  const double seconds = figure.Seconds();
  std::printf("%-34s %6.1f MiB in %6.2f s = %6.1f MiB/s  (runs %.2f .. %.2f s)\n", label, Mib(bytes), seconds,
              Mib(bytes) / seconds, Lowest(figure.AllSeconds()), Highest(figure.AllSeconds()));
}

// Where the download's file work went (medians of the rounds, each step summed over the writers), and how
// long the network loop waited on it.
void PrintBreakdown(const char* label, const Figure& figure, int files, int writers) {
  static const char* const kNames[kSteps] = {"make its folder",     "create the .part", "write", "digest",
                                             "delete the old file", "rename",           "close"};
  const double unit = files == 1 ? 1000.0 : 1000.0 / files;
  std::printf("\n%s: where the file work goes (ms %s, median of the rounds, summed over %d writer thread(s))\n", label,
              files == 1 ? "in all" : "a file", writers);
  double all = 0;
  for (int step = 0; step < kSteps; ++step) {
    const double seconds = figure.Median([&](const Sample& s) { return s.stepSeconds[step]; });
    const double count = figure.Median([&](const Sample& s) { return static_cast<double>(s.stepCounts[step]); });
    all += seconds;
    std::printf("  %-20s %9.3f ms  (%.0f times)\n", kNames[step], seconds * unit, count);
  }
  std::printf("  %-20s %9.3f ms  (%.2f s of file work in a download of %.2f s)\n", "all file steps", all * unit, all,
              figure.Seconds());
  std::printf(
      "  network waiting on the file work: %.0f chunks held back (the writers' queue full) for %.3f s; %.3f s "
      "waiting for the writers once everything asked for had come\n",
      figure.Median([](const Sample& s) { return static_cast<double>(s.heldBackChunks); }),
      figure.Median([](const Sample& s) { return s.heldBackSeconds; }),
      figure.Median([](const Sample& s) { return s.tailSeconds; }));
}

std::string Pattern(size_t size, uint32_t seed) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(((i + seed) * 2654435761u) >> 13);
  return bytes;
}

// Sizes of 1 to 16 KiB at random, nudged within those bounds until they add up to the total.
std::vector<size_t> SmallSizes(size_t total) {
  std::mt19937 random(25);
  std::uniform_int_distribution<size_t> draw(kSmallMin, kSmallMax);
  std::vector<size_t> sizes(kSmallFiles);
  size_t sum = 0;
  for (size_t& size : sizes) sum += size = draw(random);
  while (sum != total) {
    for (size_t& size : sizes) {
      if (sum < total && size < kSmallMax) {
        const size_t add = std::min({kSmallMax - size, total - sum, (total - sum) / kSmallFiles + 1});
        size += add;
        sum += add;
      } else if (sum > total && size > kSmallMin) {
        const size_t cut = std::min({size - kSmallMin, sum - total, (sum - total) / kSmallFiles + 1});
        size -= cut;
        sum -= cut;
      }
    }
  }
  return sizes;
}

int Measure(const fs::path& root, size_t mib, int rounds) {
  const size_t total = mib << 20;
  std::printf("preparing: one file of %zu MiB and %d files of 1 to 16 KiB adding up to the same\n", mib, kSmallFiles);
  std::fflush(stdout);
  qor::EnetGuard enet;
  qor::test::PackServer large, small, tiny;
  large.SetPacks({{"bench", {{"pack.bin", Pattern(total, 0)}}}});
  // Larger than what a download holds at once (32 chunks asked for, as many waiting to be written), so
  // that the two sizes differ only in what could grow with the bytes.
  tiny.SetPacks({{"bench", {{"pack.bin", Pattern(kSmallPack, 1)}}}});
  {
    qor::test::PackServerPack pack{"small", {}};
    const std::vector<size_t> sizes = SmallSizes(total);
    for (int i = 0; i < kSmallFiles; ++i) {
      pack.files.emplace_back("f" + std::to_string(i / 100) + "/" + std::to_string(i) + ".bin",
                              Pattern(sizes[static_cast<size_t>(i)], static_cast<uint32_t>(i)));
    }
    small.SetPacks({std::move(pack)});
  }

  Figure bulk, plain, plainMany, one, many, manyOneWriter, memory;
  // Each ratio is taken within a round between two downloads run back to back, and a round runs its
  // downloads in reverse order every other time, so each of a pair goes first as often: the machine's
  // speed drifts over minutes, which a ratio of medians would take in.
  std::vector<double> oneRatios, manyRatios, oneWriterRatios, networkRatios, perFile;
  for (int round = 0; round < rounds; ++round) {
    std::printf("round %d of %d\n", round + 1, rounds);
    std::fflush(stdout);
    std::optional<Sample> b, pm, p, o, m, m1, t;
    // Each download next to the plain receiver it is compared with.
    const std::vector<std::function<void()>> runs = {
        [&] {
          large.SetPushAll(true);
          b = RunChild("bulk", large.port(), root / "unused");
          large.SetPushAll(false);
        },
        [&] { p = RunChild("plain", large.port(), root / "unused"); },
        [&] { o = RunChild("sync", large.port(), root / "large"); },
        [&] { pm = RunChild("plain", small.port(), root / "unused"); },
        [&] { m = RunChild("sync", small.port(), root / "small"); },
        // The same with the file work on one thread, the way it was, under the same load.
        [&] { m1 = RunChild("sync-one-writer", small.port(), root / "small"); },
        [&] { t = RunChild("sync", tiny.port(), root / "tiny"); },
    };
    if (round % 2 == 0) {
      for (const auto& run : runs) run();
    } else {
      for (auto run = runs.rbegin(); run != runs.rend(); ++run) (*run)();
    }
    if (!b || !p || !pm || !o || !m || !m1 || !t) {
      std::printf(
          "a download failed (bulk %d, plain %d, plain small files %d, one file %d, small files %d, small files on "
          "one writer %d, 4 MiB %d)\n",
          !!b, !!p, !!pm, !!o, !!m, !!m1, !!t);
      return 1;
    }
    bulk.samples.push_back(*b);
    plain.samples.push_back(*p);
    plainMany.samples.push_back(*pm);
    one.samples.push_back(*o);
    many.samples.push_back(*m);
    manyOneWriter.samples.push_back(*m1);
    memory.samples.push_back(*t);
    oneRatios.push_back(p->seconds / o->seconds);
    manyRatios.push_back(m->seconds / pm->seconds);
    oneWriterRatios.push_back(m1->seconds / pm->seconds);
    networkRatios.push_back(pm->seconds / p->seconds);
    perFile.push_back((m->seconds - pm->seconds) * 1000 / kSmallFiles);
  }

  std::printf(
      "\nconnection: ENet on 127.0.0.1, MTU %u, channel 0 reliable, service wait %u ms, one event per call\n"
      "figures: median of %d rounds, each download in a process of its own, timed from making its ENet host to "
      "destroying it; a ratio is the median of the rounds' own ratios of two downloads run back to back (in "
      "turn first), beside the ratio of the medians; the milliseconds a file are the median of the rounds' "
      "differences\n\n",
      qor::launcher::kDlcMtu, kServiceWaitMs, rounds);
  PrintSpeed("bulk stream (ceiling)", bulk, total);
  PrintSpeed("plain receiver, 32 x 64 KiB asked", plain, total);
  PrintSpeed("pack download, one file", one, total);
  PrintSpeed("plain receiver, 10000 small files", plainMany, total);
  PrintSpeed("pack download, 10000 small files", many, total);
  PrintSpeed("the same, one writer thread", manyOneWriter, total);
  std::printf("ratio plain receiver / bulk stream: %.2f  (of the medians: what asking costs ENet itself)\n",
              bulk.Seconds() / plain.Seconds());
  std::printf(
      "network alone, plain receiver small files / one file: %.2f; the launcher's own: %.2f ms a file more than "
      "the plain receiver on the small files\n",
      MedianOf(networkRatios), MedianOf(perFile));
  PrintBreakdown("pack download, 10000 small files", many, kSmallFiles, qor::launcher::kDlcFileWriters);
  PrintBreakdown("the same, one writer thread", manyOneWriter, kSmallFiles, 1);
  PrintBreakdown("pack download, one file", one, 1, qor::launcher::kDlcFileWriters);
  const auto network = [](const Figure& figure) {
    return figure.Median([](const Sample& s) { return s.networkSeconds; });
  };
  std::printf(
      "\nnetwork loop's own work once the list is in (all but its service waits and its waits for the writers; "
      "median of the rounds): 10000 small files %.3f ms a file (plain receiver %.3f), one file %.2f s (plain "
      "receiver %.2f s)\n",
      network(many) * 1000 / kSmallFiles, network(plainMany) * 1000 / kSmallFiles, network(one), network(plain));

  const double oneRatio = MedianOf(oneRatios);
  const double manyRatio = MedianOf(manyRatios);
  const double sizeGrowth = Mib(one.PeakMax()) - Mib(memory.PeakMax());
  const double sizeShare = sizeGrowth / (Mib(total) - Mib(kSmallPack));  // of the bytes added
  const double perFileBytes =
      (static_cast<double>(many.PeakMax()) - static_cast<double>(memory.PeakMax())) / kSmallFiles;
  std::printf(
      "\npeak memory of the download process: 4 MiB file %.1f MiB, %zu MiB file %.1f MiB, 10000 files %.1f MiB "
      "(process before the download %.1f MiB; highest of the runs); with the size %+.1f MiB from 4 to %zu MiB, "
      "with the file count %.0f bytes a file\n",
      Mib(memory.PeakMax()), mib, Mib(one.PeakMax()), Mib(many.PeakMax()), Mib(memory.samples[0].startPeak), sizeGrowth,
      mib, perFileBytes);
  std::printf("verdicts (medians of the rounds; the targets hold for a quiet machine):\n");
  std::printf(
      "  10000 small files / plain receiver on them: %.2f x the time  (rounds %.2f .. %.2f; of the medians %.2f; "
      "target at most %.2f: %s)\n",
      manyRatio, Lowest(manyRatios), Highest(manyRatios), many.Seconds() / plainMany.Seconds(), kManyTarget,
      manyRatio <= kManyTarget ? "met" : "missed");
  std::printf("    the same on one writer thread:            %.2f x the time  (rounds %.2f .. %.2f)\n",
              MedianOf(oneWriterRatios), Lowest(oneWriterRatios), Highest(oneWriterRatios));
  std::printf(
      "  one file / plain receiver:                  %.2f x the speed (rounds %.2f .. %.2f; of the medians %.2f; "
      "target at least %.2f: %s)\n",
      oneRatio, Lowest(oneRatios), Highest(oneRatios), plain.Seconds() / one.Seconds(), kOneTarget,
      oneRatio >= kOneTarget ? "met" : "missed");
  std::printf("  peak memory with the size:                  %.2f %% of the bytes added (target at most %.1f %%: %s)\n",
              sizeShare * 100, kSizeShareTarget * 100, sizeShare <= kSizeShareTarget ? "met" : "missed");
  std::printf("  peak memory with the file count:            %.0f bytes a file (target at most %.0f: %s)\n",
              perFileBytes, kListBytesAFile, perFileBytes <= kListBytesAFile ? "met" : "missed");
  std::printf(
      "note: an idle core of a virtual machine is woken through the hypervisor, which adds latency to every "
      "round trip between the two sides; pinning both sides to fixed cores (taskset) steadies the "
      "figures\n");

  const fs::path file =
      root / "large" / qor::launcher::ServerFolderName("127.0.0.1", large.port()) / "bench" / "pack.bin";
  std::printf("file: %s\n", file.string().c_str());
  return 0;
}

// qor_dlc_bench --digest <file>: one digest check, timed; the script runs it in turn with sha256sum.
int Digest(const fs::path& file) {
  const auto start = Clock::now();
  const auto digest = qor::FileSha256(file);
  const double seconds = Seconds(Clock::now() - start);
  if (!digest) return 1;
  std::printf("%.3f %s\n", seconds, qor::Sha256Hex(*digest).c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--digest") return Digest(argv[2]);
  if (argc == 6 && std::string(argv[1]) == "--fetch") {
    return Fetch(argv[2], static_cast<uint16_t>(std::strtoul(argv[3], nullptr, 10)), argv[4], argv[5]);
  }
  const fs::path root = argc > 1 ? argv[1] : "dlc-bench";
  const size_t mib = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 80;
  const int rounds = argc > 3 ? std::atoi(argv[3]) : 8;
  // 10,000 files of 1 to 16 KiB hold between about 10 and 156 MiB.
  if (mib < 10 || mib > 156 || rounds < 1) {
    std::printf("usage: qor_dlc_bench <folder> [MiB, 10 to 156] [rounds]\n");
    return 2;
  }
  return Measure(root, mib, rounds);
}
