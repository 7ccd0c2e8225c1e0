/*
 * Builds a patient's medication record by merging the agency's SOAP answer with the practice's own
 * prescriptions, plus demo rows when these are requested. Control starts in
 * get_patient_medication_record_sukl, which settles the patient's identity, sends the request and
 * hands the answer to rows_from_answer. That parser first indexes prescribers, pharmacies and
 * dispensings by code or id, then joins them to the prescriptions and fills gaps from the drug
 * codebook. Local rows are added afterwards and skipped when the agency already listed the same
 * prescription, so the order of these steps decides which source wins. The finished list is sorted
 * newest first, and a readable log of the exchange is stored beside it.
 */
#include "features/drug_agency/medication_record.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#include "core/dates.h"
#include "core/failure.h"
#include "core/plural.h"
#include "core/text.h"
#include "core/xml_text.h"
#include "db/record_gone.h"
#include "features/drug_agency/atc_codes.h"
#include "features/drug_agency/erp_settings.h"
#include "features/drug_agency/message_header.h"
#include "features/drug_agency/patient_identification.h"
#include "features/drug_agency/soap_exchange.h"
#include "features/drug_agency/soap_text.h"

namespace talvoran::drug_agency {

// Only patientId is declared as required; the other fields are declared with defaulted. The
// strings are separate from the member names, so renaming a member leaves the described field name
// unchanged.
void MedicationRecordQueryInput::describe(Fields& f) {
    f.record("MedicationRecordQueryInput");
    f.required("patientId", patient_id);
    f.defaulted("identificationMode", identification_mode);
    f.defaulted("idCardNumber", id_card_number);
    f.defaulted("firstName", first_name);
    f.defaulted("lastName", last_name);
    f.defaulted("birthDate", birth_date);
    f.defaulted("street", street);
    f.defaulted("city", city);
    f.defaulted("zip", zip);
    f.defaulted("monthsBack", months_back);
    f.defaulted("actorUsername", actor_username);
    f.defaulted("includeDemoSamples", include_demo_samples);
}

void SuklMedicationRecordItem::describe(Fields& f) {
    f.record("SuklMedicationRecordItem");
    f.field("idSukl", id_sukl);
    f.field("issueDate", issue_date);
    f.field("dispenseDate", dispense_date);
    f.field("statusSukl", status_sukl);
    f.field("suklCode", sukl_code);
    f.field("drugName", drug_name);
    f.field("strength", strength);
    f.field("form", form);
    f.field("package", package);
    f.field("activeSubstance", active_substance);
    f.field("atc7", atc7);
    f.field("atc5", atc5);
    f.field("atcGroupName", atc_group_name);
    f.field("quantity", quantity);
    f.field("dispensedQuantity", dispensed_quantity);
    f.field("dosage", dosage);
    f.field("prescribingDoctor", prescribing_doctor);
    f.field("prescribingFacility", prescribing_facility);
    f.field("prescribingIcz", prescribing_icz);
    f.field("dispensingPharmacy", dispensing_pharmacy);
    f.field("isOwnFacility", is_own_facility);
}

void SuklMedicationRecordResult::describe(Fields& f) {
    f.record("SuklMedicationRecordResult");
    f.field("queriedAt", queried_at);
    f.field("erpMode", erp_mode);
    f.field("endpointUrl", endpoint_url);
    f.field("identificationMode", identification_mode);
    f.field("identificationSummary", identification_summary);
    f.field("patientBirthDateCz", patient_birth_date_cz);
    f.field("robVerified", rob_verified);
    f.field("liveSuklStatus", live_sukl_status);
    f.field("liveSuklMessage", live_sukl_message);
    f.field("dateFrom", date_from);
    f.field("dateTo", date_to);
    f.field("monthsBack", months_back);
    f.field("items", items);
    f.field("soapLog", soap_log);
}

// Used for agency rows and local rows alike, so a prescription without directions reads the same
// whichever source it came from.
std::string default_sukl_dosage_text(std::string_view dosage) {
    return trim_or(dosage, "Dle rozpisu lékaře");
}

namespace {

/// The first of these elements that is present.
std::optional<std::string> find_any(std::string_view text, std::initializer_list<std::string_view> names) {
    for (const auto name : names) {
        if (auto found = find_soap_element_text(text, name)) return found;
    }
    return std::nullopt;
}

// Makes a missing element and an empty one look the same. Callers that must tell them apart, as
// with the issue date, use find_any instead.
std::string find_or_empty(std::string_view text, std::initializer_list<std::string_view> names) {
    return find_any(text, names).value_or("");
}

// Lets the callers read a block whether its fields are wrapped in the named element or lie
// directly in the part. The result is a view into the given text, so that text must outlive it.
std::string_view first_or_whole(std::string_view text, std::string_view name) {
    const auto found = collect_soap_elements(text, name);
    return found.empty() ? text : found.front();
}

// Returns no value unless the whole text is one number, so "2 ks" is refused while "1,5" becomes
// 1.5 and rounds to 2. Callers choose their own substitute for a missing value.
std::optional<std::int32_t> read_count(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    const std::string number = replace_all(*text, ",", ".");
    double value = 0;
    const char* start = number.data();
    // std::from_chars does not accept a leading plus sign, so it is stepped over here; the empty
    // check comes first because there is no character to look at otherwise.
    if (!number.empty() && *start == '+') ++start;
    const auto [end, error] = std::from_chars(start, number.data() + number.size(), value);
    if (number.empty() || error != std::errc() || end != number.data() + number.size()) return std::nullopt;
    // from_chars accepts "nan" as a number. Clamping would not remove it, and converting it to an
    // integer is undefined, so it is turned into zero first.
    if (std::isnan(value)) return 0;
    const double rounded = std::round(value);
    // The clamp must come before the cast, since converting a double outside the 32-bit range is
    // undefined. A text such as 9999999999 therefore gives 2147483647.
    return static_cast<std::int32_t>(std::clamp<double>(rounded, std::numeric_limits<std::int32_t>::min(),
                                                        std::numeric_limits<std::int32_t>::max()));
}

// A count of packages is at least one: missing, unreadable, zero and negative values all become 1,
// and "0,4" does too because it rounds to 0. Where a real zero matters, read_count is called
// directly.
std::int32_t package_count_of(const std::optional<std::string>& text) {
    const auto count = read_count(text);
    return !count || *count < 2 ? 1 : *count;
}

// Cuts a timestamp to its date, so "2024-03-05T10:15:00" becomes "2024-03-05". Later steps compare
// these dates as text, which works because ISO dates sort in calendar order, and match them
// against local dates of the same form.
std::string date_of(std::string_view text) {
    return truncate_chars(text, 10);
}

std::string with_town(const std::string& name, const std::string& town) {
    if (town.empty()) return name;
    // The comparison ignores case so that a town already in the name is not repeated. "Lékárna
    // Brno" with the town "BRNO" stays as it is, while "Lékárna U Lva" becomes "Lékárna U Lva,
    // BRNO".
    if (contains(to_lower(name), to_lower(town))) return name;
    return name + ", " + town;
}

// Never returns an empty text: without a name it falls back to a general label, with the town
// added when that is known.
std::string place_text(std::string_view part) {
    const std::string name = find_or_empty(part, {"Nazev"});
    const std::string town = find_or_empty(part, {"NazevObce"});
    if (!name.empty()) return with_town(name, town);
    return town.empty() ? "Zdravotnické pracoviště (CÚER)" : "Zdravotnické pracoviště, " + town;
}

// Display texts for one prescriber, stored in rows_from_answer under the doctor's code and copied
// into the prescriptions that carry this code.
struct Prescriber {
    std::string doctor;
    std::string facility;
    std::string icz;
};

// The sum of all dispensings seen for one prescription id. The count adds up, while date, pharmacy
// and state are replaced by later entries under the rules in rows_from_answer.
struct Dispensing {
    std::string date;
    std::string pharmacy;
    std::int32_t count = 0;
    std::string state;
};

// Reduces the agency's free state texts and the counts to one status. The order matters:
// cancellation beats everything, then a stated partial dispensing, then the counts, then the date,
// then the prescription's own wording. With 1 of 2 packages dispensed and no telling state, the
// result is CASTECNE_VYDAN; with 2 of 2 it is VYDAN.
std::string record_state(const std::string& own_state, const std::string& dispense_state, std::int32_t dispensed,
                         std::int32_t quantity, const std::string& dispense_date) {
    const std::string p = to_upper(trim_view(own_state));
    const std::string s = to_upper(trim_view(dispense_state));
    if (contains(p, "ZRUS") || contains(p, "ZRUŠ")) return "ZRUSEN";
    // This must run before the search for VYDAN below, because a text such as "CASTECNE_VYDAN"
    // contains that word too. It also runs before the counts, so an explicit partial state wins
    // even when the numbers look complete.
    for (const auto& text : {p, s}) {
        if (contains(text, "CASTEC") || contains(text, "ČÁSTEČ")) return "CASTECNE_VYDAN";
    }
    if (dispensed > 0 && dispensed >= quantity) return "VYDAN";
    if (dispensed > 0) return "CASTECNE_VYDAN";
    // Reached only when no positive dispensed count is known; a dispensing date alone is then
    // taken as proof of dispensing.
    if (!dispense_date.empty()) return "VYDAN";
    if (contains(p, "VYDAN") || contains(p, "UPLN") || contains(p, "ÚPLN")) return "VYDAN";
    // A state that matches none of the known words is passed on as written, only trimmed, so the
    // status is not limited to the fixed values used here.
    if (!is_blank(own_state)) return trim(own_state);
    return "VYSTAVEN";
}

// Fills the four ATC fields together so that they agree. For "c09aa05" the seven-character code is
// "C09AA05" and the five-character one is "C09AA". The names are looked up from atc7, so it has to
// be set first, and the looked-up substance is used only when none was supplied.
void set_atc(SuklMedicationRecordItem& row, std::string_view atc, const std::string& substance) {
    const std::string code = to_upper(trim_view(atc));
    row.atc7 = truncate_chars(code, 7);
    row.atc5 = truncate_chars(code, 5);
    row.active_substance = is_blank(substance) ? atc_substance_name(row.atc7) : substance;
    row.atc_group_name = atc_group_name(row.atc7);
}

}  // namespace

// Works in passes whose order matters: pharmacies are indexed before the dispensings that refer to
// them, and dispensings before the prescriptions that use their totals. A blank answer yields no
// rows and no lookup. The result keeps the order of the prescriptions in the answer.
std::vector<SuklMedicationRecordItem> rows_from_answer(std::string_view answer, std::string_view date_to,
                                                       std::string_view doctor_code, std::string_view practice_icz,
                                                       const CodebookLookup& lookup) {
    std::vector<SuklMedicationRecordItem> rows;
    if (is_blank(answer)) return rows;

    std::unordered_map<std::string, Prescriber> prescribers;
    for (const auto part : collect_soap_elements(answer, "Predepisujici")) {
        const std::string_view doctor = first_or_whole(part, "Lekar");
        const std::string code = find_or_empty(doctor, {"Kod"});
        // Entries without a code are skipped because prescriptions refer to their doctor by code.
        // It also keeps the empty key out of the map, so a prescription with no prescriber code
        // cannot match a nameless entry.
        if (code.empty()) continue;
        const std::string surname = find_or_empty(doctor, {"Prijmeni"});
        const std::string names = find_or_empty(doctor, {"Jmena"});
        Prescriber prescriber;
        prescriber.doctor =
            surname.empty() && names.empty() ? "Lékař " + code : trim("MUDr. " + trim(names) + " " + trim(surname));
        prescriber.icz = find_or_empty(part, {"ICZ", "ICP"});
        prescriber.facility = place_text(first_or_whole(part, "PZS"));
        prescribers[code] = std::move(prescriber);
    }

    std::unordered_map<std::string, std::string> pharmacies;
    for (const auto part : collect_soap_elements(answer, "Vydavajici")) {
        const std::string_view pharmacist = first_or_whole(part, "Lekarnik");
        const std::string code = find_or_empty(pharmacist, {"Kod"});
        if (code.empty()) continue;
        const std::string surname = find_or_empty(pharmacist, {"Prijmeni"});
        const std::string names = find_or_empty(pharmacist, {"Jmena"});
        const std::string_view place = first_or_whole(part, "PZS");
        const std::string name = find_or_empty(place, {"Nazev"});
        const std::string town = find_or_empty(place, {"NazevObce"});
        const std::string person = trim(names) + " " + trim(surname);
        // Picks the best description available: the place's name with its town, then only the code
        // when the pharmacist has no name either, then the town with the pharmacist's name, and
        // last the pharmacist's name alone.
        pharmacies[code] = !name.empty()                      ? with_town(name, town)
                           : surname.empty() && names.empty() ? "Lékárna (" + code + ")"
                           : !town.empty()                    ? "Lékárna " + town + " (Mgr. " + person + ")"
                                                              : "Mgr. " + person;
    }

    std::unordered_map<std::string, Dispensing> dispensings;
    for (const auto part : collect_soap_elements(answer, "Vydej")) {
        const std::string id = find_or_empty(part, {"ID_LP_Predpis"});
        if (id.empty()) continue;
        Dispensing seen;
        seen.date = date_of(find_or_empty(part, {"DatumVydeje"}));
        const std::string code = find_or_empty(part, {"KodVydavajiciho"});
        const auto pharmacy = pharmacies.find(code);
        // There are three outcomes: a known code gives the indexed text, an unknown code gives a
        // general label saying that it was dispensed in some pharmacy, and no code gives an empty
        // text, which the merge below treats as nothing to report.
        seen.pharmacy = pharmacy != pharmacies.end() ? pharmacy->second : code.empty() ? "" : "Vydáno v lékárně (CÚER)";
        seen.count = package_count_of(find_any(part, {"Mnozstvi", "PocetBaleni"}));
        seen.state = find_or_empty(part, {"StavVydeje", "TypVydeje", "Stav"});
        // The first dispensing for an id is stored as it is; the following ones are merged into
        // it. Two dispensings of 1 and 2 packages therefore end as one entry with a count of 3.
        auto [entry, inserted] = dispensings.try_emplace(id, seen);
        if (inserted) continue;
        Dispensing& known = entry->second;
        known.count += seen.count;
        // The latest date wins, and on equal dates the later element does. An empty date sorts
        // before any other, so an undated dispensing cannot erase a known date. The pharmacy
        // follows the date, but an empty one does not overwrite a known one.
        if (seen.date >= known.date) {
            known.date = seen.date;
            if (!seen.pharmacy.empty()) known.pharmacy = seen.pharmacy;
        }
        // Unlike the date, the state follows the order of the answer: the last non-empty state is
        // kept, whatever its date.
        if (!seen.state.empty()) known.state = seen.state;
    }

    const auto prescriptions = collect_soap_elements(answer, "Predpis");
    // The set removes repeated codes, so a drug prescribed several times is asked for once in the
    // lookup.
    std::set<std::string> codes;
    for (const auto part : prescriptions) {
        if (auto code = find_or_empty(part, {"Kod", "KodSUKL", "KodCLP"}); !code.empty()) codes.insert(std::move(code));
    }
    // The lookup is skipped when there is nothing to ask for or no lookup was given. read_codebook
    // relies on this, since an empty list would leave its SQL with an IN clause that has no
    // values.
    const std::map<std::string, CodebookDrug> codebook =
        codes.empty() || !lookup ? std::map<std::string, CodebookDrug>{}
                                 : lookup(std::vector<std::string>(codes.begin(), codes.end()));

    std::unordered_set<std::string> made;
    const std::string own_doctor = trim(doctor_code);
    for (const auto part : prescriptions) {
        const std::string id = find_or_empty(part, {"ID_LP_Predpis", "IDDokladu", "IDPredpisu", "Identifikator"});
        // Rows are keyed by id: a prescription without one is dropped, and of several with the
        // same id only the first becomes a row.
        if (id.empty() || !made.insert(id).second) continue;
        SuklMedicationRecordItem row;
        row.id_sukl = id;
        row.sukl_code = find_or_empty(part, {"Kod", "KodSUKL", "KodCLP"});
        // A prescription with no issue date element takes the end of the queried period, which
        // places it among the newest rows after sorting.
        row.issue_date = date_of(find_any(part, {"DatumVystaveni", "Vystaveno"}).value_or(std::string(date_to)));
        row.quantity = package_count_of(find_any(part, {"Mnozstvi", "PocetBaleni"}));
        std::string dispense_state;
        // Separate dispensing elements take precedence over dispensing data inside the
        // prescription itself. The two are not mixed: once an entry is found, the fields read in
        // the other branch are ignored.
        if (const auto known = dispensings.find(id); known != dispensings.end()) {
            row.dispense_date = known->second.date;
            row.dispensing_pharmacy = known->second.pharmacy;
            row.dispensed_quantity = known->second.count;
            dispense_state = known->second.state;
        } else {
            row.dispense_date = date_of(find_or_empty(part, {"DatumVydeje", "Vydano"}));
            row.dispensing_pharmacy = find_or_empty(part, {"NazevLekarny", "IDLekarny"});
            const auto dispensed = read_count(find_soap_element_text(part, "VydaneMnozstvi"));
            // The count is read with read_count so that a stated zero stays zero. When no count is
            // given, the date decides: with a dispensing date the whole prescribed quantity is
            // assumed, without one nothing is. A quantity of 2 with a date and no count gives 2.
            row.dispensed_quantity = dispensed ? *dispensed : row.dispense_date.empty() ? 0 : row.quantity;
        }
        row.status_sukl = record_state(find_or_empty(part, {"StavPredpisu", "Stav"}), dispense_state,
                                       row.dispensed_quantity, row.quantity, row.dispense_date);
        row.dosage = default_sukl_dosage_text(find_or_empty(part, {"Navod", "NavodKPouziti", "Davkovani"}));

        const std::string prescriber_code = find_or_empty(part, {"KodPredepisujiciho"});
        if (const auto known = prescribers.find(prescriber_code); known != prescribers.end()) {
            row.prescribing_doctor = known->second.doctor;
            row.prescribing_facility = known->second.facility;
            row.prescribing_icz = known->second.icz;
        } else {
            // Without an indexed prescriber, the fields in the prescription itself are used, and
            // general labels stand in when these elements are absent.
            row.prescribing_doctor = find_any(part, {"JmenoLekare", "IDLekare"}).value_or("Externí lékař (CÚER)");
            row.prescribing_facility = find_any(part, {"NazevPracoviste"}).value_or("Zdravotnické pracoviště (CÚER)");
            row.prescribing_icz = find_or_empty(part, {"ICZ", "IDPracoviste"});
        }

        std::optional<CodebookDrug> record;
        if (const auto found = codebook.find(row.sukl_code); found != codebook.end()) record = found->second;
        const std::string name = find_or_empty(part, {"Nazev", "NazevLP", "PostupPripravy"});
        const std::string strength = find_or_empty(part, {"Sila"});
        const std::string form = find_or_empty(part, {"Forma", "LekovaForma"});
        const std::string package = find_or_empty(part, {"Baleni", "VelikostBaleni", "CestaPodani"});
        const std::string atc = find_or_empty(part, {"ATC"});
        const std::string substance = find_or_empty(part, {"UcinnaLatka"});
        // The answer's own text wins for name, strength, form, package and ATC code, and the
        // codebook only fills what is empty. Substances go the other way round: the codebook's
        // list is preferred and the answer's text is the fallback.
        if (record) {
            row.drug_name = !name.empty() ? name : record->name;
            row.strength = !strength.empty() ? strength : record->strength;
            row.form = !form.empty() ? form : record->form;
            row.package = !package.empty() ? package : record->package;
            set_atc(row, !atc.empty() ? atc : record->atc,
                    !record->substances.empty() ? record->substances : substance);
        } else {
            // Without a codebook record the name must come from the answer. If it is missing, the
            // drug code is shown, and a prescription with neither is labelled as an individually
            // prepared medicine.
            row.drug_name = !name.empty()            ? name
                            : !row.sukl_code.empty() ? "Léčivý přípravek SÚKL " + row.sukl_code
                                                     : "Individuálně připravovaný LP";
            row.strength = strength;
            row.form = form;
            row.package = package;
            set_atc(row, atc, substance);
        }
        // Either the doctor's code or the facility's number is enough. Both checks first require a
        // non-empty value on the practice's side, or a practice without a code would claim
        // prescriptions that also lack one. The doctor code ignores case, while the facility
        // number must match exactly.
        row.is_own_facility = (!own_doctor.empty() && equals_ignore_case(prescriber_code, own_doctor)) ||
                              (!practice_icz.empty() && row.prescribing_icz == practice_icz);
        rows.push_back(std::move(row));
    }
    return rows;
}

namespace {

// The patient's stored details, used wherever the input leaves a field blank. The column names
// repeat the aliases of the patient query in the same order, so a change to one needs the same
// change in the other.
struct PatientIdentity {
    std::string jmeno;
    std::string prijmeni;
    std::string rodne_cislo;
    std::string datum_narozeni;
    std::string ulice;
    std::string obec;
    std::string psc;
    std::string cislo_op;

    void describe(Fields& f) {
        f.record("SuklPatientRow");
        f.column_only("jmeno", jmeno);
        f.column_only("prijmeni", prijmeni);
        f.column_only("rodne_cislo", rodne_cislo);
        f.column_only("datum_narozeni", datum_narozeni);
        f.column_only("ulice", ulice);
        f.column_only("obec", obec);
        f.column_only("psc", psc);
        f.column_only("cislo_op", cislo_op);
    }
};

// One item of a local prescription, not a whole prescription: several rows can share an id_sukl.
// The described columns repeat the aliases of local_rows_statement and must be changed together
// with them.
struct LocalMedicationRecordRow {
    std::string id_sukl;
    std::string datum_vystaveni;
    std::string datum_vydeje;
    std::string stav_sukl;
    std::string lekarna_vydeje;
    std::string kod_sukl;
    std::string nazev_leciva;
    std::string doplnek;
    std::int64_t mnozstvi = 1;
    std::string davkovani;
    std::string atc_who;
    std::string sila;
    std::string forma;
    std::string baleni;
    std::string lecive_latky;

    void describe(Fields& f) {
        f.record("LocalMedicationRecordRow");
        f.column_only("id_sukl", id_sukl);
        f.column_only("datum_vystaveni", datum_vystaveni);
        f.column_only("datum_vydeje", datum_vydeje);
        f.column_only("stav_sukl", stav_sukl);
        f.column_only("lekarna_vydeje", lekarna_vydeje);
        f.column_only("kod_sukl", kod_sukl);
        f.column_only("nazev_leciva", nazev_leciva);
        f.column_only("doplnek", doplnek);
        f.column_only("mnozstvi", mnozstvi);
        f.column_only("davkovani", davkovani);
        f.column_only("atc_who", atc_who);
        f.column_only("sila", sila);
        f.column_only("forma", forma);
        f.column_only("baleni", baleni);
        f.column_only("lecive_latky", lecive_latky);
    }
};

// Takes the patient id and the earliest issue date, in that order. A prescription without an
// agency id gets one from its row id, so 42 becomes "ERP-00000042". Items missing from the
// codebook survive the LEFT JOIN with empty drug data. The issue date needs no COALESCE because
// the WHERE condition already excludes NULL.
constexpr std::string_view local_rows_statement = R"(SELECT
    COALESCE(NULLIF(TRIM(r.id_sukl), ''), CONCAT('ERP-', LPAD(r.id, 8, '0'))) AS id_sukl,
    DATE_FORMAT(r.datum_vystaveni, '%Y-%m-%d') AS datum_vystaveni,
    COALESCE(DATE_FORMAT(r.datum_vydeje, '%Y-%m-%d'), '') AS datum_vydeje,
    COALESCE(NULLIF(TRIM(r.stav_sukl), ''), 'VYDAN') AS stav_sukl,
    COALESCE(r.lekarna_vydeje, '') AS lekarna_vydeje,
    COALESCE(rp.kod_sukl, '') AS kod_sukl,
    COALESCE(NULLIF(TRIM(lp.nazev), ''), NULLIF(TRIM(rp.nazev), ''), 'Léčivý přípravek') AS nazev_leciva,
    COALESCE(NULLIF(TRIM(rp.doplnek), ''), lp.doplnek, '') AS doplnek,
    CAST(ROUND(COALESCE(rp.mnozstvi, 1)) AS SIGNED) AS mnozstvi,
    COALESCE(rp.davkovani_ds, '') AS davkovani,
    COALESCE(lp.atc_who, '') AS atc_who,
    COALESCE(lp.sila, '') AS sila,
    COALESCE(lp.forma, '') AS forma,
    COALESCE(lp.baleni, '') AS baleni,
    COALESCE(lp.lecive_latky, '') AS lecive_latky
    FROM recepty r
    INNER JOIN recept_polozky rp ON rp.recept_id = r.id
    LEFT JOIN cis_sukl_lp lp ON lp.kod_sukl = rp.kod_sukl
    WHERE r.pacient_id = ? AND r.datum_vystaveni >= ?
    ORDER BY r.datum_vystaveni DESC, r.id DESC, rp.id ASC)";

struct DemoDrug {
    std::string_view code, name, strength, form, package, atc, substance, dosage;
};

// demo_rows walks this table alongside its own list of six day offsets with a fixed bound of six,
// so all three have to be changed together.
constexpr DemoDrug demo_drugs[] = {
    {"0012345", "Ramipril Demo", "5MG", "TBL NOB", "30", "C09AA05", "Ramipril", "1-0-0"},
    {"0023456", "Atorvastatin Demo", "20MG", "TBL FLM", "30", "C10AA05", "Atorvastatin", "0-0-1"},
    {"0034567", "Metformin Demo", "500MG", "TBL FLM", "60", "A10BA02", "Metformin", "1-0-1"},
    {"0045678", "Omeprazol Demo", "20MG", "CPS ETD", "28", "A02BC01", "Omeprazol", "1-0-0 nalačno"},
    {"0056789", "Cetirizin Demo", "10MG", "TBL FLM", "20", "R06AE07", "Cetirizin", "0-0-1"},
    {"0067890", "Bisoprolol Demo", "5MG", "TBL FLM", "30", "C07AB07", "Bisoprolol", "1-0-0"},
};

// Builds sample rows relative to the current date, so they do not age. The first five are shown as
// dispensed one day after issue by marked demo places; the sixth is not dispensed and is credited
// to the practice itself, so both kinds of row appear.
std::vector<SuklMedicationRecordItem> demo_rows(std::int64_t patient_id, const Date& today, const std::string& doctor,
                                                const std::string& practice, const std::string& practice_icz) {
    constexpr int issued_days_ago[] = {14, 42, 42, 75, 110, 165};
    std::vector<SuklMedicationRecordItem> rows;
    for (std::size_t i = 0; i < 6; ++i) {
        const DemoDrug& drug = demo_drugs[i];
        SuklMedicationRecordItem row;
        // The patient id comes first and the running number has two digits, so patient 7 gets
        // "DEMO-EXT-701" to "DEMO-EXT-706".
        row.id_sukl = fmt::format("DEMO-EXT-{}{:02}", patient_id, i + 1);
        const Date issued = today.plus_days(-issued_days_ago[i]);
        row.issue_date = issued.iso();
        const bool dispensed = i < 5;
        row.status_sukl = dispensed ? "VYDAN" : "VYSTAVEN";
        row.quantity = i == 4 ? 2 : 1;
        row.dispensed_quantity = dispensed ? row.quantity : 0;
        row.sukl_code = drug.code;
        row.drug_name = drug.name;
        row.strength = drug.strength;
        row.form = drug.form;
        row.package = drug.package;
        set_atc(row, drug.atc, std::string(drug.substance));
        row.dosage = drug.dosage;
        if (dispensed) {
            row.dispense_date = issued.plus_days(1).iso();
            row.prescribing_doctor = fmt::format("MUDr. Ukázkový Lékař {} [DEMO]", i + 1);
            row.prescribing_facility = "Ukázková ambulance [DEMO]";
            row.prescribing_icz = fmt::format("9900000{}", i + 1);
            row.dispensing_pharmacy = "Ukázková lékárna [DEMO]";
        } else {
            row.prescribing_doctor = doctor;
            row.prescribing_facility = practice;
            row.prescribing_icz = practice_icz;
            row.is_own_facility = true;
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// Expects at least one code. The number of placeholders is the only thing formatted into the SQL;
// the codes themselves are bound as parameters. Codes not found are simply absent from the map,
// and the parser treats them like an unreadable codebook.
std::map<std::string, CodebookDrug> read_codebook(const Db& db, const std::vector<std::string>& codes) {
    std::map<std::string, CodebookDrug> drugs;
    // A codebook that cannot be read leaves the answer's own drug data.
    failure_of([&] {
        using Row =
            std::tuple<std::string, std::string, std::string, std::string, std::string, std::string, std::string>;
        // The tuple is read by position, so the column order in the SELECT must match these names.
        // When a code occurs twice, try_emplace keeps the first row.
        for (auto& [code, name, strength, form, package, atc, substances] :
             db.all<Row>(fmt::format("SELECT kod_sukl, COALESCE(nazev, ''), COALESCE(sila, ''), COALESCE(forma, ''), "
                                     "COALESCE(COALESCE(NULLIF(baleni, ''), doplnek), ''), COALESCE(atc_who, ''), "
                                     "COALESCE(lecive_latky, '') FROM cis_sukl_lp WHERE kod_sukl IN ({})",
                                     placeholders(codes.size())),
                         codes)) {
            drugs.try_emplace(code, CodebookDrug{name, strength, form, package, atc, substances});
        }
    });
    return drugs;
}

// Builds the part of the request that identifies the patient. A card mode sends only the document,
// the other modes send name and birth date, and NAME_DOB_ADDRESS adds the address to them. Values
// are escaped here, so the caller inserts the result as finished markup and must not escape it
// again.
std::string identity_element(const std::string& mode, const std::string& first, const std::string& last,
                             const std::string& birth, const AddressParts& address, const std::string& town,
                             const std::string& postcode, const std::string& card) {
    if (mode == "ID_CARD")
        return "<ns:DruhDokladu>ID</ns:DruhDokladu>\n        <ns:CisloDokladu>" + xml_escape(card) +
               "</ns:CisloDokladu>";
    std::string text = fmt::format(
        "<ns:Jmeno>\n          <ns:Prijmeni>{}</ns:Prijmeni>\n          <ns:Jmena>{}</ns:Jmena>\n        </ns:Jmeno>\n"
        "        <ns:DatumNarozeni>{}</ns:DatumNarozeni>",
        xml_escape(last), xml_escape(first), xml_escape(birth));
    if (mode == "NAME_DOB_ADDRESS") {
        text += "\n        <ns:Adresa>\n";
        // The street name is optional, as an address may consist of a house number and town alone;
        // the caller has already required those two for this mode.
        if (!address.street.empty())
            text += "          <ns:NazevUlice>" + xml_escape(address.street) + "</ns:NazevUlice>\n";
        text += fmt::format(
            "          <ns:CisloPopisne>{}</ns:CisloPopisne>\n          <ns:NazevObce>{}</ns:NazevObce>\n"
            "          <ns:PSC>{}</ns:PSC>\n        </ns:Adresa>",
            xml_escape(address.house_number), xml_escape(town), xml_escape(postcode));
    }
    return text;
}

}  // namespace

// Checks the input before anything is sent, so a refused identity never reaches the agency. The
// exchange status is copied to the result rather than tested: if the response text is blank, the
// list is still built from local rows and the status tells why the agency's are missing.
SuklMedicationRecordResult get_patient_medication_record_sukl(Call& call, MedicationRecordQueryInput input) {
    const Db db = call.db();
    const auto patient = db.on_failure("Chyba při načítání pacienta: ")
                             .first<PatientIdentity>(
                                 "SELECT COALESCE(jmeno, '') AS jmeno, COALESCE(prijmeni, '') AS prijmeni, "
                                 "COALESCE(rodne_cislo, '') AS rodne_cislo, "
                                 "COALESCE(DATE_FORMAT(datum_narozeni, '%Y-%m-%d'), '') AS datum_narozeni, "
                                 "COALESCE(ulice, '') AS ulice, COALESCE(obec, '') AS obec, COALESCE(psc, '') AS psc, "
                                 "COALESCE(cislo_op, '') AS cislo_op FROM pacienti WHERE id = ? LIMIT 1",
                                 input.patient_id);
    if (!patient) fail_as(RefusalKind::deleted_elsewhere, naming_record("Pacienta", deleted_before_sending));
    // What the user typed beats the stored value, but only for this query; spaces alone count as
    // not typed. Both sides are trimmed, so the later checks for empty text also catch stored
    // values that hold only spaces.
    const auto typed_or = [](const std::string& typed, const std::string& stored) {
        return is_blank(typed) ? trim(stored) : trim(typed);
    };
    const std::string first = typed_or(input.first_name, patient->jmeno);
    const std::string last = typed_or(input.last_name, patient->prijmeni);
    const std::string street = typed_or(input.street, patient->ulice);
    const std::string town = typed_or(input.city, patient->obec);
    const std::string postcode = typed_or(input.zip, patient->psc);
    const std::string card = typed_or(input.id_card_number, patient->cislo_op);
    const BirthDateTexts birth =
        birth_date_from_birth_number(input.birth_date, patient->datum_narozeni, patient->rodne_cislo);
    const std::string shown_birth = birth.czech.empty() ? birth.iso : birth.czech;
    const std::string typed_mode = to_upper(trim_view(input.identification_mode));
    // Case and surrounding spaces do not matter, and any unknown mode falls back to NAME_DOB. Thus
    // " id_card " becomes ID_CARD, while an empty text becomes NAME_DOB.
    const std::string mode = typed_mode == "NAME_DOB_ADDRESS" || typed_mode == "ID_CARD" ? typed_mode : "NAME_DOB";
    if (mode != "ID_CARD" && (first.empty() || last.empty()))
        fail("Pro ztotožnění pacienta v ROB je nutné vyplnit jméno a příjmení pacienta.");
    if (mode == "ID_CARD" && card.empty()) fail("Pro ztotožnění pacienta pomocí občanského průkazu zadejte číslo OP.");

    SuklMedicationRecordResult result;
    // Values below 1 mean the usual 24 months and larger ones stop at 60, so 0 gives 24 and 90
    // gives 60. The adjusted value is used for the request, the local query and the log.
    result.months_back = input.months_back < 1 ? 24 : std::min(input.months_back, 60);
    // The clock is read once, so the query time, the period, the message header and the demo dates
    // all refer to the same moment.
    const LocalTime now = local_now();
    result.queried_at = now.czech();
    result.date_to = now.date.iso();
    // A month counts as 30 days here, so 24 months reach back 720 days. This date limits the local
    // rows, whereas the request carries the number of months.
    result.date_from = now.date.plus_days(-30 * result.months_back).iso();

    const ErpUserSettings settings = load_erp_user_settings(db, std::nullopt, input.actor_username);
    result.erp_mode = settings.erp_mode;
    result.endpoint_url = sukl_medication_record_url(db, settings.erp_mode);
    std::string practice = "Vlastní ambulance";
    std::string practice_icz = settings.erp_workplace_code;
    // The defaults above stay in place if the query fails or finds no row, so a missing practice
    // record does not stop the whole query. A row that is found replaces both values, even when
    // its facility number is empty, and rows are then matched as own by doctor code alone.
    failure_of([&] {
        if (const auto row = db.first<std::tuple<std::string, std::string>>(
                "SELECT COALESCE(nazev, 'Vlastní ambulance'), COALESCE(icz, '') FROM pracoviste ORDER BY id ASC "
                "LIMIT 1")) {
            std::tie(practice, practice_icz) = *row;
        }
    });

    const AddressParts address = split_address_line(street);
    // Postcodes are often written with a space: "110 00" becomes "11000", which passes the length
    // check below and is the form sent. The summary still shows the text as entered.
    const std::string compact_postcode = remove_whitespace(postcode);
    if (mode == "NAME_DOB_ADDRESS") {
        if (compact_postcode.size() != 5) fail("PSČ adresy pacienta není zadáno nebo nemá délku 5 číslic.");
        if (town.empty()) fail("Obec adresy pacienta není zadána.");
        if (address.house_number.empty()) fail("Číslo popisné v poli Ulice a č.p. je pro ztotožnění adresou povinné.");
    }
    result.identification_mode = mode;
    result.identification_summary =
        mode == "ID_CARD" ? fmt::format("Občanský průkaz č. {} ({} {})", card, last, first)
        : mode == "NAME_DOB_ADDRESS"
            ? fmt::format("{} {}, nar. {}, bytem {}, {} {}", last, first, shown_birth, street, postcode, town)
            : fmt::format("{} {}, nar. {} (RČ {})", last, first, shown_birth, patient->rodne_cislo);
    result.patient_birth_date_cz = birth.czech;
    result.rob_verified = !birth.iso.empty() || !card.empty();

    XmlLines message;
    write_message_header(message, 1, "ns:", erecept_schema_version,
                         new_soap_message_id(static_cast<std::uint64_t>(input.patient_id) + seed_medication_record),
                         now.format("%Y-%m-%dT%H:%M:%S"));
    // The arguments are placed by position: namespace, doctor code, workplace, months, identity,
    // header. The last two are already markup and go in unescaped, while the text values before
    // them are escaped so that a special character cannot break the XML.
    const std::string request = fmt::format(
        "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
        "<ns:NacistLekovyZaznamLekarDotaz xmlns:ns=\"{}/erp/201912\">\n"
        "  <ns:Doklad>\n    <ns:Pristupujici>\n      <ns:Uzivatel>{}</ns:Uzivatel>\n"
        "      <ns:Pracoviste>{}</ns:Pracoviste>\n    </ns:Pristupujici>\n"
        "    <ns:PocetZnakuATC>7</ns:PocetZnakuATC>\n    <ns:PocetMesicu>{}</ns:PocetMesicu>\n"
        "    <ns:Pacient>\n      <ns:Totoznost>\n        {}\n      </ns:Totoznost>\n    </ns:Pacient>\n"
        "  </ns:Doklad>\n{}\n"
        "</ns:NacistLekovyZaznamLekarDotaz></soap:Body></soap:Envelope>",
        xml_escape(sukl_namespace_base(db)), xml_escape(settings.erp_doctor_code),
        xml_escape(settings.erp_workplace_code), result.months_back,
        identity_element(mode, first, last, birth.iso, address, town, compact_postcode, card), message.str());

    const SuklSoapResult exchange = run_sukl_soap_exchange(settings, result.endpoint_url, "", request);
    result.live_sukl_status = exchange.status;
    result.live_sukl_message = exchange.message;

    // The agency's rows go in first because the local rows below are compared with them, so on a
    // match the agency's version is the one that stays.
    result.items =
        rows_from_answer(exchange.response_xml, result.date_to, settings.erp_doctor_code, practice_icz,
                         [&](const std::vector<std::string>& codes) { return read_codebook(call.db(), codes); });

    // Each prescription once: a local row is matched against every row listed before it, the agency's and its own,
    // so that the items of one prescription, which share its id, show as its first.
    std::unordered_set<std::string> listed_ids;
    // A second key for the same prescription, made of drug code and issue date, because a local
    // row may carry a generated id that the agency does not know.
    std::set<std::pair<std::string, std::string>> listed_drugs;
    const auto remember = [&](const SuklMedicationRecordItem& row) {
        listed_ids.insert(row.id_sukl);
        listed_drugs.emplace(row.sukl_code, row.issue_date);
    };
    for (const auto& row : result.items) remember(row);
    const auto local = db.on_failure("Chyba při načítání pacienta: ")
                           .all<LocalMedicationRecordRow>(local_rows_statement, input.patient_id, result.date_from);
    for (const auto& own : local) {
        if (listed_ids.contains(own.id_sukl)) continue;
        // For example, an agency row for code 0012345 issued on 2024-03-01 hides a local row
        // "ERP-00000042" with the same code and date. Rows without a code skip this check, or two
        // uncoded drugs from one day would count as the same.
        if (!own.kod_sukl.empty() && listed_drugs.contains({own.kod_sukl, own.datum_vystaveni})) continue;
        SuklMedicationRecordItem row;
        row.id_sukl = own.id_sukl;
        row.issue_date = own.datum_vystaveni;
        row.dispense_date = own.datum_vydeje;
        row.status_sukl = own.stav_sukl;
        row.sukl_code = own.kod_sukl;
        row.drug_name = own.nazev_leciva;
        row.strength = own.sila;
        row.form = own.forma;
        // Uses the same fallback as read_codebook: the package size if there is one, otherwise the
        // supplementary text.
        row.package = own.baleni.empty() ? own.doplnek : own.baleni;
        set_atc(row, own.atc_who, own.lecive_latky);
        // The stored quantity is 64-bit, so it is limited before being narrowed: 0 becomes 1 and
        // 5000000 becomes 1000000.
        row.quantity =
            own.mnozstvi < 2 ? 1 : static_cast<std::int32_t>(std::min<std::int64_t>(own.mnozstvi, 1'000'000));
        // The local query has no dispensed count, so one is derived from the status. For a
        // quantity of 3 a partial dispensing gives 2, a full one gives 3 and any other status
        // gives 0; a partial dispensing never goes below 1.
        row.dispensed_quantity = own.stav_sukl == "CASTECNE_VYDAN" ? std::max(row.quantity - 1, 1)
                                 : own.stav_sukl == "VYDAN"        ? row.quantity
                                                                   : 0;
        row.dosage = default_sukl_dosage_text(own.davkovani);
        row.prescribing_doctor = settings.full_name;
        row.prescribing_facility = practice;
        row.prescribing_icz = practice_icz;
        row.dispensing_pharmacy = trim(own.lekarna_vydeje);
        row.is_own_facility = true;
        // This has to come before the move below, which would leave the row's strings unspecified.
        remember(row);
        result.items.push_back(std::move(row));
    }
    if (input.include_demo_samples.value_or(false)) {
        // Demo rows are added after the matching, so they neither hide real rows nor get hidden by
        // them.
        for (auto& row : demo_rows(input.patient_id, now.date, settings.full_name, practice, practice_icz))
            result.items.push_back(std::move(row));
    }
    // ISO dates compare correctly as text, so this puts the newest first. The sort is stable: rows
    // from the same day keep the order in which they were added, agency rows first, then local
    // ones, then demo rows.
    std::stable_sort(result.items.begin(), result.items.end(),
                     [](const auto& a, const auto& b) { return a.issue_date > b.issue_date; });

    std::string status = fmt::format("--- STAV SPOJENÍ SÚKL CÚER ---\n[{}] {}\n", exchange.status, exchange.message);
    // The response section is left out when nothing came back, so the log then ends with the
    // status and message.
    if (!is_blank(exchange.response_xml))
        status += "\n--- SOAP RESPONSE ZE SERVERU SÚKL ---\n" + exchange.response_xml + "\n";
    // Written last because it reports the final number of items, demo rows included. The arguments
    // follow the order of the braces, so a new line in the text needs its value at the matching
    // place.
    result.soap_log = fmt::format(
        "=== [{}] NAČTENÍ LÉKOVÉHO ZÁZNAMU PACIENTA ZE SÚKL CÚER ===\nPřihlášený účet lékaře: {} ({})\n"
        "Endpoint: {} (režim {})\nZtotožnění v ROB ({}): {}\nObdobí: {} až {} ({})\n"
        "Načteno záznamů celkem: {} (data nejsou ukládána do lokální databáze)\n\n--- SOAP REQUEST ---\n{}\n\n{}",
        result.queried_at, settings.full_name, settings.username, result.endpoint_url, settings.erp_mode, mode,
        result.identification_summary, result.date_from, result.date_to,
        counted(result.months_back, {"měsíc", "měsíce", "měsíců"}), result.items.size(), request, status);
    return result;
}

}  // namespace talvoran::drug_agency
