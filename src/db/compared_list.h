#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/compared_save.h"
#include "db/db.h"
#include "records/json.h"
#include "records/reader.h"
#include "records/writer.h"

namespace talvoran {

/// A list that a compared save rewrites, as the command table declares it: each line is compared with a row of its
/// own, by its id, as the record's fields are with the record's row.
struct ComparedLines {
    /// The list's key in the saved record, e.g. "procedures".
    std::string_view list;
    const std::vector<ComparedField>* fields;
    /// "FROM … WHERE …" of a line's row, which takes the line's id and then what the record's row takes; empty where
    /// the lines lie in the record's row (`column`).
    std::string_view row;
    /// Of a list of ids of stored records of this kind, such as the batches that an invoice bills, with no fields
    /// (`fields` null): `row` is then "SELECT CAST(… AS SIGNED) AS id FROM … WHERE …" of the ids that the record
    /// holds now, by its id.
    std::string_view members = {};
    /// "FROM … WHERE …" of all the lines that the record holds now, by what the record's row takes (or of all the
    /// members of a list saved on its own), in their order: what the runner reads and locks.
    std::string_view stored = {};
    /// Where the lines lie in the record's own row (`row` and `stored` empty): the column that holds them, a JSON
    /// list of the lines as their record writes them, each keyed by its `id`. The runner takes them from its one
    /// locked read of the record's row; each field's expression is the field's path in its line, "$.purpose".
    std::string_view column = {};
    /// "FROM … WHERE …" of lines that the record does not hold yet but takes when they are sent by id (care outside a
    /// visit joining it, a line that another record took), by the id of the record's patient; the ids sent close it.
    std::string_view joining = {};
};

/// How a refusal names a member of a list, e.g. {"Položku", "U položky", "z dokladu"}.
struct ListWords {
    /// The member as a sentence begins with it.
    std::string_view member;
    /// "U položky": what a field of the member is told after.
    std::string_view at_member;
    /// Where the member was taken from.
    std::string_view from;
    /// What the person closes and opens again to start anew.
    std::string_view form = "formulář";
    /// The list's key in the saved record: a refusal names each member to the page by it and the member's key,
    /// "procedures.12", and a field of a member as "procedures.12.count".
    std::string_view list = {};
    /// Where the feature names a field after its member, as its form does ("Počet výkonu 09543", of a member that the
    /// station took off "Počet odebraného výkonu 09543"), a field changed elsewhere is refused as a record's field is.
    std::function<std::string(std::string_view label, const std::string& member, bool removed)> field_label = {};
    /// How the form names a member, "Výkon 09543"; its name alone where none.
    std::function<std::string(const std::string& member)> member_label = {};
    /// The feature's sentence for a member that this station changed and another removed.
    std::function<std::string(const std::string& member)> removed_elsewhere = {};
};

/// A member of a list as its values, with its key (none for one that this station adds) and its name in a refusal.
struct ListMember {
    std::optional<std::int64_t> key;
    std::string name;
    Json values;
};

/// A member that the save stores, and why.
struct MergedMember {
    enum class Origin { stored, changed, added };
    Origin origin;
    std::optional<std::int64_t> key;
    Json values;
};

/// What a save of a list stores, decided member by member from what this station `read`, what it `sent` and what is
/// `stored` now, read under the lock that the save holds until it has written. A member that this station left as
/// read keeps what is stored, or stays removed; one added or changed elsewhere stays. A member changed here takes
/// each field that this station changed and keeps the others as stored; where another station changed the same field,
/// removed the member, or changed one that this station removes, the save is refused naming the member. A stored
/// member sent under its key that this station did not read counts as read as it is stored now. The members sent
/// come first, in their order, then those added elsewhere.
std::vector<MergedMember> merge_list(const std::vector<ListMember>& sent, const std::vector<ListMember>& read,
                                     const std::vector<ListMember>& stored, const std::vector<ComparedField>& fields,
                                     const ListWords& words);

/// The same for a list of plain keys, such as the batches of an invoice: those this station added join what is
/// stored, those it took off leave it; the rest stay as stored.
std::vector<std::int64_t> merge_keys(const std::vector<std::int64_t>& sent, const std::vector<std::int64_t>& read,
                                     const std::vector<std::int64_t>& stored);

/// The member as sent, with each compared field as the merge decided it: a member that the station left as read is
/// merged as stored, and keeps what else it was sent with.
Json as_merged(const Json& sent, const Json& merged, const std::vector<ComparedField>& fields);

/// The stored members of a list, read once and locked until the save's transaction ends: "SELECT id, each field's
/// expression `from_where`" with `params`. Each value takes the form that `sample`, a member as its record writes
/// it, gives its field; `extra` columns, after the fields, go to `also` by the member's place.
std::vector<ListMember> read_members(const Db& db, std::string_view from_where, const Params& params,
                                     const std::vector<ComparedField>& fields, const Json& sample,
                                     const std::vector<std::string>& extra = {},
                                     const std::function<void(std::size_t, const Row&, std::size_t)>& also = {});

/// What `read_members` reads of one list, for `read_members_together`.
struct MembersToRead {
    std::string_view from_where;
    Params params;
    const std::vector<ComparedField>* fields;
    Json sample;
};

/// `read_members` of several lists whose reads do not depend on each other, in one round trip where their values are
/// all the program's integer keys (`Db::each_row_together`); each list's members in the order of `lists`.
std::vector<std::vector<ListMember>> read_members_together(const Db& db, const std::vector<MembersToRead>& lists);

/// The declaration's read of the stored lines; a list declared without one is a fault of the program.
std::string_view declared_stored(const ComparedLines& declared);

/// The ids that a record holds now in a declared list of members (`ComparedLines::members`), read once by the
/// declared select with `record`, the record's id, and locked until the save's transaction ends.
std::vector<std::int64_t> read_declared_keys(const Db& db, const ComparedLines& members, const Params& record);

/// A declared list of members, merged as `merge_keys` does: `stored` as the declaration read it, `merged` what the
/// save stores.
struct MergedKeys {
    std::vector<std::int64_t> stored;
    std::vector<std::int64_t> merged;
};
MergedKeys merge_declared_keys(const Db& db, const ComparedLines& members, const Params& record,
                               const std::vector<std::int64_t>& sent, const std::vector<std::int64_t>& read);

/// What a compared save's one locked read of its record's row finds besides the save's own columns.
struct RecordRead {
    /// Every field that the save compares holds what its station read, or already what it saves.
    bool as_read = true;
    /// What the column of each declared list that lies in the row holds, in the order of the lists given.
    std::vector<std::string> lines;
    /// The fields that the command's merge took from the row are still as taken: the save's first write of the row
    /// checks them no more while this lives.
    StoredKept::Checked kept;
};

/// The one locked read of a compared save's record, in the transaction that writes it: "SELECT `columns`", the save's
/// own, handed to `own` (they come first, from 0), with whether the fields that `comparison` compares are as read,
/// the column of each list of `in_row`, and the fields that the command's merge took from the row (`kept`, none where
/// a caller sent nothing read), "`row_source`" with `row_key`, locked until the save's transaction ends. None where
/// the row is gone; a field taken by the merge that another station changed since is refused.
std::optional<RecordRead> read_record_locked(const Db& db, std::string_view columns, std::string_view row_source,
                                             const Params& row_key, const StoredComparison& comparison,
                                             const std::vector<const ComparedLines*>& in_row, StoredKept* kept,
                                             const std::function<void(const Row&)>& own);

/// The lines of a declared list that lies in its record's row, from `stored`, what its column holds: each line as
/// its record writes it, with its key; a line stored without one takes the next free key, in order, as every read of
/// the record gives it. A text that is no list holds no line.
Json lines_in_row(const ComparedLines& declared, std::string_view stored);

/// How a feature's records of a declared list are keyed and named, and the refusal's words; the fields compared are
/// the declaration's.
template <Record T>
struct ComparedList {
    /// None, or 0 and less, for a member that the save adds.
    std::function<std::optional<std::int64_t>(const T&)> key;
    std::function<std::string(const T&)> name;
    const std::vector<ComparedField>* fields = nullptr;
    ListWords words;

    /// The same with the fields that `declared` compares.
    ComparedList as_declared(const ComparedLines& declared) const {
        ComparedList list = *this;
        list.fields = declared.fields;
        return list;
    }
};

template <Record T>
struct Merged {
    MergedMember::Origin origin;
    /// None for a member added here whose key another member holds, or that had none: it takes a new one.
    std::optional<std::int64_t> key;
    T member;
};

/// `merge_list` over a feature's records.
template <Record T>
std::vector<ListMember> members_of(const std::vector<T>& records, const ComparedList<T>& list) {
    std::vector<ListMember> all;
    for (const T& record : records) {
        auto key = list.key(record);
        if (key && *key <= 0) key.reset();
        all.push_back({key, list.name(record), parse_json(to_json(record))});
    }
    return all;
}

template <Record T>
std::vector<Merged<T>> merge_compared(const std::vector<T>& sent, const std::vector<T>& read,
                                      const std::vector<ListMember>& stored, const ComparedList<T>& list) {
    std::vector<Merged<T>> merged;
    for (MergedMember& member :
         merge_list(members_of(sent, list), members_of(read, list), stored, *list.fields, list.words))
        merged.push_back({member.origin, member.key, from_json<T>(std::move(member.values))});
    return merged;
}

template <Record T>
std::vector<Merged<T>> merge_compared(const std::vector<T>& sent, const std::vector<T>& read,
                                      const std::vector<T>& stored, const ComparedList<T>& list) {
    return merge_compared(sent, read, members_of(stored, list), list);
}

/// The stored members of a declared list as `read_members` finds them, each named as the list names its records.
template <Record T>
std::vector<ListMember> read_compared(const Db& db, std::string_view from_where, const Params& params,
                                      const ComparedList<T>& list, const std::vector<std::string>& extra = {},
                                      const std::function<void(std::size_t, const Row&, std::size_t)>& also = {}) {
    auto members = read_members(db, from_where, params, *list.fields, parse_json(to_json(T{})), extra, also);
    for (ListMember& member : members) member.name = list.name(from_json<T>(member.values));
    return members;
}

/// The stored lines of a declared list (`ComparedLines::stored`), read once with `record` and locked, compared by
/// the declaration's fields.
template <Record T>
std::vector<ListMember> read_declared(const Db& db, const ComparedLines& declared, const Params& record,
                                      const ComparedList<T>& list, const std::vector<std::string>& extra = {},
                                      const std::function<void(std::size_t, const Row&, std::size_t)>& also = {}) {
    return read_compared(db, declared_stored(declared), record, list.as_declared(declared), extra, also);
}

/// The stored lines of a declared list that lies in its record's row, as `lines_in_row` finds them in `stored`; none
/// where the lines are not of the list's record.
template <Record T>
std::vector<T> stored_in_row(const ComparedLines& declared, std::string_view stored) {
    std::vector<T> lines;
    failure_of([&] { lines = from_json<std::vector<T>>(lines_in_row(declared, stored)); });
    return lines;
}

/// A list that lies in its record's row merged as `merge_compared` does, with its lines stored now as the record's
/// locked read found them (`stored_in_row`).
template <Record T>
std::vector<Merged<T>> merge_in_row(const ComparedLines& declared, const std::vector<T>& sent,
                                    const std::vector<T>& read, const std::vector<T>& stored,
                                    const ComparedList<T>& list) {
    if (declared.column.empty() || declared.fields == nullptr)
        fail("Seznam „{}“ neříká v tabulce příkazů, ve kterém sloupci záznamu leží jeho řádky.", declared.list);
    return merge_compared(sent, read, stored, list.as_declared(declared));
}

/// "`joining` AND id IN (…)" of `count` ids; a list declared without it is a fault of the program.
std::string declared_joining(const ComparedLines& declared, std::size_t count);

/// The lines sent by `ids` that the record does not hold, as the declaration's `joining` read finds them of the
/// record's patient, read once and locked as `read_declared` reads the record's own; `extra_params` are those of the
/// `extra` columns, which go first.
template <Record T>
std::vector<ListMember> read_declared_joining(
    const Db& db, const ComparedLines& declared, const Params& extra_params, std::int64_t patient,
    const std::vector<std::int64_t>& ids, const ComparedList<T>& list, const std::vector<std::string>& extra = {},
    const std::function<void(std::size_t, const Row&, std::size_t)>& also = {}) {
    Params params = extra_params;
    params.emplace_back(patient);
    for (const std::int64_t id : ids) params.emplace_back(id);
    return read_compared(db, declared_joining(declared, ids.size()), params, list.as_declared(declared), extra, also);
}

/// `as_merged` over a feature's records.
template <Record T>
T as_merged(const T& sent, const T& merged, const std::vector<ComparedField>& fields) {
    return from_json<T>(as_merged(parse_json(to_json(sent)), parse_json(to_json(merged)), fields));
}

}  // namespace talvoran
