/*
 * Checks a prescription or voucher form, writes its header, its lines and the patient's contact
 * data in one transaction, and returns the document as loaded again afterwards. The form's own
 * rules are checked before the first query; the voucher rules wait until the stored data have been
 * locked and merged. When the caller passes the state that the form was opened with, the save
 * compares three versions, the one read, the one sent and the one stored. Without that state,
 * lines are matched to the stored ones by id alone. Deletion and the lists of compared fields are
 * offered here too.
 */
#include "features/prescriptions/prescription_save.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <tuple>

#include "core/dates.h"
#include "core/decimal.h"
#include "core/numbers.h"
#include "core/text.h"
#include "db/compared_list.h"
#include "db/compared_save.h"
#include "db/record_gone.h"
#include "db/refused_value.h"
#include "db/transaction.h"
#include "features/patients/patient_lock.h"
#include "features/patients/record_counts.h"
#include "features/prescriptions/prescription_loader.h"
#include "features/visits/care_rules.h"
#include "features/visits/upkeep.h"
#include "records/writer.h"

namespace talvoran::prescriptions {
namespace {

/// A line as `recept_polozky` keeps it.
struct ItemColumns {
    // The id as the form sent it, which does not prove that such a row exists under this
    // prescription. That is why `write_item` is told separately whether the line is stored.
    std::optional<std::int64_t> id;
    std::string group;
    std::string code;
    std::string name;
    // The optional members hold no value where the form had only blanks. `as_stored` turns that
    // back into an empty string, which is also what the select list gives for NULL.
    std::optional<std::string> supplement;
    std::optional<std::string> dosage;
    double quantity = 1;
    double price_unit = 0;
    std::string reimbursement_mode;
    std::optional<std::string> diagnosis;
    std::optional<std::string> dont_substitute_note;
    std::optional<std::string> iplp_json;
};

// Turns a line of the form into the values to be written, with a default for what is blank. The
// group is settled first because the code's default depends on it, and the code before the name
// because a line without a name is named by its code. `as_stored` uses the same conversion for
// comparing, so a rule changed here changes both what is stored and what counts as a change.
ItemColumns item_columns(const SavePrescriptionItemInput& item, bool is_voucher) {
    ItemColumns columns{.id = item.id};
    std::string_view group_text = trim_view(item.group_code);
    if (group_text.empty()) {
        columns.group = is_voucher ? "3" : "1";
    } else {
        // The column takes a single character, so a longer group such as "2x" is stored as "2".
        append_char(columns.group, take_char(group_text));
    }
    columns.code = truncate_chars(trim(item.code_sukl), 10);
    // A blank code becomes "IPLP" in group 2 and "0000000" in any other group. With a blank name
    // too, that placeholder would also become the name, but the save drops lines that have neither
    // code nor name.
    if (columns.code.empty()) columns.code = columns.group == "2" ? "IPLP" : "0000000";
    columns.name = trim_or(item.name, columns.code);
    columns.supplement = trim_non_empty(item.supplement);
    columns.dosage = trim_non_empty(item.dosage_ds);
    // A quantity that cannot be parsed counts as 1, while zero or a negative number is raised to
    // 0.001, so what is stored is above zero. "0" therefore gives 0.001 and "abc" gives 1.
    columns.quantity = std::max(parse_decimal_lenient(item.quantity).value_or(1), 0.001);
    columns.price_unit = parse_decimal_lenient(item.price_unit).value_or(0);
    columns.reimbursement_mode = trim_or(item.reimbursement_mode, "Základní");
    columns.diagnosis = trim_non_empty(to_upper(trim(item.diagnosis)));
    columns.dont_substitute_note = trim_non_empty(item.dont_substitute_note);
    columns.iplp_json = trim_non_empty(item.iplp_json);
    return columns;
}

// Accepts the numeric choices and the words in either case, and gives nothing for other text.
// "SMS" and "EMAIL" map to themselves, which matters because `update_patient_contact` also passes
// the stored value through here.
std::optional<std::string> notification_choice(std::string_view text) {
    const std::string choice = to_upper(trim(text));
    if (choice == "1" || choice == "SMS") return "SMS";
    if (choice == "2" || choice == "MAIL" || choice == "EMAIL" || choice == "E-MAIL") return "EMAIL";
    return std::nullopt;
}

/// Both sides need an even whole number of pieces.
bool is_paired_quantity(std::string_view quantity_text) {
    const double quantity = parse_decimal_lenient(quantity_text).value_or(1);
    constexpr double limit = 9.2e18;
    const double rounded = std::round(quantity);
    // Clamped before the cast, because converting a double outside the range of a 64-bit integer
    // is undefined behaviour; 9.2e18 lies just below that type's maximum.
    const auto whole = static_cast<std::int64_t>(std::clamp(rounded, -limit, limit));
    // The tolerance forgives small decimal remainders: 2.0005 rounds to 2, differs by 0.0005 and
    // passes. 2.5 rounds to 3 and fails as odd, and 0 fails because at least 2 pieces are needed.
    return whole >= 2 && whole % 2 == 0 && std::abs(quantity - static_cast<double>(whole)) <= 0.001;
}

/// Completes and checks the data of a voucher, and gives its stored text.
std::string voucher_text(std::optional<EpoukazMetadata> sent, const SavePrescriptionItemInput& first_item) {
    // A voucher sent without any data starts from the defaults, so it still gets a stored text
    // with both states filled.
    EpoukazMetadata voucher = sent.value_or(EpoukazMetadata{});
    if (is_blank(voucher.stav_poukazu)) voucher.stav_poukazu = "PREDEPSANY";
    if (is_blank(voucher.stav_schvalovani)) voucher.stav_schvalovani = "NEVYZADUJE_SCHVALENI";

    if (equals_ignore_case(trim(voucher.parovy_organ), "O") && !is_paired_quantity(first_item.quantity)) {
        fail(
            "Při volbě párového orgánu 'O' (obě strany – např. obě kolena, obě končetiny, obě uši) vyžaduje SÚKL "
            "CÚeP sudé celé množství (např. 2, 4, 6). Pro předepsání 1 ks zvolte stranu 'P' (pravá) nebo 'L' "
            "(levá).");
    }
    if (equals_ignore_case(trim(voucher.stav_schvalovani), "KE_SCHVALENI")) {
        if (is_blank(voucher.zduvodneni)) {
            fail(
                "U poukazu odesílaného ke schválení reviznímu lékaři ZP (KE_SCHVALENI) je povinné vyplnit "
                "'Zdůvodnění žádosti pro revizního lékaře'.");
        }
        // This code asks for the five wound fields in place of the specification that other codes
        // need. Looking at the first line is enough, since a form for a voucher is refused earlier
        // if it has more than one.
        if (trim(first_item.code_sukl) == "0082747") {
            for (const std::string* wound : {&voucher.rana_lokalizace, &voucher.rana_popis, &voucher.rana_delka,
                                             &voucher.rana_sirka, &voucher.rana_hloubka}) {
                if (is_blank(*wound)) {
                    fail(
                        "Při žádosti o signální kód vlhkého hojení ran (0082747) vyžaduje SÚKL CÚeP vyplnit "
                        "anatomickou lokalizaci rány, popis rány a okrajů a rozměry rány (délka × šířka × hloubka "
                        "v cm).");
                }
            }
        } else if (is_blank(voucher.specifikace_pozadavku)) {
            fail(
                "U poukazu odesílaného ke schválení reviznímu lékaři ZP (KE_SCHVALENI) je povinné vyplnit "
                "'Specifikaci požadavku pro revizního lékaře'.");
        }
    }
    if (voucher.blokovat_pro_vydejnu) {
        if (!voucher.souhlas_pacienta_urcena_vydejna) {
            fail(
                "Při blokaci ePoukazu pro smluvní výdejnu (poskytnutí akutního ZP v ordinaci lékaře) je povinné "
                "potvrdit souhlas pacienta.");
        }
        // The cleaned code replaces the typed one before the length is checked, so "12 345 678
        // 901" passes as 11 digits and is stored without its spaces.
        voucher.vydejna_kod_blokace = keep_ascii_digits(voucher.vydejna_kod_blokace);
        if (voucher.vydejna_kod_blokace.size() != 11) {
            fail("Při blokaci ePoukazu pro smluvní výdejnu je nutné zadat 11místný SÚKL kód pracoviště výdejny.");
        }
    }
    return to_json(voucher);
}

/// The voucher's values by their names in its form and in what the insurer answered.
std::string voucher_label(std::string_view key) {
    static const std::map<std::string_view, std::string_view> labels = {
        {"stavSchvalovani", "Schvalování"},
        {"parovyOrgan", "Párový orgán"},
        {"skupinaZp", "Skupina ZP"},
        {"mernaJednotka", "Měrná jednotka"},
        {"zduvodneni", "Zdůvodnění žádosti pro revizního lékaře"},
        {"specifikacePozadavku", "Specifikace požadavku pro revizního lékaře"},
        {"poznamkaProZp", "Poznámka pro zdravotní pojišťovnu"},
        {"zadankaPzs", "Žádanka PZS"},
        {"datumSignalniKod", "Datum signálního kódu"},
        {"ranaLokalizace", "Rána – anatomická lokalizace"},
        {"ranaPopis", "Rána – popis rány a okrajů"},
        {"ranaDelka", "Délka rány (cm)"},
        {"ranaSirka", "Šířka rány (cm)"},
        {"ranaHloubka", "Hloubka rány (cm)"},
        {"stupenInkontinence", "Stupeň inkontinence"},
        {"pomuckaDocasna", "Pomůcka zapůjčená dočasně"},
        {"docasnaPocetMesicu", "Počet měsíců zápůjčky"},
        {"vlastnikZp", "Vlastníkem je pojišťovna"},
        {"icpDelegujicihoOl", "IČP delegujícího ošetřujícího lékaře"},
        {"sirkaSedu", "Šířka sedu (cm)"},
        {"hloubkaSedu", "Hloubka sedu (cm)"},
        {"optikaTypPomucky", "Typ optické pomůcky"},
        {"optikaVzdalenost", "Vzdálenost"},
        {"foniatrieIndikacniSkupina", "Indikační skupina"},
        {"blokovatProVydejnu", "Blokovat pro smluvní výdejnu"},
        {"souhlasPacientaUrcenaVydejna", "Pacient souhlasí s určenou výdejnou"},
        {"vydejnaKodBlokace", "SÚKL kód pracoviště výdejny (11 číslic)"},
        {"notifikovatVydejnu", "Upozornit výdejnu"},
        {"vydejnaEmail", "E-mail výdejny"},
        {"stavPoukazu", "Stav poukazu"},
        {"zadankaZp", "Číslo schválení ZP"},
        {"evidencniCisloZp", "Evidenční číslo ZP"},
        {"stanoviskoZp", "Stanovisko revizního lékaře"},
        {"poznamkaZp", "Poznámka ZP"},
        {"datumVyjadreniZp", "Datum vyjádření ZP"},
        {"pozadovanaUhrada", "Požadovaná úhrada"},
    };
    const auto found = labels.find(key);
    // A key that has no label here still gives a usable message, made of "ePoukaz: " and the key
    // itself.
    return found == labels.end() ? fmt::format("ePoukaz: {}", key) : std::string(found->second);
}

/// The voucher's data as this station changed them from what it read, over those stored now: what the status check or
/// another station wrote meanwhile stays, unless this station changed the same value, which is then refused. Without
/// what was read, or with no data stored, the data go as sent.
std::optional<EpoukazMetadata> merged_voucher(const Db& db, std::int64_t prescription_id,
                                              std::optional<EpoukazMetadata> sent,
                                              const std::optional<EpoukazMetadata>& read) {
    if (!sent || !read) return sent;
    // The lock keeps the row as it is read here until the transaction ends, so nothing can slip in
    // between this comparison and the header update that stores the merged text.
    const auto stored_text = db.first<std::string>(
        "SELECT COALESCE(epoukaz_json, '') FROM recepty WHERE id = ? FOR UPDATE", prescription_id);
    const auto stored =
        stored_text && !is_blank(*stored_text) ? try_from_json_text<EpoukazMetadata>(*stored_text) : std::nullopt;
    if (!stored) return sent;
    // All three versions pass through `EpoukazMetadata` before they are compared, so the spacing
    // or key order of the stored text does not count as a change.
    Json values = parse_json(to_json(*sent));
    const Json was = parse_json(to_json(*read));
    const Json now = parse_json(to_json(*stored));
    auto* members = values.as<Json::Object>();
    if (!members) return sent;
    for (auto& [key, value] : *members) {
        const Json* read_value = was.find(key);
        const Json* stored_value = now.find(key);
        // A key that is missing from what was read or from what is stored cannot be compared, so
        // its value stays as sent.
        if (!read_value || !stored_value) continue;
        const std::string as_read = to_json(*read_value);
        const std::string as_stored = to_json(*stored_value);
        if (as_read == as_stored) continue;
        // Reached only when the stored value differs from the one read. With "A" read and "B"
        // stored, a sent "A" was left alone here and becomes "B"; a sent "B" agrees with the store
        // and stays; a sent "C" is a clash and is refused.
        if (to_json(value) == as_read) {
            value = *stored_value;
        } else if (to_json(value) != as_stored) {
            // A string is shown without its JSON quotes; a number, a flag or another value is
            // shown as its JSON text.
            const auto* text = stored_value->as<std::string>();
            refuse_changed_elsewhere(voucher_label(key), text ? std::optional(*text) : std::optional(as_stored),
                                     "epoukaz." + key, as_stored);
        }
    }
    return from_json<EpoukazMetadata>(std::move(values));
}

/// The patient's contact data as the prescription's form reads them.
const std::vector<ComparedField> compared_contact_fields = {
    {"patientPhone", "Telefon pacienta", "COALESCE(telefon, '')"},
    {"patientEmail", "E-mail pacienta", "COALESCE(email, '')"},
    {"ereceptNotification", "Oznámení o eReceptu", "COALESCE(notifikace_erecept, '')"},
};

/// Writes the given contact data back to the patient; what was not sent, or was sent as read, keeps its stored value.
void update_patient_contact(const Db& db, const SavePatientPrescriptionInput& sent,
                            const std::optional<SavePatientPrescriptionInput>& read) {
    // A form that carries none of the three contact values leaves the patient's row untouched and
    // unlocked.
    if (!sent.patient_phone && !sent.patient_email && !sent.erecept_notification) return;
    const SavePatientPrescriptionInput input =
        read ? with_stored_where_unchanged(db, "FROM pacienti WHERE id = ?", {sent.patient_id}, sent, *read,
                                           compared_contact_fields)
             : sent;
    std::tuple<std::string, std::string, std::string> stored;
    failure_of([&] {
        if (auto found = db.first<std::tuple<std::string, std::string, std::string>>(
                "SELECT COALESCE(telefon, ''), COALESCE(email, ''), COALESCE(notifikace_erecept, '') "
                "FROM pacienti WHERE id = ? FOR UPDATE",
                input.patient_id)) {
            stored = std::move(*found);
        }
    });
    // One statement writes all three columns, so a value that was not sent has to be filled in
    // from the row read just above. Sending only a phone number thus writes the stored e-mail
    // back. A value sent as blank is different: it is present, so it replaces the stored one.
    const auto& [phone, email, notification] = stored;
    db.try_execute("UPDATE pacienti SET telefon = ?, email = ?, notifikace_erecept = ? WHERE id = ?",
                   trim_non_empty(input.patient_phone.value_or(phone)),
                   trim_non_empty(input.patient_email.value_or(email)),
                   notification_choice(input.erecept_notification.value_or(notification)), input.patient_id);
}

// Used when the form names no insurer. Both a NULL code and a patient row that is not found give
// "111", the same default that the select list uses for a prescription.
std::string patient_insurer(const Db& db, std::int64_t patient_id) {
    std::optional<std::string> insurer;
    failure_of([&] {
        insurer =
            db.first<std::string>("SELECT COALESCE(pojistovna_kod, '111') FROM pacienti WHERE id = ?", patient_id);
    });
    return insurer.value_or("111");
}

// The columns that an insert and an update have in common. The prescription and the patient are
// missing on purpose of the update: changing a line cannot move it to another document.
// `write_item` adds the two for an insert.
Assignments item_assignments(const ItemColumns& item) {
    return {{"skupina", item.group},
            {"kod_sukl", item.code},
            {"nazev", item.name},
            {"doplnek", item.supplement},
            {"davkovani_ds", item.dosage},
            {"mnozstvi", item.quantity},
            {"uhrada_jednotka", item.price_unit},
            {"zpusob_uhrady", item.reimbursement_mode},
            {"diagnoza_mkn10", item.diagnosis},
            {"nezamenovat_prekroceni", item.dont_substitute_note},
            {"iplp_json", item.iplp_json}};
}

// Updates the line when `is_stored` is true, which requires `item.id` to be set, and inserts it
// otherwise. The caller keeps one `added` counter for all lines of a loop, since it goes into the
// name by which a failure points at a line.
void write_item(const Db& on, std::int64_t prescription_id, std::int64_t patient_id, const ItemColumns& item,
                bool is_stored, std::size_t& added) {
    // A new line is named without the id it was sent with, because that id may belong to no row of
    // this prescription.
    const Db db = on.naming_line("items", line_of(is_stored ? item.id : std::nullopt, added));
    Assignments values = item_assignments(item);
    if (is_stored) {
        // The prescription is part of the condition, so an id from another document cannot be
        // changed through this one.
        db.on_failure("Chyba při úpravě položky receptu: ")
            .update("recept_polozky", values, "id = ? AND recept_id = ?", *item.id, prescription_id);
    } else {
        values.insert(values.begin(), {{"recept_id", prescription_id}, {"pacient_id", patient_id}});
        db.on_failure("Chyba při ukládání položky receptu: ").insert("recept_polozky", values);
    }
}

/// An item in the form that its row reads as, so that an item written otherwise than it was read (a quantity without
/// its places, a code with spaces) counts as left alone.
SavePrescriptionItemInput as_stored(const SavePrescriptionItemInput& item, bool is_voucher) {
    const ItemColumns columns = item_columns(item, is_voucher);
    SavePrescriptionItemInput stored;
    stored.id = item.id;
    stored.group_code = columns.group;
    stored.code_sukl = columns.code;
    stored.name = columns.name;
    stored.supplement = columns.supplement.value_or("");
    stored.dosage_ds = columns.dosage.value_or("");
    // Three places for the quantity and two for the price match the defaults '1.000' and '0.00' of
    // the select list. A sent "2" becomes "2.000" and so equals a stored "2.000" when the two are
    // compared as text.
    stored.quantity = fmt::format("{:.3f}", columns.quantity);
    stored.price_unit = fmt::format("{:.2f}", columns.price_unit);
    stored.reimbursement_mode = columns.reimbursement_mode;
    stored.diagnosis = columns.diagnosis.value_or("");
    stored.dont_substitute_note = columns.dont_substitute_note.value_or("");
    stored.iplp_json = columns.iplp_json.value_or("");
    return stored;
}

/// Each field of an item: its key, its name in the editor and the expression that the card reads it by; a quantity
/// and a price, which the row keeps with their places, are told as "2,5".
const std::vector<ComparedField>& compared_item_fields() {
    // These expressions repeat those of `prescription_item_columns`, defaults included. If the two
    // drifted apart, a field that nobody touched could look changed.
    static const std::vector<ComparedField> fields = {
        {"groupCode", "Skupina", "COALESCE(skupina, '1')"},
        {"codeSukl", "Kód SÚKL", "COALESCE(kod_sukl, '')"},
        {"name", "Název", "COALESCE(nazev, '')"},
        {"supplement", "Doplněk", "COALESCE(doplnek, '')"},
        {"dosageDs", "Dávkování (D.S.)", "COALESCE(davkovani_ds, '')"},
        {"quantity", "Množství", "COALESCE(CAST(mnozstvi AS CHAR), '1.000')", true},
        {"priceUnit", "Úhrada za jednotku", "COALESCE(CAST(uhrada_jednotka AS CHAR), '0.00')", true},
        {"reimbursementMode", "Úhrada", "COALESCE(zpusob_uhrady, 'Základní')"},
        {"diagnosis", "Diagnóza", "COALESCE(diagnoza_mkn10, '')"},
        {"dontSubstituteNote", "Poznámka", "COALESCE(nezamenovat_prekroceni, '')"},
        {"iplpJson", "Složení IPLP", "COALESCE(iplp_json, '')"},
    };
    return fields;
}

// The number of lines a kind takes, kept with the sentence that explains it, so the check of the
// form and the check after the merge refuse in the same words.
struct ItemLimit {
    std::size_t count;
    std::string_view rule;
};

ItemLimit item_limit(bool single) {
    if (single) {
        return {1, "Na recept s modrým pruhem, recept na léčebné konopí nebo ePoukaz lze předepsat pouze 1 položku."};
    }
    return {2, "Na jeden standardní recept lze předepsat maximálně 2 léčivé přípravky."};
}

// Holds because `check_count` throws it before the transaction is committed.
constexpr std::string_view nothing_saved =
    "Nic nebylo uloženo a co jste zapsali, zůstalo ve formuláři: uložte znovu, nebo doklad zavřete a otevřete "
    "znovu.";

// The outcome of comparing the lines. An id in `stored` that has no counterpart in `merged` is a
// line to be deleted.
struct MergedItems {
    /// The items stored before the save, read by the declaration.
    std::vector<std::int64_t> stored;
    // The lines that the document should have after the save, each with its origin, which decides
    // whether it is inserted, updated or left alone.
    std::vector<Merged<SavePrescriptionItemInput>> merged;
};

/// The items as this station changed them from its read, item by item, under the lock of the stored ones: an item that
/// another station added, changed or removed meanwhile stays so, unless this station changed the same one.
MergedItems merged_items(const Db& db, const ComparedLines& declared, std::int64_t prescription_id, bool is_voucher,
                         const std::vector<ItemColumns>& items,
                         const std::vector<const SavePrescriptionItemInput*>& kept,
                         const std::vector<SavePrescriptionItemInput>& read) {
    std::vector<SavePrescriptionItemInput> sent, was;
    for (std::size_t at = 0; at < items.size(); ++at) {
        // `items` and `kept` run in parallel: the entry at one index describes the same line in
        // both, so they must be equally long and in the same order.
        sent.push_back(as_stored(*kept[at], is_voucher));
        sent.back().id = items[at].id;
    }
    for (const auto& item : read)
        if (item.id) was.push_back(as_stored(item, is_voucher));
    const ComparedList<SavePrescriptionItemInput> list = ComparedList<SavePrescriptionItemInput>{
        .key = [](const SavePrescriptionItemInput& item) { return item.id; },
        .name = [](const SavePrescriptionItemInput& item) { return item.name; },
        .words = {.member = "Položku",
                  .at_member = "U položky",
                  .from = "z dokladu",
                  .form = "doklad",
                  .list = "items"}}.as_declared(declared);
    MergedItems result;
    std::vector<SavePrescriptionItemInput> stored;
    for (const ListMember& member : read_declared(db, declared, {prescription_id}, list)) {
        auto item = from_json<SavePrescriptionItemInput>(member.values);
        item.id = member.key;
        // The ids are collected apart from the values because the merged list alone does not show
        // which stored lines were removed.
        result.stored.push_back(*member.key);
        stored.push_back(as_stored(item, is_voucher));
    }
    // All three lists have been through `as_stored` by now, so only real differences count.
    result.merged = merge_compared(sent, was, stored, list);
    return result;
}

/// Refuses where the items that another station added meanwhile and those of this save are more than the kind takes.
void check_count(const std::vector<Merged<SavePrescriptionItemInput>>& items,
                 const std::vector<SavePrescriptionItemInput>& read, const ItemLimit& limit) {
    // The earlier limit check sees only this form, so the merged list is counted again. Say the
    // form read line A and sends A and B, which is within the limit of 2, while another station
    // stored C: the merge has three lines, and the refusal names C.
    if (items.size() <= limit.count) return;
    std::vector<std::string> added;
    std::vector<RefusedField> lines;
    for (const auto& item : items) {
        const bool was_read = std::ranges::any_of(read, [&](const auto& one) { return one.id == item.key; });
        // A stored line that this station had already read was not added meanwhile, so it is not
        // blamed on another station.
        if (item.origin != MergedMember::Origin::stored || was_read) continue;
        added.push_back(fmt::format("„{}“", item.member.name));
        lines.push_back({fmt::format("items.{}", item.key.value_or(0)), item.member.name, item.member.name});
    }
    // With no line from another station to name, the plain rule is the whole message.
    if (added.empty()) fail("{}", limit.rule);
    throw Failure(
        fmt::format(
            "Jiná stanice mezitím na doklad přidala {}; s položkami, které ukládáte, by jich doklad měl {}. {} {}",
            join(added, ", "), items.size(), limit.rule, nothing_saved),
        {.kind = RefusalKind::changed_elsewhere, .fields = std::move(lines)});
}

/// The header as the card reads it, for a save to compare.
const std::vector<ComparedField>& compared_header_fields() {
    // The expressions match those of `prescription_columns`, for the same reason as with the
    // lines. The agency's identifiers and the voucher data are not listed, because the save
    // reconciles them in steps of their own.
    static const std::vector<ComparedField> fields = {
        {"docType", "Druh dokladu", "COALESCE(typ_dokladu, 'Recept')"},
        {"issueDate", "Datum vystavení", "COALESCE(DATE_FORMAT(datum_vystaveni, '%d.%m.%Y'), '')"},
        {"issueTime", "Čas", "COALESCE(TIME_FORMAT(cas_vystaveni, '%H:%i'), '')"},
        {"repeats", "Opakování", "CAST(COALESCE(pocet_opakovani, 0) AS SIGNED)"},
        {"validityDays", "Platnost (dny)", "COALESCE(platnost_dnu, '14')"},
        {"blueStripe", "Modrý pruh", "COALESCE(modry_pruh, FALSE)"},
        {"noteRcp", "Poznámka k dokladu", "COALESCE(poznamka_rcp, '')"},
        {"insuranceCode", "Pojišťovna", "COALESCE(pojistovna_kod, '111')"},
    };
    return fields;
}

}  // namespace

// Creates a prescription when the input has no positive id and changes the stored one otherwise.
// `read` is the state that the form was opened with; it matters for the voucher, the contact data,
// the header and the lines. A refusal at any step before the commit ends the save by an exception,
// so the header and its lines are stored together or not at all.
PrescriptionRow save_patient_prescription(Call& call, SavePatientPrescriptionInput input,
                                          const std::optional<SavePatientPrescriptionInput>& read) {
    const Db db = call.db();

    // Holds pointers into `input.items`, which must not be changed while they are in use. A line
    // with neither code nor name is dropped, even if it has a dosage or a quantity.
    std::vector<const SavePrescriptionItemInput*> kept;
    for (const auto& item : input.items) {
        if (!is_blank(item.code_sukl) || !is_blank(item.name)) kept.push_back(&item);
    }
    if (kept.empty()) {
        fail(
            "Recept musí obsahovat alespoň 1 předepsanou položku (lék, Magistraliter IVLP nebo zdravotnický "
            "prostředek).");
    }
    const std::string doc_type = trim_or(input.doc_type, "Recept");
    const std::string kind = to_lower(doc_type);
    const bool is_cannabis = contains(kind, "konop");
    const bool is_voucher = kind.starts_with("poukaz");
    // A cannabis prescription, one with the blue stripe or a voucher takes one line, others two.
    // The kind is compared in lower case, so "POUKAZ" counts as a voucher as well.
    const ItemLimit limit = item_limit(is_cannabis || input.blue_stripe || is_voucher);
    if (kept.size() > limit.count) fail("{}", limit.rule);
    // The send reads the composition: what it could not read is refused now, while the doctor can mend it.
    for (const auto* item : kept) {
        if (const auto error = iplp_composition_error(item->iplp_json))
            fail("Nelze uložit složení IPLP položky {}: {}.", trim_or(item->name, trim(item->code_sukl)), *error);
    }
    const LocalTime now = local_now();
    // A date or time that is missing or cannot be read is replaced by the current one, and both
    // come from the same moment.
    const std::string issue_date = normalize_date_iso(input.issue_date).value_or(now.date.iso());
    const auto typed_time = parse_time_hms(input.issue_time);
    const std::string issue_time = typed_time ? typed_time->full : now.format("%H:%M:%S");
    // The first two kinds allow no repeats, so a number sent with them is dropped; otherwise a
    // negative number becomes 0.
    const std::int64_t repeats = is_cannabis || input.blue_stripe ? 0 : std::max<std::int64_t>(input.repeats, 0);
    const std::string validity = trim_or(input.validity_days, "14");
    const std::int64_t workplace = input.workplace_id && *input.workplace_id > 0 ? *input.workplace_id : 1;
    std::vector<ItemColumns> items;
    for (const auto* item : kept) items.push_back(item_columns(*item, is_voucher));
    const bool is_change = input.id && *input.id > 0;

    // Declared before the transaction and therefore destroyed after it, so the lock is still held
    // when the transaction commits or is abandoned.
    const NamedLock counting = patients::lock_record_counts(db);
    Transaction transaction(db);
    std::int64_t prescription_id = 0;
    std::set<std::int64_t> stored_items;
    // A new prescription has no row of its own to lock yet, so the patient is locked instead.
    if (!is_change) patients::lock_patient(db, input.patient_id);
    if (is_change) {
        prescription_id = *input.id;
        // Locked, so that two saves of one prescription reconcile its lines one after the other.
        if (!db.exists("SELECT 1 FROM recepty WHERE id = ? AND pacient_id = ? FOR UPDATE", prescription_id,
                       input.patient_id)) {
            // The second query, without the patient, tells the two reasons apart: no row means
            // that the prescription was deleted, while a row means that it belongs to another
            // patient.
            if (!db.exists("SELECT 1 FROM recepty WHERE id = ?", prescription_id))
                fail_as(RefusalKind::deleted_elsewhere, naming_record(prescription_subject, deleted_elsewhere));
            fail("{} {}", prescription_subject, another_patients_row);
        }
    }
    // Checked as merged: the voucher's data that another station or the status check stored meanwhile count too.
    const std::optional<std::string> voucher =
        is_voucher
            ? std::optional(voucher_text(is_change ? merged_voucher(db, prescription_id, std::move(input.epoukaz),
                                                                    read ? read->epoukaz : std::nullopt)
                                                   : std::move(input.epoukaz),
                                         *kept.front()))
            : std::nullopt;
    update_patient_contact(db, input, read);
    const std::string insurer = trim(input.insurance_code);
    // The voucher column is part of every header, so a document changed from a voucher to another
    // kind has its voucher data cleared.
    Assignments header{{"pracoviste_id", workplace},
                       {"pojistovna_kod", insurer.empty() ? patient_insurer(db, input.patient_id) : insurer},
                       {"typ_dokladu", doc_type},
                       {"datum_vystaveni", issue_date},
                       {"cas_vystaveni", issue_time},
                       {"pocet_opakovani", repeats},
                       {"platnost_dnu", validity},
                       {"modry_pruh", input.blue_stripe},
                       {"poznamka_rcp", trim_non_empty(input.note_rcp)},
                       {"epoukaz_json", voucher}};
    const auto id_sukl = trim_non_empty(input.id_sukl);
    const auto barcode_sukl = trim_non_empty(input.barcode_sukl);
    if (is_change) {
        const Db header_db = db.on_failure("Chyba při úpravě hlavičky receptu: ");
        StoredComparison(input, read, compared_header_fields())
            .update(header_db, "recepty", header, "id = ? AND pacient_id = ?", {prescription_id, input.patient_id});
        // A stale form must not erase the identifiers of a document that the agency holds.
        header_db.execute(
            "UPDATE recepty SET id_sukl = IF(sukl_odeslano_at IS NULL, ?, COALESCE(?, id_sukl)), "
            "carovy_kod_sukl = IF(sukl_odeslano_at IS NULL, ?, COALESCE(?, carovy_kod_sukl)) WHERE id = ?",
            id_sukl, id_sukl, barcode_sukl, barcode_sukl, prescription_id);
        const Db items_db = db.on_failure("Chyba při úpravě položky receptu: ");
        // Without the read state the stored ids serve two purposes: they show which lines the form
        // no longer has, and which of its lines are updates.
        if (!read)
            for (const auto id : items_db.all<std::int64_t>(
                     "SELECT CAST(id AS SIGNED) FROM recept_polozky WHERE recept_id = ? AND pacient_id = ?",
                     prescription_id, input.patient_id)) {
                stored_items.insert(id);
            }
        if (read) {
            const auto [stored, merged] =
                merged_items(items_db, call.declared("items"), prescription_id, is_voucher, items, kept, read->items);
            check_count(merged, read->items, limit);
            std::set<std::int64_t> staying;
            // Lines that this save adds are left out, since they have no stored row to keep. A
            // stored id that is not in the set was removed by this station.
            for (const auto& item : merged)
                if (item.origin != MergedMember::Origin::added) staying.insert(*item.key);
            for (const auto id : stored)
                if (!staying.contains(id))
                    items_db.execute("DELETE FROM recept_polozky WHERE recept_id = ? AND id = ?", prescription_id, id);
            std::size_t added = 0;
            for (const auto& item : merged) {
                // The stored row already has these values, so writing them again would gain
                // nothing.
                if (item.origin == MergedMember::Origin::stored) continue;
                ItemColumns columns = item_columns(item.member, is_voucher);
                columns.id = item.key;
                write_item(db, prescription_id, input.patient_id, columns, item.origin == MergedMember::Origin::changed,
                           added);
            }
        }
        std::vector<std::int64_t> dropped;
        // With the read state the merge above has already deleted what had to go, so this pass
        // runs over an empty set.
        for (const auto id : read ? std::set<std::int64_t>() : stored_items) {
            // A form line without an id equals no stored id. With 5 and 6 stored and the form
            // sending 5 and a new line, 6 is dropped here, and the loop further down updates 5 and
            // inserts the new one.
            if (std::any_of(items.begin(), items.end(), [&](const ItemColumns& item) { return item.id == id; })) {
                continue;
            }
            dropped.push_back(id);
        }
        if (!dropped.empty()) {
            items_db.execute(fmt::format("DELETE FROM recept_polozky WHERE recept_id = ? AND id IN ({})",
                                         placeholders(dropped.size())),
                             prescription_id, dropped);
        }
    } else {
        // A new row has nothing stored to protect, so the identifiers go straight into the insert
        // instead of through the conditional update used for a change.
        header.insert(header.begin(), {"pacient_id", input.patient_id});
        header.push_back({"id_sukl", id_sukl});
        header.push_back({"carovy_kod_sukl", barcode_sukl});
        prescription_id = db.on_failure("Chyba při ukládání hlavičky receptu: ").insert("recepty", header);
    }
    // Without what was read, the items go as sent; a line of another prescription is taken as a new one rather than
    // lost.
    std::size_t added = 0;
    // Empty when the merge has written the lines already. For a new prescription `stored_items` is
    // empty, so each line is inserted even if it came with an id.
    for (const ItemColumns& item : is_change&& read ? std::vector<ItemColumns>() : items)
        write_item(db, prescription_id, input.patient_id, item, item.id && stored_items.contains(*item.id), added);
    // Counted inside the transaction, so the counts and the rows they describe become visible
    // together.
    patients::count_again(db, input.patient_id);
    transaction.commit();

    // The clinic's diagnosis list is bookkeeping; it comes after the save so that a failed save leaves nothing.
    for (const auto& item : items) {
        // Each diagnosis is handled on its own, so trouble with one does not keep the others from
        // being added.
        if (item.diagnosis) failure_of([&] { visits::ensure_clinic_diagnosis(db, *item.diagnosis); });
    }
    // Loaded from the database rather than built from the input, so the caller also gets what
    // other stations stored and the merge kept.
    return load_prescription_with_items(db, prescription_id);
}

// Goes through the shared helper for counted rows, because prescriptions take part in the
// patient's record counts that a save renews as well.
void delete_patient_prescription(Call& call, std::int64_t prescription_id) {
    patients::delete_counted_row(call.db().on_failure("Chyba při mazání receptu: "), "recepty", prescription_id);
}

// Hands out the very list that the save compares by, so a caller's comparison cannot differ from
// it. The list is a static local, so the reference stays valid.
const std::vector<ComparedField>& prescription_compared_fields() {
    return compared_header_fields();
}

const std::vector<ComparedField>& prescription_item_compared_fields() {
    return compared_item_fields();
}

}  // namespace talvoran::prescriptions
