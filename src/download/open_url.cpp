/*
 * Fetches a URL with an empty user name and password, yields to window messages until the request
 * finishes, reads the body in 1024-byte chunks, then takes the status from the header's first
 * line.
 */
#include "download/open_url.h"

namespace vantorel {

bool OpenURL(platform::HttpTransfer& transfer, platform::MessagePump& pump, const std::string& url, std::string& text,
             int& status, platform::TransferError& error, std::size_t limit) {
    constexpr std::size_t kChunk = 1024;
    transfer.SetURL(url);
    transfer.SetUserName("");
    transfer.SetPassword("");
    std::string header, body, chunk;
    bool ok = transfer.ExecuteGet("", error);
    if (ok) {
        while (transfer.StillExecuting()) pump.YieldToMessages();
        ok = transfer.GetHeader(header, error);
    }
    while (ok && body.size() < limit) {
        ok = transfer.GetChunk(kChunk, chunk, error);
        body += chunk;
        if (chunk.size() < kChunk) break;
    }
    transfer.Cancel();
    if (!ok) return false;
    // The last chunk can overrun limit by up to kChunk - 1 bytes.
    if (body.size() > limit) body.resize(limit);
    // "HTTP/1.1 404 Not Found": the three digits after the first blank.
    status = 0;
    const std::size_t blank = header.find(' ');
    for (std::size_t i = blank + 1; blank != std::string::npos && i < blank + 4 && i < header.size(); ++i) {
        // A non-digit among the three, as in "HTTP/1.1 2x0", gives 0.
        if (header[i] < '0' || header[i] > '9') {
            status = 0;
            break;
        }
        status = status * 10 + (header[i] - '0');
    }
    text.swap(body);
    return true;
}

}  // namespace vantorel
