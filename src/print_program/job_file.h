#pragma once

#include <algorithm>
#include <optional>
#include <string>

#include "records/json.h"
#include "records/reader.h"

namespace talvoran::print {

/// A job file read as the print program takes it: a missing member keeps its empty value, and null is no job.
template <class Job>
std::optional<Job> read_job_file(const std::string& text, bool* had_heading = nullptr) {
    Json document = parse_json(text);
    if (document.is_null()) return std::nullopt;
    if (auto* members = document.as<Json::Object>()) {
        if (had_heading != nullptr) *had_heading = document.find("documentHeaderTitle") != nullptr;
        for (const Field& field : Fields::of<Job>().all()) {
            if (document.find(field.key) != nullptr) continue;
            switch (field.type->kind) {
                case ValueType::text:
                    members->emplace_back(field.key, "");
                    break;
                case ValueType::flag:
                    members->emplace_back(field.key, false);
                    break;
                case ValueType::integer:
                    members->emplace_back(field.key, 0);
                    break;
                default:
                    members->emplace_back(field.key, Json::Array{});
                    break;
            }
        }
        std::sort(members->begin(), members->end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    }
    return from_json<Job>(std::move(document));
}

}  // namespace talvoran::print
