#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "db/db.h"
#include "db/named_lock.h"
#include "records/json.h"
#include "records/reader.h"
#include "records/writer.h"

namespace talvoran {

/// A field of a saved record that the save may compare: its key in the record, its name on the screen and the
/// expression that read it for the station, over the saved table's columns.
struct ComparedField {
    std::string key;
    std::string label;
    std::string expression;
    /// A decimal that the expression reads as a text; one of a DECIMAL column is known by its type.
    bool decimal = false;
    /// The field's type in its record, by which a value stored where the screen read none, or none stored where it
    /// read one, takes its form; null where it is not known.
    const ValueType* type = nullptr;
    /// The record reads a stored null as "" or 0.
    bool null_as_empty = false;
};

/// Whether a station sent a field as it read it, though written otherwise: a decimal read with the places the database
/// pads it with ("2.500") and sent plain from its field ("2.5"), or a date read as the screens show it and sent as the
/// program takes it. Such a field is one that the station left alone.
bool left_as_read(const Json& was, const Json& now);

using FieldLabels = std::map<std::string, std::string, std::less<>>;

/// Each field of `row` that `select` ("SELECT expression AS alias, … FROM table") reads under the field's alias, with
/// the expression that reads it, which must name the saved table's columns without a prefix. `labels` names the fields
/// by their keys; a field without a name there is named by its alias.
std::vector<ComparedField> compared_fields_of(std::string_view select, const Fields& row, const FieldLabels& labels);

/// Puts into `saved` and `read`, the values of a save and what its screen read, what the row holds now of each compared
/// field that the save leaves as read, so that the save writes only the fields that its station changed and every
/// other keeps what another station stored meanwhile. `row_source` is "FROM … WHERE …" of the row, with `row_key` its
/// values; the row is locked until the caller's transaction ends. A row gone is left to the save to refuse. The fields
/// named in `as_sent`, such as the patient whose record the save is for, are never taken from the row: the save
/// judges them.
void keep_stored_where_unchanged(const Db& db, std::string_view row_source, const Params& row_key, Json& saved,
                                 Json& read, const std::vector<ComparedField>& fields,
                                 const std::vector<std::string_view>& as_sent = {});

/// The same for a row that the caller has read and locked itself, as one of many lines read at once: `stored` holds
/// what each of `fields` reads there, in their order.
void keep_stored_where_unchanged(Json& saved, Json& read, const std::vector<ComparedField>& fields,
                                 const std::vector<std::optional<std::string>>& stored);

/// The same for a record of a save, such as a line that it rewrites among others: `saved` as the save writes it.
template <Record T>
T with_stored_where_unchanged(const Db& db, std::string_view row_source, const Params& row_key, const T& saved,
                              const T& read, const std::vector<ComparedField>& fields) {
    Json values = parse_json(to_json(saved));
    Json was = parse_json(to_json(read));
    keep_stored_where_unchanged(db, row_source, row_key, values, was, fields);
    return from_json<T>(std::move(values));
}

/// The name of the lock that `StoredKept` holds on one saved row.
std::string row_lock_name(std::string_view row_source, const Params& row_key);

/// `keep_stored_where_unchanged` for a whole command, which holds the row's lock, across workstations, until it is
/// destroyed: made before the save and kept until the save has written, no other save of the row comes between.
///
/// The row's own lock ends with the read, and a write of another command, which does not take this one, may still land
/// before the save writes, in whichever of its transactions. So, once `watch` is called, every transaction of the
/// command that writes the row's table locks the row before its first such write and finds each field as it was
/// taken, or refuses naming the field; and before it commits it takes what the row then holds, which is what the next
/// transaction must find.
class StoredKept {
public:
    /// `lock` is the row's lock (`row_lock_name`) where the caller took it already.
    StoredKept(const Db& db, std::string_view row_source, const Params& row_key, Json& saved, Json& read,
               const std::vector<ComparedField>& fields, const std::vector<std::string_view>& as_sent,
               std::unique_ptr<NamedLock> lock = {});
    StoredKept(const StoredKept&) = delete;
    StoredKept& operator=(const StoredKept&) = delete;
    ~StoredKept();

    /// Watches the writes of `db`, the command's connection, until destroyed.
    void watch(const Db& db);

    /// A save's own locked read of the row, in the transaction that writes it, checks there what the transaction's
    /// first write would: `check_columns` go into that read ("" where nothing was taken), and `checked_in` checks what
    /// it found of them from its column `first`, refusing as that write would. While the mark that it gives lives, the
    /// first write checks no more, as the read's lock holds the row since; a mark ends at the latest with the
    /// transaction's commit.
    std::string check_columns() const;
    std::size_t check_count() const { return taken_.size(); }
    class Checked {
    public:
        explicit Checked(StoredKept* kept = nullptr) : kept_(kept) {}
        Checked(Checked&& other) noexcept : kept_(std::exchange(other.kept_, nullptr)) {}
        Checked& operator=(Checked&& other) noexcept {
            if (this != &other) {
                end();
                kept_ = std::exchange(other.kept_, nullptr);
            }
            return *this;
        }
        ~Checked() { end(); }

    private:
        void end() {
            if (kept_) std::exchange(kept_, nullptr)->checked_ = false;
        }

        StoredKept* kept_;
    };
    [[nodiscard]] Checked checked_in(const Row& row, std::size_t first);

    /// A field that the save left as read, with what the row held there when the values were merged.
    struct Taken {
        const ComparedField* field;
        Param seen;
    };

private:
    void check_locked(const Db& db);
    /// Refuses where `row`, from its column `first`, holds a taken field otherwise than taken.
    void check_row(const Row& row, std::size_t first) const;
    void take_again(const Db& db);
    /// Takes what `row`, of `read_of_taken`, holds in each field taken.
    bool take_row(const Row& row);
    /// `take_again`'s read, to go with the COMMIT, where the row's key is all integers.
    std::optional<std::pair<std::string, RowVisitor>> read_again_with_commit();
    /// The row's taken fields, read with a lock.
    std::string read_of_taken() const;

    std::unique_ptr<NamedLock> lock_;
    std::string row_source_;
    Params row_key_;
    std::vector<Taken> taken_;
    /// The tables that the row and its fields are read from: a write that names none of them cannot change it.
    std::vector<std::string> tables_;
    std::optional<Db> watched_;
    /// The open transaction's locked read found the row as taken.
    bool checked_ = false;
    /// The connection whose transaction was offered to the command, and that transaction.
    std::optional<Db> offered_;
    std::uint64_t merged_in_ = 0;
    /// False once a read with a commit found the row gone.
    bool row_left_ = true;
};

/// What a save compares with the row as stored, in its own statement: every field that the save changes from the
/// value that this station read. Fields that the station left alone are not compared: the command took what another
/// station stored there with `StoredKept`, so that two stations that changed different fields both keep their
/// changes. Nor is a field that the other station set as this one does.
class StoredComparison {
public:
    /// Compares nothing: a save from a caller that sends no values read writes as before.
    StoredComparison() = default;

    /// A save sent with what this station read is of a record that it opened as stored: one gone meanwhile is
    /// refused, never written anew.
    template <Record T>
    StoredComparison(const T& saved, const std::optional<T>& read, const std::vector<ComparedField>& fields)
        : opened_(read.has_value()) {
        if (read) compare(parse_json(to_json(saved)), parse_json(to_json(*read)), fields, false);
    }

    /// Compares every field with the value that this station read: for a row that the save removes, which another
    /// station may have changed meanwhile.
    template <Record T>
    static StoredComparison all_as_read(const T& read, const std::vector<ComparedField>& fields) {
        StoredComparison comparison;
        comparison.opened_ = true;
        const Json values = parse_json(to_json(read));
        comparison.compare(values, values, fields, true);
        return comparison;
    }

    /// What a delete compares: every field as this station read it, so that it takes the record that the screen showed
    /// and no other put under its id or code meanwhile. Without what was read it compares nothing.
    template <Record T>
    static StoredComparison for_delete(const std::optional<T>& read, const std::vector<ComparedField>& fields) {
        return read ? all_as_read(*read, fields) : StoredComparison();
    }

    /// "1 AND …", true where every compared field is as read or as saved, for a read of the row of the caller's own;
    /// its values are those of `add_params`.
    std::string as_read() const;
    /// " AND …" to end the statement's WHERE with, or "" where nothing is compared.
    const std::string& condition() const { return condition_; }
    /// The condition's values, which follow the statement's own.
    void add_params(Params& params) const;

    /// Runs `update`, whose WHERE ends where the condition goes, and refuses as `refuse` does where no row matched:
    /// a row saved by its id was opened as stored, so one gone meanwhile stays gone.
    void update(const Db& db, std::string_view update, Params params, std::string_view row_source,
                const Params& row_key) const;

    /// The same for `UPDATE table SET assignments WHERE condition`, whose values are `key`.
    void update(const Db& db, std::string_view table, const Assignments& assignments, std::string_view condition,
                const Params& key) const;

    /// Runs `remove`, a DELETE whose WHERE ends where the condition goes, and refuses where no row matched: with
    /// `deleted_before` where the row is gone, and naming what it holds where it is stored otherwise than read.
    void remove(const Db& db, std::string_view remove, Params params, std::string_view row_source,
                const Params& row_key) const;

    /// The same where the fields are compared as a list reads them (`row_source` over a query of the list), inside
    /// the caller's transaction: locks the row, compares, and only then runs `remove` with `params`.
    void remove_as_listed(const Db& db, std::string_view remove, const Params& params, std::string_view row_source,
                          const Params& row_key) const;

    /// For a save that writes its row whole by its key, as REPLACE does, inside the caller's transaction: locks the
    /// row, and refuses as `refuse` does where a compared field is stored otherwise, or where the row that this
    /// station opened is gone. Without what was read the save is of a new row, and one stored by the key passes.
    void check_locked(const Db& db, std::string_view row_source, const Params& row_key) const;

    /// For a compared save that matched no row. `row_source` is "FROM … WHERE …" of the saved row, with `row_key`
    /// its values. Fails as `deleted_elsewhere` where the row is gone, and otherwise names each field that another
    /// station changed and what it holds now.
    [[noreturn]] void refuse(const Db& db, std::string_view row_source, const Params& row_key) const;

private:
    /// Each compared field that the row holds otherwise, named and with what it holds now; nothing where it is gone.
    struct Changed {
        std::vector<std::string> labels;
        std::vector<std::string> described;
        std::vector<RefusedField> fields;
    };
    std::optional<Changed> changed(const Db& db, std::string_view row_source, const Params& row_key) const;
    [[noreturn]] void refuse_delete(const Db& db, std::string_view row_source, const Params& row_key) const;
    /// Locks the row and says whether every compared field is as read; nothing where the row is gone.
    std::optional<bool> as_read_locked(const Db& db, std::string_view row_source, const Params& row_key) const;

    struct Compared {
        const ComparedField* field;
        Param read;
        Param saved;
        /// The value as the station read it, whose form a refusal gives what is stored now.
        Json was = {};
    };

    /// Whether the stored value is still as read, or already as saved.
    static std::string matches(const std::string& expression, const Compared& compared);

    void compare(const Json& saved, const Json& read, const std::vector<ComparedField>& fields, bool every);

    std::vector<Compared> compared_;
    std::string condition_;
    bool opened_ = false;
};

/// The refusal of a field that a save compares itself, under the row's lock, where no statement's expression reads
/// it as the screen does; `stored` is what it holds now, as the screen shows it.
/// `key` names the field, or the list, in the record sent; `as_read`, where the station changed the field too, is what
/// is stored in the form of the record's read, as JSON, which the next save sends to overwrite it.
[[noreturn]] void refuse_changed_elsewhere(std::string_view label, const std::optional<std::string>& stored,
                                           std::string_view key = {}, std::string as_read = {});
/// The same where a delete finds what it would take stored otherwise than its screen showed it: nothing is deleted.
[[noreturn]] void refuse_delete_changed_elsewhere(std::string_view label, const std::optional<std::string>& stored);

/// The words that every refusal of a field changed elsewhere holds, by which the page knows it.
inline constexpr std::string_view changed_elsewhere = "mezitím změnila jiná stanice";

}  // namespace talvoran
