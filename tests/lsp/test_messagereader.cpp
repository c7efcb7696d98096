/*
 * Cuts byte streams into frames with MessageReader and checks each body and error code it yields.
 * Each stream is fed in pieces of several sizes, and the reader is drained after every piece, so
 * one expected list must hold however the stream is cut. After every fault the reader must go on
 * to read the next message. The second test checks that an oversized body is dropped chunk by
 * chunk as it arrives rather than being held.
 */
#include "messagereader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using virn::lsp::Frame;
using virn::lsp::MessageReader;
namespace errc = virn::lsp::errc;

namespace {

// What the reader made of the stream: each body as it is, each error as "!code".
std::vector<std::string> frames(const std::string& stream, qsizetype limit, qsizetype step)
{
    // The limit is the largest body the reader accepts; every case below uses 256.
    MessageReader reader(limit);
    std::vector<std::string> seen;
    // The last piece is shortened to what is left. Draining next() after every feed checks that a
    // frame is given as soon as its last byte arrives.
    for (size_t at = 0; at < stream.size(); at += size_t(step)) {
        reader.feed(QByteArrayView(stream.data() + at,
                                   qsizetype(std::min(stream.size() - at, size_t(step)))));
        while (const auto frame = reader.next()) {
            seen.push_back(frame->isError() ? "!" + std::to_string(frame->errorCode)
                                            : frame->body.toStdString());
        }
    }
    return seen;
}

// The length is std::string::size(), a count of bytes. For "\"ёж\"" that is 6: two quotes plus two
// bytes for each Cyrillic letter.
std::string message(const std::string& body)
{
    return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

} // namespace

TEST(MessageReader, CutsTheStreamAndReadsOnAfterEveryFault)
{
    // A header line of over 9000 bytes is expected to be a parse error. After it, the reader must
    // still find the message that follows.
    const std::string overlongHeader = "X-Padding: " + std::string(9000, 'a') + "\r\n\r\n";
    const struct
    {
        const char* name;
        std::string stream;
        std::vector<std::string> expected;
    } cases[] = {
        {"two messages", message("{}") + message("[1]"), {"{}", "[1]"}},
        {"Content-Type kept apart",
         "Content-Type: application/vscode-jsonrpc; charset=utf-8\r\nContent-Length: 2\r\n\r\n{}",
         {"{}"}},
        {"name in any case", "content-length: 2\r\n\r\n{}", {"{}"}},
        {"empty body", message(""), {""}},
        {"Cyrillic body counted in bytes", message("\"ёж\""), {"\"ёж\""}},
        {"no length", "Content-Type: x\r\n\r\n" + message("{}"), {"!-32700", "{}"}},
        {"length not a number", "Content-Length: 2x\r\n\r\n" + message("{}"), {"!-32700", "{}"}},
        {"negative length", "Content-Length: -2\r\n\r\n" + message("{}"), {"!-32700", "{}"}},
        {"two lengths",
         "Content-Length: 2\r\nContent-Length: 3\r\n\r\n" + message("{}"),
         {"!-32700", "{}"}},
        {"line without a colon", "Content-Length 2\r\n\r\n" + message("{}"), {"!-32700", "{}"}},
        {"huge length",
         "Content-Length: 99999999999999999999\r\n\r\n" + message("{}"),
         {"!-32700", "{}"}},
        {"oversized body skipped unread",
         message(std::string(300, 'x')) + message("{}"),
         {"!-32600", "{}"}},
        {"overlong header", overlongHeader + message("{}"), {"!-32700", "{}"}},
        {"body not yet complete", "Content-Length: 10\r\n\r\n{}", {}},
    };
    for (const auto& c : cases) {
        // A step of 1 splits every header and "\r\n\r\n". A step of 7 cuts at odd places. A step
        // of 1 << 20 feeds each stream whole.
        for (const qsizetype step : {qsizetype(1), qsizetype(7), qsizetype(1 << 20)})
            EXPECT_EQ(frames(c.stream, 256, step), c.expected) << c.name << ", step " << step;
    }
}

TEST(MessageReader, HoldsNoMoreThanTheLimitOfAnOversizedBody)
{
    // With a limit of 16, a length of 1000000 is refused as soon as the header ends, before any
    // body byte arrives.
    MessageReader reader(16);
    reader.feed("Content-Length: 1000000\r\n\r\n");
    const auto error = reader.next();
    ASSERT_TRUE(error && error->isError());
    EXPECT_EQ(error->errorCode, errc::kInvalidRequest);
    // The body is dropped as it comes, chunk after chunk, and the next message reads.
    const std::string chunk(4096, 'z');
    // 244 chunks make 999,424 bytes of the body, and none of them may yield a frame.
    for (int i = 0; i < 244; ++i) {
        reader.feed(QByteArrayView(chunk.data(), qsizetype(chunk.size())));
        EXPECT_FALSE(reader.next());
    }
    // The remaining 576 bytes of the body come in the same chunk as the next message, so the
    // skipping must stop exactly at the body's end.
    reader.feed(QByteArray(1000000 - 244 * 4096, 'z') + "Content-Length: 2\r\n\r\n{}");
    const auto next = reader.next();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->body, "{}");
}
