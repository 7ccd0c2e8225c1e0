/*
 * Registers a new patient in the table pacienti and hands back the row that the patient list
 * shows. A blank name is refused first, then derive turns the typed input into the values to
 * store, and create_in_database looks for another patient with the same birth number, inserts the
 * card and builds the list row. The probe and the insert run under one named lock, so their order
 * and the lifetime of that lock matter. A failed check leaves the table as it was.
 */
#include "features/patients/new_patient.h"

#include "core/birth_number.h"
#include "core/care_codes.h"
#include "core/dates.h"
#include "core/text.h"
#include "db/named_lock.h"

namespace talvoran::patients {
namespace {

/// What the patient is stored with, worked out before anything is looked up.
struct NewPatient {
    std::string birth_number;
    std::string birth_number_digits;
    std::optional<std::string> birth_date_iso;
    std::string birth_date_shown;
    std::optional<std::string> sex;
    std::string insurance_kind;
};

// The birth number is the second source: a typed birth date or sex wins, and what the number tells
// fills in where the typed value is missing.
NewPatient derive(const CreatePatientInput& input) {
    NewPatient patient;
    patient.birth_number = format_birth_number(input.birth_number);
    patient.birth_number_digits = keep_ascii_digits(patient.birth_number);
    const BirthNumberFacts facts = parse_birth_number(patient.birth_number);
    const std::optional<std::string> from_number =
        facts.birth_date ? std::optional(facts.birth_date->iso()) : std::nullopt;

    patient.birth_date_iso = input.birth_date ? normalize_date_iso(*input.birth_date) : from_number;
    // A typed date that could not be normalized leaves nothing here, so the number's date takes
    // its place and the patient is not refused for it.
    if (!patient.birth_date_iso) patient.birth_date_iso = from_number;
    const std::string iso = patient.birth_date_iso.value_or("");
    // "1980-05-12" splits into three parts and is shown as "12.05.1980". With no date from either
    // source the shown date stays empty and NULL is stored.
    if (const auto parts = split(iso, '-'); parts.size() == 3) {
        patient.birth_date_shown = fmt::format("{}.{}.{}", parts[2], parts[1], parts[0]);
    } else if (facts.birth_date) {
        patient.birth_date_shown = facts.birth_date->czech();
    }

    patient.sex = normalize_sex(input.sex);
    if (!patient.sex) patient.sex = facts.sex;
    patient.insurance_kind = insurance_kind_code(input.insurer_type.value_or("1"));
    return patient;
}

[[noreturn]] void refuse_duplicate(const NewPatient& patient, std::string_view last_name, std::string_view first_name,
                                   std::string_view birth_number) {
    fail("Pacient s rodným číslem {} již v kartotéce existuje: {} {} (RČ {}). Nelze založit duplicitní kartu.",
         patient.birth_number, last_name, first_name, birth_number);
}

// Built from the values at hand, not read back from the table, so the trimming, the workplace 1
// and the visit date of today must stay in step with the INSERT in create_in_database.
PatientListRow row_of(const CreatePatientInput& input, const NewPatient& patient, std::int64_t id) {
    return {
        .id = id,
        .first_name = trim(input.first_name),
        .last_name = trim(input.last_name),
        .birth_number = patient.birth_number,
        .birth_date = patient.birth_date_shown,
        .sex = patient.sex.value_or(""),
        .insurance_code = trim(input.insurance_code),
        .phone = trim(input.phone),
        .email = trim(input.email),
        .allergies = trim(input.allergies),
        .last_visit = local_today().iso(),
        .workplace_id = 1,
        .active_card = true,
    };
}

PatientListRow create_in_database(const Db& db, const CreatePatientInput& input, const NewPatient& patient) {
    // Two workstations registering one number at once: the second waits here and then finds the first.
    std::optional<NamedLock> lock;
    // A placeholder number may repeat between patients, so it takes neither lock nor probe. The
    // lock is declared outside this block so that it is held past the INSERT, until the function
    // returns. save_patient_card takes the same lock name, so a registration and a card save also
    // wait for each other.
    if (!is_placeholder_birth_number(patient.birth_number)) {
        lock.emplace(db.on_failure("Chyba při kontrole duplicity rodného čísla: "), "pacienti.rodne_cislo");
        using Found = std::tuple<std::int64_t, std::string, std::string, std::string>;
        // Both sides are compared without slash and spaces, so "800512/1234" meets a stored
        // "8005121234". A number without digits passes NULL, which equals nothing in SQL; an empty
        // string would match patients whose stored number is blank.
        const auto found = db.on_failure("Chyba při kontrole duplicity rodného čísla: ")
                               .first<Found>(
                                   "SELECT CAST(id AS SIGNED), COALESCE(prijmeni, ''), COALESCE(jmeno, ''), "
                                   "COALESCE(rodne_cislo, '') FROM pacienti "
                                   "WHERE REPLACE(REPLACE(TRIM(rodne_cislo), '/', ''), ' ', '') = ? "
                                   "OR TRIM(rodne_cislo) = ? LIMIT 1",
                                   patient.birth_number_digits.empty() ? std::optional<std::string>()
                                                                       : std::optional(patient.birth_number_digits),
                                   patient.birth_number);
        if (found) refuse_duplicate(patient, std::get<1>(*found), std::get<2>(*found), std::get<3>(*found));
    }
    const std::string phone = trim(input.phone);
    const std::string email = trim(input.email);
    // A phone wins over an e-mail, and with neither the channel is stored as NULL.
    const auto notification = !phone.empty()   ? std::optional<std::string>("SMS")
                              : !email.empty() ? std::optional<std::string>("EMAIL")
                                               : std::nullopt;
    const auto written =
        db.on_failure("Nepodařilo se uložit pacienta do MariaDB: ")
            .execute(
                "INSERT INTO pacienti (jmeno, prijmeni, rodne_cislo, datum_narozeni, pohlavi, pojistovna_kod, "
                "typ_pojisteni, telefon, email, notifikace_erecept, alergie, posledni_navsteva, pracoviste_id) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1)",
                trim(input.first_name), trim(input.last_name), patient.birth_number, patient.birth_date_iso,
                patient.sex, trim(input.insurance_code), patient.insurance_kind, phone, email, notification,
                trim(input.allergies), local_today().iso());
    return row_of(input, patient, written.insert_id);
}

}  // namespace

std::optional<std::string> normalize_sex(const std::optional<std::string>& typed) {
    const auto text = trim_non_empty(typed.value_or(""));
    if (!text) return std::nullopt;
    const std::string upper = to_upper(*text);
    if (upper == "Z" || upper == "F" || upper == "Ž" || upper == "ZENA" || upper == "ŽENA") return "Ž";
    if (upper == "M" || upper == "MUZ" || upper == "MUŽ") return "M";
    // An unknown text comes back trimmed but in its typed case, since the upper-case copy serves
    // just the comparisons.
    return text;
}

PatientListRow create_patient(Call& call, const CreatePatientInput& input) {
    if (is_blank(input.first_name) || is_blank(input.last_name)) {
        fail("Jméno a příjmení pacienta jsou povinné údaje.");
    }
    // Without a database the patient would live only in this run's memory and be lost: refused as the card's saves are.
    return create_in_database(call.db(), input, derive(input));
}

}  // namespace talvoran::patients
