#include <gmock/gmock.h>

#include "app/assembly.h"
#include "support/command_test.h"
#include "support/decodable_values.h"

namespace talvoran::test {
namespace {

using testing::HasSubstr;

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

// A value that the server refuses in a line of a list or in a field that the save writes without comparing it (a key,
// a total of the lines) is told by the field's label too, and the refusal names the field by its key.
TEST_F(RefusedValues, ALinesValueAndAKeyAreToldByTheirFields) {
    const std::int64_t patient = add_patient("Dvořáková", "");
    const json bundle = call("save_procedure_bundle", {{"input", {{"name", "Kontrola"}}}});
    struct Case {
        std::string command;
        json arguments;
        std::string label;
        std::string key;
    };
    const std::vector<Case> cases = {
        {"save_blood_group",
         {{"item", {{"code", std::string(11, 'A')}, {"name", "Skupina"}, {"sortOrder", 1}}}},
         "Kód",
         "code"},
        {"save_adresy_posouzeni_zs",
         {{"items", json::array({{{"popis", std::string(151, 'x')}, {"adresa", "Nádražní 2"}}})}},
         "Název adresáta",
         "items.popis"},
        {"save_procedure_bundle_item",
         {{"input",
           input_of(
               "save_procedure_bundle_item",
               {{"bundleId", bundle["id"]}, {"itemType", "V"}, {"code", "09543"}, {"quantity", "1000000000000"}})}},
         "Množství",
         "quantity"},
        {"save_patient_prescription",
         {{"input", {{"patientId", patient}, {"items", {{{"name", std::string(300, 'P')}}}}}}},
         "Název",
         "items.-1.name"},
        {"save_patient_cash_receipt",
         {{"input", input_of("save_patient_cash_receipt", {{"patientId", patient},
                                                           {"workplaceId", 1},
                                                           {"issueDate", "2026-01-10"},
                                                           {"items", {{{"purpose", "Výpis"}, {"amount", 1e12}}}}})}},
         "Částka",
         // Refused before the total is written, at the line that it lies in.
         "items.-1.amount"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        const auto before = checksums();
        const Reply reply = workstation.run(c.command, c.arguments);
        ASSERT_FALSE(reply.ok);
        const std::string said = reply.text.substr(0, reply.text.find(" Podrobnosti: "));
        EXPECT_THAT(said, HasSubstr("„" + c.label + "“"));
        EXPECT_THAT(said, HasSubstr("; nic se neuložilo."));
        EXPECT_EQ(reply.refusal.kind, RefusalKind::value_refused);
        ASSERT_FALSE(reply.refusal.fields.empty());
        EXPECT_EQ(reply.refusal.fields.front().key, c.key);
        // A table that the command's first use makes is no row stored.
        const auto after = checksums();
        for (const auto& [table, sum] : before) EXPECT_EQ(after.at(table), sum) << table;
    }
}

// A value refused in a line is named at the line, so that its form marks it there: a stored line by its id, a line
// that the save adds by its place among those added.
TEST_F(RefusedValues, ALinesValueIsNamedAtItsLine) {
    const std::int64_t patient = add_patient("Dvořáková", "");
    const json prescription =
        call("save_patient_prescription", {{"input", {{"patientId", patient}, {"items", {{{"name", "Paralen"}}}}}}});
    const std::int64_t item = db.one<std::int64_t>("SELECT CAST(id AS SIGNED) FROM recept_polozky WHERE recept_id = ?",
                                                   prescription["id"].get<std::int64_t>());
    struct Case {
        std::string command;
        json input;
        std::string key;
    };
    const std::vector<Case> cases = {
        {"create_patient_visit",
         {{"patientId", patient},
          {"date", "2024-03-05"},
          {"zulpItems",
           {{{"code", "0000502"}, {"quantity", "1"}}, {{"code", "0000503"}, {"quantity", "1000000000000"}}}}},
         "zulpItems.-2.quantity"},
        {"save_patient_prescription",
         {{"id", prescription["id"]},
          {"patientId", patient},
          {"items", {{{"id", item}, {"name", std::string(300, 'P')}}}}},
         fmt::format("items.{}.name", item)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        const auto before = checksums();
        const Reply reply = workstation.run(c.command, {{"input", c.input}});
        ASSERT_FALSE(reply.ok);
        EXPECT_EQ(reply.refusal.kind, RefusalKind::value_refused) << reply.text;
        ASSERT_FALSE(reply.refusal.fields.empty()) << reply.text;
        EXPECT_EQ(reply.refusal.fields.front().key, c.key);
        const auto after = checksums();
        for (const auto& [table, sum] : before) EXPECT_EQ(after.at(table), sum) << table;
    }
}

}  // namespace
}  // namespace talvoran::test
