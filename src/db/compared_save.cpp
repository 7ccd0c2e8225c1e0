/*
 * Keeps stations that save or delete the same row from silently overwriting each other, by
 * weighing three versions of a field: as the screen read it, as it is sent, and as the row stores
 * it now. Fields that the station left alone are filled from the row under a lock, and what was
 * found there is remembered for the command's later transactions to check. Fields that it changed
 * become extra conditions of the UPDATE or DELETE; when no row matches, a second read finds what
 * differs and throws a refusal naming it. The merge rewrites both the sent and the read values, so
 * it has to run before the comparison is built from them.
 */
#include "db/compared_save.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <exception>

#include "core/dates.h"
#include "core/decimal.h"
#include "core/text.h"

namespace talvoran {
namespace {

/// The value as the statement binds it; arrays and objects are not compared.
std::optional<Param> param_of(const Json& value) {
    // An empty Param stands for SQL NULL and can be compared like other values; nullopt is
    // different and tells the callers to skip the field.
    if (value.is_null()) return Param();
    if (const auto* text = value.as<std::string>()) return Param(*text);
    if (const auto* flag = value.as<bool>()) return Param(*flag ? 1 : 0);
    if (const auto* whole = value.as<std::int64_t>()) return Param(*whole);
    if (const auto* number = value.as<double>()) return Param(*number);
    return std::nullopt;
}

bool is_iso_date(std::string_view text) {
    // The length and the dashes are checked before parsing, so a date followed by a time, 19
    // characters long, is no ISO date here whatever the parser would accept.
    return text.size() == 10 && text[4] == '-' && text[7] == '-' && Date::parse_iso(text).has_value();
}

/// Digits, a sign and at most one point: "2.500", "-3"; `places` asks for the point. Short enough to be a column's.
bool is_decimal_text(std::string_view text, bool places) {
    // One leading minus is dropped before the length is counted; a lone "-" then becomes empty and
    // is refused, and a plus sign fails the digit check.
    if (text.starts_with('-')) text.remove_prefix(1);
    const auto point = text.find('.');
    if (text.empty() || text.size() > 30 || (places && point == std::string_view::npos)) return false;
    // Refuses ".5" and "5.". Without a point, `point` is npos and npos + 1 wraps to 0, which
    // cannot equal the size of a text already known not to be empty.
    if (point == 0 || point + 1 == text.size()) return false;
    // Only the first point is passed over, so "1.2.3" fails at its second one.
    for (std::size_t i = 0; i < text.size(); ++i)
        if (i != point && (text[i] < '0' || text[i] > '9')) return false;
    return true;
}

}  // namespace

bool left_as_read(const Json& was, const Json& now) {
    // Equal JSON settles it for every kind of value, arrays and objects included; past this line
    // only two strings can still count as the same.
    if (to_json(was) == to_json(now)) return true;
    const auto* read = was.as<std::string>();
    const auto* sent = now.as<std::string>();
    if (!read || !sent) return false;
    // The text read must have a point, the text sent need not: "2.500" and "2.5" are equal, while
    // a code read as "007" and sent as "7" stays a change, as the one read has no point.
    if (is_decimal_text(*read, true) && is_decimal_text(*sent, false))
        return Decimal::parse(*read) == Decimal::parse(*sent);
    // Only a read text that is not ISO itself is normalized, so "5.3.2024" sent back as
    // "2024-03-05" was left alone, while two different ISO dates are a real change.
    return is_iso_date(*sent) && !is_iso_date(*read) && normalize_date_iso(trim_view(*read)) == *sent;
}

namespace {

/// "11:00:00", as the database writes a time.
bool is_stored_time(std::string_view text) {
    return text.size() == 8 && text[2] == ':' && text[5] == ':' && parse_time_hms(text).has_value();
}

bool is_plain_number(std::string_view text) {
    // The second try takes a decimal comma, so "1,15" counts as a number through "1.15".
    return Decimal::parse(trim_view(text)).has_value() || Decimal::parse(replace_all(trim(text), ",", ".")).has_value();
}

/// A stored value as the screens show it, where the field is a decimal or a date: without its trailing zeros and with
/// a comma ("2.000" is "2", "1.1500" is "1,15"), as d.m.yyyy, or a time as hours and minutes ("11:00:00" is "11:00").
/// A field is taken for one by its column, by the field's own declaration, or by what this station saved into it.
std::optional<std::string> as_shown(const Row& row, std::size_t column, const ComparedField& field,
                                    const Param& saved) {
    // A stored null is returned as no text at all, which `now_holds` then tells as empty.
    auto text = row.get<std::optional<std::string>>(column);
    if (!text) return text;
    const ColumnType::Kind kind = row.type_of_column(column).kind;
    const auto* typed = std::get_if<std::string>(&saved.value);
    // What was saved is the weakest evidence of a number, used where neither the declaration nor
    // the column tells; a text counts when it parses as one.
    const bool number_saved = std::holds_alternative<std::int64_t>(saved.value) ||
                              std::holds_alternative<double>(saved.value) || (typed && is_plain_number(*typed));
    // On the evidence of the saved value alone, the stored text must also have a point, so a
    // stored "007" keeps its zeros. A text that does not parse falls through to the date and time
    // checks and at last is returned as it is.
    if (field.decimal || kind == ColumnType::decimal || (number_saved && text->find('.') != std::string::npos)) {
        if (const auto number = Decimal::parse(trim_view(*text))) {
            std::string shown = number->to_string();
            std::ranges::replace(shown, '.', ',');
            return shown;
        }
    }
    // The look of the text is not enough: "2024-03-05" in a text column is turned into the Czech
    // form only if the value compared with it was an ISO date too.
    if (is_iso_date(*text) && (kind == ColumnType::temporal || (typed && is_iso_date(trim_view(*typed)))))
        return iso_date_to_czech(*text);
    if (is_stored_time(*text) && (kind == ColumnType::temporal || (typed && parse_time_hms(*typed))))
        return parse_time_hms(*text)->short_form;
    return text;
}

std::string now_holds(const std::optional<std::string>& stored) {
    // Null, an empty text and one of blanks alone are told the same way, as a person sees no
    // difference between them on the screen.
    if (!stored || trim_view(*stored).empty()) return "je nyní prázdné";
    return fmt::format("nyní obsahuje „{}“", *stored);
}

/// "Pole „A“ mezitím změnila jiná stanice: nyní obsahuje „x“", each field named with what it holds now.
std::string changes_told(const std::vector<std::string>& labels, const std::vector<std::string>& changed) {
    // With one field its label is already in the sentence, so it is cut from the description
    // together with the space after it. This needs each entry of `changed` to begin with exactly
    // its entry of `labels` and one space; both are counted in bytes, so the quotation marks do no
    // harm.
    return changed.size() == 1
               ? fmt::format("Pole {} {}: {}", labels[0], changed_elsewhere, changed[0].substr(labels[0].size() + 1))
               : fmt::format("Pole {} {}: {}", join(labels, ", "), changed_elsewhere, join(changed, "; "));
}

// `labels` and `changed` run in parallel, one entry for each refused field. The words of
// `changed_elsewhere` get into the message through `changes_told`, here as in the refusal of a
// delete.
[[noreturn]] void fail_changed_elsewhere(const std::vector<std::string>& labels,
                                         const std::vector<std::string>& changed, std::vector<RefusedField> fields) {
    throw Failure(fmt::format("{}. Nic nebylo uloženo a co jste zapsali, zůstalo ve formuláři: uložená hodnota je "
                              "uvedena u pole; uložením znovu ji přepíšete.",
                              changes_told(labels, changed)),
                  {.kind = RefusalKind::changed_elsewhere, .fields = std::move(fields)});
}

[[noreturn]] void fail_delete_changed_elsewhere(const std::vector<std::string>& labels,
                                                const std::vector<std::string>& changed,
                                                std::vector<RefusedField> fields) {
    throw Failure(fmt::format("{}. Nic se nesmazalo: záznam je uložen jinak, než jak jej ukazovala obrazovka.",
                              changes_told(labels, changed)),
                  {.kind = RefusalKind::changed_elsewhere, .fields = std::move(fields)});
}

/// Texts byte for byte: a collation that ignores case or accents would let such a change pass unseen.
std::string equals(const std::string& expression, const Param& value) {
    // The null-safe <=> makes NULL equal to NULL. With a plain = the comparison would yield NULL,
    // and a row whose field was read as null would never match.
    return std::holds_alternative<std::string>(value.value)
               ? fmt::format("CAST(({}) AS BINARY) <=> CAST(? AS BINARY)", expression)
               : fmt::format("({}) <=> ?", expression);
}

/// What `equals` finds, for a value read back from the row: a text byte for byte, a number as a number.
bool holds_as(const std::optional<std::string>& stored, const Param& value) {
    // A null matches a stored null alone; a stored empty text is a different value.
    if (std::holds_alternative<std::monostate>(value.value)) return !stored;
    if (!stored) return false;
    if (const auto* text = std::get_if<std::string>(&value.value)) return *stored == *text;
    const auto number = Decimal::parse(trim_view(*stored));
    // The number is compared by value as well as by its text, so a whole 2 is found in a column
    // that gives back "2.00".
    if (const auto* whole = std::get_if<std::int64_t>(&value.value))
        return *stored == std::to_string(*whole) || (number && *number == Decimal(*whole));
    if (const auto* decimal = std::get_if<Decimal>(&value.value)) return number && *number == *decimal;
    if (const auto* floating = std::get_if<double>(&value.value)) {
        char* end = nullptr;
        const double parsed = std::strtod(stored->c_str(), &end);
        // The whole text must have been used up: an empty one, or "2.5 kg", is not the number at
        // its beginning.
        return end != stored->c_str() && *end == '\0' && parsed == *floating;
    }
    // A value of another kind cannot be confirmed, so it counts as changed.
    return false;
}

std::optional<std::int64_t> whole_number(std::string_view text) {
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The text must be a number to its last character: "12.0", "12 " and a value too large for 64
    // bits all give nothing, rather than a part or a clipped number.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

/// The select's columns at the top level, outside parentheses and quotes: each expression by its alias.
std::map<std::string, std::string, std::less<>> expressions_by_alias(std::string_view select) {
    std::map<std::string, std::string, std::less<>> found;
    const auto add = [&](std::string_view item) {
        // The last " AS " is the one before the alias: in "CAST(a AS CHAR) AS b" the earlier one
        // belongs to the cast. A column without any is left out and so is not compared.
        const auto as = item.rfind(" AS ");
        if (as != std::string_view::npos) found[trim(item.substr(as + 4))] = trim(item.substr(0, as));
    };
    if (select.starts_with("SELECT ")) select.remove_prefix(7);
    int depth = 0;
    char quote = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < select.size(); ++i) {
        const char c = select[i];
        // Inside quotes, commas and parentheses are plain text. A doubled quote, as in 'it''s',
        // closes and at once opens again, which leaves the state right.
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '\'' || c == '"' || c == '`') {
            quote = c;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')') {
            --depth;
        } else if (depth == 0 && c == ',') {
            // Only a comma at depth 0 ends a column, so "IFNULL(a, 0) AS b" stays one item.
            add(select.substr(start, i - start));
            start = i + 1;
        } else if (depth == 0 && (c == ' ' || c == '\n') && select.substr(i + 1).starts_with("FROM ")) {
            // Cut before the top-level FROM, so that the `add` after the loop sees just the last
            // column; a FROM of a subselect lies inside parentheses and does not end the scan.
            select = select.substr(0, i);
            break;
        }
    }
    // No comma follows the last column, so it is added here.
    add(select.substr(start));
    return found;
}

}  // namespace

// `StoredKept` and `StoredComparison` keep pointers to the elements of the vector they are given,
// so the result must outlive them and must not be resized meanwhile.
std::vector<ComparedField> compared_fields_of(std::string_view select, const Fields& row, const FieldLabels& labels) {
    const auto expressions = expressions_by_alias(select);
    std::vector<ComparedField> fields;
    for (const Field& field : row.all()) {
        if (field.key.empty()) continue;
        const auto expression = expressions.find(field.column_name);
        // A field that the select does not read under its alias has no expression to compare by,
        // and is left out without an error.
        if (expression == expressions.end()) continue;
        const auto label = labels.find(field.key);
        fields.push_back({.key = field.key,
                          .label = label == labels.end() ? field.column_name : label->second,
                          .expression = expression->second,
                          .type = field.type,
                          .null_as_empty = field.conversion == Conversion::null_as_empty});
    }
    return fields;
}

namespace {

/// What the row stores, in the form of the value that the screen read: of its kind or, where it read none, of the
/// field's type; a null stored where the screen read a value stays null only where the record takes one.
std::optional<Json> in_form_of(const std::optional<std::string>& stored, const Json& was, const ComparedField& field) {
    // Returns nothing where the stored text has no such form; the callers of the merge then leave
    // the station's value as it was. A stored "5" becomes the integer 5 where an integer was read,
    // and stays the text "5" where a text was.
    const ValueType* type = field.type;
    const bool takes_null = type != nullptr && type->kind == ValueType::optional;
    if (takes_null) type = &type->element();
    // The value read decides first, and the declared type is asked only where the screen read
    // null. Where neither tells, the kind is json, for which a stored text gives nothing.
    const ValueType::Kind kind = was.as<std::string>()    ? ValueType::text
                                 : was.as<bool>()         ? ValueType::flag
                                 : was.as<std::int64_t>() ? ValueType::integer
                                 : was.as<double>()       ? ValueType::floating
                                 : type != nullptr        ? type->kind
                                                          : ValueType::json;
    // A nullable field takes the null itself. One that reads null as empty gets the empty value of
    // its kind, such as "" or 0, so that the merged record looks as if it had been read anew.
    if (!stored) {
        if (takes_null) return Json();
        if (!field.null_as_empty) return std::nullopt;
        if (kind == ValueType::text) return Json(std::string());
        if (kind == ValueType::flag) return Json(false);
        if (kind == ValueType::integer) return Json(std::int64_t{0});
        if (kind == ValueType::floating) return Json(0.0);
        return std::nullopt;
    }
    if (kind == ValueType::text) return Json(*stored);
    if (kind == ValueType::flag) {
        // A flag is taken from exactly "0" or "1"; another number is not forced into true.
        if (*stored == "0" || *stored == "1") return Json(*stored == "1");
        return std::nullopt;
    }
    if (kind == ValueType::integer) {
        if (const auto whole = whole_number(*stored)) return Json(*whole);
        return std::nullopt;
    }
    if (kind == ValueType::floating) {
        if (const auto number = Decimal::parse(trim_view(*stored))) return Json(number->to_double());
    }
    return std::nullopt;
}

}  // namespace

/// The lock of one saved row, by where it is read and its key.
std::string row_lock_name(std::string_view row_source, const Params& row_key) {
    // The name holds the text of the source itself, so two commands exclude each other only if
    // they word it alike. With key 7, "FROM `t` WHERE id = ?" gives "saved row FROM `t` WHERE id =
    // ? [7]".
    std::string name = fmt::format("saved row {}", row_source);
    // Null, floating and decimal key values add nothing to the name, so rows that differ in these
    // alone share one lock.
    for (const Param& value : row_key) {
        if (const auto* whole = std::get_if<std::int64_t>(&value.value)) {
            name += fmt::format(" [{}]", *whole);
        } else if (const auto* text = std::get_if<std::string>(&value.value)) {
            name += fmt::format(" [{}]", *text);
        }
    }
    return name;
}

namespace {

/// `keep_stored_where_unchanged`, giving each field that it decided on with what the row held there.
std::vector<StoredKept::Taken> take_stored(const Db& db, std::string_view row_source, const Params& row_key,
                                           Json& saved, Json& read, const std::vector<ComparedField>& fields,
                                           const std::vector<std::string_view>& as_sent) {
    // `taken`, `kept` and `columns` are filled together, so index i means the same field in all
    // three and in the row that is read.
    std::vector<StoredKept::Taken> taken;
    struct Kept {
        const ComparedField* field;
        Json* saved;
        Json* read;
    };
    std::vector<Kept> kept;
    std::vector<std::string> columns;
    Params params;
    for (const auto& field : fields) {
        if (std::ranges::find(as_sent, field.key) != as_sent.end()) continue;
        Json* was = read.find(field.key);
        Json* now = saved.find(field.key);
        // A field missing from either record, or changed by the station, is not taken; the changed
        // ones are for `StoredComparison` to judge.
        if (!was || !now || !left_as_read(*was, *now)) continue;
        auto value = param_of(*was);
        if (!value) continue;
        // Each field is read once and compared here, as the statement of `equals` would.
        columns.push_back(fmt::format("({})", field.expression));
        kept.push_back({&field, now, was});
        taken.push_back({&field, std::move(*value)});
    }
    // With nothing to take there is no query, and so the row is not locked here either.
    if (kept.empty()) return taken;
    // The expressions bring no placeholders of their own, so the key's values are all that the
    // statement binds.
    params.insert(params.end(), row_key.begin(), row_key.end());
    bool found = false;
    db.each_row(fmt::format("SELECT {} {} FOR UPDATE", join(columns, ", "), row_source), params, [&](const Row& row) {
        if (found) return;
        found = true;
        for (std::size_t i = 0; i < kept.size(); ++i) {
            const auto stored = row.get<std::optional<std::string>>(i);
            if (holds_as(stored, taken[i].seen)) continue;
            // Remembered before the value is converted: even where it has no form in the record,
            // the later checks must expect what the row really holds.
            taken[i].seen = stored ? Param(*stored) : Param();
            // Both records get the stored value, so the field still counts as left alone
            // afterwards. Read as "2.500", sent as "2.5" and now stored as "3.000", it becomes
            // "3.000" in both, and the save keeps the other station's change.
            const auto value = in_form_of(stored, *kept[i].read, *kept[i].field);
            if (!value) continue;
            *kept[i].saved = *value;
            *kept[i].read = std::move(*value);
        }
    });
    // A row gone is the save's to refuse; nothing was taken from it.
    if (!found) taken.clear();
    return taken;
}

}  // namespace

void keep_stored_where_unchanged(const Db& db, std::string_view row_source, const Params& row_key, Json& saved,
                                 Json& read, const std::vector<ComparedField>& fields,
                                 const std::vector<std::string_view>& as_sent) {
    // What was found is dropped here, so no later check follows; the row lock alone guards the
    // merge, and it lasts only as long as a transaction is open around this call.
    take_stored(db, row_source, row_key, saved, read, fields, as_sent);
}

void keep_stored_where_unchanged(Json& saved, Json& read, const std::vector<ComparedField>& fields,
                                 const std::vector<std::optional<std::string>>& stored) {
    // Stops at the shorter of the two lists; a field without a stored value beside it is left as
    // sent.
    for (std::size_t i = 0; i < fields.size() && i < stored.size(); ++i) {
        Json* was = read.find(fields[i].key);
        Json* now = saved.find(fields[i].key);
        if (!was || !now || !left_as_read(*was, *now)) continue;
        const auto value = param_of(*was);
        if (!value) continue;
        // As the statement would find it: the same bytes, or the same whole number.
        const auto* text = std::get_if<std::string>(&value->value);
        const auto* whole = std::get_if<std::int64_t>(&value->value);
        // A stored null equals neither a text nor a number. A floating value is not judged equal
        // here at all, but goes on to be taken from `stored` in its own form.
        if (std::holds_alternative<std::monostate>(value->value) ? !stored[i]
            : text                                               ? stored[i] == *text
            : whole                                              ? stored[i] == std::to_string(*whole)
                                                                 : false)
            continue;
        auto taken = in_form_of(stored[i], *was, fields[i]);
        if (!taken) continue;
        *now = *taken;
        *was = std::move(*taken);
    }
}

namespace {

/// The tables that `sql` reads from: the name after each FROM and JOIN.
void add_tables_read(std::string_view sql, std::vector<std::string>& tables) {
    for (const std::string_view word : {"FROM ", "JOIN "}) {
        // The search is for capital letters and finds each occurrence, those inside subselects
        // included.
        for (auto at = sql.find(word); at != std::string_view::npos; at = sql.find(word, at + 1)) {
            std::string_view rest = sql.substr(at + word.size());
            // Skips what may stand before a name. "FROM (SELECT a FROM `t`)" first gives "SELECT",
            // which is dropped below, and then `t` from the inner FROM.
            while (!rest.empty() && (rest.front() == ' ' || rest.front() == '`' || rest.front() == '('))
                rest.remove_prefix(1);
            const auto end = rest.find_first_of(" `)\n,");
            std::string table(rest.substr(0, end));
            if (!table.empty() && table != "SELECT" && std::ranges::find(tables, table) == tables.end())
                tables.push_back(std::move(table));
        }
    }
}

}  // namespace

// `lock_` is the first member, so the lock is taken before the row is read, and it is let go last,
// after the destructor's body has withdrawn the offer.
StoredKept::StoredKept(const Db& db, std::string_view row_source, const Params& row_key, Json& saved, Json& read,
                       const std::vector<ComparedField>& fields, const std::vector<std::string_view>& as_sent,
                       std::unique_ptr<NamedLock> lock)
    : lock_(lock ? std::move(lock) : std::make_unique<NamedLock>(db, row_lock_name(row_source, row_key))),
      row_source_(row_source),
      row_key_(row_key) {
    // Read and locked in the transaction that the command's first write takes: there the row is not read again.
    db.offer_transaction();
    offered_ = db;
    try {
        taken_ = take_stored(db, row_source, row_key, saved, read, fields, as_sent);
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the offer has to
        // be withdrawn here.
        db.withdraw_offer();
        throw;
    }
    merged_in_ = db.transaction_number();
    // The fields' expressions may read other tables through subselects, and a write to one of
    // those can change a taken value just as well.
    add_tables_read(row_source_, tables_);
    for (const Taken& taken : taken_) add_tables_read(taken.field->expression, tables_);
}

StoredKept::~StoredKept() {
    // The callbacks given to the connection hold `this`, so they must be gone before the object
    // is.
    if (watched_) watched_->stop_watching_writes();
    // Nothing took it: it wrote nothing, and ends before the lock is let go.
    if (offered_) offered_->withdraw_offer();
}

void StoredKept::watch(const Db& db) {
    // Nothing was merged, so there is nothing that a write could put back wrongly.
    if (taken_.empty()) return;
    watched_ = db;
    // The callbacks say in turn which writes matter, what to check before the first of them, and
    // two ways to read the row again at the end: as a query of its own or sent along with the
    // COMMIT. They hold `this`, which is one reason why the object cannot be copied.
    db.watch_writes(
        [this](std::string_view sql) {
            // Judged by the statement's text, so a write that merely reads one of these tables
            // counts too and costs one more check.
            return std::ranges::any_of(tables_, [&](const std::string& table) { return contains(sql, table); });
        },
        [this](const Db& on) { check_locked(on); }, [this](const Db& on) { take_again(on); },
        [this] { return read_again_with_commit(); });
}

std::string StoredKept::read_of_taken() const {
    // With no taken field the select would have no columns, so each caller returns early in that
    // case.
    return fmt::format("SELECT {} {} FOR UPDATE", check_columns(), row_source_);
}

std::string StoredKept::check_columns() const {
    std::vector<std::string> columns;
    // In the order of `taken_`, on which `check_row` and `take_row` rely when they read column i
    // for field i.
    for (const Taken& taken : taken_) columns.push_back(fmt::format("({})", taken.field->expression));
    return join(columns, ", ");
}

void StoredKept::check_row(const Row& row, std::size_t first) const {
    std::vector<std::string> labels, described;
    std::vector<RefusedField> changed;
    // All the fields are gone through before refusing, so that one message names every change and
    // the person need not save again to learn of the next.
    for (std::size_t i = 0; i < taken_.size(); ++i) {
        const auto raw = row.get<std::optional<std::string>>(first + i);
        if (holds_as(raw, taken_[i].seen)) continue;
        const ComparedField& field = *taken_[i].field;
        // Nobody changed this field on the screen, so the value seen at the merge serves as the
        // hint for how to show the stored one.
        const auto stored = as_shown(row, first + i, field, taken_[i].seen);
        labels.push_back(fmt::format("„{}“", field.label));
        described.push_back(fmt::format("„{}“ {}", field.label, now_holds(stored)));
        // Left as read here: nothing for the next save to overwrite.
        changed.push_back({field.key, field.label, stored});
    }
    if (!changed.empty()) fail_changed_elsewhere(labels, described, std::move(changed));
}

StoredKept::Checked StoredKept::checked_in(const Row& row, std::size_t first) {
    if (taken_.empty()) return Checked();
    check_row(row, first);
    // Set only after `check_row` has returned: a refusal throws past it, and the next write would
    // check again.
    checked_ = true;
    return Checked(this);
}

void StoredKept::check_locked(const Db& db) {
    // The mark is used up by the check that it spares, so a later transaction cannot pass on it.
    if (taken_.empty() || !row_left_ || std::exchange(checked_, false)) return;
    // The transaction that merged the values has held the row locked since: it is as taken.
    if (merged_in_ != 0 && db.transaction_number() == merged_in_) return;
    bool found = false;
    // The refusal is held until the query has ended, so that it does not leave from the middle of
    // reading the result.
    std::exception_ptr refused;
    db.each_row(read_of_taken(), row_key_, [&](const Row& row) {
        if (found) return;
        found = true;
        try {
            check_row(row, 0);
        } catch (...) {
            refused = std::current_exception();
        }
    });
    if (refused) std::rethrow_exception(refused);
    // No row came back: it was deleted since the merge, and the write must not go on as if it were
    // there.
    if (!found) fail_as(RefusalKind::deleted_elsewhere, deleted_elsewhere);
}

void StoredKept::take_again(const Db& db) {
    // The transaction is about to end and its row lock with it, so a mark from its read counts no
    // more.
    checked_ = false;
    if (taken_.empty() || !row_left_) return;
    bool found = false;
    // Still locked by this transaction: what it reads is what the transaction leaves.
    db.each_row(read_of_taken(), row_key_, [&](const Row& row) { found = found || take_row(row); });
    // The save removed the row itself: nothing of it is left to put back.
    if (!found) taken_.clear();
}

// Makes the row's present values the expected ones for the next transaction. Returns true so that
// the callers can note by it that a row came.
bool StoredKept::take_row(const Row& row) {
    for (std::size_t i = 0; i < taken_.size(); ++i) {
        const auto stored = row.get<std::optional<std::string>>(i);
        taken_[i].seen = stored ? Param(*stored) : Param();
    }
    return true;
}

std::optional<std::pair<std::string, RowVisitor>> StoredKept::read_again_with_commit() {
    checked_ = false;
    if (taken_.empty() || !row_left_) return std::nullopt;
    // A statement sent along with the COMMIT has the key written into its text; for a key that is
    // not all integers this yields nothing, and no read is offered.
    auto text = with_integer_literals(read_of_taken(), row_key_);
    if (!text) return std::nullopt;
    // A row that the save removed itself leaves nothing to put back.
    row_left_ = false;
    // Runs after this method has returned, once the result arrives. The first row sets `row_left_`
    // again and any other is ignored; if none comes it stays false, and later checks have nothing
    // to do.
    return std::pair{std::move(*text), RowVisitor([this](const Row& row) {
                         if (!row_left_) row_left_ = take_row(row);
                     })};
}

void StoredComparison::compare(const Json& saved, const Json& read, const std::vector<ComparedField>& fields,
                               bool every) {
    for (const auto& field : fields) {
        const Json* was = read.find(field.key);
        const Json* now = saved.find(field.key);
        // With `every` even a field left as read is compared, as a delete must match the record
        // that the screen showed and not merely the fields changed.
        if (!was || !now || (!every && left_as_read(*was, *now))) continue;
        auto read_value = param_of(*was);
        auto saved_value = param_of(*now);
        if (!read_value || !saved_value) continue;
        // The condition and the list grow together, which keeps the placeholders in the order in
        // which `add_params` gives their values.
        compared_.push_back({&field, std::move(*read_value), std::move(*saved_value), *was});
        condition_ += " AND " + matches(field.expression, compared_.back());
    }
}

std::string StoredComparison::matches(const std::string& expression, const Compared& compared) {
    // A value that another station stored as this one saves it is no conflict.
    return fmt::format("({} OR {})", equals(expression, compared.read), equals(expression, compared.saved));
}

void StoredComparison::add_params(Params& params) const {
    for (const auto& compared : compared_) {
        params.push_back(compared.read);
        params.push_back(compared.saved);
    }
}

void StoredComparison::update(const Db& db, std::string_view update, Params params, std::string_view row_source,
                              const Params& row_key) const {
    // The condition is appended to the end of the statement, so its values must follow all the
    // others.
    add_params(params);
    if (db.execute(std::string(update) + condition_, params).rows > 0) return;
    // Reached when no row matched; `refuse` throws, so this method returns only after a write.
    refuse(db, row_source, row_key);
}

void StoredComparison::update(const Db& db, std::string_view table, const Assignments& assignments,
                              std::string_view condition, const Params& key) const {
    Params params;
    // `set_clause` adds its values first and the key's come after them, as SET stands before WHERE
    // in the statement.
    const std::string set = set_clause(assignments, params);
    params.insert(params.end(), key.begin(), key.end());
    update(db, fmt::format("UPDATE `{}` SET {} WHERE {}", table, set, condition), std::move(params),
           fmt::format("FROM `{}` WHERE {}", table, condition), key);
}

std::string StoredComparison::as_read() const {
    // The leading "1" keeps the expression valid, and true, when no field is compared.
    std::vector<std::string> all{"1"};
    for (const auto& compared : compared_) all.push_back(matches(compared.field->expression, compared));
    return join(all, " AND ");
}

std::optional<bool> StoredComparison::as_read_locked(const Db& db, std::string_view row_source,
                                                     const Params& row_key) const {
    Params params;
    // The comparison stands in the select list, ahead of the WHERE, so here its values come before
    // the key's, the reverse of `update`.
    add_params(params);
    params.insert(params.end(), row_key.begin(), row_key.end());
    // Three outcomes: no value means that the row is gone, false that a field differs, true that
    // all are as read or as saved.
    std::optional<bool> as_read;
    db.each_row(fmt::format("SELECT {} {} FOR UPDATE", this->as_read(), row_source), params,
                [&](const Row& row) { as_read = row.get<std::int64_t>(0) != 0; });
    return as_read;
}

void StoredComparison::check_locked(const Db& db, std::string_view row_source, const Params& row_key) const {
    // A save sent without what was read has opened no row, so one already stored under the key is
    // no conflict.
    if (!opened_) return;
    const auto as_read = as_read_locked(db, row_source, row_key);
    if (!as_read) fail_as(RefusalKind::deleted_elsewhere, deleted_elsewhere);
    if (!*as_read) refuse(db, row_source, row_key);
}

std::optional<StoredComparison::Changed> StoredComparison::changed(const Db& db, std::string_view row_source,
                                                                   const Params& row_key) const {
    // Column 0 is a constant, so that a row can be found even with nothing compared. Field i then
    // has its match in column 2i + 1 and its value in 2i + 2: the second field uses columns 3 and
    // 4.
    std::vector<std::string> columns{"1"};
    Params params;
    for (const auto& compared : compared_) {
        columns.push_back(matches(compared.field->expression, compared));
        columns.push_back(fmt::format("({})", compared.field->expression));
        params.push_back(compared.read);
        params.push_back(compared.saved);
    }
    params.insert(params.end(), row_key.begin(), row_key.end());
    std::optional<Changed> found;
    // A plain read without a lock, made after the statement failed, so the row may have changed
    // once more in between; `refuse` has a case for that.
    db.each_row(fmt::format("SELECT {} {}", join(columns, ", "), row_source), params, [&](const Row& row) {
        if (found) return;
        found.emplace();
        for (std::size_t i = 0; i < compared_.size(); ++i) {
            if (row.get<std::int64_t>(2 * i + 1) != 0) continue;
            const std::string& label = compared_[i].field->label;
            // The stored value is told in two forms: as the screen shows it, for the person, and
            // as JSON in the form of the value read, for the next save to send as what it read.
            const auto stored = as_shown(row, 2 * i + 2, *compared_[i].field, compared_[i].saved);
            const auto raw = row.get<std::optional<std::string>>(2 * i + 2);
            const auto as_read = in_form_of(raw, compared_[i].was, *compared_[i].field);
            found->labels.push_back(fmt::format("„{}“", label));
            found->described.push_back(fmt::format("„{}“ {}", label, now_holds(stored)));
            found->fields.push_back({compared_[i].field->key, label, stored,
                                     to_json(as_read ? *as_read
                                             : raw   ? Json(*raw)
                                                     : Json())});
        }
    });
    // No value means that the row is gone; one with empty lists means that it is there and every
    // compared field fits.
    return found;
}

void StoredComparison::refuse(const Db& db, std::string_view row_source, const Params& row_key) const {
    const auto found = changed(db, row_source, row_key);
    if (!found) fail_as(RefusalKind::deleted_elsewhere, deleted_elsewhere);
    // The row exists and no field was compared, so there is no other station's change to name.
    if (compared_.empty()) db.fail(row_not_found);
    // The statement found a difference that this later read does not, so the row was changed and
    // changed back; saving again can succeed.
    if (found->described.empty())
        fail("Záznam {} a znovu se vrátil; nic nebylo uloženo. Uložte jej prosím znovu.", changed_elsewhere);
    fail_changed_elsewhere(found->labels, found->described, found->fields);
}

void StoredComparison::remove(const Db& db, std::string_view remove, Params params, std::string_view row_source,
                              const Params& row_key) const {
    add_params(params);
    if (db.execute(std::string(remove) + condition_, params).rows > 0) return;
    refuse_delete(db, row_source, row_key);
}

void StoredComparison::remove_as_listed(const Db& db, std::string_view remove, const Params& params,
                                        std::string_view row_source, const Params& row_key) const {
    // Tests for anything but true, so a missing row is refused like a differing one;
    // `refuse_delete` then tells the two apart.
    if (as_read_locked(db, row_source, row_key) != true) refuse_delete(db, row_source, row_key);
    // The condition is not appended, as its expressions name the list's columns and not those of
    // the table. The lock taken by the comparison keeps the row as compared until this runs.
    if (db.execute(remove, params).rows == 0) refuse_delete(db, row_source, row_key);
}

void StoredComparison::refuse_delete(const Db& db, std::string_view row_source, const Params& row_key) const {
    const auto found = changed(db, row_source, row_key);
    // Uses `deleted_before` where a save has `deleted_elsewhere`: the person wanted the record
    // gone, and it is.
    if (!found) fail_as(RefusalKind::deleted_elsewhere, deleted_before);
    // Stored otherwise than the screen showed it: another record under its id, or one changed since, which the
    // person has not seen and so has not chosen to delete.
    if (found->described.empty()) db.fail(row_not_found);
    fail_delete_changed_elsewhere(found->labels, found->described, found->fields);
}

void refuse_changed_elsewhere(std::string_view label, const std::optional<std::string>& stored, std::string_view key,
                              std::string as_read) {
    const std::string named = fmt::format("„{}“", label);
    // The description starts with the quoted label and a space because `changes_told` cuts off
    // exactly that much.
    fail_changed_elsewhere({named}, {fmt::format("{} {}", named, now_holds(stored))},
                           {{std::string(key), std::string(label), stored, std::move(as_read)}});
}

void refuse_delete_changed_elsewhere(std::string_view label, const std::optional<std::string>& stored) {
    const std::string named = fmt::format("„{}“", label);
    // The refused field carries no key and no stored JSON, as a delete has no form whose next save
    // would overwrite the value.
    fail_delete_changed_elsewhere({named}, {fmt::format("{} {}", named, now_holds(stored))},
                                  {{{}, std::string(label), stored}});
}

}  // namespace talvoran
