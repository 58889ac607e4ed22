// Loading and looking up the range lists against today's sw2.def keys, in the same run: the load of
// 1,000,000 keys against the load of a 1,000,000-range and a 220,000-range p2p list (plain and
// gzip), and the key lookup alone against the sweep's two lookups (the lists' set, then the keys)
// with 1,000,000 ranges and 1,000,000 keys loaded.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "fuzz/list_check.h"
#include "guard/definitions.h"
#include "lists/list_file.h"
#include "lists/list_set.h"

namespace {

constexpr std::size_t kKeys = 1'000'000;

// The whole file in one read, as the program's file system reads it (for the keys as for the lists).
std::string ReadFile(const std::string& path) {
    std::string bytes;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return bytes;
    std::fseek(file, 0, SEEK_END);
    bytes.resize(static_cast<std::size_t>(std::ftell(file)));
    std::fseek(file, 0, SEEK_SET);
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
    std::fclose(file);
    return bytes;
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// sw2.def with 1,000,000 keys, made as bench/definitions_bench.cpp makes it.
struct Keys {
    std::string path = "/tmp/vantorel-lists-bench-sw2.def";
    std::vector<std::int32_t> present, absent;
};

const Keys& TheKeys() {
    static const Keys keys = [] {
        Keys k;
        std::mt19937 random(2026);
        std::vector<std::int32_t> all;
        while (all.size() < kKeys * 2) all.push_back(static_cast<std::int32_t>(random()));
        std::sort(all.begin(), all.end());
        all.erase(std::unique(all.begin(), all.end()), all.end());
        std::shuffle(all.begin(), all.end(), random);
        k.present.assign(all.begin(), all.begin() + kKeys);
        k.absent.assign(all.begin() + kKeys, all.end());
        std::vector<std::string> lines;
        for (std::int32_t key : k.present) lines.push_back(std::to_string(key));
        std::sort(lines.begin(), lines.end());
        std::string text;
        for (const auto& line : lines) text += line + "\r\n";
        WriteFile(k.path, text);
        return k;
    }();
    return keys;
}

// A p2p list shaped like the published ones: organisations holding clusters of ranges of many
// sizes (single hosts to /12), overlapping and repeated ranges, in address order with local
// disorder, under labels like real organisation names.
struct ListFiles {
    std::string plain, packed, shuffled;
    std::size_t ranges = 0;
};

const ListFiles& TheList(std::size_t count) {
    static std::map<std::size_t, ListFiles> made;
    ListFiles& files = made[count];
    if (!files.plain.empty()) return files;
    std::mt19937 random(static_cast<unsigned>(count));
    const char* kinds[] = {"Comms, Inc", "Telecom", "Hosting", "Net LLC", "Broadband", "Univ.", "DC B.V.", "ISP Co.",
                           "Cable: Res"};
    struct Entry {
        std::uint32_t first, last, org;
    };
    std::vector<Entry> entries;
    std::vector<std::string> orgs;
    while (entries.size() < count) {
        const std::uint32_t org = static_cast<std::uint32_t>(orgs.size());
        orgs.push_back("Org" + std::to_string(random() % 900) + " " + kinds[random() % 9]);
        std::uint32_t at = static_cast<std::uint32_t>(random());
        const std::uint32_t cluster = 1 + random() % 12;
        for (std::uint32_t i = 0; i < cluster && entries.size() < count; ++i) {
            const std::uint32_t roll = random() % 100;
            const std::uint32_t bits = roll < 35 ? 0 : roll < 60 ? 1 + random() % 4 : roll < 85 ? 8 : roll < 97 ? 10 + random() % 3 : 16;
            const std::uint32_t size = bits == 16 && random() % 10 != 0 ? 1u << 14 : 1u << bits;
            at &= ~(size - 1);
            const std::uint32_t last = at + (size - 1) < at ? 0xFFFFFFFFu : at + (size - 1);
            entries.push_back({at, last, org});
            if (random() % 20 == 0 && entries.size() < count) entries.push_back({at, last, org});  // repeated
            at = random() % 8 == 0 ? at + size / 2 : last + 1 + (random() % 4) * size;  // overlap, adjacency, gap
        }
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.first < b.first; });
    for (std::size_t i = 1; i < entries.size(); i += 1 + random() % 20) std::swap(entries[i - 1], entries[i]);
    auto address = [](std::uint32_t a) {
        char text[16];
        std::snprintf(text, sizeof text, "%u.%u.%u.%u", a >> 24, (a >> 16) & 255, (a >> 8) & 255, a & 255);
        return std::string(text);
    };
    std::string text;
    text.reserve(count * 48);
    for (const Entry& e : entries) text += orgs[e.org] + ":" + address(e.first) + "-" + address(e.last) + "\n";
    files.ranges = entries.size();
    files.plain = "/tmp/vantorel-lists-bench-" + std::to_string(count) + ".p2p";
    files.packed = files.plain + ".gz";
    files.shuffled = files.plain + "-shuffled";
    WriteFile(files.plain, text);
    WriteFile(files.packed, vantorel::fuzzing::Gzip(text));
    std::shuffle(entries.begin(), entries.end(), random);
    text.clear();
    for (const Entry& e : entries) text += orgs[e.org] + ":" + address(e.first) + "-" + address(e.last) + "\n";
    WriteFile(files.shuffled, text);
    return files;
}

std::shared_ptr<const vantorel::ListSet> LoadList(const std::string& path, std::size_t* fileBytes = nullptr) {
    const std::string bytes = ReadFile(path);
    if (fileBytes != nullptr) *fileBytes = bytes.size();
    std::vector<std::pair<std::string, vantorel::ParsedList>> lists(1);
    std::string problem;
    lists[0].first = path;
    if (!vantorel::ReadListFile(bytes, lists[0].second, problem)) std::abort();
    return vantorel::ListSet::Build(std::move(lists), vantorel::RangeSet());
}

void BM_LoadKeys(benchmark::State& state) {
    const Keys& keys = TheKeys();
    for (auto _ : state) {
        const std::string text = ReadFile(keys.path);
        vantorel::DefinitionList list = vantorel::DefinitionList::FromText(text);
        benchmark::DoNotOptimize(list);
    }
    state.counters["keys"] = static_cast<double>(kKeys);
}
// Loads are timed by the clock on the wall: a gzip list is unpacked on a second thread.
BENCHMARK(BM_LoadKeys)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

// state.range(0): ranges; state.range(1): 0 the plain file, 1 the gzip file, 2 the plain file with
// its lines in random order.
void BM_LoadList(benchmark::State& state) {
    const ListFiles& files = TheList(static_cast<std::size_t>(state.range(0)));
    const std::string& path = state.range(1) == 1 ? files.packed : state.range(1) == 2 ? files.shuffled : files.plain;
    std::size_t fileBytes = 0, merged = 0, hot = 0, cold = 0;
    for (auto _ : state) {
        auto set = LoadList(path, &fileBytes);
        merged = set->Blocked().size();
        hot = set->Blocked().MemoryBytes();
        cold = set->ColdBytes();
        benchmark::DoNotOptimize(set);
    }
    state.counters["file_MB"] = static_cast<double>(fileBytes) / 1e6;
    state.counters["merged_ranges"] = static_cast<double>(merged);
    state.counters["hot_bytes_per_merged_range"] = static_cast<double>(hot) / static_cast<double>(merged);
    state.counters["cold_bytes_per_source_range"] = static_cast<double>(cold) / static_cast<double>(files.ranges);
    state.SetLabel(state.range(1) == 1 ? "gzip" : state.range(1) == 2 ? "plain, lines in random order" : "plain");
}
BENCHMARK(BM_LoadList)
    ->Args({1'000'000, 0})
    ->Args({220'000, 0})
    ->Args({1'000'000, 1})
    ->Args({220'000, 1})
    ->Args({1'000'000, 2})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->UseRealTime();

// The sweep's lookups for a row: the key alone (today), the lists' set then (for a row it does not
// hold) the key, and the set alone. The share state.range(0) (percent) of the rows is held by both
// the set and the keys; the others by neither.
template <int kRanges>
void BM_Lookup(benchmark::State& state) {
    const Keys& keys = TheKeys();
    static const vantorel::DefinitionList list = vantorel::DefinitionList::FromText(ReadFile(keys.path));
    static const auto set = LoadList(TheList(1'000'000).plain);
    static const std::vector<vantorel::AddressRange> merged = set->Blocked().Ranges();
    std::mt19937 random(11);
    std::vector<std::uint32_t> addresses;
    std::vector<std::int32_t> probes;
    for (std::size_t i = 0; i < 1 << 16; ++i) {
        const bool hit = static_cast<std::int64_t>(i % 100) < state.range(0);
        std::uint32_t address;
        if (hit) {
            const auto& r = merged[random() % merged.size()];
            address = r.first + static_cast<std::uint32_t>(random() % (std::uint64_t{r.last} - r.first + 1));
        } else {
            do address = static_cast<std::uint32_t>(random());
            while (set->Contains(address));
        }
        addresses.push_back(address);
        probes.push_back(hit ? keys.present[i] : keys.absent[i]);
    }
    std::size_t i = 0, found = 0;
    for (auto _ : state) {
        const std::size_t at = i++ & (probes.size() - 1);
        // As the sweep asks: a row the lists block needs no key lookup.
        if constexpr (kRanges == 0) found += list.FindKey(probes[at]) != vantorel::kNoDefinition;
        if constexpr (kRanges == 1)
            found += set->Contains(addresses[at]) || list.FindKey(probes[at]) != vantorel::kNoDefinition;
        if constexpr (kRanges == 2) found += set->Contains(addresses[at]);
    }
    benchmark::DoNotOptimize(found);
    state.counters["found_per_row"] = static_cast<double>(found) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Lookup<0>)->Name("BM_Lookup/keys_only")->Arg(0)->Arg(50)->Arg(100);
BENCHMARK(BM_Lookup<1>)->Name("BM_Lookup/ranges_then_keys")->Arg(0)->Arg(50)->Arg(100);
BENCHMARK(BM_Lookup<2>)->Name("BM_Lookup/ranges_only")->Arg(0)->Arg(50)->Arg(100);

}  // namespace

BENCHMARK_MAIN();
