#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/failure.h"
#include "platform/folders.h"

// The older program's exports: one XML file per table, its fields named once under METADATA and each ROW giving their
// values by position. The files are not always well-formed, so a filter mends what it safely can before the XML
// reader sees them, and they are read as a stream, a row at a time.
namespace talvoran::legacy_import {

/// Mends a stream of UTF-8 text for the XML reader: control characters that XML forbids are dropped, and an "&" that
/// starts no predefined entity or valid character reference is escaped, so that it survives as text. A reference to a
/// forbidden character becomes a blank.
class XmlMending {
public:
    /// Appends the mended form of what can already be decided; `last` says that no more text follows.
    void feed(std::string_view text, bool last, std::string& output);

private:
    std::u32string pending_;
};

/// The fields of one export file, found by name without regard to letter case.
class ExportFields {
public:
    explicit ExportFields(std::vector<std::string> names);

    const std::vector<std::string>& names() const { return names_; }
    /// The positions of the field with this name; a name may repeat.
    const std::vector<std::size_t>& positions(std::string_view name) const;

private:
    std::vector<std::string> names_;
    std::map<std::string, std::vector<std::size_t>, std::less<>> positions_;
    /// By the name as asked for, so that each row's lookups fold no case.
    mutable std::map<std::string, const std::vector<std::size_t>*, std::less<>> asked_;
};

/// One record of an export file. A repeating field's values are joined by "|".
struct ExportRow {
    const ExportFields& fields;
    std::vector<std::string> values;

    /// The field's value; empty when the file lacks the field.
    std::string_view get(std::string_view name) const;
    /// The first of these fields that has a value.
    std::string_view get_any(std::initializer_list<std::string_view> names) const;
};

/// What made an export file unreadable, as against a failure of the database: said in Czech, with the XML reader's
/// own words apart.
class ExportReadFailure : public Failure {
public:
    ExportReadFailure(const std::string& said, std::string detail)
        : Failure(with_detail(said, detail)), said_(said), detail_(std::move(detail)) {}

    const std::string& said() const { return said_; }
    const std::string& detail() const { return detail_; }

private:
    std::string said_;
    std::string detail_;
};

/// A file of the folder, its name compared without regard to letter case.
std::optional<fs::path> find_ignoring_case(const fs::path& folder, std::string_view name);

/// Hands each row of the folder's file of this name to `visit`, in order. A file that is not there has no rows. What
/// the XML reader cannot read fails with an `ExportReadFailure` that names the file and the line; a failure of `visit`
/// passes unchanged.
void stream_export_rows(const fs::path& folder, std::string_view name,
                        const std::function<void(const ExportRow&)>& visit);

}  // namespace talvoran::legacy_import
