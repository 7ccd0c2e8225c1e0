#pragma once

#include <gmock/gmock.h>

#include <functional>

#include "support/sandbox.h"
#include "support/timing.h"
#include "support/workstation.h"

namespace talvoran::test {

using testing::ElementsAre;
using testing::EndsWith;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;
using testing::StartsWith;

/// Matches a reply that has at least these members, at any depth; arrays match element by element.
testing::Matcher<const json&> Has(json expected);

/// A save of a field that another station changed since this one read the row: the other station saves `first` over
/// the row as it read it, then this station's `second`, from its own earlier read, is refused with words that begin
/// with `refusal`.
struct ChangedElsewhere {
    json first;
    json second;
    std::string refusal;
};

/// A fresh, migrated database on a real server, a workstation connected to it, and a sandbox around both.
class CommandTest : public testing::Test {
protected:
    CommandTest();
    ~CommandTest() override;

    json call(std::string_view command, const json& arguments = json::object()) {
        return workstation.call(command, arguments);
    }
    std::string error_of(std::string_view command, const json& arguments = json::object()) {
        return workstation.error_of(command, arguments);
    }
    /// Another computer of the same practice.
    std::unique_ptr<Workstation> another_workstation() const { return std::make_unique<Workstation>(server, database); }

    /// `command` with `read` changed by `changes` as its input, and `read` as the values that the station read.
    static Reply save_over(Workstation& station, std::string_view command, const json& read, const json& changes);
    /// Each case on a row that `read` reads for a station, made anew by `fresh` where given; a refused save leaves
    /// what `stored` shows of the row as the other station's save made it.
    void expect_refused_where_changed_elsewhere(std::string_view command, const std::function<json(Workstation&)>& read,
                                                const std::function<std::vector<std::string>()>& stored,
                                                std::initializer_list<ChangedElsewhere> cases,
                                                const std::function<void()>& fresh = {});
    /// The element of a list whose "id" is `id`, or null.
    static json with_id(const json& list, const json& id);
    /// A list sent in rows form (the keys, then each row's values; a value that every row shares stands once in the
    /// keys' row) made objects again, as the page's bridge makes them.
    static json objects_of_rows(const std::string& text);

    /// The rows of a query, each as its columns joined by "|", with NULL written "NULL".
    std::vector<std::string> rows(std::string_view sql) const;
    /// `from` is a table, with a condition if need be.
    std::int64_t count(std::string_view from) const;
    /// Every row of every table, to show that a failed command changed nothing.
    std::map<std::string, std::int64_t> checksums() const;

    /// Makes writes such as "INSERT ON navstevy" fail with "forced failure" when `condition` holds for OLD or NEW.
    void fail_on(std::string_view write, std::string_view condition = "TRUE");
    void stop_failing();

    /// Logs the station in as the seeded administrator, whose password this sets first.
    json log_in(Workstation& station) const;

    std::int64_t add_patient(const std::string& last_name = "Novák", const std::string& birth_number = "780121/1234",
                             const Assignments& other_columns = {}) const;

    /// The arguments of `create_billing_batch` for March 2026 of insurer 111, type 98 unless `more` says otherwise.
    static json batch_request(const json& more = json::object()) {
        json input = {{"insuranceCode", "111"},
                      {"batchType", "98"},
                      {"batchCharacter", "P"},
                      {"year", 2026},
                      {"month", 3},
                      {"pointValue", ""},
                      {"icz", ""},
                      {"branchCode", ""},
                      {"collectUnbilledProcedures", true},
                      {"notes", ""}};
        input.update(more);
        return {{"input", input}};
    }

    DatabaseServer& server = DatabaseServer::shared();
    Sandbox sandbox;
    const std::string database;
    Workstation workstation{server, database};
    /// The test's own connection, beside the workstation's.
    const Db db = server.connect(database);

private:
    int triggers_ = 0;
};

}  // namespace talvoran::test
