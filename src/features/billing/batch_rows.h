/*
 * Carries a batch or invoice header from an SQL row to the code that lists or exports it. The
 * select texts cast numbers, format dates and replace many NULLs, while each struct's `describe`
 * ties a member to its field name and to the column alias it is read from. A batch then goes
 * through `decode_billing_batch_row`, which settles the point value; an invoice has no such step
 * here. An alias has to change in the select and in `describe` together, or the member loses its
 * column.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "records/record.h"

// The header of a batch and of an invoice, as the lists, the detail and both export files read them. Every query
// that fills one selects the same aliased columns (the select lists below), so one declaration reads them all.
namespace talvoran::billing {

// One row of `davky` with its insurer and invoice joined on. Both joins are outer, so a batch with
// an unknown insurer code or without an invoice still comes back, with the select's fallbacks in
// place of the joined values. Amounts arrive as text, so reading them does not pass through a
// binary floating-point number.
struct BillingBatch {
    std::uint64_t id = 0;
    std::string legacy_id;
    // Empty while the batch belongs to no invoice; the select passes this NULL on instead of
    // replacing it.
    std::optional<std::int64_t> invoice_id;
    // Read from the joined `faktury` row, so it is empty whenever `invoice_id` is, and also when
    // that id matches no invoice.
    std::optional<std::int64_t> invoice_number;
    std::string facility_code;
    std::string insurance_code;
    // The insurer's name, else the batch's own code, else 111: a batch with code 999 and no such
    // insurer row shows 999 as the name.
    std::string insurance_name;
    // NULL reads as D here, and as P and 98 in the next two members. COALESCE replaces NULL only,
    // so an empty text in the table stays empty.
    std::string sentence_type;
    std::string batch_character;
    std::string batch_type;
    std::string icz;
    std::string branch_code;
    std::int32_t year = 0;
    std::int32_t month = 0;
    std::int64_t batch_number = 0;
    std::int32_t document_count = 0;
    std::int64_t total_points = 0;
    // Decimal text with a point, 0.00 when nothing is stored.
    std::string total_amount_kc;
    std::string insurance_kind;
    // The batch's own version unless it is NULL or blank, else the value bound to the select's
    // only placeholder. That placeholder comes before any WHERE added behind the select, so its
    // value is bound first.
    std::string vzp_dr_version;
    // Day first, as in 05.03.2024, and empty without a date. Such text does not sort by time, and
    // a bare `obdobi_od` in ORDER BY means this formatted alias in MySQL; ordering by period takes
    // `d.obdobi_od`.
    std::string period_from;
    std::string period_to;
    /// As read: the stored text; `decode_billing_batch_row` makes it the shown value.
    std::string point_value;
    // Reads 0.00 both when no payment is recorded and when a zero is stored, so the amount alone
    // does not tell the two apart.
    std::string paid_amount_kc;
    std::string paid_date;
    std::string submitted_info;
    std::string notes;
    // NULL counts as 0, so a batch is left out of invoicing only when the flag was set.
    bool exclude_from_invoicing = false;

    // `id`, `legacyId` and `icz` go without `.column` because the select returns them under their
    // own names; the other members name their Czech alias.
    void describe(Fields& f) {
        f.record("BillingBatch");
        f.field("id", id);
        f.field("legacyId", legacy_id);
        f.field("invoiceId", invoice_id).column("faktura_id");
        f.field("invoiceNumber", invoice_number).column("cislo_faktury");
        f.field("facilityCode", facility_code).column("pracoviste_kod");
        f.field("insuranceCode", insurance_code).column("pojistovna_kod");
        f.field("insuranceName", insurance_name).column("pojistovna_nazev");
        f.field("sentenceType", sentence_type).column("typ_vety");
        f.field("batchCharacter", batch_character).column("charakter_davky");
        f.field("batchType", batch_type).column("typ_davky");
        f.field("icz", icz);
        f.field("branchCode", branch_code).column("pobocka_kod");
        f.field("year", year).column("rok");
        f.field("month", month).column("mesic");
        f.field("batchNumber", batch_number).column("cislo_davky");
        f.field("documentCount", document_count).column("pocet_dokladu");
        f.field("totalPoints", total_points).column("celkem_bodu");
        f.field("totalAmountKc", total_amount_kc).column("celkem_fin_kc");
        f.field("insuranceKind", insurance_kind).column("druh_pojisteni");
        f.field("vzpDrVersion", vzp_dr_version).column("verze_dr");
        f.field("periodFrom", period_from).column("obdobi_od");
        f.field("periodTo", period_to).column("obdobi_do");
        f.field("pointValue", point_value).column("hodnota_bodu");
        f.field("paidAmountKc", paid_amount_kc).column("uhrazeno_kc");
        f.field("paidDate", paid_date).column("uhrazeno_dne");
        f.field("submittedInfo", submitted_info).column("predano_info");
        f.field("notes", notes).column("poznamky");
        f.field("excludeFromInvoicing", exclude_from_invoicing).column("nefakturovat");
    }
};

// One row of `faktury`, with the insurer joined on by code and the batches counted. Here too the
// join is outer, so an invoice with an unknown insurer still comes back, its name falling back to
// the code.
struct BillingInvoice {
    std::uint64_t id = 0;
    std::string legacy_id;
    std::int64_t invoice_number = 0;
    std::string invoice_type;
    std::string insurance_code;
    std::string insurance_name;
    std::string icz;
    std::string ico;
    // Comes from the invoice alone and is empty when unset; unlike the address, it is not filled
    // from the insurer.
    std::string recipient_ico;
    std::string issue_date;
    std::string due_date;
    std::string period_from;
    std::string period_to;
    // The stored sum, which the select does not work out again from the batches;
    // `repair_invoice_totals` brings an outdated one in line with them.
    std::string batches_total_kc;
    std::string capitation_total_kc;
    // Also stored. The repair writes it as batches plus capitation: 1000.00 and 250.50 give
    // 1250.50.
    std::string total_amount_kc;
    std::string care_type;
    std::string payment_type;
    // Each of the four address parts falls back to the insurer separately, and only on NULL. An
    // invoice with its own street but a NULL city shows its street with the insurer's city, while
    // an empty street stays empty.
    std::string address_name;
    std::string address_street;
    std::string address_zip;
    std::string address_city;
    std::string header_text;
    std::string footer_text;
    std::string signature_text;
    std::string insurer_note;
    std::string internal_notes;
    // Counted from `davky` at each read, so it follows batches as they are attached or released,
    // unlike the stored totals above.
    std::int64_t batch_count = 0;

    void describe(Fields& f) {
        f.record("BillingInvoice");
        f.field("id", id);
        f.field("legacyId", legacy_id);
        f.field("invoiceNumber", invoice_number).column("cislo_faktury");
        f.field("invoiceType", invoice_type).column("typ_faktury");
        f.field("insuranceCode", insurance_code).column("pojistovna_kod");
        f.field("insuranceName", insurance_name).column("pojistovna_nazev");
        f.field("icz", icz);
        f.field("ico", ico);
        f.field("recipientIco", recipient_ico).column("ico_odberatele");
        f.field("issueDate", issue_date).column("datum_vystaveni");
        f.field("dueDate", due_date).column("datum_splatnosti");
        f.field("periodFrom", period_from).column("obdobi_od");
        f.field("periodTo", period_to).column("obdobi_do");
        f.field("batchesTotalKc", batches_total_kc).column("celkem_za_davky");
        f.field("capitationTotalKc", capitation_total_kc).column("celkem_za_kapitaci");
        f.field("totalAmountKc", total_amount_kc).column("castka_celkem");
        f.field("careType", care_type).column("druh_pece");
        f.field("paymentType", payment_type).column("druh_uhrady");
        f.field("addressName", address_name).column("adresa_nazev");
        f.field("addressStreet", address_street).column("adresa_ulice");
        f.field("addressZip", address_zip).column("adresa_psc");
        f.field("addressCity", address_city).column("adresa_mesto");
        f.field("headerText", header_text).column("zahlavi");
        f.field("footerText", footer_text).column("pata");
        f.field("signatureText", signature_text).column("podpis");
        f.field("insurerNote", insurer_note).column("poznamka_pro_zp");
        f.field("internalNotes", internal_notes).column("poznamky_interni");
        f.field("batchCount", batch_count).column("pocet_davek");
    }
};

/// The columns of `BillingBatch` from `davky d`; binds the data-interface version in force, for a batch without one.
inline constexpr std::string_view batch_row_select = R"(SELECT d.id, COALESCE(d.legacy_id, '') AS legacy_id,
    CAST(d.faktura_id AS SIGNED) AS faktura_id, CAST(f.cislo_faktury AS SIGNED) AS cislo_faktury,
    COALESCE(d.pracoviste_kod, '') AS pracoviste_kod, COALESCE(d.pojistovna_kod, '111') AS pojistovna_kod,
    COALESCE(p.nazev, d.pojistovna_kod, '111') AS pojistovna_nazev, COALESCE(d.typ_vety, 'D') AS typ_vety,
    COALESCE(d.charakter_davky, 'P') AS charakter_davky, COALESCE(d.typ_davky, '98') AS typ_davky,
    COALESCE(d.icz, '') AS icz, COALESCE(d.pobocka_kod, '') AS pobocka_kod,
    CAST(d.rok AS SIGNED) AS rok, CAST(d.mesic AS SIGNED) AS mesic, CAST(d.cislo_davky AS SIGNED) AS cislo_davky,
    CAST(d.pocet_dokladu AS SIGNED) AS pocet_dokladu, CAST(d.celkem_bodu AS SIGNED) AS celkem_bodu,
    COALESCE(CAST(d.celkem_fin_kc AS CHAR), '0.00') AS celkem_fin_kc,
    COALESCE(d.druh_pojisteni, '1') AS druh_pojisteni,
    COALESCE(NULLIF(TRIM(d.verze_dr), ''), ?) AS verze_dr,
    COALESCE(DATE_FORMAT(d.obdobi_od, '%d.%m.%Y'), '') AS obdobi_od,
    COALESCE(DATE_FORMAT(d.obdobi_do, '%d.%m.%Y'), '') AS obdobi_do,
    CAST(COALESCE(d.hodnota_bodu, p.hodnota_bodu, 1.0000) AS CHAR) AS hodnota_bodu,
    COALESCE(CAST(d.uhrazeno_kc AS CHAR), '0.00') AS uhrazeno_kc,
    COALESCE(DATE_FORMAT(d.uhrazeno_dne, '%d.%m.%Y'), '') AS uhrazeno_dne,
    COALESCE(d.predano_info, '') AS predano_info, COALESCE(d.poznamky, '') AS poznamky,
    CAST(COALESCE(d.nefakturovat, 0) AS SIGNED) AS nefakturovat
FROM davky d
LEFT JOIN pojistovny p ON p.kod = d.pojistovna_kod
LEFT JOIN faktury f ON f.id = d.faktura_id)";

/// The columns of `BillingInvoice` from `faktury f`, its insurer filling the address it lacks.
inline constexpr std::string_view invoice_row_select = R"(SELECT f.id, COALESCE(f.legacy_id, '') AS legacy_id,
    CAST(f.cislo_faktury AS SIGNED) AS cislo_faktury, COALESCE(f.typ_faktury, 'Faktura ZP') AS typ_faktury,
    COALESCE(f.pojistovna_kod, '111') AS pojistovna_kod,
    COALESCE(p.nazev, f.pojistovna_kod, '111') AS pojistovna_nazev,
    COALESCE(f.icz, '') AS icz, COALESCE(f.ico, '') AS ico, COALESCE(f.ico_odberatele, '') AS ico_odberatele,
    COALESCE(DATE_FORMAT(f.datum_vystaveni, '%d.%m.%Y'), '') AS datum_vystaveni,
    COALESCE(DATE_FORMAT(f.datum_splatnosti, '%d.%m.%Y'), '') AS datum_splatnosti,
    COALESCE(DATE_FORMAT(f.obdobi_od, '%d.%m.%Y'), '') AS obdobi_od,
    COALESCE(DATE_FORMAT(f.obdobi_do, '%d.%m.%Y'), '') AS obdobi_do,
    COALESCE(CAST(f.celkem_za_davky AS CHAR), '0.00') AS celkem_za_davky,
    COALESCE(CAST(f.celkem_za_kapitaci AS CHAR), '0.00') AS celkem_za_kapitaci,
    COALESCE(CAST(f.castka_celkem AS CHAR), '0.00') AS castka_celkem,
    COALESCE(f.druh_pece, '') AS druh_pece, COALESCE(f.druh_uhrady, '') AS druh_uhrady,
    COALESCE(f.adresa_nazev, p.adresa_nazev, '') AS adresa_nazev,
    COALESCE(f.adresa_ulice, p.adresa_ulice, '') AS adresa_ulice,
    COALESCE(f.adresa_psc, p.adresa_psc, '') AS adresa_psc,
    COALESCE(f.adresa_mesto, p.adresa_mesto, '') AS adresa_mesto,
    COALESCE(f.zahlavi, '') AS zahlavi, COALESCE(f.pata, '') AS pata, COALESCE(f.podpis, '') AS podpis,
    COALESCE(f.poznamka_pro_zp, '') AS poznamka_pro_zp, COALESCE(f.poznamky_interni, '') AS poznamky_interni,
    (SELECT COUNT(*) FROM davky b WHERE b.faktura_id = f.id) AS pocet_davek
FROM faktury f
LEFT JOIN pojistovny p ON p.kod = f.pojistovna_kod)";

/// The shown point value of a stored one: above 0 with two to four decimals, else 1.02.
std::string shown_point_value(std::string_view stored);

/// Makes a header read with `batch_row_select` what the interface and the files show.
BillingBatch decode_billing_batch_row(BillingBatch row);

}  // namespace talvoran::billing
