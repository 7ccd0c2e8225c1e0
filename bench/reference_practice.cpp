/*
 * Builds a repeatable synthetic medical practice in a freshly migrated database, for benchmarks
 * that need realistic table sizes. It works in two phases: one seeded generator first plans
 * patients, visits and the choice of visits that get further records, all in memory; then loaders
 * write the tables at the same time, each reading the finished plan. Row ids are computed from
 * places in the plan, so parallel slices agree on them without asking the database. Planning must
 * therefore be complete, including the visit dates written back into the patients, before the
 * first loader starts. Receipts are added separately, to a database that already has patients.
 */
#include "reference_practice.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <functional>
#include <numeric>
#include <optional>
#include <random>
#include <span>
#include <string_view>
#include <tuple>
#include <unordered_set>
#include <utility>
#include <vector>

#include "db/bulk_insert.h"
#include "features/codebooks/drug_search.h"
#include "support/timing.h"
#include "support/workstation.h"

namespace talvoran::bench {
namespace {

using namespace std::chrono_literals;
using Random = std::mt19937_64;
using Day = std::chrono::sys_days;

// The years the practice has been open, ending a little before the reference day.
constexpr Day first_day{std::chrono::year{2019} / 1 / 2};
// This is a Friday, and working_day only moves dates back, so no planned visit falls after it.
constexpr Day last_day{std::chrono::year{2026} / 12 / 18};
// Care before this day has gone to the insurers.
constexpr Day billed_until{std::chrono::year{2026} / 12 / 1};

// Both forms of one family name, so that a single draw serves either sex and make_patients then
// takes the fitting form.
struct Surname {
    std::string_view male;
    std::string_view female;
};

constexpr std::array<std::string_view, 30> male_names = {
    "Jan",    "Petr",   "Josef",     "Pavel",  "Martin", "Tomáš",   "Jaroslav", "Jiří",  "Miroslav", "Zdeněk",
    "Václav", "Michal", "František", "Jakub",  "Milan",  "Karel",   "Lukáš",    "David", "Vladimír", "Ondřej",
    "Roman",  "Marek",  "Stanislav", "Daniel", "Radek",  "Antonín", "Vojtěch",  "Filip", "Adam",     "Matěj"};
constexpr std::array<std::string_view, 30> female_names = {
    "Jana",  "Marie",     "Eva",      "Hana",    "Anna",   "Lenka",   "Kateřina", "Věra",     "Lucie",  "Alena",
    "Petra", "Jaroslava", "Veronika", "Martina", "Tereza", "Ludmila", "Helena",   "Michaela", "Zdeňka", "Ivana",
    "Jitka", "Monika",    "Eliška",   "Barbora", "Zuzana", "Markéta", "Kristýna", "Natálie",  "Klára",  "Adéla"};
constexpr std::array<Surname, 40> surnames = {{
    {"Novák", "Nováková"},       {"Svoboda", "Svobodová"},   {"Novotný", "Novotná"},
    {"Dvořák", "Dvořáková"},     {"Černý", "Černá"},         {"Procházka", "Procházková"},
    {"Kučera", "Kučerová"},      {"Veselý", "Veselá"},       {"Horák", "Horáková"},
    {"Němec", "Němcová"},        {"Marek", "Marková"},       {"Pokorný", "Pokorná"},
    {"Pospíšil", "Pospíšilová"}, {"Hájek", "Hájková"},       {"Jelínek", "Jelínková"},
    {"Král", "Králová"},         {"Růžička", "Růžičková"},   {"Beneš", "Benešová"},
    {"Fiala", "Fialová"},        {"Sedláček", "Sedláčková"}, {"Doležal", "Doležalová"},
    {"Zeman", "Zemanová"},       {"Kolář", "Kolářová"},      {"Navrátil", "Navrátilová"},
    {"Čermák", "Čermáková"},     {"Vaněk", "Vaňková"},       {"Urban", "Urbanová"},
    {"Blažek", "Blažková"},      {"Kříž", "Křížová"},        {"Kovář", "Kovářová"},
    {"Bartoš", "Bartošová"},     {"Vlček", "Vlčková"},       {"Polák", "Poláková"},
    {"Musil", "Musilová"},       {"Kopecký", "Kopecká"},     {"Šimek", "Šimková"},
    {"Konečný", "Konečná"},      {"Malý", "Malá"},           {"Holub", "Holubová"},
    {"Štěpánek", "Štěpánková"},
}};

struct Town {
    std::string_view name;
    std::string_view postcode;
};
constexpr std::array<Town, 18> towns = {{
    {"Praha 4", "14000"},
    {"Brno", "60200"},
    {"Ostrava", "70200"},
    {"Plzeň", "30100"},
    {"Liberec", "46001"},
    {"Olomouc", "77900"},
    {"České Budějovice", "37001"},
    {"Hradec Králové", "50002"},
    {"Pardubice", "53002"},
    {"Zlín", "76001"},
    {"Kladno", "27201"},
    {"Jihlava", "58601"},
    {"Beroun", "26601"},
    {"Benešov", "25601"},
    {"Kolín", "28002"},
    {"Tábor", "39002"},
    {"Písek", "39701"},
    {"Třebíč", "67401"},
}};
constexpr std::array<std::string_view, 18> streets = {
    "Masarykova", "Husova",    "Palackého", "Nádražní", "Školní", "Komenského", "Jiráskova",  "Tyršova",  "Sokolská",
    "Havlíčkova", "Smetanova", "Zahradní",  "Lipová",   "Krátká", "Dlouhá",     "Na Výsluní", "U Potoka", "Polní"};

// By share of the insured, roughly.
struct Insurer {
    std::string_view code;
    // A weight for the draw in make_patients. The distribution divides by the sum, so the shares
    // need not add up to exactly 1 after a change.
    double share;
};
constexpr std::array<Insurer, 7> insurers = {
    {{"111", 0.55}, {"201", 0.07}, {"205", 0.13}, {"207", 0.08}, {"209", 0.03}, {"211", 0.11}, {"213", 0.03}}};

constexpr std::array<std::string_view, 20> diagnoses = {"J06.9", "I10",   "E11.9", "M54.5", "J20.9", "K21.9", "E78.0",
                                                        "N39.0", "Z00.0", "F41.1", "J03.9", "M17.9", "I25.1", "E03.9",
                                                        "L30.9", "R51",   "A09",   "H10.9", "J45.9", "K29.7"};
constexpr std::array<std::string_view, 12> complaints = {
    "Subj.: bolest v krku, teploty do 38 °C, suchý kašel třetí den.",
    "Subj.: kontrola hypertenze, léčbu toleruje dobře, bez bolestí na hrudi.",
    "Subj.: bolesti zad v bederní oblasti po zvedání břemene, bez iradiace.",
    "Subj.: pálení žáhy po jídle, zhoršení vleže.",
    "Subj.: preventivní prohlídka, bez subjektivních obtíží.",
    "Subj.: kontrola diabetu, glykémie doma 6-8 mmol/l, dietu dodržuje.",
    "Subj.: řezání při močení, častější nucení, bez teplot.",
    "Subj.: únava, nespavost, pocity úzkosti v zaměstnání.",
    "Subj.: bolest kolene při chůzi do schodů, otok večer.",
    "Subj.: průjem od včerejška, 5× denně, nauzea.",
    "Subj.: svědivá vyrážka na předloktí po zahradních pracích.",
    "Subj.: bolesti hlavy v týlu, ráno výraznější.",
};
constexpr std::array<std::string_view, 8> advice = {
    "Doporučen klidový režim a dostatek tekutin.",
    "Pokračovat v dosavadní medikaci, kontrola za 3 měsíce.",
    "Odběr krve: KO, CRP, glykémie, lipidy. Výsledky telefonicky.",
    "Poučen o režimu, při zhoršení ihned kontrola.",
    "Doporučena dieta a redukce hmotnosti, pohyb denně.",
    "Kontrola za týden, dříve při obtížích.",
    "Vystaven e-recept, poučen o užívání.",
    "Odeslán na odborné vyšetření, výsledek přinese.",
};
constexpr std::array<std::string_view, 6> findings = {
    "Obj.: hltan zarudlý, bez povlaků, dýchání čisté sklípkové, bez vedlejších fenoménů.",
    "Obj.: AS pravidelná, ozvy ohraničené, DK bez otoků.",
    "Obj.: palpační bolestivost paravertebrálně L4-S1, Lasègue negativní.",
    "Obj.: břicho měkké, prohmatné, nebolestivé, bez rezistence.",
    "Obj.: klidný, orientovaný, kůže bez eflorescencí.",
    "Obj.: kloub bez výpotku, hybnost mírně omezena, krepitace.",
};
constexpr std::array<std::string_view, 10> procedure_codes = {"01021", "01022", "01023", "09513", "09543",
                                                              "09119", "09215", "09111", "01443", "02230"};

struct Drug {
    std::string_view code;
    std::string_view name;
    std::string_view supplement;
};
constexpr std::array<Drug, 12> drugs = {{
    {"0094156", "PARALEN 500", "500MG TBL NOB 24"},
    {"0057123", "IBALGIN 400", "400MG TBL FLM 30"},
    {"0005951", "AMOKSIKLAV 1 G", "875MG/125MG TBL FLM 14"},
    {"0122580", "PRESTARIUM NEO 5 MG", "5MG TBL FLM 30"},
    {"0107853", "METFORMIN TEVA 500 MG", "500MG TBL FLM 100"},
    {"0149092", "ATORVASTATIN TEVA 20 MG", "20MG TBL FLM 30"},
    {"0154065", "OMEPRAZOL-RATIOPHARM 20 MG", "20MG CPS ETD 28"},
    {"0047864", "EUTHYROX 50 MIKROGRAMŮ", "50MCG TBL NOB 100"},
    {"0012494", "AGEN 5", "5MG TBL NOB 30"},
    {"0026579", "HELICID 20 ZENTIVA", "20MG CPS ETD 28"},
    {"0031934", "VENTOLIN INHALER N", "100MCG/DÁV INH SUS PSS 200DÁV"},
    {"0058024", "ZODAC 10 MG", "10MG TBL FLM 30"},
}};
constexpr std::array<std::string_view, 5> dosages = {"1-0-1", "1-0-0", "0-0-1", "1-1-1",
                                                     "dle potřeby, nejvýše 3× denně"};
constexpr std::array<std::string_view, 4> allergies = {"PNC", "Sulfonamidy", "Pyly, roztoči", "Ibuprofen"};
constexpr std::array<std::string_view, 8> blood_groups = {"0 Rh+", "0 Rh-", "A Rh+",  "A Rh-",
                                                          "B Rh+", "B Rh-", "AB Rh+", "AB Rh-"};

// The distribution includes both of its ends, hence N - 1. The array must not be empty, since N -
// 1 would then wrap round to a huge index. The result refers to the array itself, which here has
// static lifetime.
template <class T, std::size_t N>
const T& pick(Random& random, const std::array<T, N>& items) {
    return items[std::uniform_int_distribution<std::size_t>(0, N - 1)(random)];
}

// Both ends can be drawn, so between(random, 0, 6) has seven outcomes; low must not exceed high.
int between(Random& random, int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
}

bool chance(Random& random, double probability) {
    return std::bernoulli_distribution(probability)(random);
}

Date date_of(Day day) {
    const std::chrono::year_month_day date{day};
    return {static_cast<int>(date.year()), static_cast<int>(static_cast<unsigned>(date.month())),
            static_cast<int>(static_cast<unsigned>(date.day()))};
}

// Takes minutes since midnight: 615 becomes 10:15:00. Nothing wraps at 24 hours, so callers that
// add minutes must stay within the day; the latest planned visit is at 930, or 15:30, and at most
// ten minutes are added.
std::string time_of(int minute) {
    return fmt::format("{:02}:{:02}:00", minute / 60, minute % 60);
}

/// A surgery day: a weekend moves to the Friday before it.
Day working_day(Day day) {
    // The C encoding counts from Sunday as 0, which makes Saturday 6. Saturday goes back one day
    // and Sunday two.
    const unsigned weekday = std::chrono::weekday{day}.c_encoding();
    if (weekday == 6) return day - std::chrono::days{1};
    if (weekday == 0) return day - std::chrono::days{2};
    return day;
}

/// Born before 1954 a number has nine digits; since then ten, divisible by 11. Women add 50 to the month.
std::string birth_number(Random& random, Day born, bool female, std::unordered_set<std::string>& taken) {
    const Date date = date_of(born);
    // The six digits before the slash: a woman born on 14 March 1948 gives 48, 03 + 50 and 14, so
    // 485314. Years from 2000 to 2009 lose their leading zero here and get it back from the
    // six-digit format.
    const int front = (date.year % 100) * 10'000 + (date.month + (female ? 50 : 0)) * 100 + date.day;
    // Draws serials until one gives a number not yet in taken, which keeps birth numbers unique
    // across the practice. It would not end if every usable serial for one birth date and sex were
    // taken, so a day can hold fewer than a thousand people of each sex.
    for (;;) {
        const int serial = between(random, 0, 999);
        std::string number;
        if (date.year < 1954) {
            number = fmt::format("{:06}/{:03}", front, serial);
        } else {
            // With x the first nine digits and r = x % 11 as the tenth, the whole number is 10x +
            // r, which leaves the same remainder as 11x, so 11 divides it. For 030507 and serial
            // 001, x % 11 is 8, giving 030507/0018.
            const std::int64_t first_nine = std::int64_t{front} * 1000 + serial;
            // A remainder of 10 does not fit in one digit, so another serial is drawn.
            if (first_nine % 11 == 10) continue;
            number = fmt::format("{:06}/{:03}{}", front, serial, first_nine % 11);
        }
        if (taken.insert(number).second) return number;
    }
}

/// Czech letters without their accents, for e-mail addresses.
std::string plain_letters(std::string_view text) {
    static constexpr std::array<std::pair<std::string_view, char>, 30> accents = {{
        {"á", 'a'}, {"č", 'c'}, {"ď", 'd'}, {"é", 'e'}, {"ě", 'e'}, {"í", 'i'}, {"ň", 'n'}, {"ó", 'o'},
        {"ř", 'r'}, {"š", 's'}, {"ť", 't'}, {"ú", 'u'}, {"ů", 'u'}, {"ý", 'y'}, {"ž", 'z'}, {"Á", 'a'},
        {"Č", 'c'}, {"Ď", 'd'}, {"É", 'e'}, {"Ě", 'e'}, {"Í", 'i'}, {"Ň", 'n'}, {"Ó", 'o'}, {"Ř", 'r'},
        {"Š", 's'}, {"Ť", 't'}, {"Ú", 'u'}, {"Ů", 'u'}, {"Ý", 'y'}, {"Ž", 'z'},
    }};
    std::string plain;
    // Walks over bytes, not letters. An accented letter takes two bytes in UTF-8, so a match moves
    // on by the length of its table entry, while other bytes are lowered one at a time: "Dvořák"
    // becomes "dvorak".
    for (std::size_t at = 0; at < text.size();) {
        const auto accent =
            std::ranges::find_if(accents, [&](const auto& a) { return text.substr(at).starts_with(a.first); });
        if (accent != accents.end()) {
            plain += accent->second;
            at += accent->first.size();
        } else {
            // The cast to unsigned char is needed because tolower is undefined for negative
            // values, which a plain char can hold for bytes above 127.
            plain += static_cast<char>(std::tolower(static_cast<unsigned char>(text[at++])));
        }
    }
    return plain;
}

// One planned patient; the place in the vector decides the row's id. The string views point into
// the constant tables above, so copies stay valid and own no text.
struct Patient {
    bool female = false;
    Day born;
    std::string birth_number;
    std::string_view first_name;
    std::string_view surname;
    std::string_view insurer;
    // Both dates are filled in by make_visits and stay empty for a patient who drew no visits.
    std::optional<Date> first_visit;
    std::optional<Date> last_visit;
};

// One planned visit. It refers to its patient by place, so the patients must not be reordered once
// visits exist.
struct Visit {
    std::int32_t patient = 0;  // index into the patients
    Day day;
    // Minutes since midnight, in the form time_of takes.
    std::int16_t minute = 0;
};

// Database ids start at 1 and places at 0. Loaders use this for keys and for references alike,
// which is what makes rows written by different connections fit together.
std::int64_t id_of_index(std::size_t index) {
    return static_cast<std::int64_t>(index) + 1;
}

// Plans the given number of patients, which must be at least one because the first is rewritten at
// the end. The order of the draws is part of the result: adding or moving one changes everything
// drawn after it.
std::vector<Patient> make_patients(Random& random, int count) {
    std::vector<double> shares;
    for (const Insurer& insurer : insurers) shares.push_back(insurer.share);
    std::discrete_distribution<std::size_t> insurer(shares.begin(), shares.end());
    std::unordered_set<std::string> taken;
    std::vector<Patient> patients(static_cast<std::size_t>(count));
    for (auto& patient : patients) {
        patient.female = chance(random, 0.52);
        // The widest draw, 32,500 days, ends in December 2023, so even the youngest patients have
        // nearly three years in which visits can fall.
        patient.born = Day{std::chrono::year{1935} / 1 / 1} + std::chrono::days{between(random, 0, 32'500)};
        patient.birth_number = birth_number(random, patient.born, patient.female, taken);
        patient.first_name = patient.female ? pick(random, female_names) : pick(random, male_names);
        const auto& surname = pick(random, surnames);
        patient.surname = patient.female ? surname.female : surname.male;
        patient.insurer = insurers[insurer(random)].code;
    }
    // The patient with the long history came from the start.
    patients.front().born = Day{std::chrono::year{1948} / 3 / 14};
    // The number encodes the birth date, so it has to be made again after the date changes. The
    // sex stays as drawn, and the name therefore still fits.
    patients.front().birth_number = birth_number(random, patients.front().born, patients.front().female, taken);
    return patients;
}

/// Visits in the order they happened, so ids grow with time as in a practice's own database.
std::vector<Visit> make_visits(Random& random, std::vector<Patient>& patients, const PracticeSize& size) {
    // Settles how many visits each patient gets before any dates are drawn. The first patient has
    // a fixed count and the rest of size.visits is dealt out among the others, so the total is
    // size.visits as long as the busiest patient's count does not exceed it.
    std::vector<int> counts(patients.size(), 0);
    counts.front() = size.busiest_patient_visits;
    // Most patients come a few times a year, some often; none near the busiest one.
    std::lognormal_distribution<double> frequency(0.0, 0.8);
    std::vector<double> weights(patients.size(), 0.0);
    // Starts at 1, leaving the first patient's weight at zero so that the draws below cannot add
    // to the fixed count. At least one other patient is needed when visits remain to be dealt out.
    // The cap of 8 compares with a median weight of 1.
    for (std::size_t i = 1; i < weights.size(); ++i) weights[i] = std::min(frequency(random), 8.0);
    std::discrete_distribution<std::size_t> who(weights.begin(), weights.end());
    for (int i = size.busiest_patient_visits; i < size.visits; ++i) ++counts[who(random)];

    std::vector<Visit> visits;
    visits.reserve(static_cast<std::size_t>(size.visits));
    for (std::size_t p = 0; p < patients.size(); ++p) {
        // A patient born after the opening has no visit before about two weeks of age. Moving a
        // weekend back to Friday can take at most two days off that.
        const Day from = std::max(first_day, patients[p].born + std::chrono::days{14});
        const int span = static_cast<int>((last_day - from).count());
        for (int i = 0; i < counts[p]; ++i) {
            // The time is a multiple of ten minutes from 07:00 to 15:30. If no days are left
            // between the start and the last day, the visit goes on the last day, since the draw
            // needs a range that is not reversed.
            const Day day = span > 0 ? working_day(from + std::chrono::days{between(random, 0, span)}) : last_day;
            visits.push_back(
                {static_cast<std::int32_t>(p), day, static_cast<std::int16_t>(between(random, 42, 93) * 10)});
        }
    }
    // The patient's place settles ties of day and minute, so the order, and with it the visit ids,
    // does not depend on how the sort treats equal elements.
    std::ranges::sort(visits, [](const Visit& a, const Visit& b) {
        return std::tie(a.day, a.minute, a.patient) < std::tie(b.day, b.minute, b.patient);
    });
    for (const Visit& visit : visits) {
        Patient& patient = patients[static_cast<std::size_t>(visit.patient)];
        // Relies on the sort above: the first visit met for a patient is the earliest, and the
        // last assignment to last_visit that remains is the latest.
        if (!patient.first_visit) patient.first_visit = date_of(visit.day);
        patient.last_visit = date_of(visit.day);
    }
    return visits;
}

/// Procedures per visit: as even as the totals allow, then spread so that visits have one to a few.
std::vector<int> procedures_per_visit(Random& random, std::size_t visits, int procedures) {
    // Divides by the number of visits, which must not be zero. For 23 procedures and 10 visits the
    // base is 2 with 3 left over, so the first three visits start with 3 and the others with 2.
    const int base = procedures / static_cast<int>(visits);
    const std::size_t extra = static_cast<std::size_t>(procedures) % visits;
    std::vector<int> counts(visits, base);
    for (std::size_t i = 0; i < extra; ++i) ++counts[i];
    std::uniform_int_distribution<std::size_t> any(0, visits - 1);
    // Each move takes one procedure from a random visit and gives it to another, so the total
    // never changes.
    for (std::size_t moves = visits / 3; moves > 0; --moves) {
        const std::size_t from = any(random), to = any(random);
        // The giver keeps at least one, and a receiver above the base gets nothing, so no visit
        // ends with more than base + 1. If both draws hit the same visit, the two steps cancel
        // out.
        if (counts[from] > 1 && counts[to] <= base) {
            --counts[from];
            ++counts[to];
        }
    }
    return counts;
}

/// The rows are consistent by construction, so checking their foreign keys is only time. Unique checks stay on:
/// with both off, the first writer to an empty table locks all of it, and slices loading at once deadlock.
Db loading_connection(const test::DatabaseServer& server, const std::string& database) {
    const Db db = server.connect(database);
    // The setting lasts as long as the session. It also frees the jobs from any order among
    // themselves: procedures may arrive before the visits and patients they refer to.
    db.execute("SET SESSION foreign_key_checks = 0");
    db.close_after_use();
    return db;
}

// Writes the whole patient table in one job. It reads the first and last visit dates, so
// make_visits must have run on this vector.
void load_patients(const Db& db, Random& random, const std::vector<Patient>& patients) {
    BulkInsert rows(db,
                    "INSERT INTO pacienti (id, rodne_cislo, titul_pred, jmeno, prijmeni, datum_narozeni, pohlavi,"
                    " pojistovna_kod, typ_pojisteni, pracoviste_id, ulice, obec, psc, telefon, email, alergie,"
                    " krevni_skupina, datum_registrace, posledni_navsteva)");
    for (std::size_t i = 0; i < patients.size(); ++i) {
        const Patient& patient = patients[i];
        const Town& town = pick(random, towns);
        // Born before 2004; only these patients can have a title or an e-mail address.
        const bool adult = patient.born < Day{std::chrono::year{2004} / 1 / 1};
        std::optional<std::string> title;
        if (adult && chance(random, 0.05)) title = chance(random, 0.5) ? "Ing." : "Mgr.";
        std::optional<std::string> phone, email, allergy, blood_group;
        if (chance(random, 0.7))
            phone = fmt::format("{} {:03} {:03}", between(random, 601, 799), between(random, 0, 999),
                                between(random, 0, 999));
        if (adult && chance(random, 0.4)) {
            email = fmt::format("{}.{}{}@{}", plain_letters(patient.first_name), plain_letters(patient.surname),
                                between(random, 1, 99), chance(random, 0.6) ? "seznam.cz" : "email.cz");
        }
        if (chance(random, 0.1)) allergy = std::string(pick(random, allergies));
        if (chance(random, 0.3)) blood_group = std::string(pick(random, blood_groups));
        // The values go by position and must keep the order of the column list above. Optional
        // fields that drew nothing are passed on empty.
        rows.add({id_of_index(i), patient.birth_number, title, patient.first_name, patient.surname,
                  date_of(patient.born), patient.female ? "Z" : "M", patient.insurer, "1", 1,
                  fmt::format("{} {}", pick(random, streets), between(random, 1, 2500)), town.name, town.postcode,
                  phone, email, allergy, blood_group, patient.first_visit, patient.last_visit});
    }
    rows.flush();
}

/// Rows `begin` to `end` of a table, by their place in the plan.
struct Slice {
    std::size_t begin = 0;
    std::size_t end = 0;
};

// Cuts the rows into count adjoining ranges that miss nothing and share nothing. Multiplying
// before dividing spreads the remainder: 10 rows in 3 slices give 0-3, 3-6 and 6-10. With fewer
// rows than slices some are simply empty.
std::vector<Slice> slices_of(std::size_t rows, std::size_t count) {
    std::vector<Slice> split;
    for (std::size_t i = 0; i < count; ++i) split.push_back({rows * i / count, rows * (i + 1) / count});
    return split;
}

// Writes one slice of the visits. The id comes from the place in the full plan, not in the slice,
// so two connections never produce the same one.
void load_visits(const Db& db, Random& random, const std::vector<Visit>& visits, Slice slice) {
    BulkInsert rows(db,
                    "INSERT INTO navstevy (id, pacient_id, pracoviste_id, typ_navstevy, datum, cas,"
                    " hlavni_diagnoza, zaznam_dekurz, nalez, krevni_tlak, vaha_kg)");
    for (std::size_t i = slice.begin; i < slice.end; ++i) {
        const Visit& visit = visits[i];
        std::optional<std::string> pressure;
        if (chance(random, 0.4)) pressure = fmt::format("{}/{}", between(random, 110, 165), between(random, 65, 100));
        std::optional<double> weight;
        // Drawn in tenths, which gives weights from 45.0 to 115.0 with one decimal.
        if (chance(random, 0.2)) weight = between(random, 450, 1150) / 10.0;
        rows.add({id_of_index(i), id_of_index(static_cast<std::size_t>(visit.patient)), 1, "A", date_of(visit.day),
                  time_of(visit.minute), pick(random, diagnoses),
                  fmt::format("{}\n{}", pick(random, complaints), pick(random, advice)), pick(random, findings),
                  pressure, weight});
    }
    rows.flush();
}

void load_procedures(const Db& db, Random& random, const std::vector<Visit>& visits,
                     const std::vector<Patient>& patients, const std::vector<int>& counts, Slice slice) {
    BulkInsert rows(db,
                    "INSERT INTO ambulantni_vykony (id, navsteva_id, pacient_id, pracoviste_id, pojistovna_kod,"
                    " datum, kod_vykonu, pocet, uctovat_pojistovne, stav_vyuctovani, davka_rok, davka_cislo)");
    // Ids run on across visits, so a slice begins with the number of procedures planned before it.
    // With counts 2, 3, 2 and a slice starting at place 2, the sum is 5 and the first row gets id
    // 6. The 64-bit zero makes the sum 64-bit as well.
    std::int64_t id = std::accumulate(counts.begin(), counts.begin() + std::ptrdiff_t(slice.begin), std::int64_t{0});
    for (std::size_t i = slice.begin; i < slice.end; ++i) {
        const Visit& visit = visits[i];
        const Date date = date_of(visit.day);
        // Billed care carries the state U and a batch named by the visit's own year and month;
        // later care leaves all three columns without a value.
        const bool billed = visit.day < billed_until;
        for (int n = 0; n < counts[i]; ++n) {
            rows.add({++id, id_of_index(i), id_of_index(static_cast<std::size_t>(visit.patient)), 1,
                      patients[static_cast<std::size_t>(visit.patient)].insurer, date, pick(random, procedure_codes), 1,
                      1, billed ? Param("U") : Param(), billed ? Param(date.year) : Param(),
                      billed ? Param(date.month) : Param()});
        }
    }
    rows.flush();
}

std::string prescription_id(Random& random, std::size_t length) {
    static constexpr std::string_view letters = "ABCDEFGHJKLMNPQRSTUVWXYZ0123456789";
    std::string id(length, ' ');
    for (char& c : id) c = letters[std::uniform_int_distribution<std::size_t>(0, letters.size() - 1)(random)];
    return id;
}

/// Visits for `count` records, one each, in the order the visits were.
std::vector<std::size_t> chosen_visits(Random& random, std::size_t visits, int count) {
    // Shuffles only as far as needed: each of the first count places is swapped with a random
    // place from itself onwards, which gives distinct visits with equal chances. The count must be
    // neither negative nor larger than the number of visits, or the range of the draw would be
    // reversed.
    std::vector<std::size_t> chosen(visits);
    for (std::size_t i = 0; i < chosen.size(); ++i) chosen[i] = i;
    for (std::size_t i = 0; i < static_cast<std::size_t>(count); ++i) {
        std::swap(chosen[i], chosen[std::uniform_int_distribution<std::size_t>(i, chosen.size() - 1)(random)]);
    }
    chosen.resize(static_cast<std::size_t>(count));
    // Restores the order of time, so ids given by place in the result grow with the visit dates.
    std::ranges::sort(chosen);
    return chosen;
}

// Writes a prescription with exactly one item for each chosen visit in the slice, and both rows
// share the id. Here i is a place in chosen, and chosen[i] is the visit it stands for.
void load_prescriptions(const Db& db, Random& random, const std::vector<Visit>& visits,
                        const std::vector<Patient>& patients, const std::vector<std::size_t>& chosen, Slice slice) {
    BulkInsert prescriptions(db,
                             "INSERT INTO recepty (id, pacient_id, pracoviste_id, pojistovna_kod, typ_dokladu,"
                             " datum_vystaveni, cas_vystaveni, id_sukl, pocet_opakovani, platnost_dnu, stav_sukl,"
                             " sukl_odeslano_at, datum_vydeje)");
    BulkInsert items(db,
                     "INSERT INTO recept_polozky (id, recept_id, pacient_id, skupina, kod_sukl, nazev, doplnek,"
                     " davkovani_ds, mnozstvi, zpusob_uhrady, diagnoza_mkn10)");
    for (std::size_t i = slice.begin; i < slice.end; ++i) {
        const Visit& visit = visits[chosen[i]];
        const Patient& patient = patients[static_cast<std::size_t>(visit.patient)];
        // About one in 25 is a voucher, which changes the document type, the length of the
        // identifier, the validity and the item's group together.
        const bool voucher = chance(random, 0.04);
        const Date date = date_of(visit.day);
        const std::string time = time_of(visit.minute + 5);
        // Only prescriptions more than two weeks older than the last day can be collected.
        // Collection comes at most six days after the visit, so its date stays before the last
        // day.
        const bool collected = visit.day + std::chrono::days{14} < last_day && chance(random, 0.93);
        const Date collected_on = date_of(visit.day + std::chrono::days{between(random, 0, 6)});
        const std::int64_t id = id_of_index(i);
        const std::int64_t patient_id = id_of_index(static_cast<std::size_t>(visit.patient));
        prescriptions.add({id, patient_id, 1, patient.insurer, voucher ? "Poukaz-B" : "Recept", date, time,
                           prescription_id(random, voucher ? 9 : 12), 0, voucher ? "30" : "14",
                           collected ? "VYDAN" : "VYSTAVEN", date.iso() + " " + time,
                           collected ? Param(collected_on.iso() + " 10:30:00") : Param()});
        const Drug& drug = pick(random, drugs);
        items.add({id, id, patient_id, voucher ? "3" : "1", drug.code, drug.name, drug.supplement,
                   pick(random, dosages), between(random, 1, 3), "Základní", pick(random, diagnoses)});
    }
    // The order of the two flushes is free, because the loading connection does not check foreign
    // keys.
    prescriptions.flush();
    items.flush();
}

struct Material {
    std::string_view code;
    // Kept as text, so the decimal amount reaches the database exactly as written.
    std::string_view price;
};
constexpr std::array<Material, 6> materials = {{{"0002108", "12.40"},
                                                {"0011201", "3.85"},
                                                {"0048503", "27.10"},
                                                {"0118101", "6.30"},
                                                {"0032651", "54.00"},
                                                {"0093060", "1.95"}}};

/// Every eighth visit with material has two items, the others one, so that ids follow from the place in the plan.
int material_items_at(std::size_t chosen) {
    // The argument is the place in the list of chosen visits, not the visit's own place.
    // first_material_id counts on this rule, so the two must change together.
    return chosen % 8 == 0 ? 2 : 1;
}

// One id for each earlier place, plus one more for each earlier multiple of eight, which (chosen +
// 7) / 8 counts. Place 0 takes ids 1 and 2, place 1 takes 3, place 8 takes 10 and 11, and place 9
// starts at 12.
std::int64_t first_material_id(std::size_t chosen) {
    return static_cast<std::int64_t>(chosen + (chosen + 7) / 8) + 1;
}

// Writes one or two items for each chosen visit in the slice. Ids come from first_material_id, so
// slices need no running count from the one before. Billing follows the same day limit as the
// procedures.
void load_material(const Db& db, Random& random, const std::vector<Visit>& visits, const std::vector<Patient>& patients,
                   const std::vector<std::size_t>& chosen, Slice slice) {
    BulkInsert rows(db,
                    "INSERT INTO ambulantni_zulp_zum (id, navsteva_id, pacient_id, pracoviste_id, pojistovna_kod,"
                    " datum, kod_polozky, mnozstvi, cena_uhrada, uctovat_pojistovne, stav_vyuctovani, davka_rok,"
                    " davka_cislo)");
    for (std::size_t i = slice.begin; i < slice.end; ++i) {
        const Visit& visit = visits[chosen[i]];
        const Date date = date_of(visit.day);
        const bool billed = visit.day < billed_until;
        for (int n = 0; n < material_items_at(i); ++n) {
            const Material& material = pick(random, materials);
            rows.add({first_material_id(i) + n, id_of_index(chosen[i]),
                      id_of_index(static_cast<std::size_t>(visit.patient)), 1,
                      patients[static_cast<std::size_t>(visit.patient)].insurer, date, material.code,
                      between(random, 1, 4), material.price, 1, billed ? Param("U") : Param(),
                      billed ? Param(date.year) : Param(), billed ? Param(date.month) : Param()});
        }
    }
    rows.flush();
}

struct Vaccine {
    std::string_view substance;
    std::string_view agency_code;
    std::string_view name;
};
constexpr std::array<Vaccine, 5> vaccines = {{{"TET", "0021534", "TETAVAX"},
                                              {"CHRIPKA", "0217745", "VAXIGRIP TETRA"},
                                              {"KLIST", "0026572", "FSME-IMMUN 0,5 ML"},
                                              {"HAV", "0093562", "HAVRIX 1440"},
                                              {"PNEUMO", "0216532", "PREVENAR 13"}}};

// Writes one vaccination for each chosen visit, ten minutes after its start. The batch label is
// the first two letters of the substance and five digits, such as PN00042, and care before the
// billing limit counts as already sent.
void load_vaccinations(const Db& db, Random& random, const std::vector<Visit>& visits,
                       const std::vector<Patient>& patients, const std::vector<std::size_t>& chosen) {
    BulkInsert rows(db,
                    "INSERT INTO ockovani_isin (id, pacient_id, pracoviste_id, pojistovna_kod, datum_aplikace,"
                    " cas_aplikace, kod_ockovaci_latky, sukl_kod_vakciny, nazev_vakciny, sarze, poradi_davky,"
                    " odeslano_sukl_isin)");
    for (std::size_t i = 0; i < chosen.size(); ++i) {
        const Visit& visit = visits[chosen[i]];
        const Vaccine& vaccine = pick(random, vaccines);
        rows.add({id_of_index(i), id_of_index(static_cast<std::size_t>(visit.patient)), 1,
                  patients[static_cast<std::size_t>(visit.patient)].insurer, date_of(visit.day),
                  time_of(visit.minute + 10), vaccine.substance, vaccine.agency_code, vaccine.name,
                  fmt::format("{}{:05}", vaccine.substance.substr(0, 2), between(random, 0, 99'999)),
                  between(random, 1, 3), visit.day < billed_until});
    }
    rows.flush();
}

/// Certificates issued at visits; those of the last four weeks still run, a few were cancelled.
void load_sick_leaves(const Db& db, Random& random, const std::vector<Visit>& visits,
                      const std::vector<std::size_t>& chosen) {
    BulkInsert rows(db,
                    "INSERT INTO neschopenky (id, pacient_id, pracoviste_id, cislo_pn, typ_pn, datum_vystaveni,"
                    " neschopnost_od, neschopnost_do, diagnoza_vstupni, diagnoza_konecna, odeslana_cssz,"
                    " ukoncena_stav)");
    for (std::size_t i = 0; i < chosen.size(); ++i) {
        const Visit& visit = visits[chosen[i]];
        // A finished certificate lasts 3 to 28 days, and this test leaves only visits at least 28
        // days before the last day for that, so no end date lies beyond it.
        const bool running = visit.day + std::chrono::days{28} > last_day;
        // A running certificate is never cancelled; of the finished ones about one in fifty is.
        const bool cancelled = !running && chance(random, 0.02);
        const std::string_view diagnosis = pick(random, diagnoses);
        // Each place owns a block of seven numbers, which keeps them unique and rising with time
        // while leaving uneven gaps: place 2 gets a number from E100000014 to E100000020.
        rows.add({id_of_index(i), id_of_index(static_cast<std::size_t>(visit.patient)), 1,
                  fmt::format("E{:09}", 100'000'000 + i * 7 + static_cast<std::size_t>(between(random, 0, 6))),
                  cancelled ? "stornovaná" : "standard", date_of(visit.day), date_of(visit.day),
                  running ? Param() : Param(date_of(visit.day + std::chrono::days{between(random, 3, 28)})), diagnosis,
                  running ? Param() : Param(diagnosis), true, !running});
    }
    rows.flush();
}

/// Codebooks of their shipped sizes, so that a search or a name looked up at a visit reads a real table.
void load_codebooks(const Db& db, const PracticeSize& size) {
    // Letters change fastest: entry 27 gives B, then 27 DIV 26 = 1, so B00.1. Codes are unique up
    // to 26,000 entries; beyond that LPAD cuts the middle part to two digits and codes repeat. The
    // count is formatted into the text because a sequence table's size is part of its name and
    // cannot be a bound parameter.
    db.execute(fmt::format(
        "INSERT INTO cis_mkn10 (kod, nazev) SELECT CONCAT(CHAR(65 + seq % 26), LPAD(seq DIV 26 DIV 10, 2, '0'), '.',"
        " seq DIV 26 % 10), CONCAT(ELT(1 + seq % 5, 'Akutní ', 'Chronická ', 'Jiná ', 'Nespecifikovaná ', "
        "'Recidivující '),"
        " ELT(1 + seq % 6, 'infekce', 'porucha', 'nemoc', 'bolest', 'zánět', 'léze'), ' ', seq) FROM seq_0_to_{}",
        size.diagnoses - 1));
    // Codes are the plain numbers padded to five digits, so the count must stay below 100,000. The
    // highest code used by load_procedures, 09543, is in the list only if the count reaches 9543.
    db.execute(
        fmt::format("INSERT INTO cis_vykony (kod, nazev, odbornost_autorska, body) SELECT LPAD(seq, 5, '0'),"
                    " CONCAT('Výkon číslo ', seq), LPAD(seq % 900, 3, '0'), seq % 700 FROM seq_1_to_{}",
                    size.procedure_codes));
    // Six stems, so that a three-letter word matches a sixth of the list, as a common one does.
    db.execute(
        fmt::format("INSERT INTO cis_sukl_lp (kod_sukl, nazev, doplnek, atc_who) SELECT LPAD(seq, 7, '0'),"
                    " CONCAT(ELT(1 + seq % 6, 'PARALEN', 'IBALGIN', 'APO-', 'AGEN', 'NOLPAZA', 'HELICID'), ' ', seq),"
                    " CONCAT('TBL NOB ', 10 + seq % 90), CONCAT('N02BE', LPAD(seq % 100, 2, '0')) FROM seq_1_to_{}",
                    size.drugs));
    // As the program's load of a list stamps it.
    codebooks::ensure_codebook_stamps(db);
}

/// Seventy entries a working day from this week back eleven weeks, then four ahead, so that a week shows 350.
void load_diary(const Db& db, const PracticeSize& size) {
    // With no entries the sequence below would be asked to end at -1.
    if (size.diary_entries <= 0) return;
    // Entry 425 falls in week 1, so one week back, on Tuesday as 425 DIV 70 % 5 = 1, at 07:30 as
    // its place in the day is 5 and each slot lasts six minutes. A day's last slot ends at 14:00.
    // The number is cast to signed since past weeks give negative offsets. Dates follow the
    // server's current day, not the fixed days of the visit plan. The patient ids wrap within 1
    // and size.patients, which must not be zero.
    db.execute(
        fmt::format("INSERT INTO kalendar_udalosti (pacient_id, pracoviste_id, datum_od, cas_od, cas_do, predmet)"
                    " SELECT 1 + n * 7919 % ?, 1, CURDATE() - INTERVAL WEEKDAY(CURDATE()) DAY"
                    " + INTERVAL (IF(n DIV 350 <= 11, -(n DIV 350), n DIV 350 - 11) * 7 + n DIV 70 % 5) DAY,"
                    " SEC_TO_TIME(25200 + n % 70 * 360), SEC_TO_TIME(25560 + n % 70 * 360),"
                    " ELT(1 + n % 4, 'Kontrola', 'Odběr krve', 'Preventivní prohlídka', 'Očkování')"
                    " FROM (SELECT CAST(seq AS SIGNED) AS n FROM seq_0_to_{}) entries",
                    size.diary_entries - 1),
        size.patients);
}

}  // namespace

// Creates the database, plans its contents on this thread and then loads them in parallel,
// returning the database's name. The busiest patient has id 1 because make_visits gives the fixed
// count to the first place in the vector.
ReferencePractice generate_reference_practice(test::DatabaseServer& server, const PracticeSize& size) {
    ReferencePractice practice{.database = test::create_migrated_database(server), .busiest_patient_id = 1};

    // A fixed seed and a fixed order of the planning calls below make the plan the same on each
    // run with the same sizes and standard library.
    Random random(20'261'228);
    std::vector<Patient> patients = make_patients(random, size.patients);
    const std::vector<Visit> visits = make_visits(random, patients, size);
    const std::vector<int> counts = procedures_per_visit(random, visits.size(), size.procedures);
    const auto chosen = chosen_visits(random, visits.size(), size.prescriptions);
    // The setting is a share of the visits, so it must lie between 0 and 1 for chosen_visits to
    // accept the count.
    const auto with_material = chosen_visits(
        random, visits.size(), static_cast<int>(static_cast<double>(visits.size()) * size.visits_with_material));
    // The rate is per thousand patients and is multiplied first, as dividing first would lose
    // every patient beyond the last full thousand. The result is rounded down and must not exceed
    // the number of visits.
    const auto vaccinated = chosen_visits(random, visits.size(), size.patients * size.vaccinations_per_thousand / 1000);
    const auto sick = chosen_visits(random, visits.size(), size.patients * size.sick_leaves_per_thousand / 1000);

    // Slices of the large tables load at once, each from a connection of its own.
    using Job = std::function<void(const Db&, Random&)>;
    // The jobs hold references to the plan and to size, all of which outlive them here and are
    // only read from now on.
    std::vector<Job> jobs = {[&](const Db& db, Random& own) { load_patients(db, own, patients); }};
    // Each slice is captured by value, since the loop variable is gone before the jobs run.
    for (const Slice slice : slices_of(visits.size(), 2)) {
        jobs.push_back([&, slice](const Db& db, Random& own) { load_visits(db, own, visits, slice); });
    }
    for (const Slice slice : slices_of(visits.size(), 3)) {
        jobs.push_back(
            [&, slice](const Db& db, Random& own) { load_procedures(db, own, visits, patients, counts, slice); });
    }
    for (const Slice slice : slices_of(chosen.size(), 2)) {
        jobs.push_back(
            [&, slice](const Db& db, Random& own) { load_prescriptions(db, own, visits, patients, chosen, slice); });
    }
    jobs.push_back([&](const Db& db, Random&) { load_codebooks(db, size); });
    jobs.push_back([&](const Db& db, Random&) { load_diary(db, size); });
    for (const Slice slice : slices_of(with_material.size(), 2)) {
        jobs.push_back(
            [&, slice](const Db& db, Random& own) { load_material(db, own, visits, patients, with_material, slice); });
    }
    jobs.push_back([&](const Db& db, Random& own) { load_vaccinations(db, own, visits, patients, vaccinated); });
    jobs.push_back([&](const Db& db, Random& own) { load_sick_leaves(db, own, visits, sick); });
    test::concurrently(static_cast<int>(jobs.size()), [&](int job) {
        // The seed is the job's place in the list, so the data does not depend on which job runs
        // first. It also means that adding a job in the middle, or cutting a table into more
        // slices, changes the random values of all later jobs.
        Random own(static_cast<std::uint64_t>(job) + 1);
        // The connection is a temporary that lives until the job returns, so each job has its own
        // session for its whole run.
        jobs[static_cast<std::size_t>(job)](loading_connection(server, practice.database), own);
    });
    return practice;
}

// Adds the given number of receipts, at least one, to a practice whose patients are loaded; with
// an empty patient table the join yields no rows.
void add_receipts(const Db& db, int receipts) {
    // Patients are numbered from 0 by id and matched on the remainder, so receipts go round all of
    // them evenly even if ids have gaps: with 3 patients, receipts 1 to 4 go to numbers 1, 2, 0
    // and 1. Every third is paid by card, and every 500th is marked offline with a code. Doubled
    // braces come out as single ones in the JSON.
    db.execute(fmt::format(
        "INSERT INTO pokladni_doklady (cislo_dokladu, pacient_id, pracoviste_id, ico_pracoviste, datum_vystaveni, "
        "cas_vystaveni, castka_celkem, ucel_souhrn, polozky_json, zpusob_uhrady, bkp, eet_stav) SELECT "
        "CONCAT(2020 + seq % 7, '-1-', LPAD(seq, 6, '0')), p.id, 1, '12345678', CURDATE() - INTERVAL (seq * 7 % 2500) "
        "DAY, '10:20', 300, 'Výpis ze zdravotní dokumentace', "
        "'[{{\"purpose\":\"Výpis ze zdravotní dokumentace\",\"amount\":300.0}}]', IF(seq % 3 = 0, 'Platební kartou', "
        "'Hotově'), IF(seq % 500 = 0, 'B', ''), IF(seq % 500 = 0, 'OFFLINE_BKP', 'MIMO_EET') FROM seq_1_to_{} s "
        "JOIN (SELECT id, ROW_NUMBER() OVER (ORDER BY id) - 1 AS n, COUNT(*) OVER () AS total FROM pacienti) p "
        "ON p.n = s.seq % p.total",
        receipts));
}

}  // namespace talvoran::bench
