#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/compared_save.h"
#include "records/json.h"
#include "records/reader.h"
#include "records/writer.h"

namespace talvoran {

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

/// A declared list of records: how a member is keyed and named, the fields compared, and the refusal's words.
template <Record T>
struct ComparedList {
    /// None, or 0 and less, for a member that the save adds.
    std::function<std::optional<std::int64_t>(const T&)> key;
    std::function<std::string(const T&)> name;
    const std::vector<ComparedField>* fields;
    ListWords words;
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
std::vector<Merged<T>> merge_compared(const std::vector<T>& sent, const std::vector<T>& read,
                                      const std::vector<T>& stored, const ComparedList<T>& list) {
    const auto members = [&](const std::vector<T>& records) {
        std::vector<ListMember> all;
        for (const T& record : records) {
            auto key = list.key(record);
            if (key && *key <= 0) key.reset();
            all.push_back({key, list.name(record), parse_json(to_json(record))});
        }
        return all;
    };
    std::vector<Merged<T>> merged;
    for (MergedMember& member : merge_list(members(sent), members(read), members(stored), *list.fields, list.words))
        merged.push_back({member.origin, member.key, from_json<T>(std::move(member.values))});
    return merged;
}

}  // namespace talvoran
