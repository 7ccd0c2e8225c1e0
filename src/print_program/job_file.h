#pragma once

#include <algorithm>
#include <optional>
#include <string>

#include "records/json.h"
#include "records/reader.h"

namespace talvoran::print {

/// A member that the object lacks takes its field's empty value, in the record and in every record within it.
inline void keep_empty_values(Json& value, const Fields& fields) {
    auto* members = value.as<Json::Object>();
    if (members == nullptr) return;
    for (const Field& field : fields.all()) {
        if (field.key.empty()) continue;
        const ValueType& type = *field.type;
        if (Json* member = value.find(field.key)) {
            if (type.kind == ValueType::record) {
                keep_empty_values(*member, type.fields());
            } else if (auto* elements = member->as<Json::Array>();
                       elements && type.kind == ValueType::list && type.element().kind == ValueType::record) {
                for (Json& element : *elements) keep_empty_values(element, type.element().fields());
            }
            continue;
        }
        switch (type.kind) {
            case ValueType::text:
                members->emplace_back(field.key, "");
                break;
            case ValueType::flag:
                members->emplace_back(field.key, false);
                break;
            case ValueType::integer:
            case ValueType::floating:
            case ValueType::decimal:
                members->emplace_back(field.key, 0);
                break;
            case ValueType::optional:
                members->emplace_back(field.key, nullptr);
                break;
            default:
                members->emplace_back(field.key, Json::Array{});
                break;
        }
    }
    std::sort(members->begin(), members->end(), [](const auto& a, const auto& b) { return a.first < b.first; });
}

/// A job file read as the print program takes it: a missing member keeps its empty value, and null is no job.
template <class Job>
std::optional<Job> read_job_file(const std::string& text, bool* had_heading = nullptr) {
    Json document = parse_json(text);
    if (document.is_null()) return std::nullopt;
    if (had_heading != nullptr) *had_heading = document.find("documentHeaderTitle") != nullptr;
    keep_empty_values(document, Fields::of<Job>());
    return from_json<Job>(std::move(document));
}

}  // namespace talvoran::print
