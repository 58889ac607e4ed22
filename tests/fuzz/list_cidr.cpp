// Any bytes as a range list, seeded with cidr-shaped lines: the fast reader agrees with the plain
// reference reader, and the merged set and the lists in force with a sorted vector of the ranges.
#include "fuzz/list_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!vantorel::fuzzing::CheckList(std::string(reinterpret_cast<const char*>(data), size))) std::abort();
    return 0;
}
