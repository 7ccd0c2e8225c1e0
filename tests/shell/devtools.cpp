/*
 * Drives a page through the engine's remote-debugging port with a small HTTP and WebSocket client
 * over a loopback socket. The constructor finds the page in the port's listing, opens a second
 * connection and upgrades it. From then on each command leaves as one JSON text frame, and call
 * reads messages until the one with its id arrives. evaluate, screenshot and the key methods rest
 * on call, so they share one socket and one id counter, and a command is answered before the next
 * is sent. Trouble is thrown as a failure, which wait_for takes as a reason to try again.
 */
#include "devtools.h"

#include "core/encodings.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <optional>

#include <fmt/ranges.h>

#include "core/failure.h"
#include "support/timing.h"

namespace talvoran::test {
namespace {

// Gives a descriptor that the caller must close, or -1 when the port takes no connection; the
// descriptor is then closed already.
int connect_to(std::uint16_t port) {
    const int descriptor = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{.sin_family = AF_INET, .sin_port = htons(port), .sin_addr = {htonl(INADDR_LOOPBACK)}};
    if (connect(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(descriptor);
        return -1;
    }
    return descriptor;
}

void send_all(int descriptor, std::string_view bytes) {
    while (!bytes.empty()) {
        // send may take only part of the bytes, so the rest is offered again. MSG_NOSIGNAL turns a
        // peer that has gone into an error here instead of a SIGPIPE that would end the test
        // program.
        const ssize_t sent = ::send(descriptor, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent <= 0) fail("the debugging port hung up");
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
}

/// The body of a plain request, or nothing while the port is not yet open.
std::optional<std::string> http_get(std::uint16_t port, const std::string& path) {
    const int descriptor = connect_to(port);
    if (descriptor < 0) return std::nullopt;
    send_all(descriptor, "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    // The server keeps the connection open, so the body ends where its length says.
    std::string response;
    std::size_t body = 0;
    std::optional<std::size_t> length;
    char buffer[4096];
    // Until the head is complete the length is unknown and reading goes on. With a head of 100
    // bytes, blank line included, and a Content-Length of 50, it ends once 150 bytes are there.
    while (!length || response.size() < body + *length) {
        const ssize_t got = recv(descriptor, buffer, sizeof buffer, 0);
        if (got <= 0) break;
        response.append(buffer, static_cast<std::size_t>(got));
        const auto head_end = response.find("\r\n\r\n");
        const auto field = response.find("Content-Length:");
        // A missing field is npos, the largest value, and one inside the body lies behind
        // head_end: the comparison rejects both.
        if (!length && head_end != std::string::npos && field < head_end) {
            body = head_end + 4;
            // 15 is the length of "Content-Length:"; stoul skips the space after it and stops at
            // the line's end.
            length = std::stoul(response.substr(field + 15));
        }
    }
    close(descriptor);
    // An answer cut short counts as no answer, so debugger_path asks again.
    if (!length || response.size() < body + *length) return std::nullopt;
    return response.substr(body, *length);
}

// Gives the path part of the page's WebSocket address, which the constructor needs for its upgrade
// request.
std::string debugger_path(std::uint16_t port, const std::string& url, platform::Process* program) {
    std::string path;
    // What the port showed last, which a give-up names.
    std::string seen = fmt::format("nothing listens on the debugging port {}", port);
    // The wait's own message does not know what the port listed, so its failure is caught and
    // thrown again with that added.
    const auto gave_up = failure_of([&] {
        wait_until("the page " + url + " can be debugged", [&] {
            if (program && !program->is_running()) fail("the program ended");
            const auto listing = http_get(port, "/json/list");
            if (!listing) return false;
            std::vector<std::string> listed;
            for (const auto& target : nlohmann::json::parse(*listing)) {
                listed.push_back(target.value("url", "?"));
                // An entry without a debugger address cannot be attached to, even if its url fits;
                // the next listing may have one.
                if (target.value("url", "") != url || !target.contains("webSocketDebuggerUrl")) continue;
                const std::string address = target["webSocketDebuggerUrl"];
                path = address.substr(address.find('/', std::string_view("ws://").size()));
                return true;
            }
            seen = listed.empty() ? "the debugging port lists no page"
                                  : fmt::format("the debugging port lists only {}", fmt::join(listed, ", "));
            return false;
        });
    });
    if (gave_up) fail("{}: {}", *gave_up, seen);
    return path;
}

}  // namespace

DevTools::DevTools(std::uint16_t port, const std::string& url, platform::Process* program) {
    const std::string path = debugger_path(port, url, program);
    socket_ = connect_to(port);
    if (socket_ < 0) fail("cannot reach the debugging port");
    // A script that never answers fails its test instead of holding it up; one that awaits a command answers within
    // the program's own answer.
    const timeval limit{.tv_sec = program_answer_wait.count()};
    // The limit holds for each recv, not for a whole answer, and shows up in read_exactly as a
    // failed read.
    setsockopt(socket_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    // The server does not check the key, and nothing here needs its answer checked.
    send_all(socket_, "GET " + path +
                          " HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                          "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n");
    std::string head;
    // Read byte by byte, so that nothing behind the blank line is taken: a frame may follow at
    // once, and it belongs to receive.
    while (!head.ends_with("\r\n\r\n")) {
        char next = 0;
        read_exactly(&next, 1);
        head += next;
    }
    if (!head.starts_with("HTTP/1.1 101")) fail("the debugging port refused the connection: {}", head);
}

// Only the JSON value true ends the wait. A number or a text does not, which is why callers write
// "!!" before an element; an expression that throws counts as not yet true.
void DevTools::wait_for(const std::string& expression) {
    wait_until(expression, [&] {
        return failure_of([&] {
                   if (evaluate(expression) != true) fail("not yet");
               }) == std::nullopt;
    });
}

std::vector<std::string> DevTools::pages(std::uint16_t port) {
    const auto listing = http_get(port, "/json/list");
    if (!listing) fail("the debugging port lists nothing");
    std::vector<std::string> urls;
    for (const auto& target : nlohmann::json::parse(*listing)) {
        // The listing may also hold targets that are no pages, such as workers.
        if (target.value("type", "") == "page") urls.push_back(target.value("url", ""));
    }
    return urls;
}

DevTools::~DevTools() {
    if (socket_ >= 0) close(socket_);
}

nlohmann::json DevTools::call(const std::string& method, const nlohmann::json& params) {
    const int id = next_id_++;
    send(nlohmann::json{{"id", id}, {"method", method}, {"params", params}}.dump());
    while (true) {
        auto message = nlohmann::json::parse(receive());
        // Events carry no id and read as 0 here; ids start at 1, so an event is never taken for an
        // answer.
        if (message.value("id", 0) != id) continue;  // an event of the page
        if (message.contains("error")) fail("the engine refused {}: {}", method, message["error"].dump());
        return std::move(message["result"]);
    }
}

nlohmann::json DevTools::evaluate(const std::string& expression) {
    // returnByValue asks for the value itself as JSON instead of a reference to an object in the
    // page.
    const auto result =
        call("Runtime.evaluate", {{"expression", expression}, {"awaitPromise", true}, {"returnByValue", true}});
    if (result.contains("exceptionDetails")) {
        const auto& thrown = result["exceptionDetails"];
        const auto& value = thrown.contains("exception") ? thrown["exception"] : thrown;
        // A thrown text has a value and is reported in its JSON quotes; an Error object has none,
        // and its description is used.
        throw Failure(value.contains("value") ? value["value"].dump() : value.value("description", thrown.dump()));
    }
    // An expression that gives undefined has no value in the answer and becomes null.
    return result["result"].value("value", nlohmann::json());
}

std::string DevTools::screenshot() {
    const auto bytes = decode_base64(call("Page.captureScreenshot", {{"format", "png"}}).value("data", ""));
    if (!bytes) fail("the engine sent no picture");
    return *bytes;
}

void DevTools::press_key(const std::string& key, bool control) {
    // The keys that type no character, with the codes that the engine gives the page's handlers.
    static const std::map<std::string, int, std::less<>> codes = {
        {"Enter", 13},     {"Tab", 9},         {"Escape", 27}, {"Backspace", 8}, {"ArrowUp", 38}, {"ArrowDown", 40},
        {"ArrowLeft", 37}, {"ArrowRight", 39}, {"PageUp", 33}, {"PageDown", 34}, {"Home", 36},    {"End", 35}};
    const auto code = codes.find(key);
    nlohmann::json event{{"key", key}, {"modifiers", control ? 2 : 0}};
    if (code != codes.end()) {
        event["code"] = key;
        event["windowsVirtualKeyCode"] = code->second;
        event["nativeVirtualKeyCode"] = code->second;
    }
    // A key outside the table is taken as a character to type. "a" goes out as keyDown with text
    // "a", Ctrl+"a" as rawKeyDown without text, and "ArrowDown" as rawKeyDown with code 40. Enter
    // is in the table yet types "\r".
    const bool types = code == codes.end() || key == "Enter";
    if (types && !control) event["text"] = key == "Enter" ? "\r" : key;
    event["type"] = types && !control ? "keyDown" : "rawKeyDown";
    call("Input.dispatchKeyEvent", event);
    event["type"] = "keyUp";
    event.erase("text");
    call("Input.dispatchKeyEvent", event);
}

void DevTools::type_text(std::string_view text) {
    while (!text.empty()) {
        // One character of UTF-8: its lead byte says how many bytes follow.
        const auto lead = static_cast<unsigned char>(text.front());
        // The text must be UTF-8 and start at a character: "ř" is C5 99, and C5 lies below E0, so
        // two bytes are taken.
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : 4;
        press_key(std::string(text.substr(0, length)));
        // substr stops at the end by itself, remove_prefix does not: the minimum covers a last
        // character that is cut short.
        text.remove_prefix(std::min(length, text.size()));
    }
}

void DevTools::send(const std::string& text) {
    // A client masks what it sends; the mask may be any.
    std::string frame{'\x81'};
    if (text.size() < 126) {
        // The high bit says that the frame is masked, the other seven hold the length: 20 bytes
        // give 0x94.
        frame += static_cast<char>(0x80 | text.size());
    } else {
        frame += static_cast<char>(0x80 | 127);
        for (int shift = 56; shift >= 0; shift -= 8) frame += static_cast<char>((text.size() >> shift) & 0xff);
    }
    const char mask[4] = {0x12, 0x34, 0x56, 0x78};
    frame.append(mask, 4);
    for (std::size_t index = 0; index < text.size(); ++index) frame += static_cast<char>(text[index] ^ mask[index % 4]);
    send_all(socket_, frame);
}

std::string DevTools::receive() {
    std::string message;
    while (true) {
        unsigned char head[2];
        read_exactly(reinterpret_cast<char*>(head), 2);
        std::uint64_t size = head[1] & 0x7f;
        // A length field of 126 or 127 is no size but says that the size follows in 2 or 8 bytes,
        // highest first: 01 2C gives 300.
        const int extra = size == 126 ? 2 : size == 127 ? 8 : 0;
        if (extra > 0) {
            unsigned char length[8];
            read_exactly(reinterpret_cast<char*>(length), extra);
            size = 0;
            for (int index = 0; index < extra; ++index) size = size << 8 | length[index];
        }
        std::string payload(size, '\0');
        read_exactly(payload.data(), size);
        const int opcode = head[0] & 0x0f;
        if (opcode == 0x8) fail("the debugging port closed the connection");
        if (opcode == 0x1 || opcode == 0x0) message += payload;
        // A message may come in several frames, the last with the high bit set. Pings and pongs
        // carry that bit too and may come between the parts, so they must not end the message.
        if ((head[0] & 0x80) && opcode != 0x9 && opcode != 0xa) return message;
    }
}

void DevTools::read_exactly(char* target, std::size_t size) {
    while (size > 0) {
        const ssize_t got = recv(socket_, target, size, 0);
        // 0 means that the peer closed the connection, -1 an error or the time limit set in the
        // constructor.
        if (got <= 0) fail("the debugging port hung up or said nothing in time");
        target += got;
        size -= static_cast<std::size_t>(got);
    }
}

}  // namespace talvoran::test
