/*
 * Builds a small practice and checks it through SQL: row counts against the asked size, joins that
 * look for rows without their parent or with a contradicting patient or date, the arithmetic of
 * birth numbers, and repeatability. Googletest makes a new fixture object for each test, so every
 * test generates its own practice on the shared server. The consistency checks count offending
 * rows and expect zero.
 */
#include <gmock/gmock.h>

#include <string>

#include "reference_practice.h"

namespace talvoran::bench {
namespace {

// The generator loads without foreign key checks, so these make sure its rows still fit together.
class ReferencePracticeTest : public testing::Test {
protected:
    // Fields not named here keep their defaults, and the expected numbers rest on them too: 300 *
    // 240 / 1000 = 72 vaccinations and 300 * 100 / 1000 = 30 certificates.
    static constexpr PracticeSize small{.patients = 300,
                                        .visits = 3000,
                                        .procedures = 6100,
                                        .prescriptions = 1200,
                                        .busiest_patient_visits = 250,
                                        .diagnoses = 500,
                                        .procedure_codes = 200,
                                        .drugs = 1000,
                                        .diary_entries = 700};

    // `what` is everything after FROM, pasted in as it stands: a table, a table with joins and a
    // WHERE, or a subquery in brackets, which needs an alias.
    std::int64_t count(const std::string& what) const { return db.one<std::int64_t>("SELECT COUNT(*) FROM " + what); }

    // Members are initialised in this order: the practice needs the server, and the connection
    // needs the practice's database name.
    test::DatabaseServer& server = test::DatabaseServer::shared();
    const ReferencePractice practice = generate_reference_practice(server, small);
    const Db db = server.connect(practice.database);
};

TEST_F(ReferencePracticeTest, HoldsTheAskedRowsAndTheyFitTogether) {
    EXPECT_EQ(count("pacienti"), small.patients);
    EXPECT_EQ(count("navstevy"), small.visits);
    EXPECT_EQ(count("ambulantni_vykony"), small.procedures);
    EXPECT_EQ(count("recepty"), small.prescriptions);
    EXPECT_EQ(count("recept_polozky"), small.prescriptions);
    EXPECT_EQ(count("navstevy WHERE pacient_id = " + std::to_string(practice.busiest_patient_id)),
              small.busiest_patient_visits);
    // The 250 is small.busiest_patient_visits written out, so change both together. The other 299
    // patients share 2750 visits, about nine each, and none of them may reach it.
    EXPECT_EQ(count("(SELECT pacient_id FROM navstevy GROUP BY pacient_id HAVING COUNT(*) >= 250) busy"), 1);
    // Material at a third of the visits, one item or two; vaccinations and certificates by the number of patients.
    EXPECT_EQ(count("(SELECT DISTINCT navsteva_id FROM ambulantni_zulp_zum) material"), small.visits / 3);
    // Of the 1000 visits with material, (1000 + 7) / 8 = 125 carry a second item, which makes 1125
    // rows; adding 7 rounds the division up.
    EXPECT_EQ(count("ambulantni_zulp_zum"), small.visits / 3 + (small.visits / 3 + 7) / 8);
    EXPECT_EQ(count("ockovani_isin"), small.patients * small.vaccinations_per_thousand / 1000);
    EXPECT_EQ(count("neschopenky"), small.patients * small.sick_leaves_per_thousand / 1000);
    EXPECT_EQ(count("(SELECT DISTINCT cislo_pn FROM neschopenky) numbers"), count("neschopenky"));
    EXPECT_EQ(count("cis_mkn10"), small.diagnoses);
    EXPECT_EQ(count("cis_vykony"), small.procedure_codes);
    EXPECT_EQ(count("cis_sukl_lp"), small.drugs);
    // The inner join drops entries without an existing patient, so reaching the full 700 also
    // proves that the patients exist.
    EXPECT_EQ(count("kalendar_udalosti k JOIN pacienti p ON p.id = k.pacient_id"), small.diary_entries);
    // Seventy a working day: this week is full.
    EXPECT_EQ(count("kalendar_udalosti WHERE YEARWEEK(datum_od, 1) = YEARWEEK(CURDATE(), 1)"), 350);
    // Written day by day, one patient's visits lie all through the table, not side by side.
    EXPECT_GT(db.one<std::int64_t>("SELECT MAX(id) - MIN(id) FROM navstevy WHERE pacient_id = ?",
                                   practice.busiest_patient_id),
              small.visits * 9 / 10);

    // The left join keeps a visit whose patient does not exist, with p.id as NULL. DAYOFWEEK
    // counts from Sunday as 1, so 1 and 7 are the weekend.
    EXPECT_EQ(count("navstevy n LEFT JOIN pacienti p ON p.id = n.pacient_id WHERE p.id IS NULL"
                    " OR n.datum < p.datum_narozeni OR DAYOFWEEK(n.datum) IN (1, 7)"),
              0);
    EXPECT_EQ(count("ambulantni_vykony v LEFT JOIN navstevy n ON n.id = v.navsteva_id WHERE n.id IS NULL"
                    " OR n.pacient_id <> v.pacient_id OR n.datum <> v.datum"),
              0);
    EXPECT_GT(db.one<std::int64_t>("SELECT MAX(id) - MIN(id) FROM ambulantni_zulp_zum WHERE pacient_id = ?",
                                   practice.busiest_patient_id),
              count("ambulantni_zulp_zum") * 9 / 10);
    EXPECT_EQ(count("ambulantni_zulp_zum z LEFT JOIN navstevy n ON n.id = z.navsteva_id WHERE n.id IS NULL"
                    " OR n.pacient_id <> z.pacient_id OR n.datum <> z.datum"),
              0);
    EXPECT_EQ(count("ockovani_isin o LEFT JOIN pacienti p ON p.id = o.pacient_id WHERE p.id IS NULL"
                    " OR o.datum_aplikace < p.datum_narozeni"),
              0);
    // An end date of NULL makes the comparison NULL, so such a row is not counted as wrong.
    EXPECT_EQ(count("neschopenky s LEFT JOIN pacienti p ON p.id = s.pacient_id WHERE p.id IS NULL"
                    " OR s.neschopnost_do < s.neschopnost_od"),
              0);
    EXPECT_EQ(count("recepty r LEFT JOIN pacienti p ON p.id = r.pacient_id WHERE p.id IS NULL"), 0);
    EXPECT_EQ(count("recept_polozky i LEFT JOIN recepty r ON r.id = i.recept_id WHERE r.id IS NULL"
                    " OR r.pacient_id <> i.pacient_id"),
              0);
    // <=> treats two NULLs as equal, so a patient without visits must have no last visit. With a
    // plain = a NULL on either side would make the condition NULL, and a wrong row would go
    // uncounted.
    EXPECT_EQ(count("pacienti p WHERE NOT (posledni_navsteva <=> (SELECT MAX(datum) FROM navstevy n"
                    " WHERE n.pacient_id = p.id))"),
              0);
}

// The length check compares two conditions with <>, so it catches nine digits from 1954 on as well
// as ten digits before. Adding 0 turns the cut-out text into a number: a woman born in March has
// '53', which equals 3 + 50.
TEST_F(ReferencePracticeTest, BirthNumbersAreValidAndUnique) {
    EXPECT_EQ(count("(SELECT DISTINCT rodne_cislo FROM pacienti) numbers"), small.patients);
    // Ten digits divide by 11; women add 50 to the month; nine digits only before 1954.
    EXPECT_EQ(count("pacienti WHERE rodne_cislo NOT REGEXP '^[0-9]{6}/[0-9]{3,4}$'"
                    " OR (LENGTH(rc_bez_lomitka) = 10 AND CAST(rc_bez_lomitka AS UNSIGNED) % 11 <> 0)"
                    " OR (LENGTH(rc_bez_lomitka) = 9) <> (YEAR(datum_narozeni) < 1954)"
                    " OR SUBSTRING(rc_bez_lomitka, 3, 2) + 0 <> MONTH(datum_narozeni) + IF(pohlavi = 'Z', 50, 0)"
                    " OR SUBSTRING(rc_bez_lomitka, 5, 2) + 0 <> DAY(datum_narozeni)"),
              0);
}

TEST_F(ReferencePracticeTest, SameSizeGivesTheSameRows) {
    // A sum does not depend on the order in which rows are read, so no ORDER BY is needed, while
    // the id inside each checksum still ties the contents to their row.
    const auto fingerprint = [&](const Db& of) {
        return of.one<std::string>(
            "SELECT CONCAT((SELECT SUM(CRC32(CONCAT_WS('|', id, rodne_cislo, jmeno, prijmeni, posledni_navsteva)))"
            " FROM pacienti), '/', (SELECT SUM(CRC32(CONCAT_WS('|', id, pacient_id, datum, cas, zaznam_dekurz)))"
            " FROM navstevy), '/', (SELECT SUM(CRC32(CONCAT_WS('|', id, navsteva_id, kod_vykonu)))"
            " FROM ambulantni_vykony), '/', (SELECT SUM(CRC32(CONCAT_WS('|', id, pacient_id, id_sukl)))"
            " FROM recepty), '/', (SELECT SUM(CRC32(CONCAT_WS('|', id, navsteva_id, kod_polozky, mnozstvi)))"
            " FROM ambulantni_zulp_zum), '/', (SELECT SUM(CRC32(CONCAT_WS('|', id, pacient_id, cislo_pn, "
            "neschopnost_do)))"
            " FROM neschopenky))");
    };
    // The generator places its rows around the current day, so both runs have to fall on the same
    // day to match.
    const ReferencePractice again = generate_reference_practice(server, small);
    EXPECT_EQ(fingerprint(server.connect(again.database)), fingerprint(db));
}

}  // namespace
}  // namespace talvoran::bench
