#include "features/patients/patient_deletion.h"

#include <array>

#include "core/text.h"
#include "db/transaction.h"
#include "features/users/acting_user.h"

namespace talvoran::patients {
namespace {

// Items that hang on a prescription or a visit go before them. Each is a delete along one index: a condition with
// OR would scan and lock a whole table.
constexpr std::array<std::string_view, 9> dependent_rows{
    "DELETE FROM recept_polozky WHERE pacient_id = ?",
    "DELETE rp FROM recept_polozky rp JOIN recepty r ON r.id = rp.recept_id WHERE r.pacient_id = ?",
    "DELETE FROM recepty WHERE pacient_id = ?",
    "DELETE FROM ambulantni_vykony WHERE pacient_id = ?",
    "DELETE v FROM ambulantni_vykony v JOIN navstevy n ON n.id = v.navsteva_id WHERE n.pacient_id = ?",
    "DELETE FROM ambulantni_zulp_zum WHERE pacient_id = ?",
    "DELETE z FROM ambulantni_zulp_zum z JOIN navstevy n ON n.id = z.navsteva_id WHERE n.pacient_id = ?",
    "DELETE FROM cesty WHERE pacient_id = ?",
    "DELETE FROM navstevy WHERE pacient_id = ?",
};

// The patient list's kept counts go with the patient.
constexpr std::array<std::string_view, 12> patient_tables{
    "seznam_gravidit",  "zubni_kriz",        "registrace_kapitace", "pacient_diagnozy",
    "pacient_kontakty", "ockovani_isin",     "neschopenky",         "laborator_vysledky",
    "dokumenty",        "kalendar_udalosti", "pokladni_doklady",    "pacienti_pocty"};

}  // namespace

void delete_patient(Call& call, std::int64_t patient_id, const std::optional<std::string>& actor_username) {
    const std::string actor = trim(actor_username.value_or(""));
    if (actor.empty()) fail("Přístup odepřen: chybí identifikace přihlášeného uživatele pro ověření role Správce.");
    const Db db = call.db();
    if (!users::may_delete_patients(db.on_failure("Chyba při ověřování oprávnění uživatele: "), actor)) {
        fail("Přístup odepřen: nemáte oprávnění smazat pacienta z ambulance (-- Smazat pacienta z amb.).");
    }

    const Db deleting = db.on_failure("Nepodařilo se smazat pacienta z databáze: ");
    Transaction transaction(deleting);
    // A table that a database lacks is passed over; a failure that ends the transaction is not.
    for (const std::string_view sql : dependent_rows) deleting.try_execute(sql, patient_id);
    for (const std::string_view table : patient_tables) {
        deleting.try_execute(fmt::format("DELETE FROM `{}` WHERE pacient_id = ?", table), patient_id);
    }
    deleting.delete_shown("DELETE FROM pacienti WHERE id = ?", patient_id);
    transaction.commit();
}

}  // namespace talvoran::patients
