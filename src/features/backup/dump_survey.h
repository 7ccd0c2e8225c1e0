#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "db/db.h"
#include "features/backup/dump_reader.h"
#include "features/backup/zip_archive.h"

// The first reading of a backup's dump, before anything changes: the inspection and the restore judge the archive
// by it alike.
namespace talvoran::backup {

/// What the server takes: the reader's versioned comments and the longest statement.
struct ReadingBounds {
    unsigned long server_version = 0;
    std::size_t statement_bound = 0;
};

ReadingBounds reading_bounds(const Db& db);
/// Where no server can be asked: the newest one, and the longest statement that any takes.
ReadingBounds reading_bounds_without_server();

/// The columns of a table, in order.
std::vector<std::string> columns_of(const Db& db, const std::string& database, const std::string& table);

/// What stopped a reading of the dump.
struct ReadOutcome {
    std::optional<std::string> damage;
    std::optional<std::string> refusal;
};

/// Reads the dump as it is unpacked, until the reader refuses it or `stopped` says so; the rest is read for its
/// checksum only, so that a damaged archive is called so, whatever its garbage made the reader or the client say.
ReadOutcome read_dump(const ZipReader& archive, const std::string& entry, DumpReader& reader,
                      const std::function<bool()>& stopped, const std::function<void()>& on_refusal);

/// What the first reading found: every table that the dump names, and the statements on its migration journal, or
/// what stopped it. A dump that brings no table of the program's beside the journal is refused: restored, it would
/// leave the practice without its data.
struct DumpSurvey {
    std::map<std::string, DumpTable, std::less<>> tables;
    std::string journal;
    ReadOutcome stopped;
};

/// `practice` gives the columns of a table that an INSERT fills without naming them; without it, none.
DumpSurvey survey_dump(const ZipReader& archive, const std::string& entry, const ReadingBounds& bounds,
                       const std::function<std::vector<std::string>(const std::string& table)>& practice_columns);

/// The program's tables that the dump does not bring and in which the practice holds rows: the restore leaves
/// them as the program makes them.
std::vector<std::string> practice_tables_not_in(const Db& db, const std::string& database, const DumpSurvey& survey);

}  // namespace talvoran::backup
