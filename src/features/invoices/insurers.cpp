/*
 * Lists, saves and deletes the insurers of pojistovny, whose decimals travel as text. A save
 * parses those texts, fills missing transport points and rate from the transport codebook, and
 * then compares and writes the row in one transaction. The list query and compared_insurer_fields
 * turn NULLs into the same texts, which lets a station's earlier reading be compared with the
 * stored row; a default changed in one place has to change in the other. The same field list
 * serves save, delete and the command table.
 */
#include "features/invoices/insurers.h"

#include <charconv>
#include <cmath>
#include <regex>
#include <tuple>

#include "core/failure.h"
#include "core/text.h"
#include "db/compared_save.h"
#include "db/transaction.h"
#include "features/billing/transport_rate.h"
#include "features/codebooks/table_upkeep.h"

namespace talvoran::invoices {
namespace {

/// The insurer as the list reads it, under the form's names, for a save to compare.
const std::vector<ComparedField> compared_insurer_fields = {
    {"name", "Název", "COALESCE(nazev, '')"},
    {"contractIcz", "Smluvní IČZ", "COALESCE(icz_smluvni, '')"},
    {"pointValue", "Hodnota bodu (Kč)", "COALESCE(CAST(hodnota_bodu AS CHAR), '1.0000')"},
    {"pointValueNs", "Hodnota bodu návštěvní služby", "COALESCE(CAST(hodnota_bodu_ns AS CHAR), '')"},
    {"capitationFee", "Kapitační platba (Kč)", "COALESCE(CAST(kapitacni_poplatek AS CHAR), '')"},
    {"transportCode", "Kód dopravy", "COALESCE(kod_dopravy, '')"},
    // The list shows the codebook's points where the insurer has none of its own.
    {"transportPoints", "Body za dopravu (na km)",
     "COALESCE(CAST(NULLIF(body_od, 0) AS CHAR), (SELECT CAST(NULLIF(d.body, 0) AS CHAR) FROM cis_doprava d "
     "WHERE d.kod = pojistovny.kod_dopravy LIMIT 1), '')"},
    {"transportKc", "Sazba dopravy (Kč na km)", "COALESCE(CAST(kc_dopravy AS CHAR), '')"},
    {"otherInsurersTrips", "Cesty i pro pojištěnce jiných pojišťoven", "COALESCE(jine_pojistovny_cesty, 0) != 0"},
    {"invoiceHeader", "Záhlaví faktur", "COALESCE(zahlavi_fa, '')"},
    {"invoiceFooter", "Pata faktur", "COALESCE(paticka_fa, '')"},
    {"addressName", "Adresát (plný název)", "COALESCE(adresa_nazev, '')"},
    {"addressStreet", "Ulice", "COALESCE(adresa_ulice, '')"},
    {"addressZip", "PSČ", "COALESCE(adresa_psc, '')"},
    {"addressCity", "Obec", "COALESCE(adresa_mesto, '')"},
    {"web", "Web", "COALESCE(web, '')"},
};

}  // namespace

// The whole text has to be one number, and outer blanks do not match, so callers trim first. "1,5"
// gives 1.5, while "1,234,5" becomes "1.234.5" and is refused. Numbers without an exponent are
// tried as exact decimals; the rest go through double.
std::optional<Decimal> parse_insurer_number(std::string_view text) {
    const std::string normal = replace_all(text, ",", ".");
    // Static, so the pattern is compiled once and not at each call.
    static const std::regex number(R"([+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?)");
    if (!std::regex_match(normal, number)) return std::nullopt;
    std::string_view plain = normal;
    // std::from_chars accepts a minus sign but no plus, so the plus has to go before the double
    // path.
    if (plain.starts_with('+')) plain.remove_prefix(1);
    if (plain.find_first_of("eE") == std::string_view::npos) {
        // The pattern lets "5." through; the bare point is cut off so that the exact parser gets
        // "5".
        if (plain.ends_with('.')) plain.remove_suffix(1);
        if (auto exact = Decimal::parse(plain)) return exact;
    }
    double value = 0;
    const auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    // An exponent beyond the range of double, as in "1e999", ends here as no number.
    if (error != std::errc() || end != plain.data() + plain.size() || !std::isfinite(value)) return std::nullopt;
    return Decimal::from_double(value);
}

std::vector<InsuranceCompany> get_insurance_companies(Call& call) {
    // The codebook is ensured first because the query joins cis_doprava. The left join keeps
    // insurers without a transport code, or with one that the codebook lacks. Own points of 0
    // count as none, so the codebook's points show instead.
    const Db db = call.db();
    codebooks::ensure_transport_codebook(db);
    return db.on_failure("Chyba při načítání pojišťoven: ")
        .all<InsuranceCompany>(R"(SELECT p.kod AS code, COALESCE(p.nazev, '') AS name,
            COALESCE(p.icz_smluvni, '') AS contract_icz,
            COALESCE(CAST(p.hodnota_bodu AS CHAR), '1.0000') AS point_value,
            COALESCE(CAST(p.hodnota_bodu_ns AS CHAR), '') AS point_value_ns,
            COALESCE(CAST(p.kapitacni_poplatek AS CHAR), '') AS capitation_fee,
            COALESCE(p.kod_dopravy, '') AS transport_code,
            COALESCE(CAST(NULLIF(p.body_od, 0) AS CHAR), CAST(NULLIF(d.body, 0) AS CHAR), '') AS transport_points,
            COALESCE(CAST(p.kc_dopravy AS CHAR), '') AS transport_kc,
            COALESCE(p.jine_pojistovny_cesty, 0) != 0 AS other_insurers_trips,
            COALESCE(p.zahlavi_fa, '') AS invoice_header, COALESCE(p.paticka_fa, '') AS invoice_footer,
            COALESCE(p.adresa_nazev, '') AS address_name, COALESCE(p.adresa_ulice, '') AS address_street,
            COALESCE(p.adresa_psc, '') AS address_zip, COALESCE(p.adresa_mesto, '') AS address_city,
            COALESCE(p.web, '') AS web
        FROM pojistovny p LEFT JOIN cis_doprava d ON d.kod = p.kod_dopravy
        ORDER BY p.kod ASC)");
}

void save_insurance_company(Call& call, const InsuranceCompany& item, const std::optional<InsuranceCompany>& read) {
    const Db db = call.db();
    codebooks::ensure_transport_codebook(db);

    // A point value that does not read is 1; the others are left empty. Blanks around it are no reason for 1.
    const Decimal point_value = parse_insurer_number(trim(item.point_value)).value_or(Decimal(1));
    const auto point_value_ns = parse_insurer_number(trim(item.point_value_ns));
    const auto capitation_fee = parse_insurer_number(trim(item.capitation_fee));
    auto transport_points = parse_insurer_number(trim(item.transport_points));
    auto transport_kc = parse_insurer_number(trim(item.transport_kc));
    const std::string transport_code = trim(item.transport_code);

    // The codebook only fills gaps: points or a rate above 0 from the form stay as they are.
    // Without a transport code nothing is looked up.
    if (!transport_code.empty()) {
        std::optional<std::tuple<std::string, std::string>> codebook;
        try {
            codebook = db.first<std::tuple<std::string, std::string>>(
                "SELECT CAST(COALESCE(body, 0) AS CHAR), COALESCE(smbod, '') FROM cis_doprava WHERE kod = ? LIMIT 1",
                transport_code);
        } catch (const Failure&) {
            // A failed read of the codebook is treated like a code that it does not hold: the save
            // goes on with what the form sent.
            codebook.reset();
        }
        if (codebook) {
            const Decimal points = Decimal::parse(std::get<0>(*codebook)).value_or(Decimal());
            // Code "10" counts as paid by the kilometre whatever its codebook row says; other
            // codes need the mark "A" in smbod, in either case.
            const bool paid_per_km = transport_code == "10" || equals_ignore_case(std::get<1>(*codebook), "A");
            // Has to come before the rate, which is worked out from these points. With 5 in the
            // codebook, an empty or zero field becomes 5, while a 3 from the form stays 3.
            if (points > Decimal() && (!transport_points || *transport_points <= Decimal())) transport_points = points;
            if (paid_per_km && (!transport_kc || *transport_kc <= Decimal())) {
                transport_kc = billing::home_visit_km_rate(transport_points, point_value_ns, point_value);
            }
        }
    }

    // Updated in place: rows that refer to the insurer, such as its limits, stay.
    const Db saving = db.on_failure("Chyba při ukládání pojišťovny: ");
    // Comparison and write share one transaction, so that the row compared is the row then
    // written. The codebook work above stays outside it.
    Transaction transaction(saving);
    StoredComparison(item, read, compared_insurer_fields)
        .check_locked(saving, "FROM pojistovny WHERE kod = ?", {trim(item.code)});
    // The insert turns into an update when kod already exists, so new and changed insurers take
    // the same path. The seventeen values below follow the order of the column list, and a new
    // column needs its place in the insert, the values and the update. An update also clears
    // legacy_id. A blank transport code, header or footer is passed as an empty optional, other
    // blank texts as empty strings.
    saving.execute(R"(INSERT INTO pojistovny (kod, nazev, icz_smluvni, hodnota_bodu, hodnota_bodu_ns,
                kapitacni_poplatek, kod_dopravy, body_od, kc_dopravy, jine_pojistovny_cesty, zahlavi_fa, paticka_fa,
                adresa_nazev, adresa_ulice, adresa_psc, adresa_mesto, web)
            VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)
            ON DUPLICATE KEY UPDATE nazev = VALUES(nazev), icz_smluvni = VALUES(icz_smluvni),
                hodnota_bodu = VALUES(hodnota_bodu), hodnota_bodu_ns = VALUES(hodnota_bodu_ns),
                kapitacni_poplatek = VALUES(kapitacni_poplatek), kod_dopravy = VALUES(kod_dopravy),
                body_od = VALUES(body_od), kc_dopravy = VALUES(kc_dopravy),
                jine_pojistovny_cesty = VALUES(jine_pojistovny_cesty), zahlavi_fa = VALUES(zahlavi_fa),
                paticka_fa = VALUES(paticka_fa), adresa_nazev = VALUES(adresa_nazev),
                adresa_ulice = VALUES(adresa_ulice), adresa_psc = VALUES(adresa_psc),
                adresa_mesto = VALUES(adresa_mesto), web = VALUES(web), legacy_id = NULL)",
                   trim(item.code), trim(item.name), trim(item.contract_icz), point_value, point_value_ns,
                   capitation_fee, trim_non_empty(transport_code), transport_points, transport_kc,
                   item.other_insurers_trips, trim_non_empty(item.invoice_header), trim_non_empty(item.invoice_footer),
                   trim(item.address_name), trim(item.address_street), trim(item.address_zip), trim(item.address_city),
                   trim(item.web));
    transaction.commit();
}

void delete_insurance_company(Call& call, const std::string& code, const std::optional<InsuranceCompany>& read) {
    // Trimmed as the save trims it, so that both find the same row.
    const std::string key = trim(code);
    // The delete statement and the clause that finds the row for comparison each take the key, so
    // both have to name the same row.
    StoredComparison::for_delete(read, compared_insurer_fields)
        .remove(call.db().on_failure("Chyba při mazání pojišťovny: "), "DELETE FROM pojistovny WHERE kod = ?", {key},
                "FROM pojistovny WHERE kod = ?", {key});
}

const std::vector<ComparedField>& insurer_compared_fields() {
    // Returned by reference to a constant that lives as long as the program, so the command table
    // and the save work from one list.
    return compared_insurer_fields;
}

}  // namespace talvoran::invoices
