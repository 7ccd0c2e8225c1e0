/*
 * Sends one request to the vaccination register with a client certificate and turns the answer
 * into a verdict and a Czech message. run_isin_request raises a failure when the certificate
 * cannot be opened or the exchange breaks, but hands an answer back without judging its status.
 * The verdict is left to isin_accepted and the wording to isin_error_message, which looks for
 * detailed lines first, then for one plain text member, and falls back on the title of the status.
 */
#include "features/vaccinations/register_transport.h"

#include <fmt/core.h>

#include <map>

#include "core/failure.h"
#include "core/text.h"
#include "net/certificate.h"
#include "records/json.h"

namespace talvoran::vaccinations {
namespace {

constexpr std::string_view no_certificate =
    "Pro elektronickou komunikaci s ÚZIS ISIN není u přihlášeného lékaře nahrán klientský SSL certifikát (ssl.pfx). "
    "Nahrajte jej v Nastavení -> Správa přístupů (sekce SÚKL eRecept / certifikáty).";

// Loops because a text may carry more than one mark. The result is a view into the caller's text,
// which must outlive it.
std::string_view without_marks(std::string_view text) {
    while (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    return text;
}

/// The first of the keys that the object has decides, whatever its value.
std::optional<std::string> first_present(const Json& value, std::initializer_list<std::string_view> keys) {
    if (!value.as<Json::Object>()) return std::nullopt;
    for (const auto key : keys) {
        // {"message": "", "popis": "X"} yields nothing, not "X": the blank message has already
        // decided.
        if (value.find(key)) return text_member(value, key);
    }
    return std::nullopt;
}

std::string_view title_of(long status) {
    switch (status) {
        case 400:
            return "Neplatný požadavek (HTTP 400)";
        case 401:
            return "Neautorizovaný přístup – ověřte klientský SSL certifikát (HTTP 401)";
        case 403:
            return "Přístup odepřen – ověřte oprávnění certifikátu, IČP a PČZ (HTTP 403)";
        case 404:
            return "Požadovaný záznam nebo služba nebyla v ÚZIS ISIN nalezena (HTTP 404)";
        case 409:
            return "Konflikt dat v registru ÚZIS ISIN (HTTP 409)";
        case 422:
            return "Chyba validace údajů v ÚZIS ISIN (HTTP 422)";
        default:
            // 503 gets the server error title, 302 or 418 the neutral one.
            return status >= 500 && status <= 599 ? "Interní chyba serveru ÚZIS ISIN" : "Odpověď serveru ÚZIS ISIN";
    }
}

// Adds up lines from `errors`, `chyby` and `vysledek`, in that order; one does not exclude
// another. Shapes it does not know add nothing, and an empty result sends isin_error_message on to
// the single members.
std::vector<std::string> message_lines(const Json& body) {
    std::vector<std::string> lines;
    const auto bullet = [&](const std::string& text) { lines.push_back("• " + text); };
    const Json* errors = body.as<Json::Object>() ? body.find("errors") : nullptr;
    if (const auto* list = errors ? errors->as<Json::Array>() : nullptr) {
        for (const Json& element : *list) {
            if (const auto message = first_present(element, {"message", "popis", "zprava", "detail"})) {
                // {"field": "rid", "message": "chybí"} becomes "• rid: chybí".
                const auto field = first_present(element, {"field", "propertyName"});
                bullet(field ? fmt::format("{}: {}", *field, *message) : *message);
            } else if (const auto* text = element.as<std::string>(); text && !is_blank(*text)) {
                bullet(trim(*text));
            }
        }
    } else if (const auto* members = errors ? errors->as<Json::Object>() : nullptr) {
        // Sorted by name, so that the lines do not depend on the order the object keeps. The
        // pointers stay valid because `body` outlives the map.
        std::map<std::string, const Json*> sorted;
        for (const auto& [name, value] : *members) sorted[name] = &value;
        for (const auto& [name, value] : sorted) {
            if (const auto* text = value->as<std::string>(); text && !is_blank(*text)) {
                bullet(fmt::format("{}: {}", name, trim(*text)));
            } else if (const auto* items = value->as<Json::Array>()) {
                std::vector<std::string> texts;
                for (const Json& item : *items) {
                    if (const auto* t = item.as<std::string>(); t && !is_blank(*t)) texts.push_back(trim(*t));
                }
                // {"pcz": ["a", " ", "b"]} becomes "• pcz: a, b"; a list without usable text gives
                // no line.
                if (!texts.empty()) bullet(fmt::format("{}: {}", name, join(texts, ", ")));
            }
        }
    }
    const Json* faults = body.as<Json::Object>() ? body.find("chyby") : nullptr;
    if (const auto* list = faults ? faults->as<Json::Array>() : nullptr) {
        for (const Json& element : *list) {
            if (const auto message = first_present(element, {"popis", "zprava", "message"})) {
                bullet(*message);
            } else if (const auto* text = element.as<std::string>(); text && !is_blank(*text)) {
                bullet(trim(*text));
            }
        }
    }
    if (const auto code = text_member(body, "vysledek")) {
        // A code was found, so `body` is an object and find can be called without another test.
        const Json* detail_value = body.find("vysledekZprava");
        const std::string* detail_text = detail_value ? detail_value->as<std::string>() : nullptr;
        const std::string detail = detail_text ? trim(*detail_text) : "";
        if (*code == "CizinecZaloz") {
            lines.push_back(detail.empty()
                                ? "Cizinec nebyl v registru ÚZIS ISIN nalezen. Založte jej volbou „Založit cizince“."
                                : fmt::format("Cizinec nebyl v registru ÚZIS ISIN nalezen ({}). Založte jej "
                                              "volbou „Založit cizince“.",
                                              detail));
        } else if (*code == "PacientNebylNalezen") {
            lines.push_back(detail.empty() ? "Pacient nebyl v registru ÚZIS ISIN nalezen."
                                           : fmt::format("Pacient nebyl v registru ÚZIS ISIN nalezen ({}).", detail));
        } else {
            lines.push_back(detail.empty() ? *code : fmt::format("{}: {}", *code, detail));
        }
    }
    return lines;
}

// Matches the whole text, case included; anything else passes through unchanged.
std::string czech_for(const std::string& text) {
    static const std::map<std::string, std::string, std::less<>> known{
        {"Forbidden", "Přístup odepřen (zkontrolujte oprávnění pracoviště IČP/PČZ)."},
        {"Not Found", "Záznam nebyl v registru ÚZIS ISIN nalezen."},
        {"Bad Request", "Neplatný požadavek."},
        {"Unauthorized", "Neautorizovaný přístup (zkontrolujte SSL certifikát)."},
        {"One or more validation errors occurred.", "Některé ze zadaných údajů neprošly kontrolou platnosti."},
    };
    const auto found = known.find(text);
    return found == known.end() ? text : found->second;
}

}  // namespace

// A number, a null or a blank text counts as absent, just like a missing key, so a value that is
// returned always has something to show.
std::optional<std::string> text_member(const Json& value, std::string_view key) {
    const Json* member = value.as<Json::Object>() ? value.find(key) : nullptr;
    const std::string* text = member ? member->as<std::string>() : nullptr;
    if (text == nullptr || is_blank(*text)) return std::nullopt;
    return trim(*text);
}

HttpResponse run_isin_request(const std::string& method, const std::string& address,
                              const std::optional<std::string>& body, std::string_view certificate,
                              const std::string& password) {
    const std::string pkcs12 = trim(certificate);
    if (pkcs12.empty()) fail("{}", no_certificate);
    // Always ends in fail; the return type is there so that `return failed(...)` fits the
    // function.
    const auto failed = [&](std::string cause) -> HttpResponse {
        cause = trim(cause);
        fail("Chyba při komunikaci s ÚZIS ISIN ({}): {}", address,
             cause.empty() ? "nepodařilo se navázat mTLS spojení" : cause);
    };
    std::optional<Certificate> opened;
    // Opened before the request is built, so a wrong password stops the call with nothing sent.
    if (const auto failure = failure_of([&] { opened.emplace(Certificate::open(pkcs12, password)); })) {
        return failed(*failure);
    }
    // With redirects off, neither the body nor the certificate follows a 3xx answer to another
    // address.
    HttpRequest request{.method = method,
                        .url = address,
                        .headers = {"Accept: application/json"},
                        .body = body,
                        .client_certificate = std::move(opened),
                        .time_limit = std::chrono::seconds(30),
                        .follow_redirects = false};
    if (body) request.headers.push_back("Content-Type: application/json; charset=utf-8");
    HttpResponse response;
    if (const auto failure = failure_of([&] { response = http_send(request); })) return failed(*failure);
    // The two readers below strip the marks again, as they do not rely on the text having come
    // through here.
    response.body = std::string(without_marks(response.body));
    return response;
}

// Only a filled `errors` array turns a successful status into a refusal. An empty or non-JSON
// body, `errors` as an object, or `chyby` and `vysledek` alone leave it accepted.
bool isin_accepted(const HttpResponse& response) {
    if (!response.succeeded()) return false;
    const auto body = try_parse_json(trim(without_marks(response.body)));
    const Json* errors = body && body->as<Json::Object>() ? body->find("errors") : nullptr;
    const auto* list = errors ? errors->as<Json::Array>() : nullptr;
    return list == nullptr || list->empty();
}

std::string isin_error_message(long status, std::string_view raw_body) {
    const std::string body = trim(without_marks(raw_body));
    const std::string_view title = title_of(status);
    if (body.empty()) return fmt::format("{} (stav HTTP {}).", title, status);
    const auto parsed = try_parse_json(body);
    // A body that is not JSON, such as plain text, is shown whole.
    if (!parsed) return fmt::format("{} (HTTP {}): {}", title, status, body);
    if (const auto lines = message_lines(*parsed); !lines.empty()) {
        const std::string joined = join(lines, "\n");
        // Below 400 the title would say only that the server answered, so the lines stand alone;
        // with 422 the title heads them.
        return status < 400 ? joined : fmt::format("{}:\n{}", title, joined);
    }
    // Unlike in first_present, a blank member is passed over and the next one tried. "title" comes
    // last, so its general wording does not hide a more precise `detail`.
    for (const auto key : {"vysledekZprava", "zprava", "popis", "detail", "message", "error", "title"}) {
        if (const auto text = text_member(*parsed, key)) {
            const std::string czech = czech_for(*text);
            return status < 400 ? czech : fmt::format("{}: {}", title, czech);
        }
    }
    return fmt::format("{} (HTTP {}).", title, status);
}

}  // namespace talvoran::vaccinations
