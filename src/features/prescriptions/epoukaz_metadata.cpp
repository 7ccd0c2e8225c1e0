/*
 * Maps the voucher's data to the keys of its JSON document. The single method names each member
 * once, and the same description serves whoever reads or writes the record.
 */
#include "features/prescriptions/epoukaz_metadata.h"

namespace talvoran::prescriptions {

// Keys are the camelCase form of the member names and belong to the stored documents: after a
// renaming, a value kept under the old key would no longer reach its member. The calls follow the
// order of the declarations in the header; a new member needs a line here as well, or it stays out
// of the document.
void EpoukazMetadata::describe(Fields& f) {
    f.record("EpoukazMetadata");
    f.defaulted("stavPoukazu", stav_poukazu).lenient();
    f.defaulted("stavSchvalovani", stav_schvalovani).lenient();
    f.defaulted("specifikacePozadavku", specifikace_pozadavku).lenient();
    f.defaulted("zduvodneni", zduvodneni).lenient();
    f.defaulted("poznamkaProZp", poznamka_pro_zp).lenient();
    f.defaulted("zadankaZp", zadanka_zp).lenient();
    f.defaulted("zadankaPzs", zadanka_pzs).lenient();
    f.defaulted("stanoviskoZp", stanovisko_zp).lenient();
    f.defaulted("poznamkaZp", poznamka_zp).lenient();
    f.defaulted("datumVyjadreniZp", datum_vyjadreni_zp).lenient();
    f.defaulted("pozadovanaUhrada", pozadovana_uhrada).lenient();
    f.defaulted("parovyOrgan", parovy_organ).lenient();
    f.defaulted("stupenInkontinence", stupen_inkontinence).lenient();
    f.defaulted("sirkaSedu", sirka_sedu).lenient();
    f.defaulted("hloubkaSedu", hloubka_sedu).lenient();
    f.defaulted("evidencniCisloZp", evidencni_cislo_zp).lenient();
    // One of four flags among the texts. It is described like them, so an odd value in an old
    // document does not make the whole voucher unreadable.
    f.defaulted("pomuckaDocasna", pomucka_docasna).lenient();
    f.defaulted("docasnaPocetMesicu", docasna_pocet_mesicu).lenient();
    f.defaulted("vlastnikZp", vlastnik_zp).lenient();
    f.defaulted("icpDelegujicihoOl", icp_delegujiciho_ol).lenient();
    f.defaulted("skupinaZp", skupina_zp).lenient();
    f.defaulted("mernaJednotka", merna_jednotka).lenient();
    f.defaulted("datumSignalniKod", datum_signalni_kod).lenient();
    f.defaulted("ranaLokalizace", rana_lokalizace).lenient();
    f.defaulted("ranaPopis", rana_popis).lenient();
    f.defaulted("ranaDelka", rana_delka).lenient();
    f.defaulted("ranaSirka", rana_sirka).lenient();
    f.defaulted("ranaHloubka", rana_hloubka).lenient();
    f.defaulted("foniatrieIndikacniSkupina", foniatrie_indikacni_skupina).lenient();
    f.defaulted("optikaTypPomucky", optika_typ_pomucky).lenient();
    f.defaulted("optikaVzdalenost", optika_vzdalenost).lenient();
    // The dispensary's settings close the record: three flags, with the block code and the e-mail
    // address as plain texts beside them.
    f.defaulted("blokovatProVydejnu", blokovat_pro_vydejnu).lenient();
    f.defaulted("vydejnaKodBlokace", vydejna_kod_blokace).lenient();
    f.defaulted("souhlasPacientaUrcenaVydejna", souhlas_pacienta_urcena_vydejna).lenient();
    f.defaulted("notifikovatVydejnu", notifikovat_vydejnu).lenient();
    f.defaulted("vydejnaEmail", vydejna_email).lenient();
}

}  // namespace talvoran::prescriptions
