#include "features/visits/visit_items.h"

#include <algorithm>
#include <set>
#include <tuple>

#include "core/care_codes.h"
#include "core/numbers.h"
#include "core/text.h"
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

void delete_unlisted(const Db& reads, std::string_view table, const VisitItems& visit,
                     const std::set<std::int64_t>& kept) {
    const auto stored = reads.all<std::int64_t>(
        fmt::format("SELECT CAST(id AS SIGNED) FROM {} WHERE navsteva_id = ? AND pacient_id = ?", table),
        visit.visit_id, visit.patient_id);
    for (const auto id : stored) {
        if (!kept.contains(id)) reads.execute(fmt::format("DELETE FROM {} WHERE id = ?", table), id);
    }
}

void save_procedures(const Db& db, const Db& reads, const VisitItems& visit, const PatientBilling& patient,
                     const std::vector<SaveVisitProcedureItem>& procedures) {
    const Workplace workplace = read_workplace(reads, visit.workplace_id);
    delete_unlisted(reads, "ambulantni_vykony", visit, kept_ids(procedures));

    for (const auto& item : procedures) {
        const std::string code = truncate_chars(trim(item.code), 5);
        if (code.empty()) continue;
        const std::int64_t count = patient.irregular_care ? 1 : std::clamp<std::int64_t>(item.count, 1, 9);
        std::string diagnosis = first_code_token(item.diagnosis);
        if (equals_ignoring_ascii_case(diagnosis, visit.primary_diagnosis_code)) diagnosis.clear();
        std::string specialty = three_char_code(item.specialty);
        std::optional<double> price = parse_decimal_lenient(item.price_kc);
        if (price && *price < 0) price.reset();

        apply_day_care_contract(reads, workplace, patient.insurance_code, code, specialty, price);
        add_procedure_code(db, code);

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
            db.on_failure(fmt::format("Chyba při úpravě výkonu {} u návštěvy: ", code))
                .update("ambulantni_vykony", values, "id = ? AND pacient_id = ?", *item.id, visit.patient_id);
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
                     const std::vector<SaveVisitZulpItem>& items) {
    delete_unlisted(reads, "ambulantni_zulp_zum", visit, kept_ids(items));

    for (const auto& item : items) {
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
            db.on_failure(fmt::format("Chyba při úpravě položky ZULP {} u návštěvy: ", code))
                .update("ambulantni_zulp_zum", values, "id = ? AND pacient_id = ?", *item.id, visit.patient_id);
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

void replace_visit_items(const Db& db, const Db& reads, const VisitItems& visit,
                         const std::optional<std::vector<SaveVisitProcedureItem>>& procedures,
                         const std::optional<std::vector<SaveVisitZulpItem>>& zulp_items) {
    PatientBilling patient;
    if (const auto found = reads.first<std::tuple<std::string, bool>>(
            "SELECT COALESCE(pojistovna_kod, '111'), COALESCE(nepravidelna_pece, 0) != 0 FROM pacienti WHERE id = ?",
            visit.patient_id)) {
        std::tie(patient.insurance_code, patient.irregular_care) = *found;
    }
    if (procedures) save_procedures(db, reads, visit, patient, *procedures);
    // Under irregular care only procedures are billed, so the visit's material items stay as they are.
    if (zulp_items && !patient.irregular_care) save_zulp_items(db, reads, visit, patient, *zulp_items);
}

}  // namespace talvoran::visits
