// Any bytes, packed with zlib, read as the same list as the plain bytes; and the bytes themselves
// behind a gzip magic (damaged or hostile gzip data) are refused with a reason or read, never
// crashing and never unpacking past the limit given.
#include "fuzz/list_check.h"

using namespace vantorel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    ParsedList plain, unpacked;
    std::string problem;
    const bool readPlain = ReadListFile(text, plain, problem);
    const bool readPacked = ReadListFile(fuzzing::Gzip(text, static_cast<int>(size % 10)), unpacked, problem);
    // Plain bytes that start with the magic are gzip themselves; those are left to the part below.
    if (!(size >= 2 && data[0] == 0x1f && data[1] == 0x8b)) {
        if (readPlain != readPacked || (readPacked && !unpacked.compressed)) std::abort();
        if (readPlain && (plain.ranges.size() != unpacked.ranges.size() ||
                          plain.linesNotUnderstood != unpacked.linesNotUnderstood || plain.labelText != unpacked.labelText))
            std::abort();
    }
    ParsedList hostile;
    hostile.linesNotUnderstood = 7;
    problem.clear();
    if (!ReadListFile("\x1f\x8b" + text, hostile, problem, 1 << 16)) {
        if (problem.empty() || hostile.linesNotUnderstood != 7) std::abort();
    } else if (!hostile.compressed) {
        std::abort();
    }
    return 0;
}
