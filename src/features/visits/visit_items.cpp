#include "features/visits/visit_items.h"

#include <algorithm>
#include <map>
#include <set>
#include <tuple>

#include "core/care_codes.h"
#include "core/numbers.h"
#include "core/text.h"
#include "db/compared_list.h"
#include "db/compared_save.h"
#include "db/error.h"
#include "db/refused_value.h"
#include "features/visits/care_rules.h"

namespace talvoran::visits {
namespace {

struct PatientBilling {
    std::string insurance_code = "111";
    bool irregular_care = false;
};

/// One kind of a visit's lines, with its fields as the card reads them.
struct LineKind {
    std::string_view table;
    /// The list's key in the visit.
    std::string_view list;
    /// "Výkon 09511", "Počet výkonu 09511": as the form names a line and its fields.
    std::string_view noun;
    std::string_view of_line;
    /// What a failure to change or add a line says before its cause, with the line's code.
    std::string_view change_failure;
    std::string_view insert_failure;
    std::vector<ComparedField> fields;
};

const LineKind procedure_lines{"ambulantni_vykony",
                               "procedures",
                               "Výkon",
                               "výkonu",
                               "Chyba při úpravě výkonu {} u návštěvy: ",
                               "Chyba při ukládání výkonu {} k návštěvě: ",
                               {{"code", "Kód", "COALESCE(kod_vykonu, '')"},
                                {"count", "Počet", "CAST(COALESCE(pocet, 1) AS SIGNED)"},
                                {"diagnosis", "Diagnóza", "COALESCE(vedlejsi_diagnoza, '')"},
                                {"quadrant", "Kvadrant", "COALESCE(kvadrant, '')"},
                                {"tooth", "Zub", "COALESCE(zub, '')"}}};

const LineKind material_lines{
    "ambulantni_zulp_zum",
    "zulpItems",
    "Materiál",
    "materiálu",
    "Chyba při úpravě položky ZULP {} u návštěvy: ",
    "Chyba při ukládání položky ZULP {} k návštěvě: ",
    {{"groupCode", "Skupina", "COALESCE(skupina, '1')"},
     {"code", "Kód", "COALESCE(kod_polozky, '')"},
     {"quantity", "Množství",
      "COALESCE(NULLIF(TRIM(TRAILING '.' FROM TRIM(TRAILING '0' FROM CAST(mnozstvi AS CHAR))), ''), '1')", true},
     {"diagnosis", "Diagnóza", "COALESCE(diagnoza_mkn10, '')"},
     {"quadrant", "Kvadrant", "COALESCE(kvadrant, '')"},
     {"tooth", "Zub", "COALESCE(zub, '')"}}};

std::string procedure_code(const SaveVisitProcedureItem& item) {
    return truncate_chars(trim(item.code), 5);
}

std::string material_code(const SaveVisitZulpItem& item) {
    return truncate_chars(trim(item.code), 10);
}

/// A line to write: over its row by its id, or as a new row where it has none.
template <class Item>
struct LineToWrite {
    std::optional<std::int64_t> id;
    Item item;
};

/// The lines to write, merged from what the station sent, what it read and what is stored now, and with the rows of
/// the lines that it took off deleted. The stored lines are the visit's and those sent by id from care outside a
/// visit, read once and locked. A line that this station left as read takes what another station stored meanwhile; a
/// line that another station added stays; a line changed here and there, or removed at one and changed at the other,
/// refuses the save naming it. Without what the station read, the lines sent are the whole list. A line that another
/// visit holds stays there, and one of another patient is refused.
template <class Item>
std::vector<LineToWrite<Item>> merged_lines(const Db& db, const LineKind& kind, const ComparedLines& declared,
                                            const VisitItems& visit, const std::vector<Item>& listed,
                                            const std::optional<std::vector<Item>>& read,
                                            std::string (*code_of)(const Item&), std::vector<ListMember> stored) {
    std::map<std::int64_t, const Item*> sent;
    for (const Item& item : listed)
        if (item.id && *item.id >= 1) sent.emplace(*item.id, &item);
    const ComparedList<Item> list = ComparedList<Item>{
        .key = [](const Item& item) { return item.id; },
        .name = [code_of](const Item& item) { return code_of(item); },
        .words = {.member = kind.noun,
                  .at_member = kind.noun,
                  .from = "z návštěvy",
                  .list = kind.list,
                  .field_label =
                      [&kind](std::string_view label, const std::string& code, bool removed) {
                          return fmt::format("{} {}{} {}", label, removed ? "odebraného " : "", kind.of_line, code);
                      },
                  .member_label = [&kind](const std::string& code) { return fmt::format("{} {}", kind.noun, code); },
                  .removed_elsewhere =
                      [&kind](const std::string& code) {
                          return fmt::format(
                              "{} {}: jiná stanice jej mezitím smazala. Nic nebylo uloženo a co jste zapsali, zůstalo "
                              "ve formuláři: uložte znovu a přidá se jako nový, nebo jej odeberte.",
                              kind.noun, code);
                      }}}.as_declared(declared);
    // The visit's lines as the declaration read them, `stored`; after them, those sent by id that the visit does not
    // hold (care outside a visit joining it, a line that another visit took meanwhile), each with the date of another
    // visit that holds it, "" where that visit has none, none where no other visit does.
    for (ListMember& line : stored) line.name = list.name(from_json<Item>(line.values));
    std::vector<std::optional<std::string>> held(stored.size());
    std::vector<std::int64_t> joining;
    for (const auto& entry : sent)
        if (std::ranges::none_of(stored, [key = entry.first](const ListMember& line) { return line.key == key; }))
            joining.push_back(entry.first);
    if (!joining.empty()) {
        auto others = read_declared_joining(
            db, declared, {visit.visit_id}, visit.patient_id, joining, list,
            {fmt::format(
                "(SELECT COALESCE(DATE_FORMAT(n.datum, '%d.%m.%Y'), '') FROM navstevy n WHERE n.id = {}.navsteva_id "
                "AND n.id <> ?)",
                kind.table)},
            [&](std::size_t, const Row& row, std::size_t column) {
                held.push_back(row.get<std::optional<std::string>>(column));
            });
        stored.insert(stored.end(), std::make_move_iterator(others.begin()), std::make_move_iterator(others.end()));
    }
    std::set<std::int64_t> stored_ids;
    for (std::size_t at = 0; at < stored.size(); ++at) {
        stored_ids.insert(*stored[at].key);
        const auto found = sent.find(*stored[at].key);
        if (found == sent.end() || !held[at]) continue;
        const std::string line = fmt::format("{} {}", kind.noun, code_of(*found->second));
        const std::string visit_named =
            held[at]->empty() ? std::string("jiné návštěvě") : "návštěvě ze dne " + *held[at];
        throw Failure(fmt::format("{}: jiná stanice jej mezitím zapsala k {}. Nic nebylo uloženo a co jste zapsali, "
                                  "zůstalo ve formuláři: načtěte kartu znovu.",
                                  line, visit_named),
                      {.kind = RefusalKind::changed_elsewhere,
                       .fields = {{fmt::format("{}.{}", kind.list, found->first), line, visit_named}}});
    }
    for (const auto& [id, item] : sent) {
        if (stored_ids.contains(id)) continue;
        const std::string code = code_of(*item);
        if (db.exists(fmt::format("SELECT 1 FROM {} WHERE id = ? AND COALESCE(pacient_id, 0) <> ?", kind.table), id,
                      visit.patient_id))
            fail("{} {} {}", kind.noun, code, another_patients_row);
        const bool was_read =
            read && std::ranges::any_of(*read, [key = id](const Item& line) { return line.id == key; });
        if (!was_read) db.on_failure(fmt::format(fmt::runtime(kind.change_failure), code)).fail(row_not_found);
    }

    std::vector<Item> as_read;
    if (read) {
        as_read = *read;
    } else {
        for (const ListMember& member : stored) as_read.push_back(from_json<Item>(member.values));
    }
    std::vector<LineToWrite<Item>> lines;
    std::set<std::int64_t> kept;
    for (auto& merged : merge_compared(listed, as_read, stored, list)) {
        if (merged.key) kept.insert(*merged.key);
        if (merged.origin == MergedMember::Origin::added) {
            lines.push_back({std::nullopt, std::move(merged.member)});
            continue;
        }
        const auto found = sent.find(*merged.key);
        // Added elsewhere: it stays as stored.
        if (found == sent.end()) continue;
        if (merged.origin == MergedMember::Origin::stored)
            merged.member = as_merged(*found->second, merged.member, *declared.fields);
        lines.push_back({merged.key, std::move(merged.member)});
    }
    for (const ListMember& member : stored)
        if (!kept.contains(*member.key))
            db.execute(fmt::format("DELETE FROM {} WHERE id = ?", kind.table), *member.key);
    return lines;
}

/// The lines that a save adds, written together in one statement after the lines that it changes. Where the server
/// refuses a value, which undoes that statement alone, each is written again on its own, so that the refusal names
/// its line.
class AddedLines {
public:
    AddedLines(const Db& db, const LineKind& kind, const VisitItems& visit, const PatientBilling& patient)
        : db_(db), kind_(kind), visit_(visit), patient_(patient) {}

    void add(const std::string& code, Assignments values, std::string line) {
        values.insert(values.begin() + 1, {"pacient_id", visit_.patient_id});
        values.insert(values.begin() + 3, {"pojistovna_kod", patient_.insurance_code});
        values.push_back({"uctovat_pojistovne", true});
        lines_.push_back({code, std::move(values), std::move(line)});
    }

    void write() const {
        if (lines_.size() > 1) {
            try {
                write_together();
                return;
            } catch (const Failure& failure) {
                if (failure.refusal().kind != RefusalKind::value_refused) throw;
            }
        }
        for (const Line& line : lines_)
            db_.naming_line(kind_.list, line.at)
                .on_failure(fmt::format(fmt::runtime(kind_.insert_failure), line.code))
                .insert(kind_.table, line.values);
    }

private:
    struct Line {
        std::string code;
        Assignments values;
        /// How a refusal names it.
        std::string at;
    };

    void write_together() const {
        std::vector<std::string> columns, rows, codes;
        for (const Assignment& value : lines_.front().values) columns.push_back(fmt::format("`{}`", value.column));
        Params params;
        for (const Line& line : lines_) {
            rows.push_back(fmt::format("({})", placeholders(line.values.size())));
            for (const Assignment& value : line.values) params.push_back(value.value);
            codes.push_back(line.code);
        }
        db_.on_failure(fmt::format(fmt::runtime(kind_.insert_failure), join(codes, ", ")))
            .execute(fmt::format("INSERT INTO `{}` ({}) VALUES {}", kind_.table, join(columns, ", "), join(rows, ", ")),
                     params);
    }

    const Db& db_;
    const LineKind& kind_;
    const VisitItems& visit_;
    const PatientBilling& patient_;
    std::vector<Line> lines_;
};

/// Writes a line over its stored row, which the merge locked, taking it into this visit; or adds it, the `added`-th,
/// to `adding`. A value refused is named at its line.
void write_line(const Db& on, const LineKind& kind, const VisitItems& visit, AddedLines& adding,
                const std::optional<std::int64_t>& id, const std::string& code, Assignments values,
                std::size_t& added) {
    std::string line = line_of(id, added);
    if (!id) return adding.add(code, std::move(values), std::move(line));
    on.naming_line(kind.list, std::move(line))
        .on_failure(fmt::format(fmt::runtime(kind.change_failure), code))
        .update(kind.table, values, "id = ? AND pacient_id = ?", *id, visit.patient_id);
}

void save_procedures(const Db& db, const Db& reads, const VisitItems& visit, const PatientBilling& patient,
                     const Workplace& workplace, const std::vector<LineToWrite<SaveVisitProcedureItem>>& merged) {
    std::size_t added = 0;
    AddedLines adding(db, procedure_lines, visit, patient);
    for (const auto& [id, item] : merged) {
        const std::string code = procedure_code(item);
        if (code.empty()) continue;
        const std::int64_t count = patient.irregular_care ? 1 : std::clamp<std::int64_t>(item.count, 1, 9);
        std::string diagnosis = first_code_token(item.diagnosis);
        if (equals_ignoring_ascii_case(diagnosis, visit.primary_diagnosis_code)) diagnosis.clear();
        std::string specialty = three_char_code(item.specialty);
        std::optional<double> price = parse_decimal_lenient(item.price_kc);
        if (price && *price < 0) price.reset();

        apply_day_care_contract(reads, workplace, patient.insurance_code, code, specialty, price);

        Assignments values{{"navsteva_id", visit.visit_id},
                           {"pracoviste_id", visit.workplace_id},
                           {"datum", visit.date},
                           {"kod_vykonu", code},
                           {"pocet", count},
                           {"vedlejsi_diagnoza", trim_non_empty(diagnosis)},
                           {"vedlejsi_odbornost", specialty},
                           {"kvadrant", trim_non_empty(truncate_chars(trim(item.quadrant), 5))},
                           {"zub", trim_non_empty(truncate_chars(trim(item.tooth), 5))},
                           {"cena_jednodenni_kc", price}};
        write_line(db, procedure_lines, visit, adding, id, code, std::move(values), added);
    }
    adding.write();
}

/// A material item's reimbursement price by its group and code, as the codebook holds it; none where it has none.
using ZulpPrices = std::map<std::pair<std::string, std::string>, std::optional<double>>;

std::pair<std::string, std::string> zulp_price_key(const SaveVisitZulpItem& item) {
    return {first_char_or(item.group_code, "1"), material_code(item)};
}

void save_zulp_items(const Db& db, const Db& reads, const VisitItems& visit, const PatientBilling& patient,
                     const std::vector<SaveVisitZulpItem>& items,
                     const std::optional<std::vector<SaveVisitZulpItem>>& read, std::vector<ListMember> stored,
                     const ZulpPrices& prices) {
    std::size_t added = 0;
    AddedLines adding(db, material_lines, visit, patient);
    for (const auto& [id, item] : merged_lines(reads, material_lines, *visit.material_lines, visit, items, read,
                                               material_code, std::move(stored))) {
        const std::string code = material_code(item);
        if (code.empty()) continue;
        const std::string group = first_char_or(item.group_code, "1");
        const auto typed_quantity = parse_decimal_lenient(item.quantity);
        const double quantity = typed_quantity && *typed_quantity > 0 ? *typed_quantity : 1.0;
        double price = parse_decimal_lenient(item.price_kc).value_or(0.0);
        if (price <= 0) {
            const auto known = prices.find({group, code});
            const auto unit_price =
                known != prices.end() ? known->second : lookup_zulp_reimbursement_price(reads, group, code);
            if (unit_price && *unit_price > 0) price = round_to_cents(*unit_price * quantity);
        }
        const std::string diagnosis =
            is_blank(item.diagnosis) ? visit.primary_diagnosis_code : first_code_token(item.diagnosis);

        Assignments values{{"navsteva_id", visit.visit_id},
                           {"pracoviste_id", visit.workplace_id},
                           {"datum", visit.date},
                           {"skupina", group},
                           {"kod_polozky", code},
                           {"mnozstvi", quantity},
                           {"cena_uhrada", price},
                           {"diagnoza_mkn10", trim_non_empty(diagnosis)},
                           {"kvadrant", trim_non_empty(truncate_chars(trim(item.quadrant), 5))},
                           {"zub", trim_non_empty(truncate_chars(trim(item.tooth), 5))}};
        write_line(db, material_lines, visit, adding, id, code, std::move(values), added);
    }
    adding.write();
}

}  // namespace

const std::vector<ComparedField>& visit_procedure_line_fields() {
    return procedure_lines.fields;
}

const std::vector<ComparedField>& visit_material_line_fields() {
    return material_lines.fields;
}

Workplace read_workplace(const Db& db, std::int64_t workplace_id) {
    const auto [type, specialty] = db.first<std::tuple<std::string, std::string>>(
                                         "SELECT COALESCE(typ_pracoviste, 'Ambulance'), COALESCE(odbornost_kod, '001') "
                                         "FROM pracoviste WHERE id = ? LIMIT 1",
                                         workplace_id)
                                       .value_or(std::tuple<std::string, std::string>{"Ambulance", "001"});
    return {.day_care = is_day_care_workplace(type), .specialty = three_char_code(specialty)};
}

void apply_day_care_contract(const Db& db, const Workplace& workplace, const std::string& insurance_code,
                             const std::string& code, std::string& specialty, std::optional<double>& price) {
    if (!workplace.day_care && !price) return;
    const auto contract = db.first<std::tuple<std::string, double>>(
        "SELECT COALESCE(odbornost_kod, ''), CAST(COALESCE(cena_kc, 0) AS DOUBLE) FROM jednodenni_pece "
        "WHERE pojistovna_kod = ? AND kod_vykonu = ? LIMIT 1",
        insurance_code, code);
    if (contract) {
        if (specialty == workplace.specialty) specialty = three_char_code(std::get<0>(*contract));
        if (workplace.day_care && !price) price = std::get<1>(*contract);
    } else if (workplace.day_care && !price) {
        price = 0.0;
    }
}

void add_procedure_code(const Db& db, const std::string& code) {
    db.try_execute("INSERT IGNORE INTO cis_vykony (kod, nazev, body) VALUES (?, ?, 0)", code, "Výkon " + code);
}

VisitItemsRead replace_visit_items(const Db& db, const Db& reads, const VisitItems& visit,
                                   const std::optional<TypedDiagnosis>& primary, const CreateVisitInput& input,
                                   const std::optional<CreateVisitInput>& read) {
    const auto read_procedures = read ? read->procedures : std::nullopt;
    // The visit's stored lines of both lists, read and locked at once; a new visit has none yet.
    std::vector<ListMember> stored_procedures, stored_material;
    if (!visit.is_new) {
        std::vector<MembersToRead> lists;
        if (input.procedures)
            lists.push_back({declared_stored(*visit.procedure_lines),
                             {visit.visit_id},
                             visit.procedure_lines->fields,
                             parse_json(to_json(SaveVisitProcedureItem{}))});
        if (input.zulp_items)
            lists.push_back({declared_stored(*visit.material_lines),
                             {visit.visit_id},
                             visit.material_lines->fields,
                             parse_json(to_json(SaveVisitZulpItem{}))});
        auto found = read_members_together(reads, lists);
        if (input.procedures) stored_procedures = std::move(found.front());
        if (input.zulp_items) stored_material = std::move(found.back());
    }
    // The procedures merged first, so that one read finds the codebook's rows of their codes with the patient, the
    // workplace, the visit's diagnosis and the prices of the material sent or stored.
    std::vector<LineToWrite<SaveVisitProcedureItem>> merged;
    std::set<std::string> codes;
    if (input.procedures) {
        merged = merged_lines(reads, procedure_lines, *visit.procedure_lines, visit, *input.procedures, read_procedures,
                              procedure_code, std::move(stored_procedures));
        for (const auto& line : merged)
            if (auto code = procedure_code(line.item); !code.empty()) codes.insert(std::move(code));
    }
    Params params;
    std::string in_codebook = "0";
    if (!codes.empty()) {
        in_codebook = fmt::format("(SELECT COUNT(*) FROM cis_vykony WHERE kod IN ({}))",
                                  join(std::vector<std::string>(codes.size(), "?"), ", "));
        params.insert(params.end(), codes.begin(), codes.end());
    }
    // The prices of the material as sent and as stored, for the lines that the save prices from the codebook.
    std::vector<std::pair<std::string, std::string>> priced;
    std::string price_columns;
    if (input.zulp_items) {
        std::set<std::pair<std::string, std::string>> keys;
        for (const auto& item : *input.zulp_items) keys.insert(zulp_price_key(item));
        for (const ListMember& line : stored_material)
            keys.insert(zulp_price_key(from_json<SaveVisitZulpItem>(line.values)));
        for (const auto& key : keys) {
            const auto column = zulp_reimbursement_price_column(key.first);
            if (!column || key.second.empty()) continue;
            price_columns += ", " + *column;
            params.emplace_back(key.second);
            priced.push_back(key);
        }
    }
    params.insert(params.end(), {visit.patient_id, visit.workplace_id});
    std::string diagnosis = "(SELECT NULL AS kod, NULL AS nazev) m ON FALSE";
    if (primary) {
        diagnosis = "(SELECT kod, nazev FROM cis_mkn10 WHERE kod = ? OR kod = ? LIMIT 1) m ON TRUE";
        params.insert(params.end(), {primary->code, primary->dotless});
    }
    std::string insurance_code, type, specialty, name, icz;
    bool irregular_care = false;
    std::int64_t known_codes = 0;
    std::optional<std::string> diagnosis_code, diagnosis_name;
    ZulpPrices prices;
    reads.each_row(
        fmt::format("SELECT COALESCE(p.pojistovna_kod, '111'), COALESCE(p.nepravidelna_pece, 0) != 0, "
                    "COALESCE(w.typ_pracoviste, 'Ambulance'), COALESCE(w.odbornost_kod, '001'), "
                    "COALESCE(w.nazev, 'Ambulance'), COALESCE(w.icz, ''), {}, m.kod, m.nazev{} "
                    "FROM (SELECT 1) one LEFT JOIN pacienti p ON p.id = ? LEFT JOIN pracoviste w ON w.id = ? "
                    "LEFT JOIN {}",
                    in_codebook, price_columns, diagnosis),
        params, [&](const Row& row) {
            insurance_code = row.get<std::string>(0);
            irregular_care = row.get<bool>(1);
            type = row.get<std::string>(2);
            specialty = row.get<std::string>(3);
            name = row.get<std::string>(4);
            icz = row.get<std::string>(5);
            known_codes = row.get<std::int64_t>(6);
            diagnosis_code = row.get<std::optional<std::string>>(7);
            diagnosis_name = row.get<std::optional<std::string>>(8);
            for (std::size_t at = 0; at < priced.size(); ++at)
                prices.emplace(priced[at], row.get<std::optional<double>>(9 + at));
        });
    const PatientBilling patient{.insurance_code = insurance_code, .irregular_care = irregular_care};
    const Workplace workplace{.day_care = is_day_care_workplace(type), .specialty = three_char_code(specialty)};

    if (input.procedures) {
        // A code that the codebook lacks enters it with no points.
        if (known_codes < std::ssize(codes)) {
            Params missing;
            std::vector<std::string> rows;
            for (const auto& code : codes) {
                rows.emplace_back("(?, ?, 0)");
                missing.insert(missing.end(), {code, "Výkon " + code});
            }
            db.try_execute(fmt::format("INSERT IGNORE INTO cis_vykony (kod, nazev, body) VALUES {}", join(rows, ", ")),
                           missing);
        }
        save_procedures(db, reads, visit, patient, workplace, merged);
    }
    // Under irregular care only procedures are billed, so the visit's material items stay as they are.
    if (input.zulp_items && !patient.irregular_care)
        save_zulp_items(db, reads, visit, patient, *input.zulp_items, read ? read->zulp_items : std::nullopt,
                        std::move(stored_material), prices);
    VisitItemsRead found{.workplace_name = name, .workplace_icz = icz, .workplace_specialty = specialty};
    if (diagnosis_code) found.primary_diagnosis.emplace(*diagnosis_code, diagnosis_name.value_or(""));
    return found;
}

}  // namespace talvoran::visits
