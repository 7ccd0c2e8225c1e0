#include "features/sick_leave/bulk_extension.h"

#include <fmt/core.h>

#include <unordered_set>

#include "core/dates.h"
#include "core/failure.h"
#include "core/plural.h"
#include "core/text.h"
#include "db/record_gone.h"
#include "db/transaction.h"
#include "features/sick_leave/epn_settings.h"

namespace talvoran::sick_leave {
namespace {

/// Blank gives nothing; anything else must be a day of the calendar.
std::optional<std::string> typed_date(const std::string& text) {
    if (is_blank(text)) return std::nullopt;
    const auto iso = normalize_date_iso(text);
    if (!iso || !Date::parse_iso(*iso)) fail("Neplatné datum '{}'. Zadejte DD.MM.RRRR.", trim(text));
    return iso;
}

}  // namespace

BulkExtendSickLeavesResult bulk_extend_sick_leaves(Call& call, const BulkExtendSickLeavesInput& input) {
    const Db db = call.db();
    const auto active = load_active_sick_leaves(db);
    const std::unordered_set<std::int64_t> wanted(input.sick_leave_ids.begin(), input.sick_leave_ids.end());
    std::vector<std::int64_t> selected;
    for (const auto& row : active) {
        if (wanted.empty() || wanted.contains(row.id)) selected.push_back(row.id);
    }

    // Read again under their locks: one that another station deleted meanwhile stops the whole extension, so that
    // none is told as extended that is not.
    Transaction transaction(db);
    refuse_deleted_rows(db.on_failure("Chyba při načítání neschopenek: "), "neschopenky",
                        wanted.empty() ? selected : input.sick_leave_ids,
                        {"Neschopenku", "Vybrané neschopenky", "Některé z vybraných neschopenek"}, deleted_elsewhere);
    if (selected.empty()) {
        return {0, "Žádná aktivní neschopenka nebyla vybrána k prodloužení.", load_active_sick_leaves(db)};
    }

    const std::string confirmed = typed_date(input.confirmed_date).value_or(local_today().iso());
    const std::string as_of = typed_date(input.confirmed_as_of_date).value_or(confirmed);
    // The day that the entry names is the day that is stored, unless the user typed it otherwise.
    const std::string shown =
        is_blank(input.confirmed_as_of_date) ? Date::parse_iso(as_of)->czech() : trim(input.confirmed_as_of_date);
    const EpnSettings settings = load_epn_settings(db, std::nullopt, input.actor_username);
    const std::string entry = fmt::format("{}\nPotvrzení o trvání DPN (ke dni {})", local_now().czech(), shown);

    // One statement puts the entry above each stored log under its row lock, so no other entry is lost.
    db.on_failure("Chyba při aktualizaci neschopenky: ")
        .execute(fmt::format(R"(
            UPDATE neschopenky SET odeslana_cssz = TRUE, datum_potvrzeni_trvani = ?, datum_trvani_ke_dni = ?,
                komunikacni_log = CONCAT(?, COALESCE(CONCAT('\n\n',
                    NULLIF(REGEXP_REPLACE(COALESCE(komunikacni_log, ''), '^\\s+|\\s+$', ''), '')), ''))
            WHERE id IN ({}))",
                             placeholders(selected.size())),
                 confirmed, as_of, entry, selected);
    transaction.commit();

    const auto extended = static_cast<std::int64_t>(selected.size());
    return {
        selected.size(),
        fmt::format("Hromadně {} {} ke dni {} (režim {}, {}).",
                    plural_form(extended, {"prodloužena", "prodlouženy", "prodlouženo"}),
                    counted(extended, {"neschopenka", "neschopenky", "neschopenek"}), shown, settings.mode,
                    settings.endpoint),
        load_active_sick_leaves(db),
    };
}

}  // namespace talvoran::sick_leave
