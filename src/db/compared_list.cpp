/*
 * Merges a list edited on one station with what other stations stored meanwhile, by comparing
 * three states: as read, as sent and as stored now. The reading functions lock the stored rows and
 * bring them into the JSON shape of a sample, so that `merge_list` can compare them field by
 * field. A field changed on one side only is taken from that side; a field changed differently on
 * both is refused by a `Failure` that names it. Lists that are bare keys go through `merge_keys`,
 * which has no fields to compare and refuses nothing.
 */
#include "db/compared_list.h"

#include <fmt/format.h>

#include <algorithm>
#include <exception>
#include <map>
#include <set>

#include "core/dates.h"
#include "core/decimal.h"
#include "core/failure.h"
#include "core/text.h"
#include "db/params.h"
#include "db/rows.h"

namespace talvoran {
namespace {

/// As a refusal of a record's field says it.
constexpr std::string_view kept_in_form =
    "Nic nebylo uloženo a co jste zapsali, zůstalo ve formuláři: uložená hodnota je uvedena u pole; uložením znovu ji "
    "přepíšete.";

std::string nothing_saved(const ListWords& words) {
    return fmt::format(
        "Nic nebylo uloženo a co jste zapsali, zůstalo ve formuláři: uložte znovu, nebo {} zavřete a otevřete znovu.",
        words.form);
}

// A missing field reads as "null", so `same` treats it as equal to a field that holds null.
std::string text_of(const Json* value) {
    return value ? to_json(*value) : std::string("null");
}

/// "procedures.12", or "procedures.12.count" for a field of the member.
std::string key_of(const ListWords& words, const std::optional<std::int64_t>& member, std::string_view field = {}) {
    // Empty parts leave no stray dot: without a list name the key is "12.count", and without a
    // member it is "procedures.count".
    std::string key = member ? std::to_string(*member) : std::string();
    if (!words.list.empty()) key = key.empty() ? std::string(words.list) : fmt::format("{}.{}", words.list, key);
    if (!field.empty()) key = key.empty() ? std::string(field) : fmt::format("{}.{}", key, field);
    return key;
}

/// A stored value as a person reads it: a number, or a decimal field's text, with a decimal comma and no trailing
/// zeros.
std::optional<std::string> shown(const Json* value, const ComparedField& field) {
    if (!value || value->is_null()) return std::nullopt;
    if (const auto* text = value->as<std::string>()) {
        // The length and the dashes are tested before parsing, so only a text in the full ISO form
        // is turned into a Czech date.
        if (text->size() == 10 && (*text)[4] == '-' && (*text)[7] == '-' && Date::parse_iso(*text))
            return iso_date_to_czech(*text);
        // A text is read as a number only when the field is declared decimal: "2.500" becomes
        // "2,5" there, while a code such as "007" in another field keeps its zeros.
        const auto decimal = field.decimal ? Decimal::parse(trim_view(*text)) : std::nullopt;
        if (!decimal) return *text;
        std::string number = decimal->to_string();
        std::ranges::replace(number, '.', ',');
        return number;
    }
    if (const auto* flag = value->as<bool>()) return std::string(*flag ? "ano" : "ne");
    std::string number = to_json(*value);
    // A number that `Decimal` cannot read keeps its JSON form.
    if (const auto decimal = Decimal::parse(number)) number = decimal->to_string();
    std::ranges::replace(number, '.', ',');
    return number;
}

std::string holds(const std::optional<std::string>& text) {
    // White space alone is reported as empty, as quotes around blanks would tell the reader
    // nothing.
    if (!text || trim_view(*text).empty()) return "je nyní prázdné";
    return fmt::format("nyní obsahuje „{}“", *text);
}

/// As the save of a record's field decides it: "2,5" sent where "2.500" was read is the same.
bool same(const Json& one, const Json& other, const ComparedField& field) {
    const Json* first = one.find(field.key);
    const Json* second = other.find(field.key);
    if (!first || !second) return text_of(first) == text_of(second);
    // Asked in both directions, so the answer does not depend on which value is passed first.
    return left_as_read(*first, *second) || left_as_read(*second, *first);
}

/// The refusal of a member's fields that another station changed, each with what it holds now: in the feature's
/// words where it names fields after their member, else naming the member first.
[[noreturn]] void refuse_fields(const ListMember& member, const Json& now,
                                const std::vector<const ComparedField*>& changed, const ListWords& words,
                                bool removed) {
    // `labels`, `told` and `fields` grow in step, one entry for each changed field; the sentence
    // below relies on equal positions.
    std::vector<std::string> labels, told;
    std::vector<RefusedField> fields;
    for (const ComparedField* field : changed) {
        const auto stored = shown(now.find(field->key), *field);
        const std::string label =
            words.field_label ? words.field_label(field->label, member.name, removed) : field->label;
        labels.push_back(fmt::format("„{}“", label));
        told.push_back(fmt::format("„{}“ {}", label, holds(stored)));
        const Json* as_read = now.find(field->key);
        // The stored value goes out twice: as a person reads it, and as JSON, with null where the
        // field is missing.
        fields.push_back({key_of(words, member.key, field->key), label, stored, to_json(as_read ? *as_read : Json())});
    }
    // With a single field the sentence has already named it, so the label and the blank behind it
    // are cut off: from „Počet“ nyní obsahuje „3“ only nyní obsahuje „3“ is left. Several fields
    // keep their labels, so each value can be told apart.
    const auto said = [&](std::size_t at) {
        return at == 0 && told.size() == 1 ? told[0].substr(labels[0].size() + 1) : join(told, "; ");
    };
    std::string sentence;
    // The feature's own labels come first, even for a removed member, since `field_label` was told
    // about the removal and can word it.
    if (words.field_label) {
        sentence = fmt::format("Pole {} {}: {}. {}", join(labels, ", "), changed_elsewhere, said(0), kept_in_form);
    } else if (removed) {
        // The member is no longer on the form, so the sentence ends with `nothing_saved` and not
        // with the text that points to values shown beside the fields.
        std::vector<std::string> each;
        for (std::size_t i = 0; i < told.size(); ++i) each.push_back("pole " + told[i]);
        sentence = fmt::format("{} „{}“, kterou jste odebrali, mezitím změnila jiná stanice: {}. {}", words.member,
                               member.name, join(each, "; "), nothing_saved(words));
    } else {
        sentence = fmt::format("{} „{}“: pole {} {}: {}. {}", words.at_member, member.name, join(labels, ", "),
                               changed_elsewhere, said(0), kept_in_form);
    }
    throw Failure(sentence, {.kind = RefusalKind::changed_elsewhere, .fields = std::move(fields)});
}

const ListMember* by_key(const std::map<std::int64_t, const ListMember*>& members, std::int64_t key) {
    const auto found = members.find(key);
    return found == members.end() ? nullptr : found->second;
}

// The map points into `members`, which must outlive it and not grow. Members without a key are
// left out, and of two with the same key the first one counts.
std::map<std::int64_t, const ListMember*> keyed(const std::vector<ListMember>& members) {
    std::map<std::int64_t, const ListMember*> found;
    for (const ListMember& member : members)
        if (member.key) found.emplace(*member.key, &member);
    return found;
}

/// A member that this station took off: refused where another station changed it since it was read.
void check_removed(const ListMember& was, const ListMember* now, const std::vector<ComparedField>& fields,
                   const ListWords& words) {
    // Another station removed the member as well, so both agree and there is nothing to refuse.
    if (!now) return;
    std::vector<const ComparedField*> changed;
    for (const ComparedField& field : fields)
        if (!same(was.values, now->values, field)) changed.push_back(&field);
    // One changed field is enough to stop the removal, which would otherwise throw away the other
    // station's work unseen. The name told is the one stored now.
    if (!changed.empty()) refuse_fields(*now, now->values, changed, words, true);
}

/// A member that this station changed: each field that it changed must hold what it read, or already what it saves;
/// every other field keeps what is stored.
Json changed_member(const ListMember& sent, const ListMember& was, const ListMember& now,
                    const std::vector<ComparedField>& fields, const ListWords& words) {
    // Suppose a field was read as 2. Sent as 3, it is saved when the store holds 2 or already 3,
    // and refused when the store holds 5. Sent as 2, it was not touched here, and the stored 5
    // replaces it.
    Json values = sent.values;
    std::vector<const ComparedField*> changed;
    for (const ComparedField& field : fields) {
        const Json* stored = now.values.find(field.key);
        if (same(sent.values, was.values, field)) {
            // The stored value is taken over only where both documents have the field, so merging
            // does not add fields to what was sent.
            if (Json* own = values.find(field.key); own && stored) *own = *stored;
            continue;
        }
        if (same(now.values, was.values, field) || same(now.values, sent.values, field)) continue;
        changed.push_back(&field);
    }
    // Conflicts are collected over all fields first, so one refusal lists them together.
    if (!changed.empty()) refuse_fields(sent, now.values, changed, words, false);
    return values;
}

}  // namespace

// The result follows the order of `sent`, then come members that other stations added, in the
// order of `stored`. With 1, 2, 3 read, then 3, 1 and a new member sent, and 1, 2, 3, 4 stored
// with nothing else changed, it is 3, 1, the new one, 4. Member 2 is missing from the result,
// which is how a removal shows. A refusal is thrown, so no partial list comes back.
std::vector<MergedMember> merge_list(const std::vector<ListMember>& sent, const std::vector<ListMember>& read,
                                     const std::vector<ListMember>& stored, const std::vector<ComparedField>& fields,
                                     const ListWords& words) {
    const auto read_keys = keyed(read);
    const auto stored_keys = keyed(stored);
    // Keys that were sent but never read are left out here; the loop over `sent` decides about
    // them.
    std::set<std::int64_t> sent_keys;
    for (const ListMember& member : sent)
        if (member.key && read_keys.contains(*member.key)) sent_keys.insert(*member.key);

    // A key that was read and not sent back was taken off on this station.
    for (const auto& [key, was] : read_keys)
        if (!sent_keys.contains(key)) check_removed(*was, by_key(stored_keys, key), fields, words);

    std::vector<MergedMember> merged;
    std::set<std::int64_t> taken;
    for (const ListMember& member : sent) {
        const ListMember* was = member.key ? by_key(read_keys, *member.key) : nullptr;
        // A stored member sent under its key that this station did not read, it read since: as stored now.
        if (!was && member.key && !read_keys.contains(*member.key)) was = by_key(stored_keys, *member.key);
        // `was` is found only through a key, so the key may be dereferenced on the right side. A
        // key sent a second time fails the insert, and that repeated member is handled as a new
        // one.
        if (!was || !taken.insert(*member.key).second) {
            // Added here: a key that another member holds is not taken over.
            std::optional<std::int64_t> key;
            // The key stays only when no stored member has it and no earlier sent member took it;
            // otherwise the new member goes on without a key.
            if (member.key && !stored_keys.contains(*member.key) && taken.insert(*member.key).second) key = member.key;
            merged.push_back({MergedMember::Origin::added, key, member.values});
            continue;
        }
        // Null when another station removed the member after this one read it.
        const ListMember* now = by_key(stored_keys, *member.key);
        const bool changed_here = std::ranges::any_of(
            fields, [&](const ComparedField& field) { return !same(member.values, was->values, field); });
        if (!changed_here) {
            // Left as read: what is stored now, or nothing where another station removed it.
            if (now) merged.push_back({MergedMember::Origin::stored, now->key, now->values});
            continue;
        }
        // This station's edit would have no row to go to, and quietly adding the member again
        // would undo the other station's removal, so the save is refused.
        if (!now) {
            const std::string sentence =
                words.removed_elsewhere
                    ? words.removed_elsewhere(member.name)
                    : fmt::format("{} „{}“, kterou jste upravili, mezitím jiná stanice {} odebrala. {}", words.member,
                                  member.name, words.from, nothing_saved(words));
            throw Failure(sentence, {.kind = RefusalKind::deleted_elsewhere,
                                     .fields = {{key_of(words, member.key),
                                                 words.member_label ? words.member_label(member.name) : member.name,
                                                 std::nullopt}}});
        }
        merged.push_back(
            {MergedMember::Origin::changed, member.key, changed_member(member, *was, *now, fields, words)});
    }
    // A stored member that this station read is skipped here: it was either merged above or taken
    // off on purpose.
    for (const ListMember& member : stored)
        if (member.key && !read_keys.contains(*member.key) && taken.insert(*member.key).second)
            merged.push_back({MergedMember::Origin::stored, member.key, member.values});
    return merged;
}

Json as_merged(const Json& sent, const Json& merged, const std::vector<ComparedField>& fields) {
    // Fields not listed in `fields` stay as sent, and a decided value replaces one only where the
    // sent document has that field.
    Json values = sent;
    for (const ComparedField& field : fields)
        if (const Json* decided = merged.find(field.key); decided)
            if (Json* own = values.find(field.key); own) *own = *decided;
    return values;
}

namespace {

/// A stored text in the form that `sample` has: a whole number, a flag, a number, or a text; none stays null.
Json in_form_of(const std::optional<std::string>& stored, const Json* sample) {
    // The database may hold NULL where the form shows empty text. Giving "" for a text sample
    // keeps that from looking like a change.
    if (!stored) return sample && sample->as<std::string>() ? Json(std::string()) : Json();
    if (sample) {
        if (sample->as<bool>()) return Json(*stored == "1");
        if (sample->as<std::int64_t>() || sample->as<double>()) {
            if (const auto number = Decimal::parse(trim_view(*stored))) {
                // A whole-number sample gets a whole number only if the stored value is one:
                // "2.000" gives 2, while "2.5" stays 2.5 and is not cut.
                if (sample->as<std::int64_t>() && number->rounded(0) == *number)
                    return Json(static_cast<std::int64_t>(number->to_double()));
                return Json(number->to_double());
            }
        }
    }
    // Reached for a text sample, for no sample, and for a stored text that is not a number
    // although the sample is one.
    return Json(*stored);
}

}  // namespace

namespace {

std::string members_read(std::string_view from_where, const std::vector<ComparedField>& fields,
                         const std::vector<std::string>& extra) {
    // The order of columns is a contract: the id at 0, the fields from 1 on, then the extra ones.
    // `member_of` and `read_members` find their columns by these positions.
    std::vector<std::string> columns{"CAST(id AS SIGNED)"};
    for (const ComparedField& field : fields) columns.push_back(fmt::format("({})", field.expression));
    columns.insert(columns.end(), extra.begin(), extra.end());
    // `FOR UPDATE` holds the rows only until the transaction ends, so the read, the merge and the
    // write belong in one transaction.
    return fmt::format("SELECT {} {} FOR UPDATE", join(columns, ", "), from_where);
}

ListMember member_of(const Row& row, const std::vector<ComparedField>& fields, const Json& sample) {
    // The sample decides which fields a member has: a column whose key is not in it is read and
    // then ignored. The member's name is left empty.
    Json values = sample;
    const auto id = row.get<std::int64_t>(0);
    if (Json* key = values.find("id")) *key = Json(id);
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (Json* value = values.find(fields[i].key))
            *value = in_form_of(row.get<std::optional<std::string>>(i + 1), sample.find(fields[i].key));
    return {id, {}, std::move(values)};
}

}  // namespace

std::vector<ListMember> read_members(const Db& db, std::string_view from_where, const Params& params,
                                     const std::vector<ComparedField>& fields, const Json& sample,
                                     const std::vector<std::string>& extra,
                                     const std::function<void(std::size_t, const Row&, std::size_t)>& also) {
    std::vector<ListMember> members;
    db.each_row(members_read(from_where, fields, extra), params, [&](const Row& row) {
        // Called before the member is added, so `members.size()` is the index it is about to get.
        // The last argument is the first extra column: 4 when there are three fields.
        if (also) also(members.size(), row, fields.size() + 1);
        members.push_back(member_of(row, fields, sample));
    });
    return members;
}

std::vector<std::vector<ListMember>> read_members_together(const Db& db, const std::vector<MembersToRead>& lists) {
    // Sized before the reads are built, because each callback writes into its own place by index.
    // The callbacks also refer to `lists` and `all`, so they must run before this function
    // returns.
    std::vector<std::vector<ListMember>> all(lists.size());
    std::vector<Db::Read> reads;
    for (std::size_t at = 0; at < lists.size(); ++at) {
        const MembersToRead& list = lists[at];
        reads.push_back(
            {members_read(list.from_where, *list.fields, {}), list.params,
             [&all, &list, at](const Row& row) { all[at].push_back(member_of(row, *list.fields, list.sample)); }});
    }
    db.each_row_together(reads);
    return all;
}

std::vector<std::int64_t> merge_keys(const std::vector<std::int64_t>& sent, const std::vector<std::int64_t>& read,
                                     const std::vector<std::int64_t>& stored) {
    // A stored key stays if it was sent or if this station never read it; a sent key is added if
    // it was not read. With 1, 2, 3 read, 1, 3, 5 sent and 1, 2, 4 stored, the result is 1, 4, 5:
    // key 2 was removed here and key 3 elsewhere.
    const std::set<std::int64_t> was(read.begin(), read.end());
    const std::set<std::int64_t> now(sent.begin(), sent.end());
    std::vector<std::int64_t> merged;
    std::set<std::int64_t> taken;
    for (const std::int64_t key : stored)
        if ((now.contains(key) || !was.contains(key)) && taken.insert(key).second) merged.push_back(key);
    for (const std::int64_t key : sent)
        if (!was.contains(key) && taken.insert(key).second) merged.push_back(key);
    return merged;
}

std::optional<RecordRead> read_record_locked(const Db& db, std::string_view columns, std::string_view row_source,
                                             const Params& row_key, const StoredComparison& comparison,
                                             const std::vector<const ComparedLines*>& in_row, StoredKept* kept,
                                             const std::function<void(const Row&)>& own) {
    // The save's own columns come first as plain text, so their number is not known here and the
    // later ones are found from the end of the row. Of 11 columns, with two lists and three
    // checks, the as-read flag is at 11 - 1 - 2 - 3 = 5.
    std::vector<std::string> read{std::string(columns), fmt::format("({})", comparison.as_read())};
    for (const ComparedLines* lines : in_row) {
        // A list without a declared column is reported by its name before any statement is sent.
        if (lines->column.empty())
            fail("Seznam „{}“ neříká v tabulce příkazů, ve kterém sloupci záznamu leží jeho řádky.", lines->list);
        read.push_back(fmt::format("`{}`", lines->column));
    }
    const std::string taken = kept ? kept->check_columns() : std::string();
    if (!taken.empty()) read.push_back(taken);
    Params params;
    // Parameters follow the order of placeholders in the statement: those of the comparison in the
    // select list, then those of the row key. `columns` must therefore contain no placeholder.
    comparison.add_params(params);
    params.insert(params.end(), row_key.begin(), row_key.end());
    std::optional<RecordRead> found;
    std::exception_ptr refused;
    db.each_row(fmt::format("SELECT {} {} FOR UPDATE", join(read, ", "), row_source), params, [&](const Row& row) {
        // Only the first row counts; later rows, and those after a failure, are passed over.
        if (found || refused) return;
        try {
            // `own` is called without a test, so it must be set. It may throw to refuse the save.
            own(row);
            // The runner's columns follow the save's own.
            const std::size_t first = row.size() - 1 - in_row.size() - (taken.empty() ? 0 : kept->check_count());
            RecordRead record;
            record.as_read = row.get<std::int64_t>(first) != 0;
            for (std::size_t i = 0; i < in_row.size(); ++i)
                record.lines.push_back(row.get<std::optional<std::string>>(first + 1 + i).value_or(""));
            if (!taken.empty()) record.kept = kept->checked_in(row, first + 1 + in_row.size());
            found.emplace(std::move(record));
        } catch (...) {
            // The exception is kept and thrown again once `each_row` has returned, so it does not
            // pass through the database code in the middle of a result.
            refused = std::current_exception();
        }
    });
    if (refused) std::rethrow_exception(refused);
    // Empty when no row matched, which callers can tell from a record whose `as_read` is false.
    return found;
}

Json lines_in_row(const ComparedLines& declared, std::string_view stored) {
    // Text that does not parse, or is not an array, counts as a list without lines.
    auto lines = try_parse_json(stored).value_or(Json());
    auto* all = lines.as<Json::Array>();
    if (all == nullptr) return Json(Json::Array());
    const auto key_of_line = [](const Json& line) -> std::optional<std::int64_t> {
        const Json* key = line.find("id");
        // Only a whole number above zero is accepted as a line's key; 0, null or a text counts as
        // having none.
        const auto* whole = key ? key->as<std::int64_t>() : nullptr;
        return whole && *whole > 0 ? std::optional(*whole) : std::nullopt;
    };
    // The highest key is found before any is given out, so a new key cannot meet one further down
    // the array: lines with 4, none and 2 become 4, 5 and 2.
    std::int64_t last = 0;
    for (const Json& line : *all)
        if (const auto key = key_of_line(line)) last = std::max(last, *key);
    for (Json& line : *all) {
        auto* members = line.as<Json::Object>();
        if (members == nullptr)
            fail("Řádky seznamu „{}“ uložené v záznamu nejsou řádky, ale {}.", declared.list, to_json(line));
        if (key_of_line(line)) continue;
        // An unusable "id" is overwritten in its place, and one is appended only where the line
        // has none, so a line does not end up with two.
        if (Json* key = line.find("id"))
            *key = Json(++last);
        else
            members->emplace_back("id", Json(++last));
    }
    return lines;
}

std::string declared_joining(const ComparedLines& declared, std::size_t count) {
    if (declared.joining.empty() || declared.fields == nullptr)
        fail("Seznam „{}“ neříká v tabulce příkazů, jak se čtou řádky, které záznam přebírá.", declared.list);
    // The caller binds the parameters of `joining` first and then exactly `count` ids, which must
    // be at least one because SQL has no empty IN list.
    return fmt::format("{} AND id IN ({})", declared.joining, placeholders(count));
}

std::string_view declared_stored(const ComparedLines& declared) {
    if (declared.stored.empty() || declared.fields == nullptr)
        fail("Seznam „{}“ neříká v tabulce příkazů, jak se čtou jeho uložené řádky.", declared.list);
    // The view points into `declared`, which has to outlive its use.
    return declared.stored;
}

std::vector<std::int64_t> read_declared_keys(const Db& db, const ComparedLines& members, const Params& record) {
    if (members.members.empty() || members.row.empty())
        fail("Seznam „{}“ neříká v tabulce příkazů, jak se čtou jeho uložené členy.", members.list);
    std::vector<std::int64_t> keys;
    // The first column of the declared statement must be the member's key. Reading in the order of
    // ids gives a steady result and lets stations lock the rows in the same order.
    db.each_row(fmt::format("{} ORDER BY id FOR UPDATE", members.row), record,
                [&](const Row& row) { keys.push_back(row.get<std::int64_t>(0)); });
    return keys;
}

MergedKeys merge_declared_keys(const Db& db, const ComparedLines& members, const Params& record,
                               const std::vector<std::int64_t>& sent, const std::vector<std::int64_t>& read) {
    // The stored keys are read under lock before merging, so within the same transaction the merge
    // rests on a state that others cannot change. Returning both lists lets the caller see the
    // difference: a key in `stored` but not in `merged` was taken off.
    MergedKeys keys{.stored = read_declared_keys(db, members, record), .merged = {}};
    keys.merged = merge_keys(sent, read, keys.stored);
    return keys;
}

}  // namespace talvoran
