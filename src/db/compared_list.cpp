#include "db/compared_list.h"

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <set>

#include "core/decimal.h"
#include "core/text.h"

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

std::string text_of(const Json* value) {
    return value ? to_json(*value) : std::string("null");
}

/// A stored value as a person reads it: a number, or a decimal field's text, with a decimal comma and no trailing
/// zeros.
std::optional<std::string> shown(const Json* value, const ComparedField& field) {
    if (!value || value->is_null()) return std::nullopt;
    if (const auto* text = value->as<std::string>()) {
        const auto decimal = field.decimal ? Decimal::parse(trim_view(*text)) : std::nullopt;
        if (!decimal) return *text;
        std::string number = decimal->to_string();
        std::ranges::replace(number, '.', ',');
        return number;
    }
    if (const auto* flag = value->as<bool>()) return std::string(*flag ? "ano" : "ne");
    std::string number = to_json(*value);
    if (const auto decimal = Decimal::parse(number)) number = decimal->to_string();
    std::ranges::replace(number, '.', ',');
    return number;
}

std::string holds(const std::optional<std::string>& text) {
    if (!text || trim_view(*text).empty()) return "je nyní prázdné";
    return fmt::format("nyní obsahuje „{}“", *text);
}

/// A line's field as a refusal names it: the line's key and the field's, „12.quantity“; a line alone by its key.
std::string line_key(const std::optional<std::int64_t>& member, std::string_view field = {}) {
    const std::string key = member ? std::to_string(*member) : std::string("0");
    return field.empty() ? key : fmt::format("{}.{}", key, field);
}

bool same(const Json& one, const Json& other, const ComparedField& field) {
    return text_of(one.find(field.key)) == text_of(other.find(field.key));
}

const ListMember* by_key(const std::map<std::int64_t, const ListMember*>& members, std::int64_t key) {
    const auto found = members.find(key);
    return found == members.end() ? nullptr : found->second;
}

std::map<std::int64_t, const ListMember*> keyed(const std::vector<ListMember>& members) {
    std::map<std::int64_t, const ListMember*> found;
    for (const ListMember& member : members)
        if (member.key) found.emplace(*member.key, &member);
    return found;
}

/// A member that this station took off: refused where another station changed it since it was read.
void check_removed(const ListMember& was, const ListMember* now, const std::vector<ComparedField>& fields,
                   const ListWords& words) {
    if (!now) return;
    std::vector<std::string> changed;
    std::vector<RefusedField> named;
    for (const ComparedField& field : fields)
        if (!same(was.values, now->values, field)) {
            const auto stored = shown(now->values.find(field.key), field);
            changed.push_back(fmt::format("pole „{}“ {}", field.label, holds(stored)));
            named.push_back({line_key(now->key, field.key), field.label, stored});
        }
    if (changed.empty()) return;
    throw Failure(fmt::format("{} „{}“, kterou jste odebrali, mezitím změnila jiná stanice: {}. {}", words.member,
                              now->name, join(changed, "; "), nothing_saved(words)),
                  {.kind = RefusalKind::changed_elsewhere, .fields = std::move(named)});
}

/// A member that this station changed: each field that it changed must hold what it read, or already what it saves;
/// every other field keeps what is stored.
Json changed_member(const ListMember& sent, const ListMember& was, const ListMember& now,
                    const std::vector<ComparedField>& fields, const ListWords& words) {
    Json values = sent.values;
    std::vector<std::string> labels, told;
    std::vector<RefusedField> named;
    for (const ComparedField& field : fields) {
        const Json* stored = now.values.find(field.key);
        if (same(sent.values, was.values, field)) {
            if (Json* own = values.find(field.key); own && stored) *own = *stored;
            continue;
        }
        if (same(now.values, was.values, field) || same(now.values, sent.values, field)) continue;
        labels.push_back(fmt::format("„{}“", field.label));
        told.push_back(fmt::format("„{}“ {}", field.label, holds(shown(stored, field))));
        named.push_back({line_key(sent.key, field.key), field.label, shown(stored, field)});
    }
    if (labels.empty()) return values;
    const std::string said = labels.size() == 1
                                 ? fmt::format("{} „{}“: pole {} {}: {}. {}", words.at_member, sent.name, labels[0],
                                               changed_elsewhere, told[0].substr(labels[0].size() + 1), kept_in_form)
                                 : fmt::format("{} „{}“: pole {} {}: {}. {}", words.at_member, sent.name,
                                               join(labels, ", "), changed_elsewhere, join(told, "; "), kept_in_form);
    throw Failure(said, {.kind = RefusalKind::changed_elsewhere, .fields = std::move(named)});
}

}  // namespace

std::vector<MergedMember> merge_list(const std::vector<ListMember>& sent, const std::vector<ListMember>& read,
                                     const std::vector<ListMember>& stored, const std::vector<ComparedField>& fields,
                                     const ListWords& words) {
    const auto read_keys = keyed(read);
    const auto stored_keys = keyed(stored);
    std::set<std::int64_t> sent_keys;
    for (const ListMember& member : sent)
        if (member.key && read_keys.contains(*member.key)) sent_keys.insert(*member.key);

    for (const auto& [key, was] : read_keys)
        if (!sent_keys.contains(key)) check_removed(*was, by_key(stored_keys, key), fields, words);

    std::vector<MergedMember> merged;
    std::set<std::int64_t> taken;
    for (const ListMember& member : sent) {
        const ListMember* was = member.key ? by_key(read_keys, *member.key) : nullptr;
        // A stored member sent under its key that this station did not read, it read since: as stored now.
        if (!was && member.key && !read_keys.contains(*member.key)) was = by_key(stored_keys, *member.key);
        if (!was || !taken.insert(*member.key).second) {
            // Added here: a key that another member holds is not taken over.
            std::optional<std::int64_t> key;
            if (member.key && !stored_keys.contains(*member.key) && taken.insert(*member.key).second) key = member.key;
            merged.push_back({MergedMember::Origin::added, key, member.values});
            continue;
        }
        const ListMember* now = by_key(stored_keys, *member.key);
        const bool changed_here = std::ranges::any_of(
            fields, [&](const ComparedField& field) { return !same(member.values, was->values, field); });
        if (!changed_here) {
            // Left as read: what is stored now, or nothing where another station removed it.
            if (now) merged.push_back({MergedMember::Origin::stored, now->key, now->values});
            continue;
        }
        if (!now)
            throw Failure(
                fmt::format("{} „{}“, kterou jste upravili, mezitím jiná stanice {} odebrala. {}", words.member,
                            member.name, words.from, nothing_saved(words)),
                {.kind = RefusalKind::deleted_elsewhere, .fields = {{line_key(member.key), member.name, {}}}});
        merged.push_back(
            {MergedMember::Origin::changed, member.key, changed_member(member, *was, *now, fields, words)});
    }
    for (const ListMember& member : stored)
        if (member.key && !read_keys.contains(*member.key) && taken.insert(*member.key).second)
            merged.push_back({MergedMember::Origin::stored, member.key, member.values});
    return merged;
}

std::vector<std::int64_t> merge_keys(const std::vector<std::int64_t>& sent, const std::vector<std::int64_t>& read,
                                     const std::vector<std::int64_t>& stored) {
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

}  // namespace talvoran
