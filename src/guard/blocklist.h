// What the guard enforces: the lists a connection's remote address is looked up in. Today that is
// the definitions list of sw2.def; a lookup answers which list holds the address, so whoever hears
// of a teardown can say why it happened.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "guard/definitions.h"

namespace vantorel {

inline constexpr std::string_view kDefinitionsListName = "sw2.def";

// The answer of a lookup: the name of the list that holds the address, empty when none does.
struct BlockMatch {
    std::string_view list;
    explicit operator bool() const { return !list.empty(); }
};

class Blocklist {
public:
    Blocklist() = default;
    explicit Blocklist(DefinitionList definitions) : definitions_(std::move(definitions)) {}

    // Whether a connection to `remoteAddr` (as the connection table gives it: network byte order
    // read as a number) is to be torn down, and by which list.
    BlockMatch Blocks(std::uint32_t remoteAddr) const {
        if (FindDefinition(definitions_, static_cast<std::int32_t>(remoteAddr)) == kNoDefinition) return {};
        return {kDefinitionsListName};
    }

    const DefinitionList& Definitions() const { return definitions_; }

private:
    DefinitionList definitions_;
};

}  // namespace vantorel
