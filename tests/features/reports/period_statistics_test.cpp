/*
 * Checks the counts that get_clinic_period_stats returns for a span of days. The tests fill the
 * tables with plain SQL, ask for a period through the command and compare members of the JSON
 * answer. Many rows lie on an edge of the period or one day beside it, so a number comes out right
 * only if the end days count and their neighbours do not. The last two tests cover refused input,
 * a disconnected database and a failing statement.
 */
#include "support/command_test.h"

namespace talvoran::test {
namespace {

class PeriodStatisticsTest : public CommandTest {
protected:
    json stats(const std::string& from, const std::string& to) {
        return call("get_clinic_period_stats", {{"dateFrom", from}, {"dateTo", to}});
    }
    void visit(std::int64_t patient, const std::string& day) const {
        db.execute("INSERT INTO navstevy (pacient_id, datum) VALUES (?, ?)", patient, day);
    }
    // NULLIF turns an empty string into NULL, so a certificate can lack either date. The condition
    // is pasted into the SET clause as SQL text and must be a complete assignment.
    // LAST_INSERT_ID() belongs to the connection, so the UPDATE has to follow the INSERT on the
    // same one.
    void sick_leave(const std::string& from, const std::string& issued, const std::string& running_condition) const {
        db.execute(
            "INSERT INTO neschopenky (cislo_pn, neschopnost_od, datum_vystaveni) VALUES ('X', NULLIF(?, ''), "
            "NULLIF(?, ''))",
            from, issued);
        if (!running_condition.empty()) {
            db.execute("UPDATE neschopenky SET " + running_condition + " WHERE id = LAST_INSERT_ID()");
        }
    }
};

TEST_F(PeriodStatisticsTest, CountsPatientsByTheirLatestVisitOnly) {
    const auto in_period = add_patient("Uvnitř", "1");
    visit(in_period, "2024-02-20");
    visit(in_period, "2024-03-10");
    const auto later_visit = add_patient("Později", "2");
    visit(later_visit, "2024-03-05");
    visit(later_visit, "2024-04-02");
    // Without visits the stored day stands; with visits only they count.
    add_patient("Uložený", "3", {{"posledni_navsteva", "2024-03-15"}, {"aktivni_stav", " N "}});
    const auto stale = add_patient("Starý", "4", {{"posledni_navsteva", "2024-03-15"}});
    visit(stale, "2023-12-01");
    // Set again after the visit, so the stored day surely lies inside the period while the only
    // visit lies outside. Counting this patient would mean that the stored day had won over the
    // visit.
    db.execute("UPDATE pacienti SET posledni_navsteva = '2024-03-15' WHERE id = ?", stale);
    for (const char* state : {"neaktivní", "0", "Aktivní", "jiný"}) {
        visit(add_patient(std::string("Stav ") + state, state, {{"aktivni_stav", state}}), "2024-03-31");
    }

    const json answer = stats("2024-03-01", "31.3.2024");
    // Six patients: in_period, the one with only a stored day, and the four states on the last
    // day. Of these, ' N ', 'neaktivní' and '0' drop out as inactive, while the unknown 'jiný'
    // still counts as active. The six visits are 10 March, 5 March and the four on 31 March.
    EXPECT_THAT(answer, Has({{"dateFrom", "01.03.2024"},
                             {"dateTo", "31.03.2024"},
                             {"patientsByLastVisit", 6},
                             {"activePatientsByLastVisit", 3},
                             {"totalVisits", 6}}));
}

TEST_F(PeriodStatisticsTest, CountsTheRecordsOfThePeriodAndTheRunningSickLeaves) {
    const auto patient = add_patient();
    db.execute(
        "INSERT INTO ambulantni_vykony (pacient_id, datum, kod_vykonu) VALUES (?, '2024-03-05', '09513'), "
        "(?, '2024-03-06', '09513'), (?, '2024-03-07', '09513')",
        patient, patient, patient);
    db.execute(
        "INSERT INTO ambulantni_zulp_zum (pacient_id, datum, kod_polozky) VALUES (?, '2024-03-05', 'A'), "
        "(?, '2024-03-04', 'A')",
        patient, patient);
    db.execute("INSERT INTO recepty (pacient_id, datum_vystaveni) VALUES (?, '2024-03-05')", patient);
    db.execute("INSERT INTO ockovani_isin (pacient_id, nazev_vakciny, datum_aplikace) VALUES (?, 'V', '2024-03-05')",
               patient);
    sick_leave("2024-03-05", "", "");
    sick_leave("", "2024-03-05", "");
    sick_leave("", "", "");
    sick_leave("2024-03-05", "", "neschopnost_do = '2024-03-10'");
    sick_leave("2024-03-05", "", "ukoncena_stav = TRUE");
    sick_leave("2024-03-05", "", "datum_ukonceni_rozhodnuti = '2024-03-09'");
    sick_leave("2024-03-05", "", "typ_pn = 'stornovaná'");
    sick_leave("2024-03-04", "", "");

    // The first two leaves count, the second by its issue date because it has no start. The
    // undated one and the one from 4 March do not; the four with an end mark do, giving 6. Only
    // the first two are both in the period and running, hence 2.
    EXPECT_THAT(stats("2024-3-5", "2024-03-05"), Has({{"dateFrom", "05.03.2024"},
                                                      {"patientsByLastVisit", 0},
                                                      {"totalVisits", 0},
                                                      {"totalProcedures", 1},
                                                      {"totalZulp", 1},
                                                      {"totalPrescriptions", 1},
                                                      {"totalVaccinations", 1},
                                                      {"totalSickLeaves", 6},
                                                      {"activeSickLeaves", 2}}));
    EXPECT_THAT(stats("2024-03-05", "2024-03-07"), Has({{"totalProcedures", 3}}));
}

TEST_F(PeriodStatisticsTest, RefusesBadDaysBeforeAskingTheDatabase) {
    EXPECT_EQ(error_of("get_clinic_period_stats", {{"dateFrom", "2024-03-02"}, {"dateTo", "2024-03-01"}}),
              "Datum 'Od' nesmí být větší než datum 'Do'.");
    // Both days are unreadable, but the message names the first, so dateFrom is checked before
    // dateTo.
    EXPECT_EQ(error_of("get_clinic_period_stats", {{"dateFrom", "březen"}, {"dateTo", "nic"}}),
              "Neplatné datum 'březen'. Zadejte DD.MM.RRRR.");
    EXPECT_THAT(error_of("get_clinic_period_stats", {{"dateFrom", "2024-03-01"}}), HasSubstr("dateTo"));

    workstation.disconnect();
    // Without a connection, valid days give a full answer with zero counts instead of an error,
    // and the days are still brought to DD.MM.YYYY.
    const json offline = stats("1.3.2024", "2024-03-31");
    EXPECT_EQ(offline, json::parse(R"({"dateFrom":"01.03.2024","dateTo":"31.03.2024","patientsByLastVisit":0,
        "activePatientsByLastVisit":0,"totalVisits":0,"totalProcedures":0,"totalZulp":0,"totalPrescriptions":0,
        "totalVaccinations":0,"totalSickLeaves":0,"activeSickLeaves":0})"));
}

TEST_F(PeriodStatisticsTest, ReportsAFailedStatement) {
    // One missing table is enough to fail the whole command; no partial counts are returned.
    db.execute("DROP TABLE ockovani_isin");
    EXPECT_THAT(error_of("get_clinic_period_stats", {{"dateFrom", "2024-03-01"}, {"dateTo", "2024-03-31"}}),
                StartsWith("Chyba dotazu do MariaDB (statistiky za období): "));
}

}  // namespace
}  // namespace talvoran::test
