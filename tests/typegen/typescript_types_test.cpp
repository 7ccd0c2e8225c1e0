#include <gmock/gmock.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/assembly.h"
#include "core/failure.h"
#include "records/json.h"
#include "records/reader.h"
#include "typescript_types.h"

namespace talvoran::test {
namespace {

using testing::HasSubstr;
using testing::Not;

struct Line {
    std::string code;
    std::int64_t count = 0;

    void describe(Fields& f) {
        f.required("code", code);
        f.defaulted("count", count);
    }
};

/// Sent and answered: both forms.
struct Order {
    std::int64_t id = 0;
    std::optional<std::string> note;
    std::vector<Line> lines;
    Decimal price;
    double weight = 0;
    bool urgent = false;
    std::string stored_only;

    void describe(Fields& f) {
        f.record("OrderInput");
        f.required("id", id);
        f.optional("note", note);
        f.defaulted("lines", lines);
        f.defaulted("price", price);
        f.field("weight", weight);
        f.defaulted("urgent", urgent).lenient();
        f.column_only("skryto", stored_only);
    }
};

/// Every field may be left out, so that each can be sent alone.
struct Loose {
    std::string text;
    std::string anything;
    std::int64_t number = 0;
    std::optional<std::string> maybe_text;
    std::optional<std::int64_t> maybe_number;
    bool flag = false;
    Json extra;

    void describe(Fields& f) {
        f.defaulted("text", text).null_as_empty();
        f.defaulted("anything", anything).lenient();
        f.defaulted("number", number).null_as_empty();
        f.defaulted("maybeText", maybe_text).null_as_empty();
        f.defaulted("maybeNumber", maybe_number).null_as_empty();
        f.defaulted("flag", flag);
        f.defaulted("extra", extra);
    }
};

namespace first {
struct Note {
    std::string text;
    void describe(Fields& f) { f.field("text", text); }
};
}  // namespace first
namespace second_area {
struct Note {
    std::int64_t id = 0;
    void describe(Fields& f) { f.field("id", id); }
};
}  // namespace second_area

struct Summary {
    TextsById names;
    std::optional<double> total;
    std::vector<std::optional<std::int64_t>> gaps;
    first::Note first;
    second_area::Note second;

    void describe(Fields& f) {
        f.field("names", names);
        f.field("total", total);
        f.field("gaps", gaps);
        f.field("first", first);
        f.field("second", second);
    }
};

Order save_order(Call&, Order input) {
    return input;
}
std::vector<Line> find_lines(Call&, std::string, std::optional<std::int64_t>) {
    return {};
}
void loosen(Call&, Loose) {}
Summary summarise(Call&) {
    return {};
}

TEST(TypescriptTypesTest, WritesBothFormsOfEachRecordAndEveryCommand) {
    CommandTable table;
    table.add("save_order", save_order, {"input"});
    table.add("find_lines", find_lines, {"query", "limit"});
    table.add("loosen", loosen, {"values"});
    table.add("summarise", summarise);

    EXPECT_EQ(typegen::typescript_types(table),
              R"(// Written by the build from the program's command table (talvoran-typegen): do not edit.

export interface FirstNote {
    text: string;
}

export interface Line {
    code: string;
    count: number;
}

export interface LineArgs {
    code: string;
    count?: number;
}

export interface LooseArgs {
    text?: string | null;
    anything?: string | number | boolean | null;
    number?: number | null;
    maybeText?: string;
    maybeNumber?: number | null;
    flag?: boolean;
    extra?: unknown;
}

export interface OrderInput {
    id: number;
    note: string | null;
    lines: Line[];
    price: number;
    weight: number;
    urgent: boolean;
}

export interface OrderInputArgs {
    id: number;
    note?: string | null;
    lines?: LineArgs[];
    price?: number;
    weight: number;
    urgent?: string | number | boolean | null;
}

export interface Refusal {
    kind: string;
    fields: RefusedField[];
    sentence: string;
    detail: string;
}

export interface RefusedField {
    key: string;
    label: string;
    stored: string | null;
    changedHere: boolean;
    read: unknown;
}

export interface SecondAreaNote {
    id: number;
}

export interface Summary {
    names: Record<string, string>;
    total: number | null;
    gaps: (number | null)[];
    first: FirstNote;
    second: SecondAreaNote;
}

export interface Commands {
    find_lines: { args: { query: string; limit?: number | null }; reply: Line[] };
    loosen: { args: { values: LooseArgs }; reply: null };
    save_order: { args: { input: OrderInputArgs }; reply: OrderInput };
    summarise: { args: Record<string, never>; reply: Summary };
}
)");
}

// The types promise what the reader does: a field takes null exactly where its type says so.
TEST(TypescriptTypesTest, ANullIsTakenExactlyWhereTheArgumentTypeAllowsIt) {
    CommandTable table;
    table.add("loosen", loosen, {"values"});
    const std::string types = typegen::typescript_types(table);
    for (const Field& field : Fields::of<Loose>().all()) {
        const auto declared = types.find("    " + field.key + "?: ");
        ASSERT_NE(declared, std::string::npos) << field.key;
        const std::string type = types.substr(declared, types.find('\n', declared) - declared);
        const bool takes_null = type.ends_with("| null;") || type.ends_with("unknown;");
        const auto refusal = failure_of([&] { from_json_text<Loose>(fmt::format(R"({{"{}": null}})", field.key)); });
        EXPECT_EQ(!refusal, takes_null) << type;
    }
}

TEST(TypescriptTypesTest, DescribesTheProgramsOwnCommands) {
    const CommandTable table = build_command_table();
    const std::string types = typegen::typescript_types(table);
    EXPECT_EQ(types, typegen::typescript_types(build_command_table()));
    EXPECT_THAT(types, HasSubstr("    get_patient_clinical_card: { args: { patientId: number }; reply: "
                                 "PatientClinicalCard };\n"));
    EXPECT_THAT(types, HasSubstr("    delete_patient_visit: { args: { visitId: number }; reply: null };\n"));
    EXPECT_THAT(types, HasSubstr("    create_patient_visit: { args: { input: CreateVisitInputArgs; read?: "
                                 "CreateVisitInputArgs | null }; reply: VisitRow };\n"));
    EXPECT_THAT(types, HasSubstr("    procedures?: SaveVisitProcedureItemArgs[] | null;\n"));
    EXPECT_THAT(types, HasSubstr("    visits: VisitRow[];\n"));
    EXPECT_THAT(types, Not(HasSubstr("PatientClinicalCardArgs")));
    // Every command is there once.
    std::size_t commands = 0;
    for (std::size_t at = types.find(": { args: "); at != std::string::npos; at = types.find(": { args: ", at + 1)) {
        ++commands;
    }
    EXPECT_EQ(commands, table.commands().size());
}

}  // namespace
}  // namespace talvoran::test
