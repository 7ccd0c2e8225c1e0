#include <gmock/gmock.h>

#include "records/reader.h"
#include "records/writer.h"

namespace talvoran::test {
namespace {

struct ServiceRequest {
    std::int64_t patient_id = 0;
    std::optional<std::int64_t> sick_leave_id;
    std::string service_action;
    std::optional<std::string> override_decision_number;
    std::optional<std::string> actor_username;

    template <class Fields>
    void describe(Fields& f) {
        f.record("CsszEpnServiceRequestInput");
        f.required("patientId", patient_id);
        f.defaulted("sickLeaveId", sick_leave_id);
        f.required("serviceAction", service_action);
        f.defaulted("overrideDecisionNumber", override_decision_number);
        f.defaulted("actorUsername", actor_username);
    }
};

struct DiagnosisItem {
    std::string code;
    std::string name;
    std::string note;

    template <class Fields>
    void describe(Fields& f) {
        f.record("BulkDiagnosisItemInput");
        f.required("codeMkn10", code);
        f.defaulted("name", name);
        f.defaulted("note", note);
    }
};

struct BulkDiagnoses {
    std::vector<std::int64_t> patient_ids;
    std::vector<DiagnosisItem> diagnoses;
    bool skip_duplicates = true;
    bool set_first_as_primary = false;

    template <class Fields>
    void describe(Fields& f) {
        f.record("BulkAddPatientDiagnosesInput");
        f.required("patientIds", patient_ids);
        f.required("diagnoses", diagnoses);
        f.defaulted("skipDuplicates", skip_duplicates);
        f.defaulted("setFirstAsPrimary", set_first_as_primary);
    }
};

struct Page {
    usize page = 0;
    usize page_size = 0;
    std::optional<std::string> search;

    template <class Fields>
    void describe(Fields& f) {
        f.record("BillingBatchesPageInput");
        f.defaulted("page", page);
        f.defaulted("pageSize", page_size);
        f.defaulted("search", search);
    }
};

/// One field of each kind that the records above leave out.
struct Kinds {
    std::int32_t year = 0;
    std::uint16_t port = 21;
    std::uint32_t width = 0;
    std::uint64_t file_size = 0;
    double amount = 0;
    std::int64_t dose_order = 1;
    std::string dekurz;
    std::int64_t count = 0;
    std::optional<std::vector<std::string>> codes;
    std::optional<std::string> doctor;

    template <class Fields>
    void describe(Fields& f) {
        f.record("Kinds");
        f.defaulted("year", year);
        f.defaulted("port", port);
        f.defaulted("width", width);
        f.defaulted("fileSize", file_size);
        f.defaulted("amount", amount);
        f.defaulted("doseOrder", dose_order);
        f.defaulted("dekurz", dekurz).null_as_empty();
        f.defaulted("count", count).null_as_empty();
        f.defaulted("codes", codes);
        f.optional("doctor", doctor);
    }
};

struct LenientText {
    std::string value;

    template <class Fields>
    void describe(Fields& f) {
        f.required("value", value).lenient();
    }
};

struct LenientFlag {
    bool value = false;

    template <class Fields>
    void describe(Fields& f) {
        f.required("value", value).lenient();
    }
};

struct Case {
    std::string input;
    std::string (*decode)(std::string_view);
    std::string expected;
};

/// The record written back as JSON, or the failure.
template <class T>
std::string decode(std::string_view input) {
    std::string written;
    const auto failure = failure_of([&] { written = to_json(from_json<T>(parse_json(input))); });
    return failure.value_or(written);
}

void expect_all(const std::vector<Case>& cases) {
    for (const Case& c : cases) EXPECT_EQ(c.decode(c.input), c.expected) << c.input;
}

TEST(ReaderTest, ArraysHoldTheFieldsInDeclarationOrder) {
    const auto request = decode<ServiceRequest>;
    const auto bulk = decode<BulkDiagnoses>;
    expect_all({
        {R"([5, null, "x"])", request,
         R"({"patientId":5,"sickLeaveId":null,"serviceAction":"x","overrideDecisionNumber":null,"actorUsername":null})"},
        {R"([-5, 3, "x", null, ""])", request,
         R"({"patientId":-5,"sickLeaveId":3,"serviceAction":"x","overrideDecisionNumber":null,"actorUsername":""})"},
        // The position of the first field that cannot default, not the length of the array.
        {"[5]", request, "invalid length 2, expected struct CsszEpnServiceRequestInput with 5 elements"},
        {"[]", request, "invalid length 0, expected struct CsszEpnServiceRequestInput with 5 elements"},
        {R"([5, null, "x", null, null, {}])", request, "invalid length 6, expected fewer elements in array"},
        {R"([5, null, 7, null, null, {}])", request, "invalid type: integer `7`, expected a string"},
        {R"([7.0, null, "x"])", request, "invalid type: floating point `7.0`, expected i64"},
        {R"(["7", null, "x"])", request, R"(invalid type: string "7", expected i64)"},
        {"[5, null, null]", request, "invalid type: null, expected a string"},
        {R"([[1], [{"codeMkn10": "J06"}, ["J20", "Akutní bronchitida"]]])", bulk,
         R"({"patientIds":[1],"diagnoses":[{"codeMkn10":"J06","name":"","note":""},)"
         R"({"codeMkn10":"J20","name":"Akutní bronchitida","note":""}],"skipDuplicates":true,"setFirstAsPrimary":false})"},
        {"[[1, null], []]", bulk, "invalid type: null, expected i64"},
        {R"([[1], [["J20", "", "", ""]]])", bulk, "invalid length 4, expected fewer elements in array"},
        {"[[1], [5]]", bulk, "invalid type: integer `5`, expected struct BulkDiagnosisItemInput"},
        {"[[1], {}]", bulk, "invalid type: map, expected a sequence"},
        {R"([[1], [{"name": "x"}]])", bulk, "missing field `codeMkn10`"},
        {"[]", decode<Page>, R"({"page":0,"pageSize":0,"search":null})"},
    });
}

TEST(ReaderTest, ObjectsAreReadByKeyInByteOrder) {
    const auto request = decode<ServiceRequest>;
    expect_all({
        {R"({"serviceAction": "x", "patientId": 1, "Patientid": [{}], "": null})", request,
         R"({"patientId":1,"sickLeaveId":null,"serviceAction":"x","overrideDecisionNumber":null,"actorUsername":null})"},
        // Both are wrong; the key that sorts first is reported, not the one written first.
        {R"({"sickLeaveId": "z", "patientId": "a"})", request, R"(invalid type: string "a", expected i64)"},
        // A bad value comes before any missing field, and missing fields go by declaration.
        {R"({"sickLeaveId": "z"})", request, R"(invalid type: string "z", expected i64)"},
        {R"({"sickLeaveId": 1})", request, "missing field `patientId`"},
        {R"({"patientId": 1, "patientId": 2, "serviceAction": "x"})", request,
         R"({"patientId":2,"sickLeaveId":null,"serviceAction":"x","overrideDecisionNumber":null,"actorUsername":null})"},
    });
}

TEST(ReaderTest, NumbersKeepToTheirKind) {
    const auto kinds = decode<Kinds>;
    expect_all({
        {R"({"year": 2147483648})", kinds, "invalid value: integer `2147483648`, expected i32"},
        {R"({"port": 65536})", kinds, "invalid value: integer `65536`, expected u16"},
        {R"({"width": -1})", kinds, "invalid value: integer `-1`, expected u32"},
        {R"({"fileSize": 18446744073709551615})", kinds,
         R"({"year":0,"port":21,"width":0,)"
         R"("fileSize":18446744073709551615,"amount":0.0,)"
         R"("doseOrder":1,"dekurz":"","count":0,"codes":null,)"
         R"("doctor":null})"},
        {R"({"fileSize": 18446744073709551616})", kinds, "invalid value: integer `18446744073709551616`, expected u64"},
        {R"({"doseOrder": 9223372036854775808})", kinds, "invalid value: integer `9223372036854775808`, expected i64"},
        {R"({"doseOrder": 18446744073709551616})", kinds,
         "invalid value: integer `18446744073709551616`, expected i64"},
        {R"({"doseOrder": -9223372036854775809})", kinds,
         "invalid value: integer `-9223372036854775809`, expected i64"},
        {R"({"doseOrder": 5e0})", kinds, "invalid type: floating point `5.0`, expected i64"},
        {R"({"doseOrder": 1e20})", kinds, "invalid type: floating point `1e20`, expected i64"},
        {R"({"dekurz": 100000000000000000000})", kinds,
         "invalid type: integer `100000000000000000000`, expected a string"},
        {R"({"amount": "5"})", kinds, R"(invalid type: string "5", expected f64)"},
        {"[-1]", decode<Page>, "invalid value: integer `-1`, expected usize"},
        {R"({"page": 1.5})", decode<Page>, "invalid type: floating point `1.5`, expected usize"},
    });
    EXPECT_EQ(from_json<Kinds>(parse_json(R"({"amount": 5})")).amount, 5.0);
    EXPECT_EQ(from_json<Kinds>(parse_json(R"({"amount": 18446744073709551616})")).amount, 18446744073709551616.0);
}

TEST(ReaderTest, NullIsTakenOnlyWhereTheKindAllowsIt) {
    const auto kinds = decode<Kinds>;
    const std::string defaults = R"("doseOrder":1,"dekurz":"","count":0,"codes":null,"doctor":null})";
    expect_all({
        {R"({"dekurz": null, "count": null})", kinds,
         R"({"year":0,"port":21,"width":0,"fileSize":0,"amount":0.0,)" + defaults},
        {R"({"dekurz": 5})", kinds, "invalid type: integer `5`, expected a string"},
        // A default stands for an absent field, never for null.
        {R"({"doseOrder": null})", kinds, "invalid type: null, expected i64"},
        {R"({"codes": []})", kinds,
         R"({"year":0,"port":21,"width":0,"fileSize":0,"amount":0.0,)"
         R"("doseOrder":1,"dekurz":"","count":0,"codes":[],"doctor":null})"},
        {R"({"codes": [null]})", kinds, "invalid type: null, expected a string"},
        {R"({"codes": "J06"})", kinds, R"(invalid type: string "J06", expected a sequence)"},
        // May be left out of an object, but an array needs its element.
        {"[0, 21, 0, 0, 0, 1]", kinds, "invalid length 9, expected struct Kinds with 10 elements"},
        {R"([0, 21, 0, 0, 0, 1, null, null, null, "MUDr. Veselá"])", kinds,
         R"({"year":0,"port":21,"width":0,"fileSize":0,"amount":0.0,)"
         R"("doseOrder":1,"dekurz":"","count":0,"codes":null,"doctor":"MUDr. Veselá"})"},
    });
}

TEST(ReaderTest, LenientTextAndFlagTakeAnyValue) {
    const std::pair<std::string, std::string> texts[] = {
        {"null", ""},
        {"true", "true"},
        {"false", ""},
        {"42", "42"},
        {"-7", "-7"},
        {"2.5", "2.5"},
        {"3.0", "3.0"},
        {"3e0", "3.0"},
        {"1e20", "1e20"},
        {R"(" a ")", " a "},
        {R"([1, "a"])", R"([1,"a"])"},
        {R"({"b": 1, "a": {}})", R"({"a":{},"b":1})"},
    };
    for (const auto& [input, expected] : texts) {
        EXPECT_EQ(from_json<LenientText>(parse_json(R"({"value": )" + input + "}")).value, expected) << input;
    }
    const std::pair<std::string, bool> flags[] = {
        {"null", false},      {"true", true},         {"false", false},
        {"1", true},          {"-3", true},           {"0", false},
        {"1.0", false},       {"3.0", false},         {"9223372036854775808", false},
        {R"(" ano ")", true}, {R"("Yes")", true},     {R"("true")", true},
        {R"("1")", true},     {R"("docasna")", true}, {R"("dočasná")", false},
        {R"("ne")", false},   {R"("0")", false},      {R"("")", false},
        {"[1]", false},       {"{}", false},
    };
    for (const auto& [input, expected] : flags) {
        EXPECT_EQ(from_json<LenientFlag>(parse_json(R"({"value": )" + input + "}")).value, expected) << input;
    }
}

}  // namespace
}  // namespace talvoran::test
