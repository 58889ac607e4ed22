// Any bytes, packed with zlib, read as the same list as the plain bytes; and the bytes themselves
// behind a gzip magic (damaged or hostile gzip data) are refused with a reason or read, never
// crashing and never unpacking past the limit given.
#include <zlib.h>

#include "fuzz/list_check.h"

using namespace vantorel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string packed(compressBound(static_cast<uLong>(size)) + 64, '\0');
    z_stream stream{};
    deflateInit2(&stream, static_cast<int>(size % 10), Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    stream.next_in = const_cast<Bytef*>(data);
    stream.avail_in = static_cast<uInt>(size);
    stream.next_out = reinterpret_cast<Bytef*>(packed.data());
    stream.avail_out = static_cast<uInt>(packed.size());
    if (deflate(&stream, Z_FINISH) != Z_STREAM_END) std::abort();
    packed.resize(stream.total_out);
    deflateEnd(&stream);

    ParsedList plain, unpacked;
    std::string problem, packedProblem;
    const bool readPlain = ReadListFile(text, plain, problem);
    const bool readPacked = ReadListFile(packed, unpacked, packedProblem);
    // Plain bytes that start with the magic are gzip themselves; leave those to the part below.
    const bool magic = size >= 2 && data[0] == 0x1f && data[1] == 0x8b;
    if (!magic) {
        if (readPlain != readPacked || (readPacked && !unpacked.compressed)) std::abort();
        if (readPlain && (plain.ranges.size() != unpacked.ranges.size() ||
                          plain.linesNotUnderstood != unpacked.linesNotUnderstood || plain.labelText != unpacked.labelText))
            std::abort();
    }
    // The raw bytes behind a gzip header, with a small unpacking limit.
    ParsedList hostile;
    hostile.linesNotUnderstood = 7;
    problem.clear();
    const std::string raw = "\x1f\x8b" + text;
    if (!ReadListFile(raw, hostile, problem, 1 << 16)) {
        if (problem.empty() || hostile.linesNotUnderstood != 7) std::abort();
    } else if (!hostile.compressed) {
        std::abort();
    }
    return 0;
}
