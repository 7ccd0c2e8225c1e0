#include "features/visits/visit_items.h"

#include <algorithm>
#include <set>
#include <tuple>

#include "core/care_codes.h"
#include "core/numbers.h"
#include "core/text.h"
#include "db/compared_save.h"
#include "features/visits/care_rules.h"

namespace talvoran::visits {
namespace {

struct PatientBilling {
    std::string insurance_code = "111";
    bool irregular_care = false;
};

template <class Item>
std::set<std::int64_t> kept_ids(const std::vector<Item>& items) {
    std::set<std::int64_t> ids;
    for (const auto& item : items) {
        if (item.id && *item.id >= 1) ids.insert(*item.id);
    }
    return ids;
}

/// One kind of a visit's lines, with its fields as the card reads them.
struct LineKind {
    std::string_view table;
    /// "Výkon 09511", "Počet výkonu 09511": as the form names a line and its fields.
    std::string_view noun;
    std::string_view of_line;
    std::vector<ComparedField> fields;
};

const LineKind procedure_lines{"ambulantni_vykony",
                               "Výkon",
                               "výkonu",
                               {{"code", "Kód", "COALESCE(kod_vykonu, '')"},
                                {"count", "Počet", "CAST(COALESCE(pocet, 1) AS SIGNED)"},
                                {"diagnosis", "Diagnóza", "COALESCE(vedlejsi_diagnoza, '')"},
                                {"quadrant", "Kvadrant", "COALESCE(kvadrant, '')"},
                                {"tooth", "Zub", "COALESCE(zub, '')"}}};

const LineKind material_lines{
    "ambulantni_zulp_zum",
    "Materiál",
    "materiálu",
    {{"groupCode", "Skupina", "COALESCE(skupina, '1')"},
     {"code", "Kód", "COALESCE(kod_polozky, '')"},
     {"quantity", "Množství",
      "COALESCE(NULLIF(TRIM(TRAILING '.' FROM TRIM(TRAILING '0' FROM CAST(mnozstvi AS CHAR))), ''), '1')", true},
     {"diagnosis", "Diagnóza", "COALESCE(diagnoza_mkn10, '')"},
     {"quadrant", "Kvadrant", "COALESCE(kvadrant, '')"},
     {"tooth", "Zub", "COALESCE(zub, '')"}}};

/// The kind's fields named after one line, "Počet výkonu 09511".
std::vector<ComparedField> fields_of_line(const LineKind& kind, std::string_view of_line, std::string_view code) {
    std::vector<ComparedField> fields = kind.fields;
    for (auto& field : fields) field.label = fmt::format("{} {} {}", field.label, of_line, code);
    return fields;
}

template <class Item>
const Item* read_line(const std::optional<std::vector<Item>>& read, std::int64_t id) {
    if (!read) return nullptr;
    const auto found = std::ranges::find_if(*read, [&](const Item& item) { return item.id == id; });
    return found == read->end() ? nullptr : &*found;
}

/// A line that the station read, with what another station stored meanwhile in each field that this one left as read:
/// the save writes only what its station changed.
template <class Item>
Item as_stored_where_unchanged(const Db& db, const LineKind& kind, const VisitItems& visit, const Item& item,
                               const std::optional<std::vector<Item>>& read) {
    const Item* was = item.id && *item.id >= 1 ? read_line(read, *item.id) : nullptr;
    if (was == nullptr) return item;
    return with_stored_where_unchanged(db, fmt::format("FROM {} WHERE id = ? AND pacient_id = ?", kind.table),
                                       {*item.id, visit.patient_id}, item, *was, kind.fields);
}

/// Deletes the visit's lines that the list no longer names. Where the station sent what it read, only the lines that
/// it read and removed go, each as long as no other station changed it meanwhile; a line added elsewhere stays.
template <class Item>
void delete_unlisted(const Db& reads, const LineKind& kind, const VisitItems& visit, const std::set<std::int64_t>& kept,
                     const std::optional<std::vector<Item>>& read) {
    const std::string of_visit = fmt::format("FROM {} WHERE id = ? AND navsteva_id = ? AND pacient_id = ?", kind.table);
    if (!read) {
        const auto stored = reads.all<std::int64_t>(
            fmt::format("SELECT CAST(id AS SIGNED) FROM {} WHERE navsteva_id = ? AND pacient_id = ?", kind.table),
            visit.visit_id, visit.patient_id);
        for (const auto id : stored) {
            if (!kept.contains(id)) reads.execute(fmt::format("DELETE FROM {} WHERE id = ?", kind.table), id);
        }
        return;
    }
    for (const Item& line : *read) {
        if (!line.id || *line.id < 1 || kept.contains(*line.id)) continue;
        const Params key{*line.id, visit.visit_id, visit.patient_id};
        const auto fields = fields_of_line(kind, fmt::format("odebraného {}", kind.of_line), trim(line.code));
        const auto as_read = StoredComparison::all_as_read(line, fields);
        Params params = key;
        as_read.add_params(params);
        if (reads.execute(fmt::format("DELETE {}{}", of_visit, as_read.condition()), params).rows > 0) continue;
        // Removed on both stations.
        if (!reads.exists(fmt::format("SELECT 1 {} FOR UPDATE", of_visit), *line.id, visit.visit_id, visit.patient_id))
            continue;
        as_read.refuse(reads, of_visit, key);
    }
}

/// Writes a listed line over its stored row. Where the station read the line, a field that it changed must still hold
/// what it read: otherwise the save is refused, naming the line, the field and what it holds now.
template <class Item>
void change_line(const Db& db, const LineKind& kind, const VisitItems& visit, const Item& item, const std::string& code,
                 const std::optional<std::vector<Item>>& read, const Assignments& values) {
    const Item* was = read_line(read, *item.id);
    const auto fields = fields_of_line(kind, kind.of_line, code);
    const StoredComparison comparison(item, was ? std::optional<Item>(*was) : std::nullopt, fields);
    Params params;
    const std::string set = set_clause(values, params);
    const Params key{*item.id, visit.patient_id};
    params.insert(params.end(), key.begin(), key.end());
    // A line joins this visit from care outside a visit or stays in it; one that another visit holds stays there.
    params.push_back(visit.visit_id);
    comparison.add_params(params);
    const std::string row_source = fmt::format("FROM {} WHERE id = ? AND pacient_id = ?", kind.table);
    if (db.execute(
              fmt::format("UPDATE {0} SET {1} WHERE id = ? AND pacient_id = ? AND (navsteva_id IS NULL OR "
                          "navsteva_id = ? OR NOT EXISTS (SELECT 1 FROM navstevy n WHERE n.id = {0}.navsteva_id)){2}",
                          kind.table, set, comparison.condition()),
              params)
            .rows > 0)
        return;
    if (const auto other_visit = db.first<std::string>(
            fmt::format("SELECT COALESCE(DATE_FORMAT(n.datum, '%d.%m.%Y'), '') FROM {} line JOIN navstevy n ON "
                        "n.id = line.navsteva_id WHERE line.id = ? AND line.pacient_id = ? AND n.id <> ? FOR UPDATE",
                        kind.table),
            *item.id, visit.patient_id, visit.visit_id)) {
        fail(
            "{} {}: jiná stanice jej mezitím zapsala k {}. Nic nebylo uloženo a co jste zapsali, zůstalo ve "
            "formuláři: načtěte kartu znovu.",
            kind.noun, code, other_visit->empty() ? std::string("jiné návštěvě") : "návštěvě ze dne " + *other_visit);
    }
    if (db.exists(fmt::format("SELECT 1 FROM {} WHERE id = ? AND COALESCE(pacient_id, 0) <> ? FOR UPDATE", kind.table),
                  *item.id, visit.patient_id))
        fail("{} {} {}", kind.noun, code, another_patients_row);
    if (!was) db.fail(row_not_found);
    if (!db.exists(fmt::format("SELECT 1 {} FOR UPDATE", row_source), *item.id, visit.patient_id)) {
        // Left alone here and deleted there: it stays deleted.
        if (comparison.condition().empty()) return;
        throw Failure(fmt::format("{} {}: jiná stanice jej mezitím smazala. Nic nebylo uloženo a co jste zapsali, "
                                  "zůstalo ve formuláři: uložte znovu a přidá se jako nový, nebo jej odeberte.",
                                  kind.noun, code),
                      {.kind = RefusalKind::deleted_elsewhere,
                       .fields = {{std::to_string(*item.id), fmt::format("{} {}", kind.noun, code), {}}}});
    }
    comparison.refuse(db, row_source, key);
}

std::string procedure_code(const SaveVisitProcedureItem& item) {
    return truncate_chars(trim(item.code), 5);
}

/// `merged` are the listed procedures as `as_stored_where_unchanged` gives them.
void save_procedures(const Db& db, const Db& reads, const VisitItems& visit, const PatientBilling& patient,
                     const Workplace& workplace, const std::vector<SaveVisitProcedureItem>& listed,
                     const std::vector<SaveVisitProcedureItem>& merged,
                     const std::optional<std::vector<SaveVisitProcedureItem>>& read) {
    delete_unlisted(reads, procedure_lines, visit, kept_ids(listed), read);

    for (const auto& item : merged) {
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
        if (item.id && *item.id >= 1) {
            change_line(db.on_failure(fmt::format("Chyba při úpravě výkonu {} u návštěvy: ", code)), procedure_lines,
                        visit, item, code, read, values);
        } else {
            values.insert(values.begin() + 1, {"pacient_id", visit.patient_id});
            values.insert(values.begin() + 3, {"pojistovna_kod", patient.insurance_code});
            values.push_back({"uctovat_pojistovne", true});
            db.on_failure(fmt::format("Chyba při ukládání výkonu {} k návštěvě: ", code))
                .insert("ambulantni_vykony", values);
        }
    }
}

void save_zulp_items(const Db& db, const Db& reads, const VisitItems& visit, const PatientBilling& patient,
                     const std::vector<SaveVisitZulpItem>& items,
                     const std::optional<std::vector<SaveVisitZulpItem>>& read) {
    delete_unlisted(reads, material_lines, visit, kept_ids(items), read);

    for (const auto& listed : items) {
        const auto item = as_stored_where_unchanged(reads, material_lines, visit, listed, read);
        const std::string code = truncate_chars(trim(item.code), 10);
        if (code.empty()) continue;
        const std::string group = first_char_or(item.group_code, "1");
        const auto typed_quantity = parse_decimal_lenient(item.quantity);
        const double quantity = typed_quantity && *typed_quantity > 0 ? *typed_quantity : 1.0;
        double price = parse_decimal_lenient(item.price_kc).value_or(0.0);
        if (price <= 0) {
            const auto unit_price = lookup_zulp_reimbursement_price(reads, group, code);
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
        if (item.id && *item.id >= 1) {
            change_line(db.on_failure(fmt::format("Chyba při úpravě položky ZULP {} u návštěvy: ", code)),
                        material_lines, visit, item, code, read, values);
        } else {
            values.insert(values.begin() + 1, {"pacient_id", visit.patient_id});
            values.insert(values.begin() + 3, {"pojistovna_kod", patient.insurance_code});
            values.push_back({"uctovat_pojistovne", true});
            db.on_failure(fmt::format("Chyba při ukládání položky ZULP {} k návštěvě: ", code))
                .insert("ambulantni_zulp_zum", values);
        }
    }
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
    // Merged first, so that one read finds the codebook's rows of their codes with the patient, the workplace and the
    // visit's diagnosis.
    std::vector<SaveVisitProcedureItem> merged;
    std::set<std::string> codes;
    if (input.procedures) {
        for (const auto& listed : *input.procedures) {
            merged.push_back(as_stored_where_unchanged(reads, procedure_lines, visit, listed, read_procedures));
            if (auto code = procedure_code(merged.back()); !code.empty()) codes.insert(std::move(code));
        }
    }
    Params params;
    std::string in_codebook = "0";
    if (!codes.empty()) {
        in_codebook = fmt::format("(SELECT COUNT(*) FROM cis_vykony WHERE kod IN ({}))",
                                  join(std::vector<std::string>(codes.size(), "?"), ", "));
        params.insert(params.end(), codes.begin(), codes.end());
    }
    params.insert(params.end(), {visit.patient_id, visit.workplace_id});
    std::string diagnosis = "(SELECT NULL AS kod, NULL AS nazev) m ON FALSE";
    if (primary) {
        diagnosis = "(SELECT kod, nazev FROM cis_mkn10 WHERE kod = ? OR kod = ? LIMIT 1) m ON TRUE";
        params.insert(params.end(), {primary->code, primary->dotless});
    }
    const auto [insurance_code, irregular_care, type, specialty, name, icz, known_codes, diagnosis_code,
                diagnosis_name] =
        reads
            .first<std::tuple<std::string, bool, std::string, std::string, std::string, std::string, std::int64_t,
                              std::optional<std::string>, std::optional<std::string>>>(
                fmt::format("SELECT COALESCE(p.pojistovna_kod, '111'), COALESCE(p.nepravidelna_pece, 0) != 0, "
                            "COALESCE(w.typ_pracoviste, 'Ambulance'), COALESCE(w.odbornost_kod, '001'), "
                            "COALESCE(w.nazev, 'Ambulance'), COALESCE(w.icz, ''), {}, m.kod, m.nazev "
                            "FROM (SELECT 1) one LEFT JOIN pacienti p ON p.id = ? LEFT JOIN pracoviste w ON w.id = ? "
                            "LEFT JOIN {}",
                            in_codebook, diagnosis),
                params)
            .value();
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
        save_procedures(db, reads, visit, patient, workplace, *input.procedures, merged, read_procedures);
    }
    // Under irregular care only procedures are billed, so the visit's material items stay as they are.
    if (input.zulp_items && !patient.irregular_care)
        save_zulp_items(db, reads, visit, patient, *input.zulp_items, read ? read->zulp_items : std::nullopt);
    VisitItemsRead found{.workplace_name = name, .workplace_icz = icz, .workplace_specialty = specialty};
    if (diagnosis_code) found.primary_diagnosis.emplace(*diagnosis_code, diagnosis_name.value_or(""));
    return found;
}

}  // namespace talvoran::visits
