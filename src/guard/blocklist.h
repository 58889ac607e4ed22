// What the guard enforces: the lists a connection's remote address is looked up in. Those are the
// range lists of the lists folder, merged into one set less the allow-list, and the definitions list
// of sw2.def, which the allow-list overrides as well. A lookup answers which list holds the address
// and, for a range list, the label of its range, so whoever hears of a teardown can say why it
// happened.
//
// Both parts are shared and never changed once built: combining a new sw2.def with the range lists
// in force (or new range lists with the sw2.def in force) copies two pointers, never a list.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>

#include "guard/definitions.h"
#include "lists/list_set.h"

namespace vantorel {

inline constexpr std::string_view kDefinitionsListName = "sw2.def";
// Named when the set holds an address but gives no list for it (never, for a set LoadLists built).
inline constexpr std::string_view kRangeListsName = "lists";

// The answer of a lookup: the name of the list that holds the address (empty when none does) and
// the label of its range (empty for sw2.def and for a range without one).
struct BlockMatch {
    std::string_view list;
    std::string_view label;
    explicit operator bool() const { return !list.empty(); }
};

// A connection table's address (network byte order read as a number, 1.2.3.4 is 0x04030201 on the
// little-endian machines the program runs on) in host order (0x01020304), as the range lists take it.
constexpr std::uint32_t HostOrder(std::uint32_t tableAddress) {
    return (tableAddress >> 24) | ((tableAddress >> 8) & 0x0000FF00u) | ((tableAddress << 8) & 0x00FF0000u) |
           (tableAddress << 24);
}

class Blocklist {
public:
    Blocklist() : definitions_(std::make_shared<const DefinitionList>()), serial_(NextSerial()) {}
    explicit Blocklist(DefinitionList definitions, std::shared_ptr<const ListSet> lists = nullptr)
        : Blocklist(std::make_shared<const DefinitionList>(std::move(definitions)), std::move(lists)) {}
    Blocklist(std::shared_ptr<const DefinitionList> definitions, std::shared_ptr<const ListSet> lists)
        : definitions_(definitions ? std::move(definitions) : std::make_shared<const DefinitionList>()),
          lists_(std::move(lists)),
          serial_(NextSerial()) {}

    // Whether a connection to `remoteAddr` (as the connection table gives it: network byte order
    // read as a number) is to be torn down, and by which list. The range lists are asked first; an
    // address they hold is never allowed (the set has the allow-list taken out already). Only a
    // sw2.def key asks the allow-list, so a miss costs one lookup in each list.
    BlockMatch Blocks(std::uint32_t remoteAddr) const {
        const ListSet* lists = lists_.get();
        // 0.0.0.0 is no remote end: only a listening socket shows it. A range list that covers it
        // (0.0.0.0/8 heads many published lists) would otherwise count every listener every sweep.
        if (lists != nullptr && remoteAddr != 0 && lists->Contains(HostOrder(remoteAddr)))
            return RangeMatch(*lists, remoteAddr);
        if (FindDefinition(*definitions_, static_cast<std::int32_t>(remoteAddr)) == kNoDefinition) return {};
        if (lists != nullptr && lists->Allowed(HostOrder(remoteAddr))) return {};
        return {kDefinitionsListName, {}};
    }

    const DefinitionList& Definitions() const { return *definitions_; }
    const std::shared_ptr<const DefinitionList>& SharedDefinitions() const { return definitions_; }
    // The range lists in force; null when none were ever put in force.
    const std::shared_ptr<const ListSet>& Lists() const { return lists_; }

    // Differs between any two blocklists built apart (a copy keeps it): an answer remembered with
    // it holds for as long as it stays the same.
    std::uint64_t Serial() const { return serial_; }

private:
    // Cold: only for an address a range list holds.
    [[gnu::cold, gnu::noinline]] static BlockMatch RangeMatch(const ListSet& lists, std::uint32_t remoteAddr) {
        ListHit hit = lists.Find(HostOrder(remoteAddr));
        return {hit.list.empty() ? kRangeListsName : hit.list, hit.label};
    }

    static std::uint64_t NextSerial() {
        static std::atomic<std::uint64_t> last{0};
        return ++last;
    }

    std::shared_ptr<const DefinitionList> definitions_;
    std::shared_ptr<const ListSet> lists_;
    std::uint64_t serial_;
};

}  // namespace vantorel
