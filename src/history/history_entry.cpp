/*
 * Turns history entries into CSV lines and back. HistoryFields gives the eight fields in header
 * order, and HistoryCsvLine quotes them and ends the line with CR LF. ReadHistoryRecord reads one
 * such record back, refusing the header and a cut last line. AsUtf8 keeps text taken from the
 * lists decodable before it is written.
 */
#include "history/history_entry.h"

#include <charconv>

namespace vantorel {

std::string AsUtf8(std::string_view text) {
    // Valid UTF-8: each lead byte followed by its continuation bytes, no overlong forms, no
    // surrogates, nothing past U+10FFFF.
    auto valid = [&] {
        for (std::size_t i = 0; i < text.size();) {
            const unsigned char c = static_cast<unsigned char>(text[i]);
            // more is the count of continuation bytes; 9 marks a byte that cannot lead a
            // character: a continuation byte, C0, C1, or F5 and up.
            std::size_t more = c < 0x80 ? 0 : c >= 0xC2 && c <= 0xDF ? 1 : c >= 0xE0 && c <= 0xEF ? 2 : c >= 0xF0 && c <= 0xF4 ? 3 : 9;
            if (more == 9 || i + more >= text.size()) return false;
            // The lead byte keeps only its payload bits: 0x1F, 0x0F or 0x07 for one, two or three
            // continuation bytes.
            std::uint32_t code = more == 0 ? c : c & (0x3F >> more);
            for (std::size_t k = 1; k <= more; ++k) {
                const unsigned char d = static_cast<unsigned char>(text[i + k]);
                if ((d & 0xC0) != 0x80) return false;
                code = (code << 6) | (d & 0x3F);
            }
            if ((more == 2 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) ||
                (more == 3 && (code < 0x10000 || code > 0x10FFFF)))
                return false;
            i += more + 1;
        }
        return true;
    };
    if (valid()) return std::string(text);
    std::string out;
    out.reserve(text.size() * 2);
    for (char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            out += ch;
        } else {
            // Each byte of 0x80 and up becomes two UTF-8 bytes: Latin-1 0xE9 becomes 0xC3 0xA9.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

namespace {

std::string Quoted(const std::string& field) {
    // Inside a quoted field each quote is doubled: a"b is written "a""b".
    if (field.find_first_of(",\"\r\n") == std::string::npos) return field;
    std::string out = "\"";
    for (char c : field) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

template <typename Number>
bool ToNumber(const std::string& text, Number& value) {
    const char* end = text.data() + text.size();
    auto [at, error] = std::from_chars(text.data(), end, value);
    // The whole text must be a number that fits Number: "70000" fails for a 16-bit port, as do ""
    // and "80x".
    return error == std::errc() && at == end && !text.empty();
}

}  // namespace

std::vector<std::string> HistoryFields(const HistoryEntry& e) {
    return {e.time,          e.localAddress, std::to_string(e.localPort), e.remoteAddress, std::to_string(e.remotePort),
            std::to_string(e.processId), e.program, e.list};
}

std::string HistoryCsvLine(const HistoryEntry& entry) {
    std::string line;
    for (const std::string& field : HistoryFields(entry)) {
        if (!line.empty()) line += ',';
        line += Quoted(field);
    }
    return line + "\r\n";
}

bool ReadHistoryRecord(std::string_view text, std::size_t& position, HistoryEntry& entry) {
    std::vector<std::string> fields(1);
    bool quoted = false, ended = false;
    std::size_t i = position;
    for (; i < text.size() && !ended; ++i) {
        char c = text[i];
        if (quoted) {
            // Inside quotes, a doubled quote gives one quote and a lone quote closes; commas, CR
            // and LF are kept as text.
            if (c != '"') fields.back() += c;
            else if (i + 1 < text.size() && text[i + 1] == '"') fields.back() += text[++i];
            else quoted = false;
        } else if (c == '"') {
            // A quote anywhere outside quotes opens a quoted stretch, even in mid-field.
            quoted = true;
        } else if (c == ',') {
            fields.emplace_back();
        } else if (c == '\n') {
            ended = true;
        } else if (c != '\r') {
            fields.back() += c;
        }
    }
    position = i;
    // A record is whole only with its line end: the last line of a file cut short is no entry.
    if (!ended || fields.size() != 8 || quoted) return false;
    HistoryEntry read;
    read.time = fields[0];
    read.localAddress = fields[1];
    read.remoteAddress = fields[3];
    read.program = fields[6];
    read.list = fields[7];
    if (!ToNumber(fields[2], read.localPort) || !ToNumber(fields[4], read.remotePort) ||
        !ToNumber(fields[5], read.processId))
        return false;
    // entry changes only here; a refused record leaves it as it was.
    entry = std::move(read);
    return true;
}

}  // namespace vantorel
