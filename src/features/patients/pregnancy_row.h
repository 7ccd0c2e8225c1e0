/*
 * Defines a pregnancy as the card shows it and the query that reads it. The editable fields sit in
 * a base struct whose `each` lists them once, so the row and the save's input describe them under
 * the same keys. The query turns NULL into an empty text and formats dates and decimals, so the
 * members can be plain strings; a caller adds its own WHERE to it.
 */
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "db/db.h"
#include "records/record.h"

namespace talvoran::patients {

/// What the card says of a pregnancy, from `zahajeni` to `tp`: the row and the save's input share it.
struct PregnancyFields {
    // The dates here, `zahajeni`, `ukonceni`, `ko` and `tp`, are read as day.month.year, and the
    // save normalizes them to ISO before writing.
    std::string zahajeni;
    std::string ukonceni;
    std::string zpusob_ukonceni;
    std::string predchozi_tehotenstvi;
    std::string kolpo;
    std::string cyto;
    std::string ko;
    // Kept as text so that a missing value, which is empty, stays distinct from a measured 0. The
    // save parses it back to a number.
    std::string htk;
    std::string hb;
    std::string leu;
    std::string anamneza;
    std::string interni_vysetreni;
    std::string panev1;
    std::string panev2;
    std::string panev3;
    std::string panev4;
    std::string vyska;
    std::string hmotnost;
    std::string popis;
    std::string max_gravi;
    std::string tp;

    /// Calls `add(key, member)` for every field, in the order of the array form.
    template <class Add>
    void each(Add&& add) {
        // The keys are shared with the save's comparison, which names its fields by them, so a
        // changed key has to be changed there as well. The save's SQL does not go through this
        // list: a new field also needs its place in the statements and their parameters.
        add("zahajeni", zahajeni);
        add("ukonceni", ukonceni);
        add("zpusobUkonceni", zpusob_ukonceni);
        add("predchoziTehotenstvi", predchozi_tehotenstvi);
        add("kolpo", kolpo);
        add("cyto", cyto);
        add("ko", ko);
        add("htk", htk);
        add("hb", hb);
        add("leu", leu);
        add("anamneza", anamneza);
        add("interniVysetreni", interni_vysetreni);
        add("panev1", panev1);
        add("panev2", panev2);
        add("panev3", panev3);
        add("panev4", panev4);
        add("vyska", vyska);
        add("hmotnost", hmotnost);
        add("popis", popis);
        add("maxGravi", max_gravi);
        add("tp", tp);
    }
};

/// One pregnancy on the patient's card. Decimals are texts as the database prints them, dates day.month.year.
struct PregnancyRow : PregnancyFields {
    std::int64_t id = 0;
    std::int64_t patient_id = 0;
    // The same value that the query gives for a stored NULL.
    std::int64_t poradi = 1;
    std::string preneseno;

    // Keeps the order in which `pregnancy_select` lists its columns: the three numbers, the shared
    // fields, then `preneseno`. The last stands outside the shared fields, so the save's input
    // does not have it.
    void describe(Fields& f) {
        f.record("PregnancyRow");
        f.field("id", id);
        f.field("patientId", patient_id);
        f.field("poradi", poradi);
        each([&](std::string_view key, auto& member) { f.field(key, member); });
        f.field("preneseno", preneseno);
    }
};

// Ends at the table's name, so that the load can add the patient and the order, and the save the
// one id that it reads back. The aliases follow the members' names, as where `panev_1` becomes
// `panev1`. A date stored as 2024-03-05 comes out as "05.03.2024", and NULL as an empty text.
inline constexpr std::string_view pregnancy_select =
    "SELECT CAST(id AS SIGNED) AS id, CAST(COALESCE(pacient_id, 0) AS SIGNED) AS patient_id, "
    "CAST(COALESCE(poradi, 1) AS SIGNED) AS poradi, "
    "COALESCE(DATE_FORMAT(zahajeni, '%d.%m.%Y'), '') AS zahajeni, "
    "COALESCE(DATE_FORMAT(ukonceni, '%d.%m.%Y'), '') AS ukonceni, "
    "COALESCE(zpusob_ukonceni, '') AS zpusob_ukonceni, "
    "COALESCE(predchozi_tehotenstvi, '') AS predchozi_tehotenstvi, "
    "COALESCE(kolpo, '') AS kolpo, COALESCE(cyto, '') AS cyto, "
    "COALESCE(DATE_FORMAT(ko, '%d.%m.%Y'), '') AS ko, "
    "IF(htk IS NOT NULL, CAST(htk AS CHAR), '') AS htk, "
    "IF(hb IS NOT NULL, CAST(hb AS CHAR), '') AS hb, "
    "IF(leu IS NOT NULL, CAST(leu AS CHAR), '') AS leu, "
    "COALESCE(anamneza, '') AS anamneza, COALESCE(interni_vysetreni, '') AS interni_vysetreni, "
    "IF(panev_1 IS NOT NULL, CAST(panev_1 AS CHAR), '') AS panev1, "
    "IF(panev_2 IS NOT NULL, CAST(panev_2 AS CHAR), '') AS panev2, "
    "IF(panev_3 IS NOT NULL, CAST(panev_3 AS CHAR), '') AS panev3, "
    "IF(panev_4 IS NOT NULL, CAST(panev_4 AS CHAR), '') AS panev4, "
    "IF(vyska IS NOT NULL, CAST(vyska AS CHAR), '') AS vyska, "
    "IF(hmotnost IS NOT NULL, CAST(hmotnost AS CHAR), '') AS hmotnost, "
    "COALESCE(popis, '') AS popis, "
    "IF(max_gravi IS NOT NULL, CAST(max_gravi AS CHAR), '') AS max_gravi, "
    "COALESCE(DATE_FORMAT(tp, '%d.%m.%Y'), '') AS tp, COALESCE(preneseno, '') AS preneseno "
    "FROM seznam_gravidit";

/// The patient's pregnancies, the latest start first.
std::vector<PregnancyRow> load_pregnancies(const Db& db, std::int64_t patient_id);

}  // namespace talvoran::patients
