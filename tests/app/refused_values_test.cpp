#include <gmock/gmock.h>

#include "app/assembly.h"
#include "support/command_test.h"
#include "support/decodable_values.h"

namespace talvoran::test {
namespace {

/// A command's input as its screen sends it, with these values over the empty ones.
json input_of(std::string_view command, const json& values) {
    static const CommandTable table = build_command_table();
    json input = decodable_value(*table.commands().find(command)->second.parameters.front().type);
    input.update(values);
    return input;
}

class RefusedValues : public CommandTest {};

// The card's save with a sex of two characters, and a prepared text renamed to the name of another, as the server
// refuses them: in Czech by the field's name on its screen, with nothing stored.
TEST_F(RefusedValues, TheCardsSexTooLongAndAPreparedTextsNameTakenAreToldByTheirFields) {
    const std::int64_t patient = add_patient("Dvořáková", "");
    call("save_prepared_text",
         {{"item", {{"id", 0}, {"name", "cece"}, {"content", "A"}, {"scope", ""}, {"sortOrder", 1}}}});
    call("save_prepared_text",
         {{"item", {{"id", 0}, {"name", "dddd"}, {"content", "B"}, {"scope", ""}, {"sortOrder", 2}}}});
    const std::int64_t renamed = db.one<std::int64_t>("SELECT id FROM texty WHERE nazev = 'dddd'");
    const auto before = checksums();
    EXPECT_EQ(
        error_of(
            "update_patient_card",
            {{"input", input_of("update_patient_card",
                                {{"id", patient}, {"firstName", "Jana"}, {"lastName", "Dvořáková"}, {"sex", "M 2"}})}}),
        "Chyba při ukládání kompletní karty pacienta: Text v poli „Pohlaví“ je delší, než databáze dovolí "
        "(nejvýše 1 znak); nic se neuložilo. Podrobnosti: error returned from database: 1406 (22001): Data too "
        "long for column 'pohlavi' at row 1");
    EXPECT_EQ(
        error_of("save_prepared_text",
                 {{"item", {{"id", renamed}, {"name", "cece"}, {"content", "B"}, {"scope", ""}, {"sortOrder", 2}}}}),
        "Chyba při aktualizaci předpřipraveného textu: Jiný záznam už má hodnotu „cece“ v poli „Název "
        "(zkratka)“; nic se neuložilo. Podrobnosti: error returned from database: 1062 (23000): Duplicate "
        "entry 'cece' for key 'uq_texty_nazev'");
    EXPECT_EQ(checksums(), before);
}

}  // namespace
}  // namespace talvoran::test
