/*
 * Rewrites the web view's saved print settings in its profile files. The possible paths are built
 * anew on each pass; a regular file found there is read, its JSON edited in memory and the whole
 * text written back. The edit goes down through nested objects, adding missing ones, and gives up
 * without writing when a level holds another kind of value.
 */
#include "features/printing/print_preview.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <thread>

#include "core/failure.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "records/json.h"
#include "records/writer.h"

namespace talvoran::printing {
namespace {

constexpr std::array profile_folders = {"cz.talvoran.ais", "TalvoranAIS", "cz.talvoran.ambulance"};

// Two roots times three folders give six paths; whether a file is there is left to the callers.
std::vector<fs::path> candidate_files() {
    std::vector<fs::path> files;
    for (const fs::path& root : {platform::user_cache_root(), platform::user_config_root()}) {
        for (const char* folder : profile_folders)
            files.push_back(root / folder / "EBWebView" / "Default" / "Preferences");
    }
    return files;
}

/// Members stay in key order, as the parser keeps them.
void set_member(Json::Object& object, const std::string& key, Json value) {
    // The binary search relies on the key order, and inserting at its result keeps it: "mediaSize"
    // lands between "isLandscapeEnabled" and "scalingType".
    const auto at =
        std::lower_bound(object.begin(), object.end(), key,
                         [](const auto& member, const std::string& wanted) { return member.first < wanted; });
    if (at != object.end() && at->first == key) {
        at->second = std::move(value);
    } else {
        object.insert(at, {key, std::move(value)});
    }
}

/// The member as an object, added when missing; null when it holds something else.
Json::Object* object_member(Json::Object& object, const std::string& key) {
    Json* member = nullptr;
    for (auto& [name, value] : object) {
        if (name == key) member = &value;
    }
    if (member == nullptr) {
        set_member(object, key, Json(Json::Object{}));
        // The second look finds the member just added, so the recursion ends there.
        return object_member(object, key);
    }
    return member->as<Json::Object>();
}

// In microns: 297000 by 210000 is 297 by 210 mm.
Json a4_media() {
    return Json::Object{{"custom_display_name", "A4"},
                        {"height_microns", 297000},
                        {"is_default", true},
                        {"name", "ISO_A4"},
                        {"vendor_id", "9"},
                        {"width_microns", 210000}};
}

/// The edited document, or nothing when the file is to be left alone.
std::optional<std::string> edited(std::string_view text) {
    std::optional<Json> document = try_parse_json(text);
    if (!document) return std::nullopt;
    auto* root = document->as<Json::Object>();
    if (root == nullptr) return std::nullopt;
    Json::Object* printing = object_member(*root, "printing");
    if (printing == nullptr) return std::nullopt;
    Json::Object* sticky = object_member(*printing, "print_preview_sticky_settings");
    if (sticky == nullptr) return std::nullopt;

    // `appState` is JSON text inside a JSON string, so it is parsed on its own here and turned
    // back into text below. Missing, not a string or unreadable, it starts as an empty object;
    // readable but not an object, it stops the edit.
    std::string state_text = "{}";
    for (const auto& [name, value] : *sticky) {
        if (name == "appState" && value.as<std::string>() != nullptr) state_text = *value.as<std::string>();
    }
    Json state = try_parse_json(state_text).value_or(Json(Json::Object{}));
    auto* state_members = state.as<Json::Object>();
    if (state_members == nullptr) return std::nullopt;
    // Only these five members are set; others already in the state survive.
    set_member(*state_members, "version", 2);
    set_member(*state_members, "isHeaderFooterEnabled", false);
    set_member(*state_members, "isLandscapeEnabled", false);
    set_member(*state_members, "scalingType", 0);
    set_member(*state_members, "mediaSize", a4_media());
    set_member(*sticky, "appState", to_json(state));
    return to_json(*document);
}

}  // namespace

void apply_webview_print_preview_defaults() {
    for (const fs::path& file : candidate_files()) {
        // Failures are caught per file, so one bad file does not keep the next from being edited.
        failure_of([&] {
            std::error_code error;
            if (!fs::is_regular_file(file, error)) return;
            if (const auto text = edited(platform::read_file(file))) platform::write_file(file, *text);
        });
    }
}

void apply_print_preview_defaults_at_start() {
    const auto exists = [] {
        const auto files = candidate_files();
        return std::any_of(files.begin(), files.end(), [](const fs::path& file) {
            std::error_code error;
            return fs::is_regular_file(file, error);
        });
    };
    // With no profile file there is nothing to edit, and the start is spared the 120 ms wait.
    if (!exists()) return;
    apply_webview_print_preview_defaults();
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    apply_webview_print_preview_defaults();
}

}  // namespace talvoran::printing
