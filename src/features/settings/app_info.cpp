/*
 * Finds the program's identity and settings, either in an `app-info.json` or in the built-in text,
 * and writes a published version back to such files. `load_app_info_document` picks the source,
 * and `load_app_info` turns it into typed settings, replacing some missing or blank members with
 * built-in values. `update_app_info_version` does not stop at the first file as the loading does,
 * but goes through both places.
 */
#include "features/settings/app_info.h"

#include <fmt/format.h>

#include <algorithm>

#include "core/text.h"
#include "core/version.h"
#include "platform/files.h"
#include "records/writer.h"

namespace talvoran::settings {
namespace {

// Both are relative to the working folder, and the first one that can be used wins when loading.
constexpr std::string_view candidates[] = {"app-info.json", "../app-info.json"};

// The addresses and accounts of a deployment are set in its own file; here they are empty, so that nothing is sent
// anywhere until they are.
std::string built_in_text() {
    // The doubled braces are single ones in the result; the lone pair after "version" takes the
    // program's version.
    return fmt::format(R"({{
  "appName": "Talvoran AIS",
  "appShortName": "Talvoran",
  "appUpdate": {{
    "exeFileName": "talvoran.exe",
    "manifestFileName": "version.json",
    "releaseNotes": "Doupanelové předepisování receptů a poukazů, příznak Rodina, export/import šablon poplatků, povolené výkony pracoviště + import Vykony_pracoviste.xml",
    "remotePath": "/subdomains/soubory/didevovadade",
    "webBaseUrl": ""
  }},
  "companyName": "",
  "authorName": "",
  "copyrightNotice": "",
  "copyrightYears": "",
  "ftpPublish": {{
    "host": "",
    "localDir": "",
    "passiveMode": true,
    "password": "",
    "port": 21,
    "remotePath": "/subdomains/soubory/rudeduzevudi",
    "username": "",
    "webBaseUrl": ""
  }},
  "helpBaseUrl": "",
  "remoteSupport": {{
    "downloadUrl": "",
    "idServer": "",
    "relayServer": "",
    "publicKey": ""
  }},
  "remoteSupportText": "Vzdálená pomoc",
  "subtitle": "Informační systém pro lékařskou ambulanci",
  "supportEmail": "",
  "supportPhone": "",
  "version": "{}",
  "websiteUrl": ""
}})",
                       program_version);
}

// Parsed on the first call and kept for the life of the program, so the reference stays valid.
const Json& built_in() {
    static const Json document = parse_json(built_in_text());
    return document;
}

// Null and a value of another type come out alike as null, which lets callers chain lookups with a
// single test.
const Json* object_or_null(const Json* value) {
    return value && value->as<Json::Object>() ? value : nullptr;
}

/// A string member, trimmed; nothing when it is missing or of another type.
std::optional<std::string> trimmed_text(const Json* object, std::string_view key) {
    if (!object) return std::nullopt;
    const Json* member = object->find(key);
    const std::string* text = member ? member->as<std::string>() : nullptr;
    if (!text) return std::nullopt;
    return trim(*text);
}

// A blank member gives the fallback too, whereas `trimmed_text` returns it as an empty text.
std::string text_or(const Json* object, std::string_view key, std::string_view fallback) {
    const auto text = trimmed_text(object, key);
    return text && !text->empty() ? *text : std::string(fallback);
}

/// Members of every object in byte order of their keys, as the file is written back.
void sort_members(Json& value) {
    if (auto* members = value.as<Json::Object>()) {
        // Stable, so members with equal keys keep their order among themselves.
        std::stable_sort(members->begin(), members->end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (auto& member : *members) sort_members(member.second);
    } else if (auto* elements = value.as<Json::Array>()) {
        // The elements of an array keep their places; only objects inside them are sorted.
        for (Json& element : *elements) sort_members(element);
    }
}

// The section and key must exist in the built-in text as a string, because the pointer is
// dereferenced without a test.
std::string built_in_text_of(std::string_view section, std::string_view key) {
    return *built_in()[section][key].as<std::string>();
}

}  // namespace

AppInfoDocument load_app_info_document() {
    for (const std::string_view candidate : candidates) {
        // A file that cannot be read or is not UTF-8 is passed over and the next place is tried.
        // Text that is UTF-8 but not valid JSON ends the search with a null document, still marked
        // as coming from a file.
        if (const auto text = platform::try_read_file(candidate); text && is_valid_utf8(*text)) {
            return {try_parse_json(*text).value_or(nullptr), true};
        }
    }
    return {built_in(), false};
}

AppInfo load_app_info() {
    // `loaded` owns the document into which the pointers below lead, so it has to live as long as
    // they are used.
    const AppInfoDocument loaded = load_app_info_document();
    const Json* document = object_or_null(&loaded.document);
    const Json* update = document ? object_or_null(document->find("appUpdate")) : nullptr;
    const Json* ftp = document ? object_or_null(document->find("ftpPublish")) : nullptr;

    AppInfo info{.publishing_machine = loaded.from_file};
    info.app_version = text_or(document, "version", program_version);
    // Trailing slashes go before the test for emptiness: "base//" becomes "base", and a text of
    // slashes alone counts as missing.
    info.web_base_url = trimmed_text(update, "webBaseUrl").value_or("");
    while (info.web_base_url.ends_with('/')) info.web_base_url.pop_back();
    if (info.web_base_url.empty()) info.web_base_url = built_in_text_of("appUpdate", "webBaseUrl");
    info.remote_path = text_or(update, "remotePath", built_in_text_of("appUpdate", "remotePath"));
    info.exe_file_name = text_or(update, "exeFileName", built_in_text_of("appUpdate", "exeFileName"));
    info.manifest_file_name = text_or(update, "manifestFileName", built_in_text_of("appUpdate", "manifestFileName"));
    // Notes missing from the file stay empty; the built-in ones do not take their place.
    info.release_notes = trimmed_text(update, "releaseNotes").value_or("");
    info.ftp_host = trimmed_text(ftp, "host").value_or("");
    info.ftp_username = trimmed_text(ftp, "username").value_or("");
    // Taken exactly as written, because spaces may belong to a password; the host and user name
    // are trimmed.
    if (const Json* member = ftp ? ftp->find("password") : nullptr; member && member->as<std::string>()) {
        info.ftp_password = *member->as<std::string>();
    }
    // A missing port, or one that is not a number, leaves the default of 21.
    if (const Json* member = ftp ? ftp->find("port") : nullptr) {
        // Written as an unsigned integer: its low 16 bits.
        if (const auto* number = member->as<std::int64_t>(); number && *number >= 0) {
            // For example, 65557 is 65536 + 21 and gives 21.
            info.ftp_port = static_cast<std::uint16_t>(*number);
        } else if (const auto* large = member->as<std::uint64_t>()) {
            info.ftp_port = static_cast<std::uint16_t>(*large);
        }
    }
    if (const Json* member = ftp ? ftp->find("passiveMode") : nullptr; member && member->as<bool>()) {
        info.ftp_passive_mode = *member->as<bool>();
    }
    if (const Json* member = ftp ? ftp->find("localDir") : nullptr) {
        const std::string* folder = member->as<std::string>();
        if (folder && !folder->empty() && platform::path_exists(*folder)) info.publishing_machine = true;
    }
    return info;
}

// Accepts the bare result of a `find`: a null pointer or a value that is not an object gives the
// fallback.
std::string json_string_or_default(const Json* object, std::string_view key, std::string_view fallback) {
    return text_or(object_or_null(object), key, fallback);
}

void update_app_info_version(std::string_view version, std::string_view release_notes) {
    for (const std::string_view candidate : candidates) {
        // A `return` inside leaves only this file, and the loop goes on to the next.
        failure_of([&] {
            const auto text = platform::try_read_file(candidate);
            if (!text || !is_valid_utf8(*text)) return;
            auto document = try_parse_json(*text);
            if (!document) return;
            // A file holding just `null` is treated as an empty object, while one holding an
            // array, a text or a number is left untouched.
            if (document->is_null()) *document = Json::Object{};
            auto* members = document->as<Json::Object>();
            if (!members) return;

            // Replaces the first member of that name where it stands, or appends a new one, so a
            // repeated call adds no duplicate.
            const auto set = [](Json::Object& object, std::string_view key, Json value) {
                for (auto& [name, member] : object) {
                    if (name == key) {
                        member = std::move(value);
                        return;
                    }
                }
                object.emplace_back(std::string(key), std::move(value));
            };
            const std::string notes = trim(release_notes);
            // Blank notes leave the stored ones as they are; the version is written all the same.
            if (!notes.empty()) {
                Json* update = document->find("appUpdate");
                if (update && update->is_null()) *update = Json::Object{};
                if (!update) {
                    set(*members, "appUpdate", Json::Object{});
                    // Looked up again, since the pointer was null before the member was added.
                    update = document->find("appUpdate");
                }
                auto* update_members = update->as<Json::Object>();
                // An `appUpdate` of another type stops before anything is written, so the version
                // in this file stays unchanged too.
                if (!update_members) return;
                set(*update_members, "releaseNotes", notes);
            }
            set(*members, "version", std::string(version));
            // Done after the last change, so that appended members also land in their sorted
            // place.
            sort_members(*document);
            platform::write_file(candidate, to_json(*document, JsonLayout::indented));
        });
    }
}

}  // namespace talvoran::settings
