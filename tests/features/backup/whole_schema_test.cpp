#include <regex>

#include "db/stored_secrets.h"
#include "features/codebooks/drug_search.h"
#include "features/legacy_import/mapping.h"
#include "support/command_test.h"

// The schema of a new installation is whole: no command adds to it at its first use, and a backup taken after every
// such command restores into it, row for row.
namespace talvoran::test {
namespace {

class WholeSchemaTest : public CommandTest {
protected:
    /// Each table's definition as the server writes it, without the counter that its rows move.
    std::map<std::string, std::string> schema() const {
        std::map<std::string, std::string> tables;
        static const std::regex counter(" AUTO_INCREMENT=[0-9]+");
        for (const auto& table : db.all<std::string>("SHOW TABLES")) {
            const auto [name, definition] =
                db.one<std::tuple<std::string, std::string>>("SHOW CREATE TABLE `" + table + "`");
            tables[name] = std::regex_replace(definition, counter, "");
        }
        return tables;
    }

    /// Every command that once made a table or column at its first use, and the older program's import, whose
    /// statements make what an older schema may lack.
    void use_every_command_that_made_schema() {
        log_in(workstation);
        const auto patient = add_patient();
        for (const char* command :
             {"get_prepared_texts", "get_stom_znacky", "get_external_codebook_versions", "get_transport_codes",
              "get_marital_statuses", "get_clinic_facilities", "get_day_care_procedures", "get_medical_devices",
              "get_billing_batches", "get_procedure_bundles", "get_patients"}) {
            SCOPED_TRACE(command);
            call(command);
        }
        call("get_workplace_procedures", {{"workplaceId", 1}});
        call("get_patient_cash_receipts", {{"patientId", patient}});
        call("save_prepared_text", {{"item",
                                     {{"id", 0},
                                      {"name", "kontrola"},
                                      {"content", "Kontrola za týden."},
                                      {"contentHtml", "<p>Kontrola za <b>týden</b>.</p>"},
                                      {"scope", "Ambulantní karta"},
                                      {"sortOrder", 9}}}});
        // The drug search's stamps and the sealing key, which their commands make as they first need them.
        codebooks::ensure_codebook_stamps(db);
        ensure_secret_key(db);
        for (const auto& mappings :
             {legacy_import::settings_mappings(), legacy_import::codebook_mappings(),
              legacy_import::catalogue_mappings(), legacy_import::staff_mappings(), legacy_import::patient_mappings(),
              legacy_import::visit_mappings(), legacy_import::prescription_mappings(),
              legacy_import::sick_leave_mappings(), legacy_import::batch_mappings()})
            legacy_import::prepare_schema(db, mappings);
    }
};

TEST_F(WholeSchemaTest, NoCommandAddsToTheSchemaAndTheBackupAfterEveryOneRestoresByteForByte) {
    const auto installed = schema();
    use_every_command_that_made_schema();
    EXPECT_EQ(schema(), installed);

    const fs::path archive = sandbox.home() / "praxe.zip";
    call("create_database_backup_zip", {{"targetZipPath", archive}});
    const auto made = checksums();
    db.execute("UPDATE texty SET obsah_html = NULL");
    db.execute("DELETE FROM pacienti");
    call("restore_database_backup_zip", {{"zipPath", archive}});
    EXPECT_EQ(schema(), installed);
    // The journal is written anew by the restore, at its own moment.
    const auto without_journal = [](std::map<std::string, std::int64_t> sums) {
        std::erase_if(sums, [](const auto& sum) { return sum.first.ends_with(".db_migrace"); });
        return sums;
    };
    EXPECT_EQ(without_journal(checksums()), without_journal(made));
    EXPECT_THAT(rows("SELECT obsah_html FROM texty WHERE nazev = 'kontrola'"),
                ElementsAre("<p>Kontrola za <b>týden</b>.</p>"));
}

}  // namespace
}  // namespace talvoran::test
