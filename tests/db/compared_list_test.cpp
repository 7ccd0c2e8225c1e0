#include <gmock/gmock.h>

#include "core/text.h"
#include "db/compared_list.h"
#include "records/record.h"

namespace talvoran::test {
namespace {

using testing::ElementsAre;
using testing::StartsWith;

struct Line {
    std::int64_t id = 0;
    std::string name;
    std::string note;

    void describe(Fields& f) {
        f.record("Line");
        f.defaulted("id", id);
        f.defaulted("name", name);
        f.defaulted("note", note);
    }
};

const std::vector<ComparedField> line_fields = {{"name", "Název", "name"}, {"note", "Poznámka", "note"}};
const ComparedList<Line> lines{.key = [](const Line& line) { return std::optional(line.id); },
                               .name = [](const Line& line) { return line.name; },
                               .fields = &line_fields,
                               .words = {"Položku", "U položky", "z dokladu"}};

/// The merged list, each line as "id name note", an added one as "+ name note"; or the refusal.
std::vector<std::string> merged(const std::vector<Line>& sent, const std::vector<Line>& read,
                                const std::vector<Line>& stored) {
    std::vector<std::string> out;
    try {
        for (const auto& line : merge_compared(sent, read, stored, lines)) {
            const std::string key =
                line.origin == MergedMember::Origin::added ? std::string("+") : std::to_string(*line.key);
            out.push_back(fmt::format("{} {} {}", key, line.member.name, line.member.note));
        }
    } catch (const Failure& refused) {
        out.push_back(refused.what());
    }
    return out;
}

const std::vector<Line> as_read = {{1, "A", "a"}, {2, "B", "b"}};

/// The data of the merge's refusal, as the page acts on it: its kind and each line or line's field it names, with
/// what is stored there now; empty where the merge goes through.
std::string refusal_data(const std::vector<Line>& sent, const std::vector<Line>& stored) {
    try {
        merge_compared(sent, as_read, stored, lines);
    } catch (const Failure& refused) {
        std::vector<std::string> named;
        for (const RefusedField& field : refused.refusal().fields)
            named.push_back(fmt::format("{} „{}“ {}", field.key, field.label, field.stored.value_or("-")));
        const char* kind = refused.refusal().kind == RefusalKind::changed_elsewhere   ? "changed"
                           : refused.refusal().kind == RefusalKind::deleted_elsewhere ? "deleted"
                                                                                      : "other";
        return fmt::format("{}: {}", kind, join(named, ", "));
    }
    return "";
}

TEST(ComparedListTest, KeepsEveryStationsChangeOfDifferentMembersAndFields) {
    struct Case {
        std::string_view name;
        std::vector<Line> sent;
        std::vector<Line> stored;
        std::vector<std::string> merged;
    };
    for (const Case& each : {
             Case{"one changed here, another there",
                  {{1, "A", "a2"}, {2, "B", "b"}},
                  {{1, "A", "a"}, {2, "B", "b3"}},
                  {"1 A a2", "2 B b3"}},
             Case{"two fields of one member",
                  {{1, "A2", "a"}, {2, "B", "b"}},
                  {{1, "A", "a3"}, {2, "B", "b"}},
                  {"1 A2 a3", "2 B b"}},
             Case{"added here and there",
                  {{1, "A", "a"}, {2, "B", "b"}, {0, "C", "c"}},
                  {{1, "A", "a"}, {2, "B", "b"}, {3, "D", "d"}},
                  {"1 A a", "2 B b", "+ C c", "3 D d"}},
             Case{"removed here, changed there only elsewhere",
                  {{2, "B", "b"}},
                  {{1, "A", "a"}, {2, "B", "b3"}},
                  {"2 B b3"}},
             Case{"removed there, left here", {{1, "A", "a"}, {2, "B", "b"}}, {{2, "B", "b"}}, {"2 B b"}},
             Case{"the same change at both",
                  {{1, "A", "a2"}, {2, "B", "b"}},
                  {{1, "A", "a2"}, {2, "B", "b"}},
                  {"1 A a2", "2 B b"}},
             Case{"a key sent twice is a new member, one stored and not read is as stored now",
                  {{1, "A", "a"}, {1, "A", "x"}, {3, "C", "c"}, {4, "E", "e"}},
                  {{1, "A", "a"}, {2, "B", "b"}, {3, "D", "d"}},
                  {"1 A a", "+ A x", "3 C c", "+ E e"}},
         }) {
        EXPECT_EQ(merged(each.sent, as_read, each.stored), each.merged) << each.name;
    }
}

TEST(ComparedListTest, RefusesWhereBothStationsChangedOrRemovedTheSameMember) {
    constexpr std::string_view kept = "Nic nebylo uloženo a co jste zapsali, zůstalo ve formuláři: ";
    EXPECT_THAT(merged({{1, "A", "a2"}, {2, "B", "b"}}, as_read, {{1, "A", "a3"}, {2, "B", "b"}}),
                ElementsAre(fmt::format("U položky „A“: pole „Poznámka“ mezitím změnila jiná stanice: nyní obsahuje "
                                        "„a3“. {}uložená hodnota je uvedena u pole; uložením znovu ji přepíšete.",
                                        kept)));
    EXPECT_THAT(merged({{1, "A2", "a2"}, {2, "B", "b"}}, as_read, {{1, "A3", ""}, {2, "B", "b"}}),
                ElementsAre(StartsWith("U položky „A2“: pole „Název“, „Poznámka“ mezitím změnila jiná stanice: "
                                       "„Název“ nyní obsahuje „A3“; „Poznámka“ je nyní prázdné. ")));
    EXPECT_THAT(
        merged({{1, "A", "a2"}, {2, "B", "b"}}, as_read, {{2, "B", "b"}}),
        ElementsAre(StartsWith("Položku „A“, kterou jste upravili, mezitím jiná stanice z dokladu odebrala. ")));
    EXPECT_THAT(merged({{2, "B", "b"}}, as_read, {{1, "A", "a3"}, {2, "B", "b"}}),
                ElementsAre(StartsWith("Položku „A“, kterou jste odebrali, mezitím změnila jiná stanice: pole "
                                       "„Poznámka“ nyní obsahuje „a3“. ")));
}

// The page marks a line and keeps the person's typing by the refusal's data alone: each line by its key, each field of
// a line by the line's key and the field's.
TEST(ComparedListTest, ARefusalNamesItsLinesAndFieldsByTheirKeys) {
    EXPECT_EQ(refusal_data({{1, "A", "a2"}, {2, "B", "b"}}, {{1, "A", "a3"}, {2, "B", "b"}}),
              "changed: 1.note „Poznámka“ a3");
    EXPECT_EQ(refusal_data({{1, "A2", "a2"}, {2, "B", "b"}}, {{1, "A3", ""}, {2, "B", "b"}}),
              "changed: 1.name „Název“ A3, 1.note „Poznámka“ ");
    EXPECT_EQ(refusal_data({{1, "A", "a2"}, {2, "B", "b"}}, {{2, "B", "b"}}), "deleted: 1 „A“ -");
    EXPECT_EQ(refusal_data({{2, "B", "b"}}, {{1, "A", "a3"}, {2, "B", "b"}}), "changed: 1.note „Poznámka“ a3");
    EXPECT_EQ(refusal_data({{1, "A", "a"}, {2, "B", "b2"}}, {{1, "A", "a3"}, {2, "B", "b"}}), "");
}

TEST(ComparedListTest, KeysJoinOrLeaveWhereThisStationAddedOrTookThemOff) {
    EXPECT_THAT(merge_keys({1, 2}, {1}, {1, 3}), ElementsAre(1, 3, 2));
    EXPECT_THAT(merge_keys({1}, {1, 2}, {1, 2, 3}), ElementsAre(1, 3));
    EXPECT_THAT(merge_keys({1, 2}, {1, 2}, {2}), ElementsAre(2));
    EXPECT_THAT(merge_keys({2, 2}, {}, {}), ElementsAre(2));
}

// The fields of a read that spans lines are each found by their alias, the last before FROM too.
TEST(ComparedListTest, FieldsAreTakenFromASelectOverSeveralLines) {
    const auto fields =
        compared_fields_of("SELECT\n    COALESCE(name, '') AS name,\n    COALESCE(note, '') AS note\nFROM t",
                           Fields::of<Line>(), {{"name", "Název"}});
    ASSERT_EQ(fields.size(), 2u);
    EXPECT_EQ(fields[0].label, "Název");
    EXPECT_EQ(fields[1].expression, "COALESCE(note, '')");
}

}  // namespace
}  // namespace talvoran::test
