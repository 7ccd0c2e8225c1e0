/*
 * Checks how the workplace item of a save is decoded, with no database connected. An item of the
 * wrong shape gets a decoding error; one that decodes gets as far as the error about the missing
 * connection, which is how the last loop tells that unknown members, and a list of just the
 * required values, are accepted.
 */
#include "cash_fixture.h"

namespace talvoran::test {
namespace {

/// The command's error, before it would need the database.
std::string error_saving(const json& item) {
    // A workstation that was never connected: decoding has to come first, or each case would end
    // in the same connection error.
    Workstation offline;
    return offline.error_of("save_clinic_facility", {{"item", item}});
}

TEST(ClinicFacilityInput, RefusesWhatDoesNotFitWithTheExpectedKind) {
    const json required = {{"id", 1},
                           {"icz", ""},
                           {"icp", ""},
                           {"pcz", ""},
                           {"ico", ""},
                           {"specialtyCode", ""},
                           {"specialtyPrescription", ""},
                           {"name", ""},
                           {"facilityType", ""},
                           {"variableSymbol", ""},
                           {"stampText", ""}};
    // Starts from a complete item, so that a case fails for its changed member alone.
    const auto with = [&](const json& changes) {
        json item = required;
        item.update(changes);
        return item;
    };
    // Two members are missing and the error must name `icz`, the earlier one.
    json without_icz_and_name = required;
    without_icz_and_name.erase("icz");
    without_icz_and_name.erase("name");
    // An item may also come as a list of values in the order of the fields: the number for the id,
    // then ten texts.
    json array(11, "");
    array[0] = 1;
    // Adds 13 values to the 11, which makes 24, one more than the 23 fields. Their kinds follow
    // the fields, so that the length is the one thing wrong.
    json long_array = array;
    for (const json& rest : {json(false), json(false), json(""), json(""), json(""), json(""), json(""), json(false),
                             json(""), json(""), json(false), json(""), json("")})
        long_array.push_back(rest);
    json short_array = array;
    short_array.erase(10);
    // The twelfth place is the first optional one. It may be missing, but a null there is refused.
    json null_twelfth = array;
    null_twelfth.push_back(nullptr);
    struct Case {
        json item;
        std::string error;
    };
    // Numbers are not converted: neither "7" nor 7.0 passes for an integer, nor 1 for a boolean.
    // Where both `icz` and `eetEnabled` are wrong, the error is the one about the boolean.
    for (const auto& [item, error] : std::initializer_list<Case>{
             {json::object(), "missing field `id`"},
             {without_icz_and_name, "missing field `icz`"},
             {with({{"eetMode", nullptr}}), "expected a string"},
             {with({{"id", "7"}}), "expected i64"},
             {with({{"id", 7.0}}), "expected i64"},
             {with({{"eetEnabled", 1}}), "expected a boolean"},
             {with({{"icz", 5}, {"eetEnabled", "true"}}), "expected a boolean"},
             {short_array, "invalid length 10, expected struct ClinicFacility with 23 elements"},
             {long_array, "invalid length 24, expected fewer elements in array"},
             {null_twelfth, "expected a boolean"},
             {"text", "expected struct ClinicFacility"},
         }) {
        EXPECT_THAT(
            error_saving(item),
            testing::AllOf(StartsWith("invalid args `item` for command `save_clinic_facility`: "), HasSubstr(error)))
            << item.dump();
    }
    // What decodes goes on to need the database.
    for (const json& item : {with({{"ICZ", 1}, {"other", {{"a", 1}}}}), array})
        EXPECT_EQ(error_saving(item), "MariaDB databáze není připojena.") << item.dump();
}

}  // namespace
}  // namespace talvoran::test
