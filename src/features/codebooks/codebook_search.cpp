/*
 * Searches one codebook by its key and gives captions, a count and rows of eight texts. Each list
 * is described by an arm, a set of SQL fragments that are joined into one statement whose question
 * marks are bound by position. The two prescription lists are first searched among the drugs that
 * the program holds, and go to SQL when that fails or the agency's list is empty. Finished
 * statements are cached per arm behind a mutex; the arms themselves never change after they are
 * built.
 */
#include "features/codebooks/codebook_search.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <map>
#include <mutex>
#include <vector>

#include "core/dates.h"
#include "core/text.h"
#include "features/codebooks/agency_drug_terms.h"
#include "features/codebooks/drug_search.h"
#include "features/codebooks/table_upkeep.h"

namespace talvoran::codebooks {
namespace {

/// How one list is searched. Every expression gives a text; the match expressions are searched with LIKE.
struct SearchArm {
    // The keys that callers may use for this list; one arm can answer to several, such as
    // "ockolatka" and "cis_uzis_ockovaci_latka".
    std::vector<std::string_view> keys;
    // Headings of code, name and col1 to col5, in the order of the first seven values; the badge
    // has none. A column that a list doesn't use has an empty caption and the value ''.
    std::array<std::string_view, 7> captions;
    /// code, name, col1 to col5, badge; a "?" among them is the practice's own date.
    std::array<std::string_view, 8> values;
    // The table with its joins. The aliases given here are the ones that the values, matches,
    // condition and order must use.
    std::string_view from;
    // Each one must take exactly one "?" in the finished statement, because three patterns are
    // bound. A plain expression gets its " LIKE ?" later; a list with only two useful columns
    // repeats one, as cis_spravci_pojisteni does with kod.
    std::array<std::string_view, 3> matches;
    /// A "?" here too is the practice's own date.
    std::string_view order;
    // Counts the list regardless of the query, so it tells how large the list is and not how many
    // rows matched.
    std::string_view count;
    // An extra filter that holds for each search of the list. No parameter is bound for it, so it
    // can't contain a "?".
    std::string_view condition = "";
    // Run before the list is counted or searched; null where the list needs no preparation.
    void (*ensure)(const Db&) = nullptr;
};

// Shared pieces of the expressions.
#define TEXT(x) "COALESCE(" x ", '')"
// Keeps the decimal point of the stored number and shows a null as "0.00 Kč".
#define MONEY(x) "CONCAT(COALESCE(CAST(" x " AS CHAR), '0.00'), ' Kč')"
// Rounds and writes a decimal comma: 1234.567 becomes "1234,57 Kč". A null makes the whole text
// null, since CONCAT passes nulls on; cis_vykony therefore asks for it only where pma_kc > 0.
#define COMMA_MONEY(x) "CONCAT(REPLACE(CAST(ROUND(" x ", 2) AS CHAR), '.', ','), ' Kč')"
// For dates kept as eight digits: "31122024" becomes "31.12.2024". Text of another length is shown
// unchanged, and a null as ''. The argument is pasted in five times, so it should be a plain
// column.
#define DOTTED(x)                                                                                              \
    "IF(CHAR_LENGTH(" x ") = 8, CONCAT(SUBSTRING(" x ", 1, 2), '.', SUBSTRING(" x ", 3, 2), '.', SUBSTRING(" x \
    ", 5, 4)), COALESCE(" x ", ''))"
// A start of "01012024" without an end gives "01.01.2024 – bez omezení". The columns are named
// without an alias, so the arm's tables must have just one platnost_od and one platnost_do.
#define VALIDITY                                                                                                   \
    "CONCAT(" DOTTED("platnost_od") ", ' – ', IF(platnost_do IS NULL OR platnost_do = '', 'bez omezení', " DOTTED( \
        "platnost_do") "))"
// For real date columns, unlike the eight-digit texts above.
#define DATE_TEXT(x) "COALESCE(DATE_FORMAT(" x ", '%d.%m.%Y'), '')"

constexpr std::string_view prescription_captions[] = {"Kód SÚKL",  "Název léku", "Doplněk",     "Úhrada ZP",
                                                      "Max. cena", "Kód úhrady", "Omezení odb."};

// Fills the array that an arm needs from the shared captions, so the four prescription arms keep
// the same headings. The copy is as long as the source, which therefore can't have more than seven
// entries.
std::array<std::string_view, 7> prescription() {
    std::array<std::string_view, 7> captions;
    std::copy(std::begin(prescription_captions), std::end(prescription_captions), captions.begin());
    return captions;
}

// The first text that isn't blank wins: the supplement of v, then that of s, then strength and
// package together. With both supplements blank, a sila of "500MG" and a baleni of "30" give
// "500MG 30". It needs both aliases, so the fallback arm, which reads only v, has its own
// expression.
#define PRESCRIPTION_COL1                                                                               \
    "IF(TRIM(COALESCE(v.doplnek, '')) <> '', TRIM(v.doplnek), IF(TRIM(COALESCE(s.doplnek, '')) <> '', " \
    "TRIM(s.doplnek), TRIM(CONCAT(COALESCE(s.sila, ''), ' ', COALESCE(s.baleni, '')))))"
// Uses the same test as PRESCRIPTION_COL4, so a row that shows an amount here also shows 'I'
// there, and one with 'Nehrazeno' shows 'P'.
#define PRESCRIPTION_COL2 "IF(" REIMBURSED ", CONCAT('Úhr. ', " COMMA_MONEY("v.uhrada_1") "), 'Nehrazeno')"
// A bare number without the currency, unlike the other price columns; a missing price becomes 0.
#define PRESCRIPTION_COL3 "CAST(COALESCE(v.max_cena_konecna, 0) AS CHAR)"
#define PRESCRIPTION_COL4 "IF(" REIMBURSED ", 'I', 'P')"

// Built once, on the first call, which C++ makes safe for several threads. The vector isn't
// changed afterwards, so pointers to its elements stay valid for the whole run; the statement
// cache relies on that.
const std::vector<SearchArm>& arms() {
    // The last entry also serves unknown keys, so a new arm belongs before it. In cis_obce, the
    // codes are composed for the joins: krajn "20" with okresn "1" looks up "CZ0201" for the
    // district and "CZ020" for the region. Being left joins, they keep a town without a match,
    // which then shows its raw codes. In cis_sukl_sarze the comparison with today is strict, so a
    // batch that expires today still counts as valid.
    static const std::vector<SearchArm> all = {
        {{"cis_mkn10"},
         {"Kód MKN-10", "Název diagnózy", "Znak", "Pohlaví", "Věk od", "Věk do", ""},
         {"kod", "nazev", TEXT("znak_hvezdicka"), TEXT("pohlavi_omezeni"), TEXT("vek_od"), TEXT("vek_do"), "''",
          "'MKN-10'"},
         "cis_mkn10",
         {"kod", "nazev", "REPLACE(kod, '.', '') LIKE REPLACE(?, '.', '')"},
         "kod",
         "SELECT COUNT(*) FROM cis_mkn10"},
        {{"cis_vykony"},
         {"Kód", "Název výkonu", "Odbornost", "Body", "Cena (PMA)", "Trvání", "Místo / Omezení"},
         {"kod", "nazev", TEXT("odbornost_autorska"), "CONCAT(COALESCE(body, 0), ' b.')",
          "IF(pma_kc > 0, " COMMA_MONEY("pma_kc") ", '')", "CONCAT(COALESCE(trvani_vykonu_min, 0), ' min')",
          "CONCAT_WS(' / ', NULLIF(TRIM(omezeni_mistem), ''), NULLIF(TRIM(omezeni_odbornosti), ''))",
          "COALESCE(kategorie_uhrady, 'P')"},
         "cis_vykony",
         {"kod", "nazev", "odbornost_autorska"},
         "kod",
         "SELECT COUNT(*) FROM cis_vykony"},
        {{"cis_vzp_leky"},
         {"Kód VZP/SÚKL", "Název léku", "Doplněk", "ATC", "Max. cena", "Úhrada 1", "Omezení odb."},
         {"kod", "nazev", TEXT("doplnek"), TEXT("atc"), MONEY("max_cena_konecna"), MONEY("uhrada_1"), TEXT("omezeni_1"),
          TEXT("limit_1")},
         "cis_vzp_leky",
         {"kod", "nazev", "atc"},
         "nazev, kod",
         "SELECT COUNT(*) FROM cis_vzp_leky"},
        {{"cis_vzp_ambuleky"},
         {"Kód SÚKL", "Název léku", "Doplněk", "ATC (Forma)", "Orient. cena", "Úhrada VZP", "Omezení / Kat."},
         {"kod", "nazev", TEXT("doplnek"),
          "CONCAT(COALESCE(atc, ''), IF(COALESCE(lekova_forma, '') <> '', CONCAT(' (', lekova_forma, ')'), ''))",
          MONEY("orientacni_cena"), MONEY("uhrada_vzp"),
          "CONCAT(COALESCE(omezeni_1, ''), IF(COALESCE(kategorie, '') <> '', CONCAT(' [Kat. ', kategorie, ']'), ''))",
          "COALESCE(NULLIF(limit_1, ''), NULLIF(indikace_1, ''), 'AMBU')"},
         "cis_vzp_ambuleky",
         {"kod", "nazev", "atc"},
         "nazev, kod",
         "SELECT COUNT(*) FROM cis_vzp_ambuleky"},
        {{"cis_vzp_pzt"},
         {"Kód PZT", "Název ZP", "Doplněk", "Výrobce", "Max. úhrada", "Konečná cena", "Preskr. omezení"},
         {"kod", "nazev", TEXT("doplnek"), TEXT("vyrobce"), MONEY("max_uhrada_vzp"), MONEY("konecna_cena_mfc"),
          TEXT("preskripcni_omezeni"), "COALESCE(kategorie, 'PZT')"},
         "cis_vzp_pzt",
         {"kod", "nazev", "doplnek"},
         "nazev, kod",
         "SELECT COUNT(*) FROM cis_vzp_pzt"},
        {{"cis_vzp_ivlp"},
         {"Kód IVLP", "Název suroviny", "Doplněk", "MJ", "Množství", "Úhrada", "ATC"},
         {"kod", "nazev", TEXT("doplnek"), TEXT("merna_jednotka"), TEXT("mnozstvi"), MONEY("uhrada_1"), TEXT("atc"),
          "COALESCE(typ_podskupiny, 'IVLP')"},
         "cis_vzp_ivlp",
         {"kod", "nazev", "atc"},
         "nazev",
         "SELECT COUNT(*) FROM cis_vzp_ivlp"},
        {{"cis_vzp_stomag"},
         {"Kód", "Název výrobku", "MJ", "Max. úhrada", "Orient. cena", "Životnost", "Lokalizace"},
         {"kod", "nazev", TEXT("merna_jednotka"), MONEY("max_uhrada_vzp"), MONEY("orientacni_cena"), TEXT("zivotnost"),
          TEXT("lokalizace"), "COALESCE(zpusob_uhrady, 'I')"},
         "cis_vzp_stomag",
         {"kod", "nazev", "lokalizace"},
         "kod",
         "SELECT COUNT(*) FROM cis_vzp_stomag"},
        {{"cis_sukl_lp"},
         {"Kód SÚKL", "Název LP", "Doplněk / Forma", "Síla", "Balení", "ATC", "Držitel"},
         {"kod_sukl", "nazev", TEXT("doplnek"), TEXT("sila"), TEXT("baleni"), TEXT("atc_who"), TEXT("drzitel"),
          "COALESCE(typ_vydeje, 'R')"},
         "cis_sukl_lp",
         {"kod_sukl", "nazev", "atc_who"},
         "nazev, kod_sukl",
         "SELECT COUNT(*) FROM cis_sukl_lp"},
        {{"cis_odbornosti"},
         {"Kód", "Název odbornosti", "Paušál amb. 1", "Paušál amb. 2", "Paušál hosp.", "Nadřazená odb.", ""},
         {"kod", "nazev", "CONCAT(COALESCE(CAST(pausal_amb_1 AS CHAR), '0'), ' Kč')",
          "CONCAT(COALESCE(CAST(pausal_amb_2 AS CHAR), '0'), ' Kč')",
          "CONCAT(COALESCE(CAST(pausal_hosp_1 AS CHAR), '0'), ' Kč')", TEXT("obecnejsi_odbornost"), "''", "'Odb.'"},
         "cis_odbornosti",
         {"kod", "nazev", "obecnejsi_odbornost"},
         "kod",
         "SELECT COUNT(*) FROM cis_odbornosti"},
        {{"cis_kraj_okres"},
         {"Kód CZ-NUTS", "Název kraje / okresu", "Zkratka", "Typ jednotky", "Kraj / Okres", "Kraj / Okres 1960",
          "Platnost"},
         {"kod", "nazev", TEXT("nazev_zkraceny"),
          "CASE WHEN COALESCE(okres, '') <> '' THEN 'Okres' WHEN COALESCE(kraj_v_oblasti, '') <> '' THEN 'Kraj' "
          "WHEN COALESCE(oblast, '') <> '' THEN 'Oblast NUTS2' ELSE 'Stát / Zvláštní' END",
          "CONCAT(COALESCE(kraj, ''), IF(COALESCE(okres, '') <> '', CONCAT(' / ', okres), ''))",
          "CONCAT(COALESCE(kraj1960, ''), IF(COALESCE(okres1960, '') <> '', CONCAT(' / ', okres1960), ''))",
          "CONCAT(COALESCE(plati_od, ''), IF(COALESCE(plati_do, '') <> '', CONCAT(' – ', plati_do), ''))",
          "COALESCE(NULLIF(nazev_zkraceny, ''), 'ÚZIS')"},
         "cis_kraj_okres",
         {"kod", "nazev", "COALESCE(nazev_zkraceny, '')"},
         "kod",
         "SELECT COUNT(*) FROM cis_kraj_okres"},
        {{"cis_obce"},
         {"Kód ZÚJ", "Obec", "PSČ", "Okres", "Kraj", "Kraj/Okres (SPZ)", "ORP"},
         {"o.zujedn", "o.nazev_obce", TEXT("o.psc"), "COALESCE(d.nazev, o.okresn, '')",
          "COALESCE(r.nazev, o.krajn, '')",
          "CONCAT(COALESCE(o.krajn, ''), IF(COALESCE(o.okresn, '') <> '', CONCAT('/', o.okresn), ''), "
          "IF(COALESCE(d.nazev_zkraceny, '') <> '', CONCAT(' (', d.nazev_zkraceny, ')'), ''))",
          TEXT("o.orp"), "'ZÚJ'"},
         // Both joins go through the primary key of the regions.
         "cis_obce o LEFT JOIN cis_kraj_okres d ON d.kod = CONCAT('CZ0', o.krajn, o.okresn) "
         "LEFT JOIN cis_kraj_okres r ON r.kod = CONCAT('CZ0', o.krajn)",
         {"o.nazev_obce", "o.psc", "CONCAT_WS(' ', o.zujedn, d.nazev, r.nazev, o.nazev_obce)"},
         "o.nazev_obce, d.nazev, o.psc",
         "SELECT COUNT(*) FROM cis_obce"},
        {{"cis_uzis_stav"},
         {"Kód ÚZIS", "Popis rodinného stavu", "Zkrácený název", "Pořadí", "Platnost od", "Platnost do", "Zdroj"},
         {"kod", "popis", TEXT("zkraceny"), "CAST(COALESCE(poradi, 0) AS CHAR)", TEXT("platnost_od"),
          TEXT("platnost_do"), "'Stav.xml'", "'ÚZIS'"},
         "cis_uzis_stav",
         {"kod", "popis", "COALESCE(zkraceny, '')"},
         "poradi, kod",
         "SELECT COUNT(*) FROM cis_uzis_stav"},
        {{"ockolatka", "cis_uzis_ockovaci_latka"},
         {"Kód ÚZIS", "Název vakcíny", "Kód SÚKL", "Diagnóza", "Nemoc", "Platnost od", "Platnost do"},
         {"kod", "nazev", "kod_sukl", TEXT("kod_dg"), TEXT("nemoci_nazev"), TEXT("platnost_od"), TEXT("platnost_do"),
          "'ISIN'"},
         "cis_uzis_ockovaci_latka",
         {"kod", "nazev", "CONCAT_WS(' ', kod_sukl, nemoci_nazev, kod_dg)"},
         // What may still be given comes first, also when the limit leaves out the rest.
         "(platnost_do IS NULL OR platnost_do = '' OR platnost_do >= ?) DESC, nazev, kod, kod_sukl",
         "SELECT COUNT(*) FROM cis_uzis_ockovaci_latka",
         "",
         ensure_vaccination_codebooks},
        {{"suklsarze", "cis_sukl_sarze"},
         {"Kód SÚKL", "Název vakcíny", "Šarže", "Propuštěno dne", "Exspirace", "Stav", "Kód ÚZIS"},
         {"b.kod_sukl",
          "COALESCE(NULLIF(b.nazev, ''), (SELECT l.nazev FROM cis_uzis_ockovaci_latka l WHERE l.kod_sukl = b.kod_sukl "
          "AND l.nazev <> '' LIMIT 1), b.kod_sukl)",
          "b.sarze", DATE_TEXT("b.propusteno_dne"), DATE_TEXT("b.expirace"),
          "CASE WHEN b.expirace IS NULL THEN 'Neuvedeno' WHEN b.expirace < ? THEN 'Expirovaná' "
          "ELSE 'Platná' END",
          "COALESCE((SELECT l.kod FROM cis_uzis_ockovaci_latka l WHERE l.kod_sukl = b.kod_sukl AND l.kod <> '' "
          "LIMIT 1), '')",
          "IF(b.expirace < ?, 'EXP', 'ŠARŽE')"},
         "cis_sukl_sarze b",
         {"b.kod_sukl", "COALESCE(b.nazev, '')",
          "CONCAT(b.sarze, ' ', COALESCE((SELECT GROUP_CONCAT(l.kod SEPARATOR ' ') FROM cis_uzis_ockovaci_latka l "
          "WHERE l.kod_sukl = b.kod_sukl), ''))"},
         "b.expirace DESC, b.kod_sukl, b.sarze",
         "SELECT COUNT(*) FROM cis_sukl_sarze",
         "",
         ensure_vaccination_codebooks},
        {{"plp", "cis_platna_icp"},
         {"IČP", "Pracoviště / lékař (NAP)", "Odb.", "Zdravotnické zařízení (NAZZ)", "Ulice", "PSČ a obec",
          "Platnost od–do"},
         {"icp", "COALESCE(NULLIF(TRIM(nazev_pracoviste), ''), nazev_zarizeni, icp)", TEXT("odb"),
          TEXT("nazev_zarizeni"), TEXT("ulice"),
          "CASE WHEN COALESCE(psc, '') <> '' AND COALESCE(obec, '') <> '' THEN CONCAT(psc, ' ', obec) "
          "WHEN COALESCE(obec, '') <> '' THEN obec ELSE COALESCE(psc, '') END",
          VALIDITY, "IF(COALESCE(priznak, '') <> '', CONCAT('PLP:', priznak), 'PLP')"},
         "cis_platna_icp",
         {"icp", "COALESCE(nazev_pracoviste, '')", "CONCAT_WS(' ', nazev_zarizeni, obec, ulice, odb)"},
         "icp",
         "SELECT COUNT(*) FROM cis_platna_icp",
         "",
         ensure_valid_icp_codebook},
        {{"doprava", "cis_doprava"},
         {"Kód", "Název výkonu dopravy", "Body / Sazba", "Doklad", "Příznaky (Pvkm/Pvkc/Smbod/Smpau)", "Max. km",
          "Platnost od–do"},
         {"kod", "nazev",
          "CASE WHEN COALESCE(body, 0) > 0 THEN CONCAT(CAST(ROUND(body, 2) AS CHAR), ' b./km') "
          "WHEN smpau = 'A' THEN 'Paušál (smluvní Kč)' ELSE '0 b.' END",
          "CONCAT('Doklad ', COALESCE(cislo_dokladu, '36'))",
          "CONCAT('Pvkm:', COALESCE(pvkm, '-'), ' / Pvkc:', COALESCE(pvkc, '-'), ' / Smbod:', COALESCE(smbod, '-'), "
          "' / Smpau:', COALESCE(smpau, '-'))",
          "IF(max_km > 0, CONCAT(max_km, ' km'), '—')", VALIDITY,
          "CASE cislo_dokladu WHEN 36 THEN 'D36 NS' WHEN 34 THEN 'D34 ZDS' ELSE CONCAT('D', COALESCE(cislo_dokladu, "
          "'36')) END"},
         "cis_doprava",
         {"kod", "nazev", "COALESCE(popis, '')"},
         "cislo_dokladu DESC, kod",
         "SELECT COUNT(*) FROM cis_doprava",
         "",
         ensure_transport_codebook},
        {{"kodyssz", "cis_kody_ssz"},
         {"Kód SSZ", "Název OSSZ / PSSZ / MSSZ", "Popis", "Platnost od", "Platnost do", "", ""},
         {"kod", "nazev", TEXT("popis"), DATE_TEXT("platnost_od"), DATE_TEXT("platnost_do"), "''", "''", "'ČSSZ'"},
         "cis_kody_ssz",
         {"kod", "nazev", "COALESCE(popis, '')"},
         "kod",
         "SELECT COUNT(*) FROM cis_kody_ssz"},
        {{"spravcipojisteni", "cis_spravci_pojisteni"},
         {"Kód správce", "Název správce pojištění", "", "", "", "", ""},
         {"kod", "popis", "''", "''", "''", "''", "''", "'ČSSZ'"},
         "cis_spravci_pojisteni",
         {"kod", "popis", "kod"},
         "kod",
         "SELECT COUNT(*) FROM cis_spravci_pojisteni"},
        {{"osetrujici_lekari"},
         {"IČZ", "Jméno lékaře / pracoviště", "Odbornost", "Označení", "Obec", "Ulice", "Poznámka"},
         {TEXT("icz"), "COALESCE(NULLIF(jmeno, ''), oznaceni, '')", TEXT("odbornost"), TEXT("oznaceni"), TEXT("obec"),
          TEXT("ulice"), TEXT("poznamky"), "'OL'"},
         "osetrujici_lekari",
         {"COALESCE(icz, '')", "COALESCE(jmeno, '')", "COALESCE(oznaceni, '')"},
         "jmeno, id",
         "SELECT COUNT(*) FROM osetrujici_lekari"},
        {{"magistraliter_sablony"},
         {"Typ", "Název šablony", "Rozpis (Rp.)", "Dávkování D.S.", "Množství", "Úhrada", "Poznámky"},
         {"'IPLP'", "nazev", TEXT("rozpis"), TEXT("davkovani_ds"), "COALESCE(CAST(mnozstvi AS CHAR), '1')",
          "COALESCE(typ_uhrady, 'Základní')", TEXT("poznamky"), "'ŠABLONA'"},
         "magistraliter_sablony",
         {"nazev", "rozpis", "poznamky"},
         "nazev, id",
         "SELECT COUNT(*) FROM magistraliter_sablony"},
        {{"recept_leky"},
         prescription(),
         {"s.kod_sukl", "s.nazev", PRESCRIPTION_COL1, PRESCRIPTION_COL2, PRESCRIPTION_COL3, PRESCRIPTION_COL4,
          TEXT("v.omezeni_1"), "COALESCE(NULLIF(TRIM(s.typ_vydeje), ''), 'R')"},
         AGENCY_FROM,
         {"s.kod_sukl", "s.nazev", "COALESCE(s.atc_who, '')"},
         AGENCY_ORDER,
         "SELECT COUNT(*) FROM cis_sukl_lp",
         PRESCRIPTION_CONDITION},
        {{"recept_modry_pruh"},
         prescription(),
         {"s.kod_sukl", "s.nazev", PRESCRIPTION_COL1, PRESCRIPTION_COL2, PRESCRIPTION_COL3, PRESCRIPTION_COL4,
          TEXT("v.omezeni_1"), "COALESCE(NULLIF(TRIM(s.typ_vydeje), ''), 'F')"},
         AGENCY_FROM,
         {"s.kod_sukl", "s.nazev", "COALESCE(s.atc_who, '')"},
         AGENCY_ORDER,
         BLUE_STRIPE_COUNT,
         BLUE_STRIPE_CONDITION},
        {{"recept_leky_hrazene"},
         prescription(),
         {"v.kod", "v.nazev", "COALESCE(NULLIF(TRIM(v.doplnek), ''), s.doplnek, '')",
          "CONCAT('Úhr. ', " COMMA_MONEY("v.uhrada_1") ")", PRESCRIPTION_COL3, "'I'", TEXT("v.omezeni_1"),
          "COALESCE(NULLIF(TRIM(s.typ_vydeje), ''), 'R')"},
         "cis_vzp_leky v LEFT JOIN cis_sukl_lp s ON s.kod_sukl = v.kod",
         {"v.kod", "v.nazev", "COALESCE(v.atc, '')"},
         "v.nazev, v.kod",
         "SELECT COUNT(*) FROM cis_vzp_leky WHERE COALESCE(uhrada_1, 0) > 0",
         REIMBURSED " AND UPPER(COALESCE(s.typ_vydeje, 'R')) NOT IN ('H', 'W')"},
        {{"recept_leky_vzp_fallback"},
         prescription(),
         {"v.kod", "v.nazev", TEXT("v.doplnek"), PRESCRIPTION_COL2, PRESCRIPTION_COL3, PRESCRIPTION_COL4,
          TEXT("v.omezeni_1"), "'R'"},
         "cis_vzp_leky v",
         {"v.kod", "v.nazev", "COALESCE(v.atc, '')"},
         "IF(" REIMBURSED ", 0, 1), v.nazev, v.kod",
         "SELECT COUNT(*) FROM cis_vzp_leky"},
        {{"cis_pobocky_vzp"},
         {"Č. pobočky", "Název pobočky VZP", "Ulice", "Město", "PSČ", "Banka", "Číslo účtu"},
         {"cpo", "nazev", TEXT("adresa_1"), TEXT("adresa_2"), TEXT("psc"), TEXT("banka_nazev"),
          "CONCAT(COALESCE(cislo_uctu, ''), '/', COALESCE(smerovy_kod_banky, ''))", "'VZP'"},
         "cis_pobocky_vzp",
         {"cpo", "nazev", "adresa_2"},
         "cpo",
         "SELECT COUNT(*) FROM cis_pobocky_vzp"},
    };
    return all;
}

// Goes through the arms in order, so the first one with the key wins. It always gives an arm: an
// unknown key ends at the last one, the insurer's branches.
const SearchArm& arm_named(std::string_view key) {
    const auto& all = arms();
    for (const SearchArm& arm : all)
        if (std::find(arm.keys.begin(), arm.keys.end(), key) != arm.keys.end()) return arm;
    return all.back();
}

/// The select of a row's eight values, up to its conditions.
std::string display_of(const SearchArm& arm) {
    // Paired with the arm's values by index, so both must keep the same order.
    static constexpr std::array<std::string_view, 8> aliases = {"code", "name", "col1", "col2",
                                                                "col3", "col4", "col5", "badge"};
    std::string sql = "SELECT ";
    // For cis_mkn10 this starts "SELECT kod AS code, nazev AS name" and ends with "'MKN-10' AS
    // badge".
    for (std::size_t i = 0; i < aliases.size(); ++i)
        sql += fmt::format("{}{} AS {}", i > 0 ? ", " : "", arm.values[i], aliases[i]);
    return sql + fmt::format(" FROM {}", arm.from);
}

// Puts the parts together in the order in which the caller binds parameters: the dates inside the
// values, the bare query, three patterns, the dates inside the order, and the limit. Moving a part
// here means moving its parameter in search_external_codebook too.
std::string select_of(const SearchArm& arm) {
    std::string sql = display_of(arm) + " WHERE ";
    // The brackets keep an OR inside the condition from escaping the AND that follows.
    if (!arm.condition.empty()) sql += fmt::format("({}) AND ", arm.condition);
    // An expression with its own "?", such as the diagnosis code without its dot, is a whole condition.
    const auto match = [](std::string_view expression) {
        // In cis_mkn10 the query "J06.9" arrives as "%J06.9%", and its third match strips the
        // points on both sides, so it finds a code stored as "J069" as well as "J06.9".
        return expression.find('?') != std::string_view::npos ? std::string(expression)
                                                              : fmt::format("{} LIKE ?", expression);
    };
    // The first mark takes the bare query, so an empty one lets through each row that meets the
    // condition. The pattern "%%" alone would not do, as LIKE is never true for a null. The outer
    // brackets keep the alternatives from bypassing the condition in front of them.
    sql += fmt::format("(? = '' OR {} OR {} OR {}) ORDER BY {} LIMIT ?", match(arm.matches[0]), match(arm.matches[1]),
                       match(arm.matches[2]), arm.order);
    return sql;
}

}  // namespace

// Gives the text with its question marks still unbound. It doesn't check whether the agency's list
// is empty, so "recept_leky" gives the statement on that list here, even when a search would
// switch to the fallback.
std::string codebook_search_statement(std::string_view codebook_key) {
    return select_of(arm_named(codebook_key));
}

CodebookSearchResult search_external_codebook(const Db& db, const std::string& codebook_key, const std::string& query,
                                              std::int64_t limit) {
    // A pointer, since the fallback below may replace the arm.
    const SearchArm* arm = &arm_named(codebook_key);
    CodebookSearchResult result;
    // Keeps the key as asked for, also when another arm ends up serving the search.
    result.codebook_key = codebook_key;
    // A limit of 0 or below becomes 10, and 1000 becomes 300.
    const std::int64_t clamped = std::clamp<std::int64_t>(limit, 10, 300);
    const std::string q = trim(query);
    if (codebook_key == "recept_leky" || codebook_key == "recept_modry_pruh") {
        // The agency's list is held by the program and searched there; the statements below are the rule it keeps.
        std::optional<HeldDrugSearch> held;
        // A failure leaves `held` empty, and the search goes on with the statements below. The
        // select text is handed over so that held rows get the same eight values as those found by
        // SQL.
        failure_of([&] {
            held = search_held_drugs(db.on_failure(fmt::format("Chyba při vyhledávání v číselníku {}: ", codebook_key)),
                                     codebook_key == "recept_modry_pruh", q, clamped, display_of(*arm));
        });
        // An empty agency list isn't an answer: it has to reach the check below, which brings in
        // the insurer's drugs.
        if (held && !held->agency_list_empty) {
            result.columns.assign(arm->captions.begin(), arm->captions.end());
            result.total_count = held->total_count;
            result.rows = std::move(held->rows);
            return result;
        }
    }
    if (codebook_key == "recept_leky" || codebook_key == "recept_modry_pruh") {
        // While the agency's list is empty, the insurer's drugs stand in. Counting the list once serves both, as it
        // is the slowest part of a search after the search itself.
        const auto agency = try_count(db, "SELECT COUNT(*) FROM cis_sukl_lp");
        // A count that couldn't be taken is treated like an empty list.
        if (!agency || *agency == 0) {
            // From here on the captions, the count and the statement all come from the fallback
            // arm.
            arm = &arm_named("recept_leky_vzp_fallback");
        } else if (arm->count == "SELECT COUNT(*) FROM cis_sukl_lp") {
            // Holds for "recept_leky", whose own count is this very statement. An arm with a
            // different count leaves the total at 0 and is counted further down.
            result.total_count = *agency;
        }
    }
    // Must come after the last change of the arm and before its first query, so that the right
    // list is prepared in time.
    if (arm->ensure) arm->ensure(db);

    result.columns.assign(arm->captions.begin(), arm->captions.end());
    // Zero stands for not counted yet. If the count fails, the total stays 0 and the search still
    // runs, while a failure of the search itself isn't held back here.
    if (result.total_count == 0) failure_of([&] { result.total_count = db.one<std::int64_t>(arm->count); });

    const std::string pattern = "%" + q + "%";
    // Keyed by the arm's address, so two keys of one arm share an entry. The map is shared by all
    // calls, hence the mutex.
    static std::map<const SearchArm*, std::string> selects;
    static std::mutex selects_mutex;
    std::string select;
    {
        const std::lock_guard lock(selects_mutex);
        auto& cached = selects[arm];
        // A built statement is never empty, so an empty text marks an entry that the line above
        // has just created.
        if (cached.empty()) cached = select_of(*arm);
        // Copied while the lock is held, so the query can run after its release without blocking
        // other searches.
        select = cached;
    }
    // One date for each "?" in the values. The marks are counted in the raw text, so a "?" inside
    // a quoted SQL literal would be counted too and shift the parameters that follow.
    Params dates;
    for (const std::string_view value : arm->values) {
        for (auto n = std::ranges::count(value, '?'); n > 0; --n) dates.push_back(local_today().iso());
    }
    // Kept apart from the dates above because the query and its patterns are bound in between.
    Params ordered;
    for (auto n = std::ranges::count(arm->order, '?'); n > 0; --n) ordered.push_back(local_today().iso());
    // The arguments follow the marks from left to right. For "suklsarze" that makes seven: two
    // dates, the query, three patterns and the limit. For "ockolatka" it is six, with no date in
    // front and one between the patterns and the limit.
    result.rows = db.on_failure(fmt::format("Chyba při vyhledávání v číselníku {}: ", codebook_key))
                      .all<CodebookSearchRow>(select, dates, q, pattern, pattern, pattern, ordered, clamped);
    return result;
}

}  // namespace talvoran::codebooks
