#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/compared_save.h"
#include "db/db.h"
#include "records/record.h"

// The patient card is read and saved as one wide record. Its fields are listed once, in `PatientCardFields::each`;
// the row, the saved card, the select list and the UPDATE all follow from that list.
namespace talvoran::patients {

/// How a field is stored, which decides how it is read into the card and how a saved card writes it.
enum class CardForm {
    text,            // trimmed, NULL when blank
    name,            // trimmed, never NULL
    birth_number,    // in its stored form
    date,            // "%d.%m.%Y" on the card, ISO or NULL when saved
    decimal,         // read as the server prints it, saved as a number or NULL
    bmi,             // as `decimal`, computed from height and weight when not given
    year,            // a year from 1900 to 2100, or NULL
    flag,            // 0 or 1
    insurance_code,  // "111" when blank
    insurer_type,    // one digit
    erecept,         // "SMS", "EMAIL" or nothing
    family,          // a free text on family ties that reads as a flag
    card_state,      // "Aktivní" when blank
};

struct CardField {
    std::string_view key;
    /// Of `pacienti`.
    std::string_view column;
    CardForm form;
    /// A saved card without it is refused; otherwise it defaults to "" or false.
    bool required;
    /// The row's alias, where it is not the key in snake case.
    std::string_view alias = {};
};

/// The editable fields of the card, from `titleBefore` to `poznamky`, in the order of its array form.
struct PatientCardFields {
    std::string title_before;
    std::string first_name;
    std::string last_name;
    std::string title_after;
    std::string maiden_name;
    std::string birth_number;
    std::string birth_date;
    std::string sex;
    std::string rid;
    std::string id_card_number;
    std::string passport_number;
    std::string citizenship;
    std::string nationality;
    std::string marital_status;
    std::string insurance_code;
    std::string insurer_type;
    std::string street;
    std::string city;
    std::string zip;
    std::string city_code_zuj;
    std::string contact_address;
    std::string phone;
    std::string email;
    std::string erecept_notification;
    std::string allergies;
    std::string blood_group;
    std::string height_cm;
    std::string weight_kg;
    std::string bmi;
    std::string oa_osobni;
    std::string ra_rodinna;
    std::string sa_socialni;
    std::string fa_farmakologicka;
    std::string vz_ambulantni;
    std::string vd_ambulantni;
    std::string pzn_ambulantni;
    std::string sex_ambulantni;
    std::string hospitalizace_ambulantni;
    std::string no_nynejsi_onemocneni;
    std::string sp_status_praesens;
    std::string epikriza;
    std::string operace;
    std::string dispenzarni_skupina;
    std::string tetanus_datum;
    std::string pole1;
    std::string pole2;
    std::string pole3;
    std::string pole4;
    std::string pole5;
    std::string pole6;
    std::string menses;
    std::string porody;
    std::string potraty;
    std::string upt;
    std::string diabeticka_anamneza;
    std::string terapie_dia;
    std::string typ_dia;
    std::string diabet_ocni_pozadi;
    std::string dia_rok_vzniku;
    std::string dia_zarazeni;
    bool dia_nove_diagnostikovan = false;
    std::string dia_vyrazeni;
    bool dia_zemrel = false;
    bool dia_typ1 = false;
    bool dia_typ2 = false;
    bool dia_typ_sekundarni = false;
    bool dia_typ_gestacni = false;
    bool dia_typ_pgt = false;
    bool dia_lecba_dietou = false;
    bool dia_lecba_pad = false;
    bool dia_lecba_pad_derivaty = false;
    bool dia_lecba_pad_biguanidy = false;
    bool dia_lecba_pad_kombinovana = false;
    bool dia_inzuliny_depotni = false;
    bool dia_inzuliny_mono = false;
    bool dia_inzuliny_hm = false;
    bool dia_inzuliny_kombinovane = false;
    bool dia_aplikace_injekce = false;
    bool dia_aplikace_pero = false;
    bool dia_aplikace_pumpa = false;
    bool dia_aplikace_12x = false;
    bool dia_aplikace_3x_vice = false;
    bool dia_kompl_nefropatie = false;
    bool dia_kompl_nefropatie_insuf = false;
    bool dia_kompl_retinopatie = false;
    bool dia_kompl_retinopatie_prolif = false;
    bool dia_kompl_slepota = false;
    bool dia_kompl_noha = false;
    bool dia_kompl_noha_amputace = false;
    bool dia_kompl_tuky = false;
    std::string hygiena_dutiny_ustni;
    std::string orthoanomalie;
    std::string parodontopatie;
    std::string onkologie;
    std::string dp_od;
    std::string dp_do;
    std::string cil_dp;
    std::string osetrovatelsky_plan;
    std::string prakticky_lekar_jmeno;
    std::string prakticky_lekar_telefon;
    std::string prakticky_lekar_mobil;
    std::string zamestnani;
    std::string kzam_kod;
    std::string zamestnavatel_nazev;
    std::string zamestnavatel_ulice;
    std::string zamestnavatel_cp;
    std::string zamestnavatel_co;
    std::string zamestnavatel_obec;
    std::string zamestnavatel_psc;
    std::string zamestnavatel_stat;
    std::string zamestnavatel_dodatek;
    std::string datum_registrace;
    std::string datum_ukonceni_registrace;
    bool nepravidelna_pece = false;
    bool is_family = false;
    bool v_cekarne = false;
    std::string stav_karty;
    std::string poznamky;

    /// Calls `visit(field, member)` for every field, in order.
    template <class Card, class Visit>
    static void each(Card& card, Visit&& visit);
};

/// The patient as the clinical card shows it.
struct PatientRow : PatientCardFields {
    std::int64_t id = 0;
    std::string legacy_id;
    /// A JSON map of formatted texts, passed on as text.
    std::string rich_text_map;

    void describe(Fields& f);
};

/// The whole card as the user saves it.
struct UpdatePatientCardInput : PatientCardFields {
    std::int64_t id = 0;
    /// Nothing keeps the stored map.
    std::optional<std::string> rich_text_map;

    void describe(Fields& f);
};

/// "SELECT … FROM pacienti", each column under the alias of its field.
const std::string& patient_row_select();
/// Of the card that `patient_row_select() + " WHERE id = ?"` reads; `row_not_found` when there is none.
PatientRow load_patient_row(const Db& db, std::int64_t patient_id);

/// The formatted texts of the card and the visit, and the family flag, which the migrations do not create.
void ensure_rich_text_columns(const Db& db);

/// Each field of the card as the card reads it, for a save to compare.
const std::vector<ComparedField>& compared_card_fields();

/// Held from a birth-number probe to the write it guards, on every workstation.
inline constexpr std::string_view birth_number_lock = "pacienti.rodne_cislo";

/// Checks the birth number against the other patients and writes the card in one UPDATE, which refuses where a field
/// that the save changes from `read` is no longer stored as read.
void save_patient_card(const Db& db, const UpdatePatientCardInput& card,
                       const std::optional<UpdatePatientCardInput>& read = std::nullopt);

template <class Card, class Visit>
void PatientCardFields::each(Card& c, Visit&& visit) {
    using enum CardForm;
    visit(CardField{"titleBefore", "titul_pred", text, true}, c.title_before);
    visit(CardField{"firstName", "jmeno", name, true}, c.first_name);
    visit(CardField{"lastName", "prijmeni", name, true}, c.last_name);
    visit(CardField{"titleAfter", "titul_za", text, true}, c.title_after);
    visit(CardField{"maidenName", "rodne_prijmeni", text, true}, c.maiden_name);
    visit(CardField{"birthNumber", "rodne_cislo", birth_number, true}, c.birth_number);
    visit(CardField{"birthDate", "datum_narozeni", date, true}, c.birth_date);
    visit(CardField{"sex", "pohlavi", text, true}, c.sex);
    visit(CardField{"rid", "rid", text, true}, c.rid);
    visit(CardField{"idCardNumber", "cislo_op", text, true}, c.id_card_number);
    visit(CardField{"passportNumber", "cislo_pasu", text, true}, c.passport_number);
    visit(CardField{"citizenship", "statni_prislusnost", text, true}, c.citizenship);
    visit(CardField{"nationality", "narodnost", text, true}, c.nationality);
    visit(CardField{"maritalStatus", "rodinny_stav_kod", text, true}, c.marital_status);
    visit(CardField{"insuranceCode", "pojistovna_kod", insurance_code, true}, c.insurance_code);
    visit(CardField{"insurerType", "typ_pojisteni", insurer_type, true}, c.insurer_type);
    visit(CardField{"street", "ulice", text, true}, c.street);
    visit(CardField{"city", "obec", text, true}, c.city);
    visit(CardField{"zip", "psc", text, true}, c.zip);
    visit(CardField{"cityCodeZuj", "cislo_obce_zuj", text, true}, c.city_code_zuj);
    visit(CardField{"contactAddress", "kontaktni_adresa", text, true}, c.contact_address);
    visit(CardField{"phone", "telefon", text, true}, c.phone);
    visit(CardField{"email", "email", text, true}, c.email);
    visit(CardField{"ereceptNotification", "notifikace_erecept", erecept, true}, c.erecept_notification);
    visit(CardField{"allergies", "alergie", text, true}, c.allergies);
    visit(CardField{"bloodGroup", "krevni_skupina", text, true}, c.blood_group);
    visit(CardField{"heightCm", "vyska_cm", decimal, true}, c.height_cm);
    visit(CardField{"weightKg", "vaha_kg", decimal, true}, c.weight_kg);
    visit(CardField{"bmi", "bmi", bmi, true}, c.bmi);
    visit(CardField{"oaOsobni", "oa_ambulantni", text, true}, c.oa_osobni);
    visit(CardField{"raRodinna", "ra_ambulantni", text, true}, c.ra_rodinna);
    visit(CardField{"saSocialni", "sa_ambulantni", text, true}, c.sa_socialni);
    visit(CardField{"faFarmakologicka", "fa_ambulantni", text, true}, c.fa_farmakologicka);
    visit(CardField{"vzAmbulantni", "vz_ambulantni", text, false}, c.vz_ambulantni);
    visit(CardField{"vdAmbulantni", "vd_ambulantni", text, false}, c.vd_ambulantni);
    visit(CardField{"pznAmbulantni", "pzn_ambulantni", text, false}, c.pzn_ambulantni);
    visit(CardField{"sexAmbulantni", "sex_ambulantni", text, false}, c.sex_ambulantni);
    visit(CardField{"hospitalizaceAmbulantni", "hospitalizace_ambulantni", text, false}, c.hospitalizace_ambulantni);
    visit(CardField{"noNynejsiOnemocneni", "nynejsi_onemocneni", text, true}, c.no_nynejsi_onemocneni);
    visit(CardField{"spStatusPraesens", "status_praesens", text, true}, c.sp_status_praesens);
    visit(CardField{"epikriza", "epikriza_ambulantni", text, true}, c.epikriza);
    visit(CardField{"operace", "operace", text, true}, c.operace);
    visit(CardField{"dispenzarniSkupina", "dispenzarni_skupina", text, true}, c.dispenzarni_skupina);
    visit(CardField{"tetanusDatum", "datum_tetanus", date, true}, c.tetanus_datum);
    visit(CardField{"pole1", "pole_1", text, false}, c.pole1);
    visit(CardField{"pole2", "pole_2", text, false}, c.pole2);
    visit(CardField{"pole3", "pole_3", text, false}, c.pole3);
    visit(CardField{"pole4", "pole_4", text, false}, c.pole4);
    visit(CardField{"pole5", "pole_5", text, false}, c.pole5);
    visit(CardField{"pole6", "pole_6", text, false}, c.pole6);
    visit(CardField{"menses", "menses", text, true}, c.menses);
    visit(CardField{"porody", "porody", text, true}, c.porody);
    visit(CardField{"potraty", "potraty", text, true}, c.potraty);
    visit(CardField{"upt", "upt", text, true}, c.upt);
    visit(CardField{"diabetickaAnamneza", "diabet_anamneza", text, true}, c.diabeticka_anamneza);
    visit(CardField{"terapieDia", "diabet_terapie", text, true}, c.terapie_dia);
    visit(CardField{"typDia", "diabet_typ", text, true}, c.typ_dia);
    visit(CardField{"diabetOcniPozadi", "diabet_ocni_pozadi", date, true}, c.diabet_ocni_pozadi);
    visit(CardField{"diaRokVzniku", "dia_rok_vzniku", year, false}, c.dia_rok_vzniku);
    visit(CardField{"diaZarazeni", "dia_zarazeni", date, false}, c.dia_zarazeni);
    visit(CardField{"diaNoveDiagnostikovan", "dia_nove_diagnostikovan", flag, false}, c.dia_nove_diagnostikovan);
    visit(CardField{"diaVyrazeni", "dia_vyrazeni", date, false}, c.dia_vyrazeni);
    visit(CardField{"diaZemrel", "dia_zemrel", flag, false}, c.dia_zemrel);
    visit(CardField{"diaTyp1", "dia_typ_1", flag, false, "dia_typ_1"}, c.dia_typ1);
    visit(CardField{"diaTyp2", "dia_typ_2", flag, false, "dia_typ_2"}, c.dia_typ2);
    visit(CardField{"diaTypSekundarni", "dia_typ_sekundarni", flag, false}, c.dia_typ_sekundarni);
    visit(CardField{"diaTypGestacni", "dia_typ_gestacni", flag, false}, c.dia_typ_gestacni);
    visit(CardField{"diaTypPgt", "dia_typ_pgt", flag, false}, c.dia_typ_pgt);
    visit(CardField{"diaLecbaDietou", "dia_lecba_dietou", flag, false}, c.dia_lecba_dietou);
    visit(CardField{"diaLecbaPad", "dia_lecba_pad", flag, false}, c.dia_lecba_pad);
    visit(CardField{"diaLecbaPadDerivaty", "dia_lecba_pad_derivaty", flag, false}, c.dia_lecba_pad_derivaty);
    visit(CardField{"diaLecbaPadBiguanidy", "dia_lecba_pad_biguanidy", flag, false}, c.dia_lecba_pad_biguanidy);
    visit(CardField{"diaLecbaPadKombinovana", "dia_lecba_pad_kombinovana", flag, false}, c.dia_lecba_pad_kombinovana);
    visit(CardField{"diaInzulinyDepotni", "dia_inzuliny_depotni", flag, false}, c.dia_inzuliny_depotni);
    visit(CardField{"diaInzulinyMono", "dia_inzuliny_mono", flag, false}, c.dia_inzuliny_mono);
    visit(CardField{"diaInzulinyHm", "dia_inzuliny_hm", flag, false}, c.dia_inzuliny_hm);
    visit(CardField{"diaInzulinyKombinovane", "dia_inzuliny_kombinovane", flag, false}, c.dia_inzuliny_kombinovane);
    visit(CardField{"diaAplikaceInjekce", "dia_aplikace_injekce", flag, false}, c.dia_aplikace_injekce);
    visit(CardField{"diaAplikacePero", "dia_aplikace_pero", flag, false}, c.dia_aplikace_pero);
    visit(CardField{"diaAplikacePumpa", "dia_aplikace_pumpa", flag, false}, c.dia_aplikace_pumpa);
    visit(CardField{"diaAplikace12x", "dia_aplikace_1_2x", flag, false, "dia_aplikace_1_2x"}, c.dia_aplikace_12x);
    visit(CardField{"diaAplikace3xVice", "dia_aplikace_3x_vice", flag, false, "dia_aplikace_3x_vice"},
          c.dia_aplikace_3x_vice);
    visit(CardField{"diaKomplNefropatie", "dia_kompl_nefropatie", flag, false}, c.dia_kompl_nefropatie);
    visit(CardField{"diaKomplNefropatieInsuf", "dia_kompl_nefropatie_insuf", flag, false},
          c.dia_kompl_nefropatie_insuf);
    visit(CardField{"diaKomplRetinopatie", "dia_kompl_retinopatie", flag, false}, c.dia_kompl_retinopatie);
    visit(CardField{"diaKomplRetinopatieProlif", "dia_kompl_retinopatie_prolif", flag, false},
          c.dia_kompl_retinopatie_prolif);
    visit(CardField{"diaKomplSlepota", "dia_kompl_slepota", flag, false}, c.dia_kompl_slepota);
    visit(CardField{"diaKomplNoha", "dia_kompl_noha", flag, false}, c.dia_kompl_noha);
    visit(CardField{"diaKomplNohaAmputace", "dia_kompl_noha_amputace", flag, false}, c.dia_kompl_noha_amputace);
    visit(CardField{"diaKomplTuky", "dia_kompl_tuky", flag, false}, c.dia_kompl_tuky);
    visit(CardField{"hygienaDutinyUstni", "hygiena_dutiny_ustni", text, false}, c.hygiena_dutiny_ustni);
    visit(CardField{"orthoanomalie", "orthoanomalie", text, false}, c.orthoanomalie);
    visit(CardField{"parodontopatie", "parodontopatie", text, false}, c.parodontopatie);
    visit(CardField{"onkologie", "onkologie", text, false}, c.onkologie);
    visit(CardField{"dpOd", "dp_od", date, false}, c.dp_od);
    visit(CardField{"dpDo", "dp_do", date, false}, c.dp_do);
    visit(CardField{"cilDp", "cil_dp", text, false}, c.cil_dp);
    visit(CardField{"osetrovatelskyPlan", "osetrovatelsky_plan", text, false}, c.osetrovatelsky_plan);
    visit(CardField{"praktickyLekarJmeno", "prakticky_lekar_jmeno", text, true}, c.prakticky_lekar_jmeno);
    visit(CardField{"praktickyLekarTelefon", "prakticky_lekar_telefon", text, true}, c.prakticky_lekar_telefon);
    visit(CardField{"praktickyLekarMobil", "prakticky_lekar_mobil", text, true}, c.prakticky_lekar_mobil);
    visit(CardField{"zamestnani", "povolani", text, true}, c.zamestnani);
    visit(CardField{"kzamKod", "kzam_kod", text, true}, c.kzam_kod);
    visit(CardField{"zamestnavatelNazev", "zamestnavatel_nazev", text, true}, c.zamestnavatel_nazev);
    visit(CardField{"zamestnavatelUlice", "zamestnavatel_ulice", text, true}, c.zamestnavatel_ulice);
    visit(CardField{"zamestnavatelCp", "zamestnavatel_cp", text, true}, c.zamestnavatel_cp);
    visit(CardField{"zamestnavatelCo", "zamestnavatel_co", text, true}, c.zamestnavatel_co);
    visit(CardField{"zamestnavatelObec", "zamestnavatel_obec", text, true}, c.zamestnavatel_obec);
    visit(CardField{"zamestnavatelPsc", "zamestnavatel_psc", text, true}, c.zamestnavatel_psc);
    visit(CardField{"zamestnavatelStat", "zamestnavatel_stat", text, true}, c.zamestnavatel_stat);
    visit(CardField{"zamestnavatelDodatek", "zamestnavatel_dodatek", text, true}, c.zamestnavatel_dodatek);
    visit(CardField{"datumRegistrace", "datum_registrace", date, true}, c.datum_registrace);
    visit(CardField{"datumUkonceniRegistrace", "datum_ukonceni_registrace", date, true}, c.datum_ukonceni_registrace);
    visit(CardField{"nepravidelnaPece", "nepravidelna_pece", flag, true}, c.nepravidelna_pece);
    visit(CardField{"isFamily", "rodina", family, false}, c.is_family);
    visit(CardField{"vCekarne", "v_cekarne", flag, true}, c.v_cekarne);
    visit(CardField{"stavKarty", "aktivni_stav", card_state, true}, c.stav_karty);
    visit(CardField{"poznamky", "poznamky", text, true}, c.poznamky);
}

}  // namespace talvoran::patients
